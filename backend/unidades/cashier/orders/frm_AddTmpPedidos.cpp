/*
 * Runs a window where products are searched and collected as lines of a new order, which is then
 * saved and printed. The lines live in the local working copy, not in the window: handlers change
 * that copy through the data modules and then call refreshLines, which reloads the list and the
 * total. The working copy is cleared when the window is first shown, after a successful save and
 * on the close button, so lines of one order do not run into the next. Saving leaves the window
 * open for another order.
 */
#include "cashier/orders/frm_AddTmpPedidos.h"

#include "cashier/orders/OrderStock.h"
#include "cashier/orders/ReadOrLog.h"

#include "cashier/accounts/AccountCharge.h"
#include "cashier/accounts/frm_EditorsaveTmp.h"
#include "cashier/accounts/frm_cobrar.h"
#include "cashier/accounts/frm_motivocancelregtmp.h"
#include "cashier/linedialogs/frm_linedialogs.h"
#include "core/admin/AuditLog.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "sales/charge/frm_sale_widgets.h"
#include "sales/parking/DocumentOptions.h"
#include "sales/quantity/frm_Qty.h"
#include "sales/seams/SalesSeams.h"
#include "sales/selection/frm_selection_dialogs.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

using qv::Currency;
using qv::selection::ui::gridView;
using qv::ui::button;
using qv::ui::named;
namespace od = qv::orders;

namespace {

void info(const char *text)
{
    TSpanishDialog::MessageDlg(QString::fromUtf8(text), mtInformation, mbOK);
}

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Shows the quantity dialog filled from qty and notes, and writes both back only when it is
// accepted. On cancel the caller's values stay as they were.
bool programQuantity(QWidget *parent, double &qty, bool weighed, QString &notes, bool edit)
{
    TfrmQty dlg(parent);
    dlg.FBBalanza = weighed;
    dlg.FBEdit = edit;
    dlg.Tag = edit ? 1 : 0;
    dlg.FstrNotasEdit = notes;
    dlg.spnQty->setValue(qty);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    qty = dlg.spnQty->value();
    // Notes hidden in the dialog come back empty, so whatever the caller passed in is dropped in
    // that case.
    notes = dlg.notesShown() ? dlg.edNotas->text() : QString();
    return true;
}

} // namespace

TfrmAddTmpPedidos::TfrmAddTmpPedidos(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddTmpPedidos"));
    setWindowTitle(QStringLiteral("Captura de pedidos"));
    auto *root = new QHBoxLayout(this);

    Panel2 = named(new QWidget, "Panel2");
    auto *left = new QVBoxLayout(Panel2);
    auto *searchRow = new QHBoxLayout;
    edSearch = named(new QLineEdit, "edSearch");
    spnBusqueda = button("spnBusqueda", QStringLiteral("Buscar"));
    cmdClear = button("cmdClear", QStringLiteral("Limpiar"));
    cmdRefreshS = button("cmdRefreshS", QStringLiteral("Actualizar"));
    searchRow->addWidget(edSearch, 1);
    searchRow->addWidget(spnBusqueda);
    searchRow->addWidget(cmdClear);
    searchRow->addWidget(cmdRefreshS);
    left->addLayout(searchRow);
    sqlProductos =
        new ProductModel({{{QStringLiteral("Existencia"),
                            [](const od::OrderProduct &p) { return QString::number(p.invQty, 'f', 3); }, kRight},
                           {QStringLiteral("Descripción"), [](const od::OrderProduct &p) { return p.desc; }},
                           {QStringLiteral("Categoría"), [](const od::OrderProduct &p) { return p.categoria; }}}},
                         this);
    tvSearchprod = gridView(sqlProductos, "tvSearchprod");
    left->addWidget(tvSearchprod, 1);
    cmdProcesarS = button("cmdProcesarS", QStringLiteral("Agregar"));
    left->addWidget(cmdProcesarS);
    // The search takes half the window, whatever its size.
    root->addWidget(Panel2, 1);

    auto *right = new QVBoxLayout;
    auto *clientRow = new QHBoxLayout;
    cmdCliente = button("cmdCliente", QStringLiteral("Cliente"));
    lbCliente = named(new QLabel, "lbCliente");
    clientRow->addWidget(cmdCliente);
    clientRow->addWidget(lbCliente, 1);
    right->addLayout(clientRow);
    sqlParts = new LineModel(
        {{{QStringLiteral("Cantidad"), [](const od::CaptureLine &l) { return QString::number(l.qty, 'g', 15); },
           kRight},
          {QStringLiteral("Descripción"), [](const od::CaptureLine &l) { return l.desc; }},
          {QStringLiteral("Unitario"), [](const od::CaptureLine &l) { return qv::formatMaskMoney(l.precioReal); },
           kRight},
          {QStringLiteral("Total"), [](const od::CaptureLine &l) { return qv::formatMaskMoney(l.total); }, kRight}}},
        this);
    tvPartespd = gridView(sqlParts, "tvPartespd");
    tvPartespd->setContextMenuPolicy(Qt::ActionsContextMenu);
    Modificar1 = new QAction(QStringLiteral("Modificar"), tvPartespd);
    Modificar1->setObjectName(QStringLiteral("Modificar1"));
    tvPartespd->addAction(Modificar1);
    right->addWidget(tvPartespd, 1);
    auto *qtyRow = new QHBoxLayout;
    // The names run against the captions: cmdinc shows - and takes one off, cmdDec shows + and
    // adds one. Go by the connections below.
    cmdinc = button("cmdinc", QStringLiteral("-"));
    cmdDec = button("cmdDec", QStringLiteral("+"));
    edTotal = named(new QLineEdit, "edTotal");
    edTotal->setReadOnly(true);
    edTotal->setAlignment(Qt::AlignRight);
    qtyRow->addWidget(cmdinc);
    qtyRow->addWidget(cmdDec);
    qtyRow->addStretch();
    qtyRow->addWidget(new QLabel(QStringLiteral("Total :")));
    qtyRow->addWidget(edTotal);
    right->addLayout(qtyRow);
    auto *bottom = new QHBoxLayout;
    cmdDelete = button("cmdDelete", QStringLiteral("Eliminar"));
    cmdDelete->setToolTip(QStringLiteral("F4"));
    cmdConcept = button("cmdConcept", QStringLiteral("Modificar"));
    cmdConcept->setToolTip(QStringLiteral("F3"));
    cmdOk = button("cmdOk", QStringLiteral("Guardar"));
    cmdCancel = button("cmdCancel", QStringLiteral("Cerrar"));
    for (QPushButton *b : {cmdDelete, cmdConcept})
        bottom->addWidget(b);
    bottom->addStretch();
    bottom->addWidget(cmdOk);
    bottom->addWidget(cmdCancel);
    right->addLayout(bottom);
    root->addLayout(right, 1);

    // The handlers call these three without testing them, so a caller that replaces one must give
    // a real function; an empty std::function throws when called.
    askQuantity = [this](double &qty, bool weighed, QString &notes, bool edit) {
        return programQuantity(this, qty, weighed, notes, edit);
    };
    askDetails = [this](qv::ParkDetails &d) { return qv::accounts::askParkDetails(this, d); };
    askLineTotal = [this](double qty, Currency unit, Currency total, Currency &newUnit) {
        return qv::linedialogs::ui::editLineTotal(this, qty, unit, total, newUnit);
    };

    connect(spnBusqueda, &QPushButton::clicked, this, &TfrmAddTmpPedidos::spnBusquedaClick);
    connect(edSearch, &QLineEdit::returnPressed, this, &TfrmAddTmpPedidos::spnBusquedaClick);
    connect(cmdClear, &QPushButton::clicked, this, [this] {
        edSearch->clear();
        sqlProductos->load({});
        edSearch->setFocus();
    });
    connect(cmdRefreshS, &QPushButton::clicked, this, [this] {
        if (sqlProductos->rowCount() > 0)
            spnBusquedaClick();
    });
    connect(cmdProcesarS, &QPushButton::clicked, this, &TfrmAddTmpPedidos::cmdProcesarSClick);
    connect(tvSearchprod, &QTableView::doubleClicked, this, &TfrmAddTmpPedidos::cmdProcesarSClick);
    connect(tvPartespd, &QTableView::doubleClicked, this, &TfrmAddTmpPedidos::lineDoubleClicked);
    connect(cmdDec, &QPushButton::clicked, this, [this] { cmdStep(1); });
    connect(cmdinc, &QPushButton::clicked, this, [this] { cmdStep(-1); });
    connect(cmdConcept, &QPushButton::clicked, this, &TfrmAddTmpPedidos::cmdConceptClick);
    connect(Modificar1, &QAction::triggered, this, &TfrmAddTmpPedidos::Modificar1Click);
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmAddTmpPedidos::cmdDeleteClick);
    connect(cmdCliente, &QPushButton::clicked, this, &TfrmAddTmpPedidos::cmdClienteClick);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmAddTmpPedidos::cmdOkClick);
    // This is the only handler here that closes the window; a save does not. The working copy is
    // emptied first so the captured lines are not left behind in it.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        dmData->ClearTempParts();
        reject();
    });
    edSearch->installEventFilter(this);
    qv::ui::bindKey(this, Qt::Key_F3, cmdConcept);
    qv::ui::bindKey(this, Qt::Key_F4, cmdDelete);
    resize(1000, 700);
}

TfrmAddTmpPedidos::~TfrmAddTmpPedidos() = default;

void TfrmAddTmpPedidos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown again after being hidden; without this guard a second show would empty
    // the working copy and lose the lines captured so far.
    if (m_shown)
        return;
    m_shown = true;
    FMultiImpuesto = dmData->multi_impuesto_activado();
    dmData->ClearTempParts();
    selectCliente(0);
    refreshLines();
    edSearch->setFocus();
}

bool TfrmAddTmpPedidos::eventFilter(QObject *watched, QEvent *event)
{
    // The search box is cleared and lit while it has the focus.
    if (watched == edSearch && event->type() == QEvent::FocusIn) {
        // Because this runs on each FocusIn, moving the focus back to the box from code also wipes
        // its text.
        edSearch->clear();
        edSearch->setStyleSheet(QStringLiteral("background-color: #FFFF9D;"));
    } else if (watched == edSearch && event->type() == QEvent::FocusOut) {
        edSearch->setStyleSheet(QString());
    }
    return QDialog::eventFilter(watched, event);
}

// Id 0 is what the window passes on opening and after a save. FIDCliente takes the id that
// captureClient answers, not the one asked for, so the label and the id belong to the same client.
void TfrmAddTmpPedidos::selectCliente(int id)
{
    const qv::accounts::ChargeClient c = od::captureClient(id);
    FIDCliente = c.id;
    lbCliente->setText(c.name);
}

void TfrmAddTmpPedidos::spnBusquedaClick()
{
    // A search that fails in the database is logged and gives an empty list, so it takes the same
    // path as a search with no matches.
    sqlProductos->load(od::readOrLog([this] { return od::searchProducts(dmData->dbQXV2(), edSearch->text()); }));
    if (sqlProductos->rowCount() == 0) {
        // When Enter started the search the box still has the focus, so this raises no FocusIn and
        // the text stays for correction.
        edSearch->setFocus();
        return;
    }
    edSearch->clear();
    tvSearchprod->setFocus();
    tvSearchprod->selectRow(0);
}

void TfrmAddTmpPedidos::cmdProcesarSClick()
{
    const QModelIndex i = tvSearchprod->currentIndex();
    if (sqlProductos->rowCount() == 0)
        return;
    const int row = i.isValid() ? i.row() : 0;
    const od::OrderProduct p = sqlProductos->row(row);
    double qty = 1;
    QString notes;
    if (!askQuantity(qty, p.weighted, notes, false))
        return;
    // Orders take lines beyond the stock on hand.
    dmDatalocal->Insertlocal(1, QString::number(p.id), Currency(), qty, FMultiImpuesto, false);
    // Adding a line leaves the search results as they are; the row is selected again so the same
    // product can be added once more.
    tvSearchprod->selectRow(row);
    refreshLines();
    edSearch->setFocus();
}

// The line to select is found by seq, not by row number, since the rows are read anew. With seq 0
// nothing is selected unless a line carries that number. The total comes from UpdateAmounts, not
// from adding up the rows shown.
void TfrmAddTmpPedidos::refreshLines(int focusSeq)
{
    const std::vector<od::CaptureLine> lines = od::readOrLog([] { return od::captureLines(dmData->dbLocal()); });
    sqlParts->load(lines);
    for (int r = 0; r < int(lines.size()); ++r)
        if (lines[size_t(r)].seq == focusSeq)
            tvPartespd->selectRow(r);
    edTotal->setText(qv::formatMaskMoney(Currency::fromDouble(dmDatalocal->UpdateAmounts())));
}

// Without a current row the first line counts as focused; 0 stands for an empty list. The handlers
// test for an empty list before they call this, so the seq they get belongs to a loaded line.
int TfrmAddTmpPedidos::focusedSeq() const
{
    if (sqlParts->rowCount() == 0)
        return 0;
    const QModelIndex i = tvPartespd->currentIndex();
    return sqlParts->row(i.isValid() ? i.row() : 0).seq;
}

// A line with an expiry needs a usable lot before its quantity can be edited here. Lot 0, or lot 7
// with nothing left in it, leads to the lot question; lot 7 with 3 left goes straight to the
// quantity dialog. The lot step ends the click, so editing the quantity takes a second one.
void TfrmAddTmpPedidos::lineDoubleClicked()
{
    if (sqlParts->rowCount() == 0) {
        info(od::SinConceptosNota);
        return;
    }
    const int seq = focusedSeq();
    const auto it = std::find_if(sqlParts->rows().begin(), sqlParts->rows().end(),
                                 [seq](const od::CaptureLine &l) { return l.seq == seq; });
    // The seq was taken from these same rows, so the search finds its line; the copy then holds
    // while the dialogs are open.
    const od::CaptureLine l = *it;
    if (l.expiry && (l.lot < 1 || dmDatalocal->qty_lote(l.lot) <= 0)) {
        if (TSpanishDialog::MessageDlg(QString::fromUtf8(od::PreguntaLote), mtConfirmation, mbYes | mbNo) != mrYes)
            return;
        Tfrmlistalotesptv lots(this);
        lots.FIDProducto = l.product;
        lots.FQty = l.qty;
        lots.lbName->setText(l.desc);
        if (lots.exec() == QDialog::Accepted)
            od::setLineLot(seq, lots.FIDLote, lots.FstrLote, lots.FDate);
        refreshLines(seq);
        return;
    }
    double qty = l.qty;
    QString notes = l.obs;
    if (!askQuantity(qty, l.weighed, notes, true))
        return;
    od::setQuantity(seq, qty, notes, FMultiImpuesto);
    refreshLines(seq);
}

// delta is 1 or -1 from the two buttons. The seq is taken before the change so refreshLines can
// put the selection back on the same line, and repeated clicks keep stepping it.
void TfrmAddTmpPedidos::cmdStep(int delta)
{
    if (sqlParts->rowCount() == 0)
        return;
    const int seq = focusedSeq();
    od::stepQuantity(seq, delta, FMultiImpuesto);
    refreshLines(seq);
}

void TfrmAddTmpPedidos::cmdConceptClick()
{
    if (sqlParts->rowCount() == 0)
        return;
    const int seq = focusedSeq();
    if (qv::accounts::editLinePriceDialog(this, seq, 0, true, FMultiImpuesto))
        refreshLines(seq);
}

void TfrmAddTmpPedidos::Modificar1Click()
{
    // The permission comes first, so a user without it gets the refusal even when the list is
    // empty.
    if (!dmData->VerifyAccess(od::EditPricesMask)) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(od::SinPermiso), mtError, mbOK);
        return;
    }
    if (sqlParts->rowCount() == 0)
        return;
    const int seq = focusedSeq();
    const auto it = std::find_if(sqlParts->rows().begin(), sqlParts->rows().end(),
                                 [seq](const od::CaptureLine &l) { return l.seq == seq; });
    Currency unit;
    // The dialog starts from the unit with its tax, for example 100 plus 16 as 116, and hands the
    // new unit back through the last argument. A cancel leaves the line untouched.
    if (!askLineTotal(it->qty, it->price + it->tax, it->total, unit))
        return;
    // modificarPrecio takes the line's id, whereas the other edits in this window take its seq.
    if (qv::parking::modificarPrecio(it->id, unit, FMultiImpuesto))
        refreshLines(seq);
}

void TfrmAddTmpPedidos::cmdDeleteClick()
{
    if (sqlParts->rowCount() == 0) {
        info(od::SinConceptosDoc);
        return;
    }
    const int seq = focusedSeq();
    const auto it = std::find_if(sqlParts->rows().begin(), sqlParts->rows().end(),
                                 [seq](const od::CaptureLine &l) { return l.seq == seq; });
    // When the setting asks for a reason, that dialog comes before the confirmation, and
    // cancelling either one keeps the line.
    if (dmData->b_showmotivo_del_prodtmp()) {
        Tfrmmotivocancelregtmp reason(this);
        if (reason.exec() != QDialog::Accepted)
            return;
    }
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de eliminar el registro \n\r") + it->desc +
                                       QStringLiteral("?"),
                                   mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    qv::accounts::removeWorkingLine(seq);
    // No seq is passed because the deleted line can no longer be selected.
    refreshLines();
    edSearch->setFocus();
}

void TfrmAddTmpPedidos::cmdClienteClick()
{
    const auto &pick = qv::salesSeams().pickClient;
    int id = 0;
    // The client picker is a seam that may be unset; the button then does nothing. A cancelled
    // pick keeps the current client.
    if (pick && pick(this, id))
        selectCliente(id);
}

// Collects the details, saves the working copy as an order, prints it and resets the window. No
// order is saved until askDetails is accepted, and a cancel there leaves the lines for further
// editing.
void TfrmAddTmpPedidos::cmdOkClick()
{
    if (sqlParts->rowCount() == 0) {
        info(od::SinProductos);
        return;
    }
    qv::ParkDetails d;
    d.restaurant = false;
    d.cliente = lbCliente->text();
    if (!askDetails(d))
        return;
    od::OrderHeader h;
    h.client = FIDCliente;
    h.user = dmData->FIdUser;
    h.name = d.desc;
    h.notes = d.notas;
    h.tipoOper = d.tipo;
    h.promised = d.date;
    h.promisedTime = d.time;
    h.advance = d.cobrar;
    h.advanceAmount = d.monto;
    h.advanceForm = d.formaPago;
    h.today = QDate::currentDate();
    const od::SavedOrder saved = od::saveWorkingOrder(h);
    // The working copy is cleared only further down, so after a failed save the lines are still
    // there for another try.
    if (saved.id <= 0) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(od::NoGuardado), mtError, mbOK);
        return;
    }
    // Printing works from the saved id, so it has to follow the save. ReprintComada_espera depends
    // on activate_mesas, while printDocument_espera runs for each saved order.
    if (dmData->activate_mesas())
        dmDatalocal->ReprintComada_espera(saved.id, 1, QString());
    dmDatalocal->printDocument_espera(saved.id, false, false, false, 0);
    dmData->ClearTempParts();
    selectCliente(0);
    refreshLines();
    edSearch->setFocus();
}

namespace qv::orders::ui {

// exec blocks until the window closes and its result is dropped, so the caller learns nothing
// about orders saved meanwhile.
void openOrderCapture(QWidget *parent)
{
    TfrmAddTmpPedidos w(parent);
    w.exec();
}

} // namespace qv::orders::ui
