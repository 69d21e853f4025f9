/*
 * Drives the bag rules of qv::bags for the order in FID: ticked lines become a bag, and a bag can
 * be removed, printed or used as preview data for the template editor. After a bag is made or
 * removed, reloadUnlabelled rereads the free lines and then, through reloadBags, the bag numbers
 * and the first bag's lines, so the screen follows the database instead of being patched. m_bags
 * runs parallel to the cards in qryEtiquetas: a card's row is the index into it. FID has to be set
 * before the dialog is shown, because showEvent makes the first reads.
 */
#include "cashier/bags/frm_MainEtiquetado.h"

#include "cashier/accounts/frm_AddServicios.h"
#include "sales/selection/frm_selection_dialogs.h"
#include "cashier/orders/ReadOrLog.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "inventory/labels/frm_Generatecodebar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMutexLocker>
#include <QPushButton>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

using qv::selection::ui::gridView;
using qv::ui::button;
using qv::ui::named;
namespace bg = qv::bags;

namespace {

// Both grids share these columns. Only the unlabelled grid passes withCheck, which turns column 0
// into an editable tick on BagLine::selected; without it the column yields an empty value and the
// constructor hides it. The order must match TfrmMainEtiquetado::Column, which is used as a column
// index.
TfrmMainEtiquetado::Model::Columns bagColumns(bool withCheck)
{
    using L = bg::BagLine;
    // Quantities show at most 15 significant digits and no trailing zeros: 2.0 appears as 2, 0.25
    // as 0.25.
    TfrmMainEtiquetado::Model::Columns c{
        {{QStringLiteral("Seleccionar"), [](const L &) { return QVariant(); }},
         {QStringLiteral("Cantidad"), [](const L &l) { return QString::number(l.qty, 'g', 15); },
          Qt::AlignRight | Qt::AlignVCenter},
         {QStringLiteral("Descripción"), [](const L &l) { return l.desc; }}}};
    if (withCheck) {
        c[0].checked = [](const L &l) { return l.selected; };
        // The tick lives only in the model's row; nothing reaches the database until
        // cmdEtiquetarClick collects the ticked seqs.
        c[0].edit = [](L &l, const QVariant &v) {
            l.selected = v.toBool();
            return true;
        };
    }
    return c;
}

} // namespace

TfrmMainEtiquetado::TfrmMainEtiquetado(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMainEtiquetado"));
    setWindowTitle(QStringLiteral("Módulo de etiquetado"));
    auto *root = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Productos sin etiquetar")));
    memNotEtiquetado = new Model(bagColumns(true), this);
    tvNotEtiquetado = gridView(memNotEtiquetado, "tvNotEtiquetado");
    left->addWidget(tvNotEtiquetado, 1);
    auto *row = new QHBoxLayout;
    chSelect = named(new QCheckBox(QStringLiteral("Seleccionar todos ")), "chSelect");
    cmdEtiquetar = button("cmdEtiquetar", QStringLiteral("Etiquetar"));
    row->addWidget(chSelect);
    row->addStretch();
    row->addWidget(cmdEtiquetar);
    left->addLayout(row);
    root->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Etiquetas")));
    qryEtiquetas = new QStringListModel(this);
    cvEtiquetas = qv::accounts::ui::cardView("cvEtiquetas", qryEtiquetas, QSize(100, 60));
    cvEtiquetas->setFixedHeight(150);
    right->addWidget(cvEtiquetas);
    right->addWidget(new QLabel(QStringLiteral("Productos por etiqueta")));
    qryProductos = new Model(bagColumns(false), this);
    tvProductos = gridView(qryProductos, "tvProductos");
    tvProductos->hideColumn(int(Column::Seleccionar));
    right->addWidget(tvProductos, 1);
    auto *tools = new QHBoxLayout;
    lucbReport = named(new QComboBox, "lucbReport");
    cmdFormato = button("cmdFormato", QStringLiteral("Formato"));
    cmdFormato->setToolTip(QStringLiteral("Permite modificar el nombre del formato"));
    cmdImprimir = button("cmdImprimir", QStringLiteral("Imprimir"));
    cmdEliminar = button("cmdEliminar", QStringLiteral("Eliminar "));
    cmdCerrar = button("cmdCerrar", QStringLiteral("Cerrar"));
    tools->addWidget(lucbReport, 1);
    tools->addWidget(cmdFormato);
    tools->addWidget(cmdImprimir);
    tools->addWidget(cmdEliminar);
    tools->addWidget(cmdCerrar);
    right->addLayout(tools);
    root->addLayout(right, 1);

    // Works on a copy of the rows and loads it back whole, so ticks set by hand are overwritten.
    // It also fires when code changes the box, which is why cmdEtiquetarClick blocks the signal.
    connect(chSelect, &QCheckBox::toggled, this, [this](bool on) {
        std::vector<bg::BagLine> rows = memNotEtiquetado->rows();
        for (bg::BagLine &r : rows)
            r.selected = on;
        memNotEtiquetado->load(rows);
    });
    connect(cmdEtiquetar, &QPushButton::clicked, this, &TfrmMainEtiquetado::cmdEtiquetarClick);
    connect(cmdEliminar, &QPushButton::clicked, this, &TfrmMainEtiquetado::cmdEliminarClick);
    connect(cmdImprimir, &QPushButton::clicked, this, &TfrmMainEtiquetado::cmdImprimirClick);
    connect(cmdFormato, &QPushButton::clicked, this, &TfrmMainEtiquetado::cmdFormatoClick);
    connect(cmdCerrar, &QPushButton::clicked, this, &QDialog::accept);
    // m_bags and the cards are filled one after the other, so the row is checked against m_bags
    // before it is used as an index.
    connect(cvEtiquetas, &QListView::clicked, this, [this](const QModelIndex &i) {
        if (i.isValid() && i.row() < int(m_bags.size()))
            showBag(m_bags[size_t(i.row())]);
    });
    resize(900, 600);
}

void TfrmMainEtiquetado::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    reloadUnlabelled();
    reloadTemplates();
}

// Ticks held only in the old rows are dropped here, since the rows are replaced by what the query
// returns.
void TfrmMainEtiquetado::reloadUnlabelled()
{
    memNotEtiquetado->load(qv::orders::readOrLog([this] { return bg::unlabelledLines(dmData->dbQXV2(), FID); }));
    reloadBags();
}

// Bag numbers are not stable across a removal: with bags 1, 2 and 3, removing 2 brings the former
// 3 back as 2. No earlier choice is restored, therefore, and the first card becomes current.
void TfrmMainEtiquetado::reloadBags()
{
    m_bags = qv::orders::readOrLog([this] { return bg::bagNumbers(dmData->dbQXV2(), FID); });
    QStringList cards;
    for (int b : m_bags)
        cards << QStringLiteral("Etiqueta\n%1").arg(b);
    qryEtiquetas->setStringList(cards);
    if (m_bags.empty()) {
        qryProductos->load({});
        return;
    }
    // Setting the current index does not emit clicked, the signal wired to showBag, so the first
    // bag's lines are loaded explicitly.
    cvEtiquetas->setCurrentIndex(qryEtiquetas->index(0));
    showBag(m_bags.front());
}

void TfrmMainEtiquetado::reloadTemplates()
{
    // The template's internal number travels as item data, and that, not the row, is what
    // printEtiqueta receives. A reload drops the previous choice and returns to the first
    // template; index -1 marks an empty list.
    lucbReport->clear();
    for (const bg::LabelTemplate &t : qv::orders::readOrLog([] { return bg::bagTemplates(dmData->dbQXV2()); }))
        lucbReport->addItem(t.name2, t.idInternal);
    lucbReport->setCurrentIndex(lucbReport->count() > 0 ? 0 : -1);
}

void TfrmMainEtiquetado::showBag(int bag)
{
    qryProductos->load(qv::orders::readOrLog([this, bag] { return bg::bagLines(dmData->dbQXV2(), FID, bag); }));
}

// Falls back to the first bag when no card is current, so 0 comes back only for an order without
// bags. Bags count from 1, so 0 cannot clash with a real one.
int TfrmMainEtiquetado::focusedBag() const
{
    const QModelIndex i = cvEtiquetas->currentIndex();
    if (m_bags.empty())
        return 0;
    return m_bags[size_t(i.isValid() && i.row() < int(m_bags.size()) ? i.row() : 0)];
}

void TfrmMainEtiquetado::cmdEtiquetarClick()
{
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Desea finalizar la operación?"), mtConfirmation, mbYes | mbNo) !=
        mrYes)
        return;
    QList<int> seqs;
    for (const bg::BagLine &l : memNotEtiquetado->rows())
        if (l.selected)
            seqs << l.seq;
    if (seqs.isEmpty())
        return;
    QString error;
    {
        QMutexLocker lock(&dmData->scriptLock());
        // A result of 0 means nothing was written. The reason goes to the log only, and the reload
        // then shows the lines as they stand in the database.
        if (bg::makeBag(dmData->dbQXV2(), FID, seqs, &error) == 0)
            TdmData::Bitacora(QStringLiteral("Etiqueta no guardada: ") + error);
    }
    reloadUnlabelled();
    // Without the blocker, unticking the box would run the select-all handler and load the fresh
    // rows a second time.
    const QSignalBlocker block(chSelect);
    chSelect->setChecked(false);
}

void TfrmMainEtiquetado::cmdEliminarClick()
{
    const int bag = focusedBag();
    // The bag is tested before the question, so an order without bags raises no prompt.
    if (bag == 0 || TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de eliminar la etiqueta seleccionada?"),
                                               mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    QString error;
    {
        QMutexLocker lock(&dmData->scriptLock());
        if (!bg::removeBag(dmData->dbQXV2(), FID, bag, &error))
            TdmData::Bitacora(QStringLiteral("Etiqueta no eliminada: ") + error);
    }
    reloadUnlabelled();
    reloadTemplates();
}

void TfrmMainEtiquetado::cmdImprimirClick()
{
    const int bag = focusedBag();
    if (bag == 0 || qryProductos->rowCount() == 0)
        return;
    if (lucbReport->currentIndex() < 0) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(bg::SinFormato), mtInformation, mbOK);
        return;
    }
    dmDatalocal->printEtiqueta(FID, bag, lucbReport->currentData().toInt());
}

// Needs a bag although it edits templates, because the preview is filled with that bag's data.
void TfrmMainEtiquetado::cmdFormatoClick()
{
    const int bag = focusedBag();
    if (bag == 0) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(bg::SinEtiquetas), mtInformation, mbOK);
        return;
    }
    TfrmEditorReportes editor(this);
    editor.Tag = 1;
    // The bag is captured by value, so the preview stays on the one focused when the editor was
    // opened. The company data is added here because bagPipelines leaves it out.
    editor.previewData = [this, bag] {
        QvReport::PipelineSet data;
        data.add(dmData->dataEmpresaPipeline(dmData->FIDCompany));
        for (const QvReport::Pipeline &p : bg::bagPipelines(dmData->dbQXV2(), FID, bag))
            data.add(p);
        return data;
    };
    editor.exec();
    // Template names can be changed in the editor, so the list is reread however it was closed.
    reloadTemplates();
}
