/*
 * Shows the printer assignments in a searchable table and edits one at a time in a modal editor.
 * Showing the list loads it through openList into sqlApps. The view reads that model through the
 * filter proxy, so a selected row has to be mapped back before its id is known. Adding and editing
 * run the editor and reload the list only after it was accepted. The editor fills its boxes when
 * shown, lets the chosen area decide which printers are offered, and closes only once
 * saveAssignment reports Saved. Both windows read their public fields in showEvent, so callers set
 * these before showing them.
 */
#include "cashier/accounts/frm_configimp.h"

#include "core/db/DbValues.h"
#include "core/db/EngineError.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/ui/FormWidgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

using qv::accounts::PrintAssignment;
using qv::ui::named;

namespace {

// The entries stand in the order of the Column enum, because the constructor hides columns by
// casting enum values to positions: Impresora1 is 1 and so must be the second entry here.
Tfrmconfigimp::Model::Columns assignmentColumns()
{
    return {{
        {QStringLiteral("Área"), [](const PrintAssignment &a) { return a.area; }},
        {QStringLiteral("Impresora 1"), [](const PrintAssignment &a) { return a.printName; }},
        {QStringLiteral("Impresora 2"), [](const PrintAssignment &a) { return a.printName2; }},
        {QStringLiteral("Usuario"), [](const PrintAssignment &a) { return a.user; }},
        {QStringLiteral("Impresora App"), [](const PrintAssignment &a) { return a.printerApp; }},
    }};
}

// Refills a box from a query whose first column becomes the item's data and whose second becomes
// its text. The box is cleared before the query runs, so a database error is logged and leaves no
// entries from an earlier fill.
void fill(QComboBox *box, const QString &sql)
{
    box->clear();
    try {
        QSqlQuery q = qv::run(dmData->dbQXV2(), sql);
        while (q.next())
            box->addItem(qv::dbText(q.value(1)), q.value(0).toInt());
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("áreas de impresión: ") + QString::fromUtf8(e.what()));
    }
}

// findData gives -1 for a value that is not in the box, which leaves the box without a selection;
// saveClick then does nothing until the user picks an entry.
void selectData(QComboBox *box, int value) { box->setCurrentIndex(box->findData(value)); }

} // namespace

Tfrmconfigimp::Tfrmconfigimp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmconfigimp"));
    setWindowTitle(QStringLiteral("Configurar área de impresión"));
    resize(800, 520);
    auto *l = new QVBoxLayout(this);
    edBuscar = named(new QLineEdit, "edBuscar");
    edBuscar->setPlaceholderText(QStringLiteral("Buscar..."));
    l->addWidget(edBuscar);
    sqlApps = new Model(assignmentColumns(), this);
    found = new QSortFilterProxyModel(this);
    found->setSourceModel(sqlApps);
    // Key column -1 makes the search look at every column of the model. Hiding a column affects
    // only the view, so text in the two hidden printer columns still matches.
    found->setFilterKeyColumn(-1);
    found->setFilterCaseSensitivity(Qt::CaseInsensitive);
    tvApps = named(new QTableView, "tvApps");
    tvApps->setModel(found);
    tvApps->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvApps->setSelectionMode(QAbstractItemView::SingleSelection);
    tvApps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvApps->verticalHeader()->hide();
    // Columns can be hidden only after setModel, since the header has no sections before that.
    tvApps->setColumnHidden(int(Column::Impresora1), true);
    tvApps->setColumnHidden(int(Column::Impresora2), true);
    tvApps->horizontalHeader()->setStretchLastSection(true);
    l->addWidget(tvApps, 1);
    lbVacio = named(new QLabel(QStringLiteral("<Sin información>")), "lbVacio");
    lbVacio->setAlignment(Qt::AlignCenter);
    l->addWidget(lbVacio);
    auto *row = new QHBoxLayout;
    cxButton1 = qv::ui::button("cxButton1", QStringLiteral("Agregar"));
    cxButton2 = qv::ui::button("cxButton2", QStringLiteral("Editar"));
    cxButton3 = qv::ui::button("cxButton3", QStringLiteral("Eliminar"));
    row->addWidget(cxButton1);
    row->addWidget(cxButton2);
    row->addWidget(cxButton3);
    row->addStretch();
    l->addLayout(row);
    connect(edBuscar, &QLineEdit::textChanged, found, &QSortFilterProxyModel::setFilterFixedString);
    connect(cxButton1, &QPushButton::clicked, this, &Tfrmconfigimp::addClick);
    connect(cxButton2, &QPushButton::clicked, this, &Tfrmconfigimp::editClick);
    connect(cxButton3, &QPushButton::clicked, this, &Tfrmconfigimp::deleteClick);
    connect(tvApps, &QTableView::doubleClicked, this, &Tfrmconfigimp::editClick);
}

void Tfrmconfigimp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    openList();
}

void Tfrmconfigimp::openList()
{
    try {
        sqlApps->load(qv::accounts::printAssignments(dmData->dbQXV2(), FIDUser));
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("áreas de impresión: ") + QString::fromUtf8(e.what()));
        // Empties the table after a failed read, so rows from an earlier load are not taken for
        // current ones.
        sqlApps->load({});
    }
    // Counts the model's rows, not the filtered ones: a search without matches leaves the buttons
    // enabled, and the click handlers then stop at an id of 0.
    const bool any = sqlApps->rowCount() > 0;
    lbVacio->setVisible(!any);
    cxButton2->setEnabled(any);
    cxButton3->setEnabled(any);
    if (any)
        tvApps->selectRow(0);
}

// Id of the current assignment, or 0 without a current row. The view's index belongs to the proxy:
// if the search leaves only the model's row 5, the view calls it row 0 and mapToSource turns it
// back into 5.
int Tfrmconfigimp::selectedId() const
{
    const QModelIndex i = tvApps->currentIndex();
    if (!i.isValid())
        return 0;
    return sqlApps->row(found->mapToSource(i).row()).id;
}

// The fields are set before exec because the editor's showEvent reads them to fill and preselect
// its boxes. A new editor is built for each call, so nothing carries over from the previous one.
bool Tfrmconfigimp::runEditor(int tag, int id)
{
    TfrmEditorApp editor(this);
    editor.Tag = tag;
    editor.FID = id;
    editor.FIDUser = FIDUser;
    return editor.exec() == QDialog::Accepted;
}

void Tfrmconfigimp::addClick()
{
    if (runEditor(0, 0))
        openList();
}

void Tfrmconfigimp::editClick()
{
    const int id = selectedId();
    if (sqlApps->rowCount() == 0 || id <= 0)
        return;
    if (runEditor(1, id))
        openList();
}

void Tfrmconfigimp::deleteClick()
{
    const int id = selectedId();
    if (sqlApps->rowCount() == 0 || id <= 0)
        return;
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Desea eliminar la asignación seleccionada?"), mtConfirmation,
                                   mbYes | mbNo) != mrYes)
        return;
    if (!qv::accounts::deleteAssignment(*dmData, id))
        TSpanishDialog::MessageDlg(qv::shownText(dmData->lastScriptError(), QStringLiteral("Eliminar asignación")),
                                   mtError, mbOK);
    // Reloads after a failed delete too, so the table shows what the database holds now.
    openList();
}

TfrmEditorApp::TfrmEditorApp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorApp"));
    setWindowTitle(QStringLiteral("Editor App"));
    resize(520, 220);
    auto *l = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    cbPrinters = named(new QComboBox, "cbPrinters");
    lucbEmps = named(new QComboBox, "lucbEmps");
    rgPrinter = named(new QComboBox, "rgPrinter");
    f->addRow(QStringLiteral("Área"), cbPrinters);
    f->addRow(QStringLiteral("Usuario"), lucbEmps);
    f->addRow(new QLabel(QStringLiteral("Seleccione la impresora por default para este usuario")));
    f->addRow(rgPrinter);
    l->addLayout(f);
    auto *row = new QHBoxLayout;
    row->addStretch();
    cxButton1 = qv::ui::button("cxButton1", QStringLiteral("Guardar"));
    cxButton2 = qv::ui::button("cxButton2", QStringLiteral("Cancelar"));
    row->addWidget(cxButton1);
    row->addWidget(cxButton2);
    l->addLayout(row);
    // This also fires while showEvent fills the area box and selects its value, so the printers
    // are reloaded during opening as well as on a user's choice.
    connect(cbPrinters, &QComboBox::currentIndexChanged, this, &TfrmEditorApp::areaChanged);
    connect(cxButton1, &QPushButton::clicked, this, &TfrmEditorApp::saveClick);
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEditorApp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fill(cbPrinters, QStringLiteral("select id, name from cat_print_area order by id"));
    fill(lucbEmps, QStringLiteral("select id, name from cat_employees order by name"));
    if (Tag == 1) {
        qv::accounts::AssignmentRow row;
        try {
            row = qv::accounts::readAssignment(dmData->dbQXV2(), FID);
        } catch (const qv::DbError &e) {
            TdmData::Bitacora(QStringLiteral("áreas de impresión: ") + QString::fromUtf8(e.what()));
        }
        m_loaded = row;
        // The area goes first because changing it refills the printer box through areaChanged. The
        // printer can be selected only once its area's entries are there.
        selectData(cbPrinters, row.idArea);
        selectData(lucbEmps, row.idUser);
        selectData(rgPrinter, row.noPrinter);
    }
    // Runs once more with the area settled. A printer selected just above survives, because
    // areaChanged puts the same number back when the area still offers it.
    areaChanged();
    // Comes after the row's own values so that the fixed user wins over the one read from the
    // assignment.
    if (FIDUser > 0) {
        selectData(lucbEmps, FIDUser);
        lucbEmps->setEnabled(false);
    }
}

// Reloads the printers of the selected area and keeps the current choice where possible. With
// printer 2 selected, an area offering 1 and 2 keeps 2; one offering only 1 falls back to its
// first entry; one without printers leaves the box unselected.
void TfrmEditorApp::areaChanged()
{
    // Must be read before clear() drops the selection; -1 stands for no printer chosen.
    const int keep = rgPrinter->currentData().isValid() ? rgPrinter->currentData().toInt() : -1;
    rgPrinter->clear();
    try {
        for (const qv::accounts::AreaPrinter &p : qv::accounts::areaPrinters(dmData->dbQXV2(),
                                                                             cbPrinters->currentData().toInt()))
            rgPrinter->addItem(p.name, p.noPrinter);
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("áreas de impresión: ") + QString::fromUtf8(e.what()));
    }
    const int at = rgPrinter->findData(keep);
    rgPrinter->setCurrentIndex(at >= 0 ? at : (rgPrinter->count() > 0 ? 0 : -1));
}

void TfrmEditorApp::saveClick()
{
    if (cbPrinters->currentIndex() < 0 || lucbEmps->currentIndex() < 0 || rgPrinter->currentIndex() < 0)
        return;
    // An id of 0 asks for a new row. m_loaded goes along so that an edit can be refused as
    // ChangedMeanwhile.
    const qv::accounts::AssignmentSave s = qv::accounts::saveAssignment(
        *dmData, Tag == 1 ? FID : 0,
        {cbPrinters->currentData().toInt(), lucbEmps->currentData().toInt(), rgPrinter->currentData().toInt()},
        m_loaded);
    if (s.outcome != qv::accounts::SaveOutcome::Saved) {
        // Refused or failed: the window stays with the reason.
        TSpanishDialog::MessageDlg(qv::shownText(s.message, QStringLiteral("Guardar área de impresión")),
                                   s.outcome == qv::accounts::SaveOutcome::Duplicate ? mtInformation
                                   : s.outcome == qv::accounts::SaveOutcome::ChangedMeanwhile ? mtWarning
                                                                                             : mtError,
                                   mbOK);
        return;
    }
    accept();
}
