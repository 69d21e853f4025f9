/*
 * Shows the signed stock movements of one product between two dates, with their net sum below. The
 * caller sets FPID before showing the dialog; the show event then fills in the dates and product
 * fields and runs the filter once. Each run rebuilds the local kardex table, loads the resulting
 * rows into sqlKardex and refreshes the footer. The grid, the preview and the export work on the
 * proxy m_search over that model, while the footer sums the model itself.
 */
#include "inventory/kardex/frm_view_io_hist.h"

#include "core/modules/dm_data.h"
#include "core/modules/dm_styles.h"
#include "core/print/GridPrintout.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "inventory/ui/DialogParts.h"
#include "sales/pickers/ui/PickerWidgets.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;
namespace inv = qv::inventory;
using Row = inv::KardexRow;

namespace {

// The destructor saves under this key and showEvent restores from it, so both must keep using the
// same one. The doubled backslashes are single ones in the key itself.
const QString LayoutKey = QStringLiteral("frmMain\\views\\inHistorial.view");

// Used for the Cantidad cells and the footer alike, so both show two decimals: -3 becomes "-3.00".
QString quantity(double q)
{
    return QString::number(q, 'f', 2);
}

// The field has no parent yet; it gets one when the layout it is added to is installed in the
// dialog.
QLineEdit *readOnly(const char *name)
{
    auto *e = named(new QLineEdit, name);
    e->setReadOnly(true);
    return e;
}

} // namespace

TfrmViewIOHist::TfrmViewIOHist(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmViewIOHist"));
    setWindowTitle(QStringLiteral("Ver historial por entrada y salida"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The entries follow the order of the Column enum and must change together with it. Cells hold
    // formatted text: money shows two decimals here, though the kardex table is written with four.
    sqlKardex = new Model(
        {{{QStringLiteral("Folio"), [](const Row &r) { return QVariant(r.docNo); }},
          {QStringLiteral("Fecha"),
           [](const Row &r) { return QVariant(r.date.toString(QStringLiteral("dd/MM/yyyy"))); }},
          {QStringLiteral("Hora"), [](const Row &r) { return QVariant(r.time.toString(QStringLiteral("hh:mm:ss"))); }},
          {QStringLiteral("Documento"), [](const Row &r) { return QVariant(r.documento); }},
          {QStringLiteral("Cantidad"), [](const Row &r) { return QVariant(quantity(r.qty)); }, right},
          {QStringLiteral("Descripción"), [](const Row &r) { return QVariant(r.desc); }},
          {QStringLiteral("Unitario"), [](const Row &r) { return QVariant(r.unitario.toString(2)); }, right},
          {QStringLiteral("Total"), [](const Row &r) { return QVariant(r.total.toString(2)); }, right},
          {QStringLiteral("Usuario"), [](const Row &r) { return QVariant(r.usuario); }},
          {QStringLiteral("cliente/Prov/otro"), [](const Row &r) { return QVariant(r.clienteProv); }}}},
        this);
    auto *root = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    edCode = readOnly("edCode");
    edCodeEx = readOnly("edCodeEx");
    edBarcode = readOnly("edBarcode");
    edName = readOnly("edName");
    head->addWidget(new QLabel(QStringLiteral("Código")), 0, 0);
    head->addWidget(edCode, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Código proveedor")), 0, 2);
    head->addWidget(edCodeEx, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Código de barras")), 0, 4);
    head->addWidget(edBarcode, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("Nombre")), 1, 0);
    // The name spans the five columns right of its label, under the three label and field pairs of
    // the first row.
    head->addWidget(edName, 1, 1, 1, 5);
    root->addLayout(head);
    auto *filter = new QHBoxLayout;
    // Either date may be left blank, which opens the range on that side; with both blank the
    // rebuild is refused with a message.
    dtDel = inv::ui::blankableDate("dtDel");
    dtAl = inv::ui::blankableDate("dtAl");
    cmdFiltro = button("cmdFiltro", QStringLiteral("&Filtro"));
    cmdImprimir = button("cmdImprimir", QStringLiteral("&Imprimir"));
    cmdExportar = button("cmdExportar", QStringLiteral("&Exportar"));
    cmdCerrar = button("cmdCerrar", QStringLiteral("Cerrar"));
    filter->addWidget(new QLabel(QStringLiteral("Filtrar del")));
    filter->addWidget(dtDel);
    filter->addWidget(new QLabel(QStringLiteral("al")));
    filter->addWidget(dtAl);
    filter->addWidget(cmdFiltro);
    filter->addStretch();
    filter->addWidget(cmdImprimir);
    filter->addWidget(cmdExportar);
    filter->addWidget(cmdCerrar);
    root->addLayout(filter);
    edBuscar = named(new QLineEdit, "edBuscar");
    m_search = inv::ui::searchPanel(edBuscar, sqlKardex, this);
    root->addWidget(edBuscar);
    tvKardex = named(new QTableView, "tvKardex");
    tvKardex->setModel(m_search);
    inv::ui::readOnlyRows(tvKardex);
    root->addWidget(tvKardex, 1);
    lbSuma = named(new QLabel, "lbSuma");
    lbSuma->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    root->addWidget(lbSuma);
    connect(cmdFiltro, &QPushButton::clicked, this, &TfrmViewIOHist::cmdFiltroClick);
    connect(cmdImprimir, &QPushButton::clicked, this, &TfrmViewIOHist::cmdImprimirClick);
    connect(cmdExportar, &QPushButton::clicked, this, &TfrmViewIOHist::cmdExportarClick);
    connect(cmdCerrar, &QPushButton::clicked, this, &QDialog::accept);
    resize(1000, 640);
}

// The child widgets are deleted by the base class after this body, so the grid can still be read
// here. Without dmStyles the layout is not saved.
TfrmViewIOHist::~TfrmViewIOHist()
{
    if (dmStyles)
        qv::ui::saveGridLayout(tvKardex, LayoutKey);
}

void TfrmViewIOHist::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (dmStyles)
        qv::ui::restoreGridLayout(tvKardex, LayoutKey);
    // The range starts as the last month, replacing dates chosen in an earlier show. addMonths
    // stays within the shorter month: from 31 March it gives the last day of February.
    dtAl->setDate(QDate::currentDate());
    dtDel->setDate(QDate::currentDate().addMonths(-1));
    // A failed product query leaves the head fields as they were and does not stop the movements
    // from loading. An id that matches no product blanks them.
    try {
        const inv::KardexProduct p = inv::kardexProduct(dmData->dbQXV2(), FPID);
        edCode->setText(p.code);
        edCodeEx->setText(p.codeEx);
        edBarcode->setText(p.barcode);
        edName->setText(p.desc);
    } catch (const qv::DbError &) {
    }
    // Comes last because it reads the two dates set above.
    cmdFiltroClick();
}

void TfrmViewIOHist::cmdFiltroClick()
{
    // A refused or failed rebuild is reported through load.done and load.message, so the code
    // below has to handle both outcomes.
    inv::KardexLoad load =
        inv::rebuildKardex(dmData->dbQXV2(), dmData->dbLocal(), FPID, inv::ui::dateOf(dtDel), inv::ui::dateOf(dtAl));
    // A message with done set means some sources were left out and the rest loaded, hence a
    // warning. Without done the table was not rebuilt, hence an error.
    if (!load.message.isEmpty())
        TSpanishDialog::MessageDlg(load.message, load.done ? mtWarning : mtError, mbOK);
    try {
        // After a rebuild the rows are moved out of load, so load.rows must not be used
        // afterwards. Otherwise the table is read as it stands, and the grid shows the rows of the
        // last successful run.
        sqlKardex->load(inv::shownKardex(load, dmData->dbLocal()));
    } catch (const qv::DbError &) {
        sqlKardex->load({});
    }
    // Adds up every loaded row, whatever the search box hides: movements of 10, -3 and 1 give
    // "8.00".
    lbSuma->setText(quantity(inv::kardexNet(sqlKardex->rows())));
    tvKardex->resizeColumnsToContents();
}

void TfrmViewIOHist::cmdImprimirClick()
{
    QString error;
    // A false result with an empty error text is passed over silently; only a real error text is
    // shown. Passing the proxy prints the rows as searched and sorted.
    if (!qv::previewGrid(windowTitle(), *m_search, &error) && !error.isEmpty())
        TSpanishDialog::MessageDlg(error, mtError, mbOK);
}

void TfrmViewIOHist::cmdExportarClick()
{
    dmData->Export_gird(m_search, this);
}
