/*
 * Lets the user pick a pending sale, tick the lines and quantities that leave the warehouse, and
 * save the hand-over. Choosing a sale fills the terminal's tbl_ordenentrega, and that table, not
 * the grid, is what gets saved: edits go to the table first and to the grid row after. Guardar
 * reads the table back, has it checked, saves it, prints the work order and closes the window.
 * FID_DOC, FID_CLIENT and FBEntregado carry the chosen sale from cmdEntregarClick to
 * cmdGuardarClick.
 */
#include "accounts/warehouse/frm_EditorEntregaAlmacen.h"
#include "core/db/EngineError.h"

#include "accounts/payments/ui/PaymentWidgets.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/ui/FormWidgets.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;
namespace wh = qv::acct::warehouse;
namespace pay = qv::acct::pay;
using wh::OrderLine;

namespace {

const auto Right = Qt::AlignRight | Qt::AlignVCenter;

// Fixed two decimals for the sold and delivered columns: 2.5 shows as 2.50.
QString qtyText(double q) { return QString::number(q, 'f', 2); }

} // namespace

// The lines with the colours of their kind: goods sold from a supplier's pending
// entries, and lines without a product.
class TfrmEditorEntregaAlmacen::LineModel : public qv::ui::RowTableModel<OrderLine, LineColumn> {
public:
    using RowTableModel::RowTableModel;
    // Steps in for the three appearance roles and leaves the rest to the base model. When a line
    // is both from a supplier and without a product, the supplier colours win. Ordinary lines fall
    // through to the base as well.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (index.isValid() && (role == Qt::BackgroundRole || role == Qt::ForegroundRole || role == Qt::FontRole)) {
            const OrderLine &l = row(index.row());
            const bool supplier = l.idTypeInv > 0, noProduct = l.idProd <= 0;
            if (supplier || noProduct) {
                if (role == Qt::BackgroundRole)
                    return supplier ? QColor(194, 214, 214) : QColor(255, 255, 230);
                if (role == Qt::ForegroundRole)
                    return supplier ? QColor(0, 128, 128) : QColor(128, 0, 0);
                // Background and foreground have already returned, so the font role is the one
                // left here.
                QFont f;
                f.setItalic(true);
                return f;
            }
        }
        return RowTableModel::data(index, role);
    }
};

// Builds the pending list on the left and the chosen sale with its lines on the right. No data is
// read here; showEvent does that.
TfrmEditorEntregaAlmacen::TfrmEditorEntregaAlmacen(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorEntregaAlmacen"));
    setWindowTitle(QStringLiteral("Entrega  de almacen"));
    auto *root = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    m_pending = new PendingModel(
        {{{QStringLiteral("Folio"), [](const wh::PendingDocument &d) { return d.docNo; }, Right},
          {QStringLiteral("Cliente"), [](const wh::PendingDocument &d) { return d.client; }},
          {QStringLiteral("Fecha"),
           [](const wh::PendingDocument &d) { return d.docDate.toString(QStringLiteral("dd/MM/yyyy")); }}}},
        this);
    tvPendiente = pay::ui::grid("tvPendiente", m_pending);
    tvPendiente->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call for the whole header, which would otherwise set this column back to
    // fitting its contents.
    tvPendiente->horizontalHeader()->setSectionResizeMode(int(PendingColumn::Cliente), QHeaderView::Stretch);
    left->addWidget(tvPendiente, 1);
    auto *pendingButtons = new QHBoxLayout;
    cmdEntregar = button("cmdEntregar", QStringLiteral("Entregar"));
    cmdEliminar = button("cmdEliminar", QStringLiteral("Eliminar"));
    pendingButtons->addWidget(cmdEntregar);
    pendingButtons->addWidget(cmdEliminar);
    left->addLayout(pendingButtons);
    root->addLayout(left, 2);

    auto *right = new QVBoxLayout;
    auto *form = new QFormLayout;
    lbFolio = named(new QLabel, "lbFolio");
    lbCliente = named(new QLabel, "lbCliente");
    dtEntrega = pay::ui::dateBox("dtEntrega");
    form->addRow(QStringLiteral("Folio"), lbFolio);
    form->addRow(QStringLiteral("Cliente"), lbCliente);
    form->addRow(QStringLiteral("Fecha de entrega"), dtEntrega);
    chTransporte = named(new QCheckBox(QStringLiteral("Transporte vehículo")), "chTransporte");
    lucbChofer = named(new QComboBox, "lucbChofer");
    lucbCamion = named(new QComboBox, "lucbCamion");
    form->addRow(chTransporte);
    form->addRow(QStringLiteral("Chofer"), lucbChofer);
    form->addRow(QStringLiteral("Camión"), lucbCamion);
    right->addLayout(form);
    chSeleccionar = named(new QCheckBox(QStringLiteral("Seleccionar/Deseleccionar productos")), "chSeleccionar");
    right->addWidget(chSeleccionar);

    // The tick column shows no text, just the check state taken from procesar. Both editable
    // columns pass through editLineAt, each handing over the line's current value for the half it
    // does not change. The quantity to deliver is returned as a number and not through qtyText, so
    // the cell is edited with its full value.
    m_lines = new LineModel(
        {{{QStringLiteral("Seleccionar"), [](const OrderLine &) { return QVariant(); }, Qt::AlignCenter,
           [this](OrderLine &l, const QVariant &v) { return editLineAt(l, v.toBool(), l.qtySalida); },
           [](const OrderLine &l) { return l.procesar; }},
          {QStringLiteral("Código"), [](const OrderLine &l) { return l.code; }},
          {QStringLiteral("Descripción"), [](const OrderLine &l) { return l.desc; }},
          {QStringLiteral("Unidad"), [](const OrderLine &l) { return l.unidad; }},
          {QStringLiteral("Vendido"), [](const OrderLine &l) { return qtyText(l.qty); }, Right},
          {QStringLiteral("Entregado"), [](const OrderLine &l) { return qtyText(l.qtyEntregado); }, Right},
          {QStringLiteral("# a entregar"), [](const OrderLine &l) { return l.qtySalida; }, Right,
           [this](OrderLine &l, const QVariant &v) {
               // Text that is not a number and negative amounts are refused. Too large an amount
               // is accepted at this point and stopped by checkDelivery: with 10 sold and 4
               // delivered, a 7 stays in the cell until Guardar.
               bool ok = false;
               const double q = v.toDouble(&ok);
               return ok && q >= 0 && editLineAt(l, l.procesar, q);
           }}}},
        this);
    tvLineas = pay::ui::grid("tvLineas", m_lines);
    // Every column in sight at 1024 x 768: the description takes what the numbers leave.
    tvLineas->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvLineas->horizontalHeader()->setSectionResizeMode(int(LineColumn::Descripcion), QHeaderView::Stretch);
    tvLineas->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    right->addWidget(tvLineas, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdGuardar = button("cmdGuardar", QStringLiteral("Guardar"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("Cancelar"));
    buttons->addWidget(cmdGuardar);
    buttons->addWidget(cmdCancelar);
    right->addLayout(buttons);
    root->addLayout(right, 5);

    // Double-clicking a pending sale does the same as the Entregar button.
    connect(cmdEntregar, &QPushButton::clicked, this, &TfrmEditorEntregaAlmacen::cmdEntregarClick);
    connect(tvPendiente, &QTableView::doubleClicked, this, &TfrmEditorEntregaAlmacen::cmdEntregarClick);
    connect(cmdEliminar, &QPushButton::clicked, this, &TfrmEditorEntregaAlmacen::cmdEliminarClick);
    connect(chSeleccionar, &QCheckBox::clicked, this, &TfrmEditorEntregaAlmacen::chSeleccionarClick);
    connect(chTransporte, &QCheckBox::clicked, this, &TfrmEditorEntregaAlmacen::chTransporteClick);
    connect(cmdGuardar, &QPushButton::clicked, this, &TfrmEditorEntregaAlmacen::cmdGuardarClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 600);
}

// Prepares the window once, on its first showing; later show events must not run this again, since
// it empties the working table and the driver and truck choices.
void TfrmEditorEntregaAlmacen::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    // Transport is optional for a hand-over, so a failed read of these lists does not keep the
    // window from opening.
    try {
        for (const wh::Choice &c : wh::drivers(dmData->dbQXV2()))
            lucbChofer->addItem(c.name, c.id);
        for (const wh::Choice &c : wh::trucks(dmData->dbQXV2()))
            lucbCamion->addItem(c.name, c.id);
    } catch (const std::exception &) {
    }
    // A combo box selects its first item by itself when filled. Going back to -1 keeps a driver or
    // truck from being recorded that nobody chose.
    lucbChofer->setCurrentIndex(-1);
    lucbCamion->setCurrentIndex(-1);
    chTransporteClick();
    dtEntrega->setDate(QDate::currentDate());
    // Removes lines left in the local table by an earlier use of the window, before a sale has
    // been chosen in this one.
    dmData->executeScriptLocal({{QStringLiteral("delete from tbl_ordenentrega;"), {}}});
    openPending();
}

// Reads the list again from the database. When that fails the rows shown before stay and the error
// is reported.
void TfrmEditorEntregaAlmacen::openPending()
{
    try {
        m_pending->load(wh::pendingDocuments(dmData->dbQXV2()));
    } catch (const std::exception &ex) {
        pay::ui::say(
            qv::shownText(QString::fromUtf8(ex.what()), QStringLiteral("TfrmEditorEntregaAlmacen::openPending")),
            mtError);
    }
}

// Rebuilds the grid from the local table. A failed read empties the grid instead of leaving old
// lines in it. A row outside the new range selects nothing.
void TfrmEditorEntregaAlmacen::reloadLines(int row)
{
    try {
        m_lines->load(wh::orderLines(dmData->dbLocal()));
    } catch (const std::exception &) {
        m_lines->load({});
    }
    if (row >= 0 && row < m_lines->rowCount())
        tvLineas->selectRow(row);
}

int TfrmEditorEntregaAlmacen::lineCount() const { return m_lines->rowCount(); }

void TfrmEditorEntregaAlmacen::cmdEntregarClick()
{
    const int row = pay::ui::currentRow(tvPendiente);
    if (row < 0)
        return;
    const wh::PendingDocument d = m_pending->row(row);
    FID_DOC = d.id;
    FID_CLIENT = d.idClient;
    // Kept for Guardar, where it decides whether stock is checked and taken.
    FBEntregado = d.descontado == 1;
    lbFolio->setText(d.docNo);
    lbCliente->setText(d.client);
    // setChecked does not send clicked, so the handler is called by hand to enable or disable the
    // two lists.
    chTransporte->setChecked(d.idChofer > 0);
    chTransporteClick();
    // A driver who is not in the list gives findData -1 and leaves the box empty. For a sale
    // without a driver an earlier choice may remain in the disabled box; Guardar ignores it while
    // transport is unticked.
    if (d.idChofer > 0)
        lucbChofer->setCurrentIndex(lucbChofer->findData(d.idChofer));
    // Matches the lines about to be loaded, which start unticked.
    chSeleccionar->setChecked(false);
    try {
        wh::loadOrderLines(*dmData, FID_DOC);
    } catch (const std::exception &ex) {
        pay::ui::say(
            qv::shownText(QString::fromUtf8(ex.what()), QStringLiteral("TfrmEditorEntregaAlmacen::cmdEntregarClick")),
            mtError);
    }
    // Runs after a failed load too, so the grid shows what the local table really holds.
    reloadLines();
}

// Asks first, then takes the sale off the pending list and reads that list again, so the grid
// follows the database and not the assumed result.
void TfrmEditorEntregaAlmacen::cmdEliminarClick()
{
    const int row = pay::ui::currentRow(tvPendiente);
    if (row < 0)
        return;
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de eliminar el registro seleccionado?"), mtConfirmation,
                                   mbYes | mbNo) != mrYes)
        return;
    wh::removePending(*dmData, m_pending->row(row).id);
    openPending();
}

// Changes the lines in the table with one statement and then reloads the grid, which also shows
// the quantities selectAll filled in or cleared.
void TfrmEditorEntregaAlmacen::chSeleccionarClick()
{
    wh::selectAll(*dmData, chSeleccionar->isChecked());
    reloadLines();
}

// Also called from code after setChecked. It changes the enabled state alone and keeps the
// selected driver and truck.
void TfrmEditorEntregaAlmacen::chTransporteClick()
{
    lucbChofer->setEnabled(chTransporte->isChecked());
    lucbCamion->setEnabled(chTransporte->isChecked());
}

// The table is written first, and the line in memory changes just when that worked. This order
// keeps the grid equal to what Guardar will read; on failure the line keeps its old values.
bool TfrmEditorEntregaAlmacen::editLineAt(OrderLine &l, bool procesar, double qtySalida)
{
    if (!wh::setLine(*dmData, l.idParts, procesar, qtySalida))
        return false;
    l.procesar = procesar;
    l.qtySalida = qtySalida;
    return true;
}

// Edits a line from code along the same path as typing in the grid, so the number checks apply.
// The quantity goes first: if it is refused, the tick is not touched and the answer is false.
bool TfrmEditorEntregaAlmacen::editLine(int row, bool procesar, double qtySalida)
{
    if (row < 0 || row >= m_lines->rowCount())
        return false;
    const QModelIndex tick = m_lines->index(row, int(LineColumn::Seleccionar));
    const QModelIndex qty = m_lines->index(row, int(LineColumn::Entregar));
    return m_lines->setData(qty, qtySalida) &&
           m_lines->setData(tick, procesar ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void TfrmEditorEntregaAlmacen::cmdGuardarClick()
{
    wh::Delivery d;
    d.idDoc = FID_DOC;
    d.idClient = FID_CLIENT;
    d.descontado = FBEntregado;
    d.date = dtEntrega->date();
    // Without transport, driver and truck stay 0. With it, an empty box also gives 0, so choosing
    // neither is accepted.
    if (chTransporte->isChecked()) {
        d.idChofer = lucbChofer->currentIndex() >= 0 ? lucbChofer->currentData().toInt() : 0;
        d.idCamion = lucbCamion->currentIndex() >= 0 ? lucbCamion->currentData().toInt() : 0;
    }
    try {
        // Without a chosen sale the lines stay empty, as they do when the read fails, and
        // checkDelivery then answers that there is nothing to process.
        d.lines = FID_DOC > 0 ? wh::orderLines(dmData->dbLocal()) : std::vector<OrderLine>{};
    } catch (const std::exception &) {
    }
    // Must come before saveDelivery, which relies on these checks. A refusal leaves the window
    // open with the lines as typed.
    const wh::Refusal r = wh::checkDelivery(*dmData, d);
    if (r.refused()) {
        // The position in d.lines is also the grid row, because both come from orderLines in the
        // same order.
        if (r.line >= 0)
            tvLineas->selectRow(r.line);
        if (!r.message.isEmpty())
            pay::ui::say(r.message);
        return;
    }
    // The button is off while the save runs, so a second click cannot start another hand-over.
    cmdGuardar->setEnabled(false);
    const wh::DeliveryResult saved = wh::saveDelivery(*dmData, d);
    cmdGuardar->setEnabled(true);
    // On failure the window stays open and the local table keeps the lines, so the user can
    // correct them and save again.
    if (!saved.saved()) {
        pay::ui::say(QStringLiteral("No se pudo guardar la entrega.\r\n\r\n") +
                         qv::shownText(saved.error, QStringLiteral("Guardar entrega")),
                     mtError);
        return;
    }
    // The new order's id is kept for the caller to read once the window has closed. Printing comes
    // after the save because it works from that id.
    FIDEntrega = saved.id;
    dmDatalocal->print_ordentrabajo(saved.id);
    openPending();
    accept();
}
