/*
 * One dialog does three jobs, chosen by Tag: following orders by promised date, checking one
 * order's lines against stock, or adjusting them after a purchase. In the calendar, control runs
 * from the date range through openOrders and orderFocused, which sets FID, to openLines; in the
 * other two modes the order is fixed as FIDPedido and openLines is called directly. Handlers that
 * change data reread it afterwards and, where the line still exists, pass its seq back to keep the
 * focus. Tag and FIDPedido must be set before the first show, when showEvent does its one-time
 * setup.
 */
#include "cashier/board/frm_calendar.h"

#include "cashier/accounts/frm_AddServicios.h"
#include "cashier/accounts/AccountDialogs.h"
#include "cashier/accounts/frm_EditorOptions.h"
#include "cashier/bags/frm_MainEtiquetado.h"
#include "cashier/orders/OrderStock.h"
#include "sales/selection/frm_selection_dialogs.h"
#include "cashier/orders/ReadOrLog.h"
#include "cashier/orders/frm_StockCheck.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/modules/dm_styles.h"
#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/seams/UiPort.h"
#include "core/ui/FormWidgets.h"
#include "report.h"
#include "sales/pickers/frm_sel_product_ex2.h"
#include "sales/pickers/ui/PickerWidgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMutexLocker>
#include <QPushButton>
#include <QSqlQuery>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

using qv::selection::ui::gridView;
using qv::ui::button;
using qv::ui::named;
namespace bd = qv::board;
namespace od = qv::orders;

namespace {

// These paths are where the layouts are stored between sessions; under a changed path, layouts
// saved earlier are no longer found.
const QString kOrdersView = QStringLiteral("frmMain\\views\\TkTmp.View");
const QString kLinesView = QStringLiteral("frmMain\\views\\PartsSt.View");
const QString kGeometry = QStringLiteral("frmMain\\frmcalendar.Geometry");

// Only 1 counts as yes; every other value shows No.
QString flag(int v)
{
    return v == 1 ? QStringLiteral("Sí") : QStringLiteral("No");
}
// At most 15 significant digits, without trailing zeros: 1.50 shows as 1.5 and 3.0 as 3.
QString number(double v)
{
    return QString::number(v, 'g', 15);
}
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

bool yes(const QString &text)
{
    return TSpanishDialog::MessageDlg(text, mtConfirmation, mbYes | mbNo) == mrYes;
}

} // namespace

// Builds the widgets of all three modes, since Tag is not yet set at this point; showEvent then
// hides what the chosen mode does not use.
Tfrmcalendar::Tfrmcalendar(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmcalendar"));
    setWindowTitle(QStringLiteral("Selector de fechas"));
    auto *root = new QVBoxLayout(this);
    lbEmpresa = named(new QLabel, "lbEmpresa");
    root->addWidget(lbEmpresa);

    sqlFechas = new QStringListModel(this);
    tvFechas = qv::accounts::ui::cardView("tvFechas", sqlFechas, QSize(110, 48));
    // The cards form a single row that scrolls sideways, which is what lets the view keep a fixed
    // height of 70.
    tvFechas->setFlow(QListView::LeftToRight);
    tvFechas->setWrapping(false);
    tvFechas->setFixedHeight(70);
    root->addWidget(tvFechas);

    auto *middle = new QHBoxLayout;
    pnOrders = named(new QWidget, "pnOrders");
    auto *orders = new QVBoxLayout(pnOrders);
    orders->setContentsMargins(0, 0, 0, 0);
    orders->addWidget(new QLabel(QStringLiteral("Lista de pedidos")));
    using O = bd::BoardOrder;
    // An invalid QDate or QTime formats as an empty string, so an order without a delivery time
    // shows a blank cell.
    qryPedidosTmp = new OrderModel(
        {{{QStringLiteral("Folio"), [](const O &o) { return o.id; }, kRight},
          {QStringLiteral("Nombre"), [](const O &o) { return o.name; }},
          {QStringLiteral("Fecha"), [](const O &o) { return o.date.toString(QStringLiteral("dd/MM/yyyy")); }},
          {QStringLiteral("F. Entrega"), [](const O &o) { return o.dateE.toString(QStringLiteral("dd/MM/yyyy")); }},
          {QStringLiteral("H. Entrega"), [](const O &o) { return o.timeE.toString(QStringLiteral("hh:mm")); }},
          {QStringLiteral("Pagado"), [](const O &o) { return flag(o.pagado); }},
          {QStringLiteral("Finalizado"), [](const O &o) { return flag(o.finalizado); }},
          {QStringLiteral("Estatus"), [](const O &o) { return o.estatus; }}}},
        this);
    tvTkTmp = gridView(qryPedidosTmp, "tvTkTmp");
    orders->addWidget(tvTkTmp, 1);
    // The order list takes half the window, whatever its size.
    middle->addWidget(pnOrders, 1);

    auto *lines = new QVBoxLayout;
    using L = bd::BoardLine;
    // The columns must keep the order of LineColumn, because showEvent uses that enum as an index
    // to hide Comprar.
    qryTicketsItems =
        new LineModel({{{QStringLiteral("No"), [](const L &l) { return l.seq; }, kRight},
                        {QStringLiteral("Estatus"), [](const L &l) { return l.estatus; }},
                        {QStringLiteral("Cantidad"), [](const L &l) { return number(l.qty); }, kRight},
                        {QStringLiteral("Producto"), [](const L &l) { return l.desc; }},
                        {QStringLiteral("Existencia"), [](const L &l) { return l.existencia; }},
                        {QStringLiteral("Comprar"), [](const L &l) { return number(l.qtyCompra); }, kRight}}},
                      this);
    tvPartsSt = gridView(qryTicketsItems, "tvPartsSt");
    lines->addWidget(tvPartsSt, 1);
    cmdEstatus = button("cmdEstatus", QStringLiteral("Cambiar estatus"));
    lines->addWidget(cmdEstatus);
    middle->addLayout(lines, 1);

    auto *side = new QVBoxLayout;
    cmdCotejar = button("cmdCotejar", QStringLiteral("Cotejar existencias"));
    cmdDisponibles =
        button("cmdDisponibles", QStringLiteral("Marcar todos los productos como\ndisponibles para entregar"));
    cmdAgregar = button("cmdAgregar", QStringLiteral("Agregar"));
    cmdEliminar = button("cmdEliminar", QStringLiteral("Eliminar"));
    cmdAjustar = button("cmdAjustar", QStringLiteral("Ajustar"));
    for (QPushButton *b : {cmdCotejar, cmdDisponibles, cmdAgregar, cmdEliminar, cmdAjustar})
        side->addWidget(b);
    side->addStretch();
    middle->addLayout(side);
    root->addLayout(middle, 1);

    auto *bottom = new QHBoxLayout;
    pnButtons = named(new QWidget, "pnButtons");
    auto *buttons = new QHBoxLayout(pnButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    cmdFinalizar = button("cmdFinalizar", QStringLiteral("Finalizar/Etiquetar"));
    cmdProducto = button("cmdProducto", QStringLiteral("Agrupado por producto"));
    cmdClientes = button("cmdClientes", QStringLiteral("Agrupado por clientes"));
    dtFecha1 = named(new QDateEdit, "dtFecha1");
    dtFecha2 = named(new QDateEdit, "dtFecha2");
    for (QDateEdit *d : {dtFecha1, dtFecha2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    cmdFiltrar = button("cmdFiltrar", QStringLiteral("Filtrar"));
    for (QWidget *w :
         std::initializer_list<QWidget *>{cmdFinalizar, cmdProducto, cmdClientes, dtFecha1, dtFecha2, cmdFiltrar})
        buttons->addWidget(w);
    bottom->addWidget(pnButtons);
    bottom->addStretch();
    cmdCerrar = button("cmdCerrar", QStringLiteral("Cerrar"));
    bottom->addWidget(cmdCerrar);
    root->addLayout(bottom);

    // The handlers reach these three dialogs through members, so a different function can be
    // assigned in place of each. The output arguments are written only on acceptance; a cancelled
    // choice leaves them untouched and returns false.
    pickKitchenState = [this](int &state, bool &all) {
        TfrmEditorOptions w(this);
        w.Tag = 1000;
        if (w.exec() != QDialog::Accepted)
            return false;
        state = w.Fstatus;
        all = w.chStatus->isChecked();
        return true;
    };
    openLabels = [this](int id) {
        TfrmMainEtiquetado w(this);
        w.FID = id;
        w.exec();
    };
    pickProduct = [this](int &product, double &qty) {
        TfrmSelectProductEx2 picker(this);
        picker.Tag = 0;
        if (picker.exec() != QDialog::Accepted)
            return false;
        product = picker.FPID;
        qty = picker.Fqty;
        return true;
    };

    connect(tvFechas, &QListView::clicked, this, &Tfrmcalendar::chooseDate);
    // Dates typed into the edits become the range only here. Until then openOrders and printGroup
    // go on working with the previous FDate1 and FDate2.
    connect(cmdFiltrar, &QPushButton::clicked, this, [this] {
        FDate1 = dtFecha1->date();
        FDate2 = dtFecha2->date();
        openOrders();
    });
    connect(tvTkTmp->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Tfrmcalendar::orderFocused);
    connect(cmdEstatus, &QPushButton::clicked, this, &Tfrmcalendar::cmdEstatusClick);
    // A double click does what the button shown in the current mode does: change the kitchen
    // state, check stock or adjust the purchase.
    connect(tvPartsSt, &QTableView::doubleClicked, this, [this] {
        if (Tag == bd::Calendar)
            cmdEstatusClick();
        else if (Tag == bd::StockCheck)
            cmdCotejarClick();
        else if (Tag == bd::PurchaseAdjustment)
            cmdAjustarClick();
    });
    connect(cmdFinalizar, &QPushButton::clicked, this, &Tfrmcalendar::cmdFinalizarClick);
    connect(cmdProducto, &QPushButton::clicked, this, [this] { printGroup(1035); });
    connect(cmdClientes, &QPushButton::clicked, this, [this] { printGroup(1036); });
    connect(cmdCotejar, &QPushButton::clicked, this, &Tfrmcalendar::cmdCotejarClick);
    connect(cmdDisponibles, &QPushButton::clicked, this, &Tfrmcalendar::cmdDisponiblesClick);
    connect(cmdAgregar, &QPushButton::clicked, this, &Tfrmcalendar::cmdAgregarClick);
    connect(cmdEliminar, &QPushButton::clicked, this, &Tfrmcalendar::cmdEliminarClick);
    connect(cmdAjustar, &QPushButton::clicked, this, &Tfrmcalendar::cmdAjustarClick);
    connect(cmdCerrar, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 680);
}

Tfrmcalendar::~Tfrmcalendar() = default;

void Tfrmcalendar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event can come again after the window was hidden. Without this flag the range would
    // jump back to today and the stored layout would be applied over the user's changes.
    if (m_shown)
        return;
    m_shown = true;
    // Without dmStyles there is no layout storage; saveLayout makes the same test.
    if (dmStyles) {
        qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
        const QString g = s.readString(kGeometry);
        // The geometry is binary and kept as base64 text. The string is empty until a layout has
        // been saved, and the default size from the constructor then stands.
        if (!g.isEmpty())
            restoreGeometry(QByteArray::fromBase64(g.toLatin1()));
        qv::ui::restoreGridLayout(tvTkTmp, kOrdersView);
        qv::ui::restoreGridLayout(tvPartsSt, kLinesView);
    }
    try {
        // The company name is shown only when foto holds data; otherwise the label is left as it
        // is. In the single-order modes the text is replaced further down by the order's name. A
        // failed read is logged and does not stop the dialog.
        QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select foto, nombre from cat_company where id = ?"),
                              {dmData->FIDCompany});
        if (q.next() && !q.value(0).toByteArray().isEmpty())
            lbEmpresa->setText(qv::dbText(q.value(1)));
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
    }
    // Every Tag below 100 counts as the calendar, the same limit that orderFocused and openLines
    // use.
    const bool calendar = Tag < 100;
    pnOrders->setVisible(calendar);
    cmdEstatus->setVisible(calendar);
    tvFechas->setVisible(calendar);
    pnButtons->setVisible(calendar);
    cmdCotejar->setVisible(Tag == bd::StockCheck);
    cmdDisponibles->setVisible(Tag == bd::StockCheck);
    cmdAgregar->setVisible(Tag == bd::StockCheck);
    cmdEliminar->setVisible(Tag == bd::StockCheck);
    cmdAjustar->setVisible(Tag == bd::PurchaseAdjustment);
    tvPartsSt->setColumnHidden(int(LineColumn::Comprar), calendar);
    if (!calendar) {
        lbEmpresa->setText(qv::dbText(od::readOrLog([this] {
            return qv::scalar(dmData->dbQXV2(), QStringLiteral("select e.name from tbl_espera e where e.id = ?"),
                              {FIDPedido});
        })));
        // In these modes orderFocused returns at once and never sets FID, so it is set here. The
        // return below skips the date range, the order list and the date cards, which belong to
        // the calendar.
        FID = FIDPedido;
        openLines();
        return;
    }
    FDate1 = FDate2 = QDate::currentDate();
    dtFecha1->setDate(FDate1);
    dtFecha2->setDate(FDate2);
    openOrders();
    // m_dates keeps the dates in card order, so chooseDate finds one by its row and has no need to
    // parse the card's text.
    m_dates = od::readOrLog([] { return bd::orderDates(dmData->dbQXV2()); });
    QStringList cards;
    for (const QDate &d : m_dates)
        cards << d.toString(QStringLiteral("dd/MM/yyyy"));
    sqlFechas->setStringList(cards);
}

void Tfrmcalendar::saveLayout()
{
    if (!dmStyles)
        return;
    qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
    s.writeString(kGeometry, QString::fromLatin1(saveGeometry().toBase64()));
    qv::ui::saveGridLayout(tvTkTmp, kOrdersView);
    qv::ui::saveGridLayout(tvPartsSt, kLinesView);
}

// For a visible dialog the base handler goes on to reject and so to done, which saves again; the
// second save only repeats the first.
void Tfrmcalendar::closeEvent(QCloseEvent *event)
{
    saveLayout();
    QDialog::closeEvent(event);
}

// Accepting and rejecting both end here, so Cerrar and the Escape key save the layout too. The
// save precedes the base call, which hides the window.
void Tfrmcalendar::done(int result)
{
    saveLayout();
    QDialog::done(result);
}

// A card sets both ends of the range to its day and copies it into the edits, so a later Filtrar
// starts from the dates on display.
void Tfrmcalendar::chooseDate(const QModelIndex &index)
{
    if (!index.isValid() || index.row() >= int(m_dates.size()))
        return;
    FDate1 = FDate2 = m_dates[size_t(index.row())];
    dtFecha1->setDate(FDate1);
    dtFecha2->setDate(FDate2);
    openOrders();
}

void Tfrmcalendar::openOrders()
{
    // FID is copied first because loading and selecting rows can run orderFocused, which
    // overwrites it. The copy is then searched for in the new list: with ids 7, 9 and 12 and 9
    // kept, row becomes 1; if 9 has left the range, row stays 0 and the first order gets the
    // focus.
    const int keep = FID;
    qryPedidosTmp->load(od::readOrLog([this] { return bd::boardOrders(dmData->dbQXV2(), FDate1, FDate2); }));
    int row = 0;
    for (int r = 0; r < qryPedidosTmp->rowCount(); ++r)
        if (qryPedidosTmp->row(r).id == keep)
            row = r;
    if (qryPedidosTmp->rowCount() > 0)
        tvTkTmp->selectRow(row);
    // Called directly as well, because selectRow causes no currentRowChanged when the row stays
    // the same and is not reached at all for an empty list. FID and the lines are brought up to
    // date in those cases too.
    orderFocused();
}

void Tfrmcalendar::orderFocused()
{
    // The order is fixed in the single-order modes. Without this return the empty order list would
    // reset FID to 0 and clear the lines.
    if (Tag >= 100)
        return;
    const QModelIndex i = tvTkTmp->currentIndex();
    if (qryPedidosTmp->rowCount() == 0 || !i.isValid()) {
        FID = 0;
        qryTicketsItems->load({});
        cmdFinalizar->setEnabled(false);
        return;
    }
    const bd::BoardOrder &o = qryPedidosTmp->row(i.row());
    FID = o.id;
    // An order with idMesa above 0 cannot be finished from this board; cmdFinalizarClick repeats
    // the test.
    cmdFinalizar->setEnabled(o.idMesa <= 0);
    openLines();
}

// The purchase adjustment passes od::Compra as both limits and so lists that one stock state; a
// line that leaves it is gone from the next read. The other modes list states 0 to 10. When no row
// carries focusSeq, no row is selected here.
void Tfrmcalendar::openLines(int focusSeq)
{
    const int from = Tag == bd::PurchaseAdjustment ? od::Compra : 0;
    const int to = Tag == bd::PurchaseAdjustment ? od::Compra : 10;
    const int id = Tag >= 100 ? FIDPedido : FID;
    qryTicketsItems->load(od::readOrLog([id, from, to] { return bd::boardLines(dmData->dbQXV2(), id, from, to); }));
    for (int r = 0; r < qryTicketsItems->rowCount(); ++r)
        if (qryTicketsItems->row(r).seq == focusSeq)
            tvPartsSt->selectRow(r);
}

// Falls back to the first line when no cell is current, so an action started without a click
// applies to that line. It returns 0 only for an empty list, which the handlers rule out
// beforehand.
int Tfrmcalendar::focusedSeq() const
{
    if (qryTicketsItems->rowCount() == 0)
        return 0;
    const QModelIndex i = tvPartsSt->currentIndex();
    return qryTicketsItems->row(i.isValid() ? i.row() : 0).seq;
}

void Tfrmcalendar::cmdEstatusClick()
{
    if (qryTicketsItems->rowCount() == 0 || FID <= 0)
        return;
    const int seq = focusedSeq();
    // The seq was taken from this same list, which is not empty, so a match exists and `line` can
    // be dereferenced without comparing it to the end.
    const auto line = std::find_if(qryTicketsItems->rows().begin(), qryTicketsItems->rows().end(),
                                   [seq](const bd::BoardLine &l) { return l.seq == seq; });
    // Kitchen state 3 is delivered. The test has to be made here because setKitchenState limits by
    // state only with `all`. It looks at the focused line alone, before the user has had the
    // chance to choose `all`.
    if (line->kitchen == 3) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(bd::YaEntregado), mtInformation, mbOK);
        return;
    }
    int state = 0;
    bool all = false;
    if (!pickKitchenState(state, all))
        return;
    // What the choice rests on: the focused line as listed, or every listed line with "all".
    std::vector<std::pair<int, int>> shown;
    // The pairs come from the grid's rows, not from a new read, because the comparison has to be
    // with what the user saw. With `all` each listed line is included, otherwise just the focused
    // one.
    for (const bd::BoardLine &l : qryTicketsItems->rows())
        if (all || l.seq == seq)
            shown.emplace_back(l.seq, l.kitchen);
    qv::CheckedSave saved;
    {
        QMutexLocker lock(&dmData->scriptLock());
        saved = bd::setKitchenState(dmData->dbQXV2(), FID, seq, state, all,
                                    qv::accounts::kitchenAsShown(FID, shown, 0));
    }
    // A conflict with another change is told to the user, while any other failure goes only to the
    // log. Both paths continue to the reread, so the present states appear either way.
    if (saved.changedMeanwhile())
        TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
    else if (!saved.saved())
        TdmData::Bitacora(QStringLiteral("Estatus no guardado: ") + saved.error);
    // The whole order list is reread because the change can alter the order's estatus and its
    // finished mark. That reread loads the lines without a seq, so the second call is what returns
    // the focus to the line.
    openOrders();
    openLines(seq);
}

void Tfrmcalendar::cmdFinalizarClick()
{
    const QModelIndex i = tvTkTmp->currentIndex();
    if (qryPedidosTmp->rowCount() == 0 || !i.isValid())
        return;
    // Copied, unlike in orderFocused, because the values are still needed after several dialogs
    // and a reload of the model could leave a reference dangling.
    const bd::BoardOrder o = qryPedidosTmp->row(i.row());
    if (o.idMesa > 0)
        return;
    if (!yes(o.finalizado == 1 ? QStringLiteral("¿Desea reimprimir la etiqueta de un pedido finalizado?")
                               : QStringLiteral("¿Esta seguro de finalizar el pedido?")))
        return;
    // Asks the database instead of the grid, since kitchen states may have changed after the list
    // was read.
    if (od::readOrLog([&o] { return bd::hasUnfinishedLines(dmData->dbQXV2(), o.id); })) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(bd::NoFinalizados), mtInformation, mbOK);
        return;
    }
    // openLabels returns no result, so the order is finished however the label dialog was closed.
    // For a reprint the mark is simply written again with the same value.
    openLabels(o.id);
    if (bd::finishOrder(*dmData, o.id))
        openOrders();
}

// The report number is both the template to print and the choice of data: 1035 takes the totals by
// product, any other value the list by client. The range is the one last applied to the order
// list.
void Tfrmcalendar::printGroup(int report)
{
    std::vector<QvReport::Pipeline> data;
    // A failed query is logged and ends the print here, before a template is prepared, so no sheet
    // without data goes out.
    try {
        data.push_back(report == 1035 ? bd::pedidosGenerales(dmData->dbQXV2(), FDate1, FDate2)
                                      : bd::pedidosClientes(dmData->dbQXV2(), FDate1, FDate2));
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
        return;
    }
    if (QvReport::Report *r = dmData->prepareTemplate({report, false, {}, true, data})) {
        QString error;
        if (!dmData->printReportTo(*r, qv::defaultPrinterName(), true, 1, &error))
            TdmData::Bitacora(QStringLiteral("Pedidos no impresos: ") + error);
    }
}

void Tfrmcalendar::cmdCotejarClick()
{
    if (qryTicketsItems->rowCount() == 0)
        return;
    const int seq = focusedSeq();
    const auto line = std::find_if(qryTicketsItems->rows().begin(), qryTicketsItems->rows().end(),
                                   [seq](const bd::BoardLine &l) { return l.seq == seq; });
    // Only a line still in SinVerificar goes on to the stock check. The dereference relies on the
    // seq coming from this same non-empty list, as in cmdEstatusClick.
    if (line->stock != od::SinVerificar) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(bd::SinVerificacion), mtInformation, mbOK);
        return;
    }
    TfrmasistenteInstalacion w(this);
    w.FIDProducto = line->product;
    w.FIDTmp = FIDPedido;
    w.FnSeq = seq;
    if (w.exec() != QDialog::Accepted)
        return;
    // Runs only after an accepted check, and before the reread so that openLines shows the states
    // it leaves behind.
    dmdataPermisos->cambiar_estatus_comprar(FIDPedido);
    openLines(seq);
}

// An empty list ends before the question is asked. The change covers the whole order, whichever
// line has the focus, and the reread shows what was actually stored.
void Tfrmcalendar::cmdDisponiblesClick()
{
    if (qryTicketsItems->rowCount() == 0 ||
        !yes(QStringLiteral("¿Está seguro de cambiar el estatus de los registros?")))
        return;
    bd::markAllAvailable(*dmData, FIDPedido);
    openLines();
}

// The product takes a detour through the local working copy: that is emptied, filled by
// Insertlocal, read back and appended to the order, then emptied again.
void Tfrmcalendar::cmdAgregarClick()
{
    int product = 0;
    double qty = 0;
    if (!pickProduct(product, qty))
        return;
    const bool multiTax = dmData->multi_impuesto_activado();
    // Rows left over from earlier use would otherwise be appended to this order together with the
    // new product.
    dmData->ClearTempParts();
    // When the insert fails or leaves no rows, the handler ends before the order is touched.
    if (!dmDatalocal->Insertlocal(1, QString::number(product), qv::Currency(), qty, multiTax, false) ||
        dmDatalocal->count_regpartes() <= 0)
        return;
    qv::parking::Round r;
    {
        // The local copy is read before the lock is taken, so the lock covers only the work on the
        // main database. The new line enters as SinVerificar, the state cmdCotejarClick requires.
        const qv::parking::WorkingCopy wc = qv::parking::readWorkingCopy(dmData->dbLocal());
        QMutexLocker lock(&dmData->scriptLock());
        r = od::appendLines(dmData->dbQXV2(), FIDPedido, wc, od::serverNow(dmData->dbQXV2()), QStringLiteral("S/D"), 0,
                            od::SinVerificar);
    }
    dmData->ClearTempParts();
    if (r.busy)
        TSpanishDialog::MessageDlg(QStringLiteral("Otra términal/usuario esta trabajando con la mesa seleccionada."),
                                   mtWarning, mbOK);
    else if (r.idEspera <= 0 && !r.error.isEmpty())
        TdmData::Bitacora(QStringLiteral("Producto no agregado al pedido: ") + r.error);
    openLines(r.lastSeq);
}

// Acts on the focused line, or on the first one when none is focused. That seq no longer exists
// afterwards, so openLines is called without one.
void Tfrmcalendar::cmdEliminarClick()
{
    if (qryTicketsItems->rowCount() == 0 || !yes(QStringLiteral("¿Está seguro de eliminar al cliente seleccionado?")))
        return;
    bd::removeLine(*dmData, FIDPedido, focusedSeq());
    openLines();
}

void Tfrmcalendar::cmdAjustarClick()
{
    if (qryTicketsItems->rowCount() == 0)
        return;
    const int seq = focusedSeq();
    // Read again from the database so that the dialog starts from the current quantities, not the
    // listed ones. If no line comes back, the handler ends without opening the dialog.
    const std::optional<od::OrderLine> line =
        od::readOrLog([this, seq] { return od::orderLine(dmData->dbQXV2(), FIDPedido, seq); });
    if (!line)
        return;
    Tfrmajustarcompra w(this);
    w.FIDPedido = FIDPedido;
    w.FnSeq = seq;
    w.FQtyOriginal = line->qty;
    // The part taken from stock is the ordered quantity less the part to buy: 10 ordered with 4 to
    // buy leaves 6.
    w.FQtyInventario = line->qty - line->qtyCompra;
    w.FQtyCompra = line->qtyCompra;
    w.FIDProducto = line->product;
    w.FstrProducto = line->desc;
    if (w.exec() == QDialog::Accepted)
        openLines(seq);
}

namespace qv::board::ui {

// Both fields are set before exec because the first show reads them. With the calendar tag the id
// plays no part, as the order comes from the list. exec returns only when the dialog is closed, so
// a local object lives long enough.
void openOrderCalendar(QWidget *parent, int tag, int id)
{
    Tfrmcalendar w(parent);
    w.Tag = tag;
    w.FIDPedido = id;
    w.exec();
}

} // namespace qv::board::ui
