/*
 * Runs two modal dialogs, one that picks a stamped document from the database and one that asks
 * why an invoice is cancelled. The picker turns its widgets into a filter, loads the rows and
 * copies the selected one into its public fields before accepting. The reason dialog needs a UUID
 * for key "01", which can be typed, read from an XML file or taken from the picker opened on top
 * of it. In both, callers read the result fields after exec returns Accepted, while the dialog
 * object still exists.
 */
#include "dialogs/frm_lista_bills.h"
#include "core/db/EngineError.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/UiPort.h"
#include "core/ui/FormWidgets.h"
#include "records/ElectronicRecords.h"
#include "sales/seams/SalesSeams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;

namespace {

using qv::ui::RightAligned;

void info(const QString &text) { TSpanishDialog::MessageDlg(text, mtInformation, mbOK); }

} // namespace

TfrmListaBills::TfrmListaBills(QWidget *parent) : QDialog(parent)
{
    using Row = qv::cfdi::FilaBill;
    setObjectName(QStringLiteral("frmListaBills"));
    setWindowTitle(QStringLiteral("Lista de facturas"));
    resize(900, 560);
    auto *root = new QVBoxLayout(this);
    auto *filters = new QHBoxLayout;
    auto *rg = named(new QGroupBox(QStringLiteral("Tipo de documento")), "rgTipo");
    auto *rgl = new QVBoxLayout(rg);
    rbFacturas = named(new QRadioButton(QStringLiteral("Facturas")), "rbFacturas");
    rbComplementos = named(new QRadioButton(QStringLiteral("Complementos")), "rbComplementos");
    rbFacturas->setChecked(true);
    rgl->addWidget(rbFacturas);
    rgl->addWidget(rbComplementos);
    filters->addWidget(rg);
    auto *g = new QGridLayout;
    cbEstatus = named(new QComboBox, "cbEstatus");
    g->addWidget(new QLabel(QStringLiteral("Estatus")), 0, 0);
    g->addWidget(cbEstatus, 0, 1, 1, 2);
    chCliente = named(new QCheckBox(QStringLiteral("Cliente")), "chCliente");
    cmdSearch = button("cmdSearch", QStringLiteral("..."));
    lbCliente = named(new QLabel, "lbCliente");
    g->addWidget(chCliente, 1, 0);
    g->addWidget(cmdSearch, 1, 1);
    g->addWidget(lbCliente, 1, 2);
    chDel = named(new QCheckBox(QStringLiteral("Fechas del")), "chDel");
    date1 = named(new QDateEdit, "date1");
    date2 = named(new QDateEdit, "date2");
    for (QDateEdit *d : {date1, date2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    g->addWidget(chDel, 2, 0);
    g->addWidget(date1, 2, 1);
    g->addWidget(date2, 2, 2);
    filters->addLayout(g, 1);
    cmdFilter = button("cmdFilter", QStringLiteral("&Filtrar"));
    filters->addWidget(cmdFilter, 0, Qt::AlignBottom);
    root->addLayout(filters);

    // One entry per column, in display order, with the function that gets its value from a row.
    // The model holds the whole FilaBill, so the id and path stay reachable without being shown.
    m_model = new qv::ui::RowTableModel<Row, Column>(
        {{{QStringLiteral("Folio"), [](const Row &r) { return r.no_folio; }, RightAligned},
          {QStringLiteral("Fecha"), [](const Row &r) { return r.date_.toString(QStringLiteral("dd/MM/yyyy")); }},
          {QStringLiteral("UUID"), [](const Row &r) { return r.uid; }},
          {QStringLiteral("Cliente"), [](const Row &r) { return r.name; }},
          {QStringLiteral("Monto"), [](const Row &r) { return r.amount_total.toString(2); }, RightAligned},
          {QStringLiteral("Comprobante"), [](const Row &r) { return r.Tipo_comprobante; }},
          {QStringLiteral("Estatus"), [](const Row &r) { return r.estatus; }}}},
        this);
    tvBilluuid = named(new QTableView, "tvBilluuid");
    tvBilluuid->setModel(m_model);
    tvBilluuid->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvBilluuid->setSelectionMode(QAbstractItemView::SingleSelection);
    tvBilluuid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvBilluuid->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(tvBilluuid, 1);
    cmdOk = qv::ui::okCancelRow(this, root);

    // Fills the state list for the initial choice, since rbFacturas was checked before its signal
    // was connected.
    rebuildEstatus();
    cmdSearch->setEnabled(false);
    lbCliente->setEnabled(false);
    // Listening to one radio button is enough: the two exclude each other, so rbFacturas toggles
    // on a change in either direction.
    connect(rbFacturas, &QRadioButton::toggled, this, [this] { rebuildEstatus(); });
    connect(chCliente, &QCheckBox::toggled, this, [this](bool on) {
        cmdSearch->setEnabled(on);
        lbCliente->setEnabled(on);
        if (!on)
            lbCliente->clear();
    });
    connect(chDel, &QCheckBox::toggled, this, [this](bool on) {
        date1->setEnabled(on);
        date2->setEnabled(on);
    });
    connect(cmdFilter, &QPushButton::clicked, this, &TfrmListaBills::cmdFilterClick);
    connect(cmdSearch, &QPushButton::clicked, this, &TfrmListaBills::cmdSearchClick);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmListaBills::cmdOkClick);
    connect(tvBilluuid, &QTableView::doubleClicked, this, &TfrmListaBills::cmdOkClick);
}

// The same codes as FiltroBills::tipo, 0 for invoices and 1 for complements. The reason dialog
// also calls this after the picker closes, to learn which kind of document was chosen.
int TfrmListaBills::tipo() const { return rbComplementos->isChecked() ? 1 : 0; }

void TfrmListaBills::rebuildEstatus()
{
    // Rebuilt rather than adjusted because the entries depend on the kind. Going back to index 0
    // keeps a "Pendientes" choice, index 2, from carrying over to complements, which have no such
    // entry.
    cbEstatus->clear();
    cbEstatus->addItems(qv::cfdi::estatusOpciones(tipo()));
    cbEstatus->setCurrentIndex(0);
}

// Showing the window resets the date range to today and runs the search, so it opens with today's
// documents. The dates must be set before cmdFilterClick, which reads them from the widgets.
void TfrmListaBills::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    chDel->setChecked(true);
    date1->setDate(QDate::currentDate());
    date2->setDate(QDate::currentDate());
    FIDBill = 0;
    cmdFilterClick();
}

void TfrmListaBills::cmdFilterClick()
{
    qv::cfdi::FiltroBills f;
    f.tipo = tipo();
    f.estatus = cbEstatus->currentIndex();
    f.porCliente = chCliente->isChecked();
    // Passed even when the client box is off; listarBills uses it only when porCliente is set.
    f.idCliente = FID;
    f.porFechas = chDel->isChecked();
    f.date1 = date1->date();
    f.date2 = date2->date();
    try {
        // listarBills runs before load, so when the query throws the model keeps its previous rows
        // and the error is shown.
        m_model->load(qv::cfdi::listarBills(dmData->dbQXV2(), f));
    } catch (const std::exception &ex) {
        TSpanishDialog::ShowError(QString::fromUtf8(ex.what()));
    }
    if (m_model->rowCount() > 0)
        tvBilluuid->selectRow(0);
}

void TfrmListaBills::cmdSearchClick()
{
    // The client picker works on a copy, so cancelling it, or having no picker installed, leaves
    // FID unchanged.
    int id = FID;
    auto &pick = qv::salesSeams().pickClient;
    if (!pick || !pick(this, id))
        return;
    FID = id;
    try {
        lbCliente->setText(qv::dbText(
            qv::scalar(dmData->dbQXV2(), QStringLiteral("select name from cat_clients where id = ?"), {id})));
    } catch (const std::exception &) {
        // A failed name lookup only blanks the label; the client just picked stays in FID and
        // still filters.
        lbCliente->clear();
    }
}

// Also the handler for a double click on a row. With an empty list it does nothing and the window
// stays open.
void TfrmListaBills::cmdOkClick()
{
    if (m_model->rowCount() == 0)
        return;
    const QModelIndex i = tvBilluuid->currentIndex();
    // Falls back to the first row when the table has no current one; the check above guarantees
    // that row 0 exists.
    const qv::cfdi::FilaBill &r = m_model->row(i.isValid() ? i.row() : 0);
    FstrUuid = r.uid;
    FIDBill = r.id;
    FRuta = r.ruta;
    accept();
}

TfrmmotivoCancelbill::TfrmmotivoCancelbill(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmmotivoCancelbill"));
    setWindowTitle(QStringLiteral("Motivo de cancelación"));
    resize(620, 420);
    auto *root = new QVBoxLayout(this);
    auto *reasons = named(new QGroupBox(QStringLiteral("Seleccionar el motivo de cancelación")), "gbClave");
    auto *rl = new QVBoxLayout(reasons);
    lucbClave = named(new QTableWidget(0, 2), "lucbClave");
    lucbClave->setHorizontalHeaderLabels({QStringLiteral("Clave"), QStringLiteral("Nombre")});
    lucbClave->setSelectionBehavior(QAbstractItemView::SelectRows);
    lucbClave->setSelectionMode(QAbstractItemView::SingleSelection);
    lucbClave->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lucbClave->horizontalHeader()->setStretchLastSection(true);
    rl->addWidget(lucbClave);
    root->addWidget(reasons, 1);
    gbUUID = named(new QGroupBox(QStringLiteral("Folio Fiscal Digital")), "gbUUID");
    auto *gl = new QGridLayout(gbUUID);
    edUuid = named(new QLineEdit, "edUuid");
    edUuid->setReadOnly(true);
    chManual = named(new QCheckBox(QStringLiteral("Capturar")), "chManual");
    cmdXml = button("cmdXml", QStringLiteral("Cargar desde archivo"));
    cmdBD = button("cmdBD", QStringLiteral("Cargar desde base de datos"));
    gl->addWidget(edUuid, 0, 0, 1, 3);
    gl->addWidget(chManual, 1, 0);
    gl->addWidget(cmdXml, 1, 1);
    gl->addWidget(cmdBD, 1, 2);
    root->addWidget(gbUUID);
    cmdOk = qv::ui::okCancelRow(this, root);

    // A failure to read the reasons is shown but the dialog still opens. Without reasons
    // claveActual is empty, and OK is refused by motivoRefusal.
    try {
        QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select * from SAT_CLV_CANCELACION order by id"));
        while (q.next()) {
            const int r = lucbClave->rowCount();
            lucbClave->insertRow(r);
            lucbClave->setItem(r, 0, new QTableWidgetItem(qv::text(q, QStringLiteral("CAVE"))));
            lucbClave->setItem(r, 1, new QTableWidgetItem(qv::text(q, QStringLiteral("NAME"))));
        }
    } catch (const std::exception &ex) {
        TSpanishDialog::ShowError(QString::fromUtf8(ex.what()));
    }
    connect(lucbClave, &QTableWidget::itemSelectionChanged, this, &TfrmmotivoCancelbill::claveChanged);
    // Typing and loading are alternatives: ticking the box makes the UUID editable and disables
    // both load buttons, unticking it does the reverse.
    connect(chManual, &QCheckBox::toggled, this, [this](bool on) {
        edUuid->setReadOnly(!on);
        cmdXml->setEnabled(!on);
        cmdBD->setEnabled(!on);
    });
    connect(cmdBD, &QPushButton::clicked, this, &TfrmmotivoCancelbill::cmdBDClick);
    connect(cmdXml, &QPushButton::clicked, this, &TfrmmotivoCancelbill::cmdXmlClick);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmmotivoCancelbill::cmdOkClick);
    // Done after the signal is connected, so selecting the first reason already updates the UUID
    // group.
    if (lucbClave->rowCount() > 0)
        lucbClave->selectRow(0);
    // Needed for an empty table, where no selection signal fires: the group would otherwise stay
    // enabled with no reason chosen.
    claveChanged();
}

QString TfrmmotivoCancelbill::claveActual() const
{
    const int r = lucbClave->currentRow();
    // currentRow is -1 when nothing is selected and a cell may have no item; both give an empty
    // key.
    const QTableWidgetItem *item = r >= 0 ? lucbClave->item(r, 0) : nullptr;
    return item ? item->text() : QString();
}

void TfrmmotivoCancelbill::claveChanged()
{
    // Only "01", substitution by another invoice, needs a UUID. Moving to another key empties the
    // box, so choosing "01" again starts without the earlier value.
    const bool substitute = claveActual().trimmed() == QLatin1String("01");
    gbUUID->setEnabled(substitute);
    if (!substitute)
        edUuid->clear();
}

void TfrmmotivoCancelbill::cmdBDClick()
{
    TfrmListaBills picker(this);
    if (picker.exec() != QDialog::Accepted)
        return;
    // The UUID may be empty if the chosen row has none; cmdOkClick then refuses it for key "01".
    edUuid->setText(picker.FstrUuid);
    FIDBILL = picker.FIDBill;
    FIDTipo = picker.tipo();
}

void TfrmmotivoCancelbill::cmdXmlClick()
{
    const QString path = qv::cfdi::pedirXmlCfdi();
    if (!path.isEmpty())
        cargarXml(path);
}

void TfrmmotivoCancelbill::cargarXml(const QString &path)
{
    const qv::cfdi::XmlCfdi x = qv::cfdi::leerXmlCfdi(path);
    if (!x.refusal.isEmpty()) {
        TSpanishDialog::MessageDlg(x.refusal, mtError, mbOK);
        return;
    }
    // Other kinds of document are skipped without a message, and the UUID and ids already chosen
    // stay.
    if (x.tipo != QLatin1String("I") && x.tipo != QLatin1String("P"))
        return;
    // Matches the codes of TfrmListaBills::tipo, so FIDTipo means the same whether the document
    // came from a file or from the database: "I" gives 0, "P" gives 1.
    const int kind = x.tipo == QLatin1String("I") ? 0 : 1;
    try {
        // The lookup comes first because it can throw: in that case the UUID box, FIDBILL and
        // FIDTipo all keep their previous values and the error is shown.
        FIDBILL = qv::cfdi::id_doc_electronic(dmData->dbQXV2(), x.uuid, kind);
        edUuid->setText(x.uuid);
        FIDTipo = kind;
    } catch (const std::exception &err) {
        TSpanishDialog::MessageDlg(
            qv::shownText(QString::fromUtf8(err.what()), QStringLiteral("TfrmmotivoCancelbill::cargarXml")), mtError,
            mbOK);
    }
}

void TfrmmotivoCancelbill::cmdOkClick()
{
    const QString clave = claveActual();
    const QString refusal = qv::cfdi::motivoRefusal(clave, edUuid->text());
    // A refusal leaves the dialog open with its contents, so the user can correct them and press
    // OK again.
    if (!refusal.isEmpty()) {
        info(refusal);
        return;
    }
    FClave = clave;
    // Cleared first so that FUUID is empty for keys other than "01". FClave keeps the key as the
    // table holds it, untrimmed, although comparisons trim it.
    FUUID.clear();
    if (clave.trimmed() == QLatin1String("01"))
        FUUID = edUuid->text().trimmed();
    accept();
}
