/*
 * Shows an account's lines in a window where they can be edited, removed, saved back or charged.
 * The first show runs openAccount, which takes a working copy of account FIDEspera; the grid reads
 * its lines from the local table parts. After an edit or removal refreshLines reloads the grid and
 * UpdateAmounts recalculates the totals that chargeClick later passes on. Tag selects the mode,
 * and with it the controls offered. The copy is held from openAccountCopy until done() or the
 * destructor closes it, with m_opened telling whether there is one to close. The free functions at
 * the end run the price dialog and the window itself.
 */
#include "cashier/accounts/frm_cobrar.h"
#include "core/db/EngineError.h"

#include "cashier/accounts/frm_motivocancelregtmp.h"
#include "cashier/seams/CashierSeams.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/money/MoneyText.h"
#include "core/session/Config.h"
#include "core/ui/FormWidgets.h"
#include "sales/editor/DocEditor.h"
#include "sales/lineeditor/frm_product_editor_ex.h"
#include "sales/seams/SalesSeams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace acc = qv::accounts;
using qv::Currency;

namespace {

Tfrmcobrar::Model::Columns lineColumns()
{
    using L = Tfrmcobrar::Line;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const auto money = [](Currency c) { return qv::formatMaskMoney(c); };
    // The constructor picks columns by position through Tfrmcobrar::Column, to stretch one and
    // hide Precio and IVA, so this order and that enum must change together. money is captured by
    // value because these functions are called long after lineColumns has returned.
    return {{
        {QStringLiteral("No."), [](const L &l) { return l.seq; }, right},
        {QStringLiteral("Cantidad"), [](const L &l) { return l.qty; }, right},
        {QStringLiteral("Descripción"), [](const L &l) { return l.desc; }},
        {QStringLiteral("Unitario"), [money](const L &l) { return money(l.precioReal); }, right},
        {QStringLiteral("Total"), [money](const L &l) { return money(l.total); }, right},
        {QStringLiteral("Observaciones"), [](const L &l) { return l.obs; }},
        {QStringLiteral("Precio"), [money](const L &l) { return money(l.price); }, right},
        {QStringLiteral("IVA"), [money](const L &l) { return money(l.tax); }, right},
    }};
}

// Only an explicit Yes counts; any other way of leaving the box is taken as no.
bool yes(const QString &text) { return TSpanishDialog::MessageDlg(text, mtConfirmation, mbYes | mbNo) == mrYes; }

void error(const QString &text) { TSpanishDialog::MessageDlg(text, mtError, mbOK); }

} // namespace

Tfrmcobrar::Tfrmcobrar(QWidget *parent) : QDialog(parent)
{
    using qv::ui::button;
    using qv::ui::named;
    setObjectName(QStringLiteral("frmcobrar"));
    setWindowTitle(QStringLiteral("Módulo de cobros"));
    resize(1000, 700);
    auto *outer = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    outer->addLayout(left, 1);

    auto *heading = new QHBoxLayout;
    cxImage1 = named(new QLabel, "cxImage1");
    cxImage1->setFixedSize(120, 60);
    cxImage1->setScaledContents(true);
    lbEmpresa = named(new QLabel(QStringLiteral("Tipo de operación")), "lbEmpresa");
    QFont big = lbEmpresa->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    lbEmpresa->setFont(big);
    cmdClose = button("cmdClose", QStringLiteral("X"));
    heading->addWidget(cxImage1);
    heading->addWidget(lbEmpresa, 1);
    heading->addWidget(cmdClose);
    left->addLayout(heading);

    Panel3 = named(new QWidget, "Panel3");
    auto *clientRow = new QHBoxLayout(Panel3);
    clientRow->setContentsMargins(0, 0, 0, 0);
    cmdCliente = button("cmdCliente", QStringLiteral("Cliente"));
    lbCliente = named(new QLabel, "lbCliente");
    chPagado = named(new QCheckBox(QStringLiteral("Crédito")), "chPagado");
    clientRow->addWidget(cmdCliente);
    clientRow->addWidget(lbCliente, 1);
    clientRow->addWidget(chPagado);
    left->addWidget(Panel3);

    lbMesa = named(new QLabel, "lbMesa");
    lbMesa->setFont(big);
    left->addWidget(lbMesa);

    sqlPartsMesa = new Model(lineColumns(), this);
    tvPartsMesa = named(new QTableView, "tvPartsMesa");
    tvPartsMesa->setModel(sqlPartsMesa);
    tvPartsMesa->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvPartsMesa->setSelectionMode(QAbstractItemView::SingleSelection);
    tvPartsMesa->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvPartsMesa->verticalHeader()->hide();
    tvPartsMesa->verticalHeader()->setDefaultSectionSize(45);
    tvPartsMesa->horizontalHeader()->setSectionResizeMode(int(Column::Descripcion), QHeaderView::Stretch);
    tvPartsMesa->setColumnHidden(int(Column::Precio), true);
    tvPartsMesa->setColumnHidden(int(Column::IVA), true);
    left->addWidget(tvPartsMesa, 1);
    lbFooter = named(new QLabel, "lbFooter");
    left->addWidget(lbFooter);

    auto *bottom = new QHBoxLayout;
    chOrden = named(new QCheckBox(QStringLiteral("Descontar existencias")), "chOrden");
    chOrden->setChecked(true);
    edTotal = named(new QLineEdit, "edTotal");
    edTotal->setReadOnly(true);
    edTotal->setAlignment(Qt::AlignRight);
    edTotal->setFont(big);
    bottom->addWidget(chOrden);
    bottom->addStretch();
    bottom->addWidget(new QLabel(QStringLiteral("Total")));
    bottom->addWidget(edTotal);
    left->addLayout(bottom);

    Panel2 = named(new QWidget, "Panel2");
    auto *buttons = new QVBoxLayout(Panel2);
    cmdEdit2 = button("cmdEdit2", QStringLiteral("Modificar precio/concepto"));
    cmdDelete = button("cmdDelete", QStringLiteral("Borrar producto de la cuenta"));
    cmdComentario = button("cmdComentario", QStringLiteral("Guardar los cambios"));
    cmdSave = button("cmdSave", QStringLiteral("Cobrar"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("Cancelar"));
    for (QPushButton *b : {cmdEdit2, cmdDelete, cmdComentario, cmdSave, cmdCancelar}) {
        b->setMinimumHeight(60);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    Panel2->setFixedWidth(220);
    outer->addWidget(Panel2);

    connect(cmdCliente, &QPushButton::clicked, this, [this] {
        int id = FIDCliente;
        const auto &pick = qv::salesSeams().pickClient;
        // Without a picker, or when it is cancelled, the current client is simply loaded again.
        // The id is passed by value, which matters because selectCliente sets FIDCliente to 0
        // before it looks the client up.
        selectCliente(pick && pick(this, id) ? id : FIDCliente);
    });
    connect(cmdEdit2, &QPushButton::clicked, this, &Tfrmcobrar::editClick);
    connect(cmdDelete, &QPushButton::clicked, this, &Tfrmcobrar::deleteClick);
    connect(cmdComentario, &QPushButton::clicked, this, &Tfrmcobrar::saveChangesClick);
    connect(cmdSave, &QPushButton::clicked, this, &Tfrmcobrar::chargeClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

// A window freed without being closed still lets the account go.
Tfrmcobrar::~Tfrmcobrar()
{
    // done() clears m_opened, so after a normal close nothing is released a second time here.
    if (m_opened)
        acc::closeAccountCopy(FIDEspera);
}

void Tfrmcobrar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt can send further show events to the same window, for instance when it is restored after
    // being minimised. The account must be opened only on the first one.
    if (m_shown)
        return;
    m_shown = true;
    openAccount();
}

// Sets up the controls for the mode, takes the working copy and only then loads client, lines and
// totals. If the copy cannot be had, the user is told why and the window closes itself without
// loading anything.
void Tfrmcobrar::openAccount()
{
    const acc::ChargeControls c = acc::chargeControls(Tag, dmData->VerifyAccess(4194304));
    Panel2->setVisible(c.buttonColumn);
    Panel3->setVisible(c.clientBar);
    cmdEdit2->setVisible(c.editPrice);
    cmdDelete->setVisible(c.deleteLine);
    cmdComentario->setVisible(c.saveChanges);
    cmdSave->setVisible(c.charge);
    cmdCancelar->setVisible(c.cancel);
    chOrden->setVisible(c.stockSwitch);
    // A hidden switch cannot be changed by the user, so it is put back to its default of taking
    // from stock.
    if (!c.stockSwitch)
        chOrden->setChecked(true);

    const acc::Opening o = acc::openAccountCopy(FIDEspera);
    if (o != acc::Opening::Opened) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(o == acc::Opening::Busy ? acc::EnEdicion : acc::NoExisteCuenta),
                                   mtWarning, mbOK);
        // exec() shows the window before starting its event loop, so a direct reject() here would
        // come too early to end that loop. Queued, it runs once the loop is going.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    // Set only after success: otherwise closing the window would release an account that it never
    // got hold of.
    m_opened = true;
    dmData->FBDescCNEG = dmData->b_permitirdescuento_NEG();
    try {
        QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select foto, nombre from CAT_COMPANY where id = ?"),
                              {dmData->FIDCompany});
        // Logo and company name are replaced together; without a logo the heading keeps its
        // initial text. A failed read is logged and does not stop the account from opening.
        if (q.next() && !q.value(0).isNull()) {
            QImage logo;
            TdmData::LoadBitmapFromBlob(logo, q.value(0));
            cxImage1->setPixmap(QPixmap::fromImage(logo));
            lbEmpresa->setText(qv::dbText(q.value(1)));
        }
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("logotipo: ") + QString::fromUtf8(e.what()));
    }
    selectCliente(acc::startingClient(Tag, FIDCliente));
    FSumRentencion = FSumRentencionISR = Currency();
    // Must be known before UpdateAmounts, which passes it to the totals; the price dialog and the
    // charge use the same value later.
    FMultiImpuesto = dmData->multi_impuesto_activado();
    refreshLines();
    UpdateAmounts();
}

// accept() and reject() both end here, so the copy is released whichever way the window closes.
// m_opened is cleared first to keep the destructor from releasing it again.
void Tfrmcobrar::done(int r)
{
    if (m_opened) {
        m_opened = false;
        acc::closeAccountCopy(FIDEspera);
    }
    QDialog::done(r);
}

// Clears the old client before the lookup, so an unknown id or a failed read leaves FIDCliente 0
// and an empty label, not the previous client's name beside a different id.
void Tfrmcobrar::selectCliente(int id)
{
    FIDCliente = 0;
    lbCliente->clear();
    try {
        if (const auto c = acc::chargeClient(dmData->dbQXV2(), id)) {
            FIDCliente = c->id;
            lbCliente->setText(c->name);
        }
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("cliente: ") + QString::fromUtf8(e.what()));
    }
}

// Reloads the grid from parts and sums the line totals for the footer: two lines of 10 and 15 give
// 2 products and 25. The line with seq keepSeq is selected again; if it is gone or none was asked
// for, the first line is.
void Tfrmcobrar::refreshLines(int keepSeq)
{
    std::vector<Line> rows;
    QSqlQuery q = qv::run(dmData->dbLocal(), QStringLiteral("select seq, qty, desc_short, precio_real, total, obs_, "
                                                            "price, tax from parts order by seq"));
    Currency sum;
    while (q.next()) {
        Line l;
        l.seq = q.value(0).toInt();
        l.qty = q.value(1).toDouble();
        l.desc = qv::dbText(q.value(2));
        l.precioReal = Currency::fromVariant(q.value(3));
        l.total = Currency::fromVariant(q.value(4));
        l.obs = qv::dbText(q.value(5));
        l.price = Currency::fromVariant(q.value(6));
        l.tax = Currency::fromVariant(q.value(7));
        sum = sum + l.total;
        rows.push_back(l);
    }
    // Counted before the move, since rows must not be relied on afterwards.
    const int n = int(rows.size());
    sqlPartsMesa->load(std::move(rows));
    lbFooter->setText(QString::number(n) + QStringLiteral(" productos   ") + qv::formatMaskMoney(sum));
    int select = n > 0 ? 0 : -1;
    for (int i = 0; i < n; ++i)
        if (sqlPartsMesa->row(i).seq == keepSeq)
            select = i;
    if (select >= 0)
        tvPartsMesa->selectRow(select);
}

// seq of the current line, or of the first one when there is no current line; -1 for an empty
// grid. The edit and delete handlers test for an empty grid before calling it.
int Tfrmcobrar::focusedSeq() const
{
    const QModelIndex i = tvPartsMesa->currentIndex();
    const int row = i.isValid() ? i.row() : (sqlPartsMesa->rowCount() > 0 ? 0 : -1);
    return row >= 0 ? sqlPartsMesa->row(row).seq : -1;
}

// Refreshes the amounts that chargeClick sends, so it has to follow each change to the lines. The
// total is built from its parts: FTSub 100 and FTTax 16 give FTTotal 116.
void Tfrmcobrar::UpdateAmounts()
{
    const qv::editor::Totals t = qv::editor::calcularTotales(qv::editor::Nota, {}, FMultiImpuesto);
    FSumSubTotalNeto = t.sumSubTotalNeto;
    FSumRentencion = FTotalComparativo = Currency();
    FTDescuent = Currency::fromDouble(t.descuento);
    FTSub = t.sub;
    FTTax = t.tax;
    FTTotal = FTSub + FTTax;
    // Rounding affects only the text shown; FTTotal itself goes to the charge as calculated.
    edTotal->setText(qv::formatMaskMoney(dmData->roundMoney(FTTotal)));
}

void Tfrmcobrar::editClick()
{
    if (sqlPartsMesa->rowCount() == 0)
        return;
    const int seq = focusedSeq();
    // False means the dialog was cancelled or the change was not applied, so the grid and the
    // totals are left alone.
    if (acc::editLinePriceDialog(this, seq, 0, true, FMultiImpuesto)) {
        refreshLines(seq);
        UpdateAmounts();
    }
}

void Tfrmcobrar::deleteClick()
{
    if (sqlPartsMesa->rowCount() == 0) {
        error(QString::fromUtf8(acc::SinConceptos));
        return;
    }
    // Taken before any dialog opens, so the reason, the question and the removal all concern the
    // same line.
    const int seq = focusedSeq();
    QString motivo;
    // The reason is asked for only when the setting demands it. Cancelling it stops the removal;
    // when it is not asked for, motivo stays empty.
    if (dmData->b_showmotivo_del_prodtmp()) {
        Tfrmmotivocancelregtmp reason(this);
        if (reason.exec() != QDialog::Accepted)
            return;
        motivo = reason.motivo();
    }
    QString desc;
    for (const Line &l : sqlPartsMesa->rows())
        if (l.seq == seq)
            desc = l.desc;
    if (!yes(QStringLiteral("El registro\r\n%1\r\n¿Está seguro?").arg(desc)))
        return;
    const acc::RemovedLine r = acc::removeWorkingLine(seq);
    if (r.removed) {
        // Remembered until saveChangesClick, which passes the removed lines on to
        // saveAccountChanges.
        FstrRegCancelados << seq;
        dmDatalocal->insert_historial(acc::removalReason(r.detail, lbMesa->text(), motivo), 10, r.detail, FIDEspera);
    }
    // Runs even when nothing was removed, so the grid shows what parts really holds.
    refreshLines();
    UpdateAmounts();
}

void Tfrmcobrar::saveChangesClick()
{
    // Disabled during the save so that a second click cannot start another one.
    cmdComentario->setEnabled(false);
    const acc::SaveChanges s = acc::saveAccountChanges(FIDEspera, lbMesa->text(), FstrRegCancelados, Tag);
    cmdComentario->setEnabled(true);
    if (!s.ok) {
        error(QStringLiteral("No se guardaron los cambios de la cuenta; la cuenta no cambió.\n") +
              qv::shownText(s.error, QStringLiteral("Cobrar cuenta")));
        return;
    }
    // Cleared only after success: after an error the window stays open and a new attempt still
    // carries the same removed lines.
    FstrRegCancelados.clear();
    accept();
}

// Charges the account with the amounts of the last UpdateAmounts. Outside DeliverOrder the stock
// is always taken, no driver is passed and send stays false, whatever chOrden says.
void Tfrmcobrar::chargeClick()
{
    if (sqlPartsMesa->rowCount() == 0) {
        error(QString::fromUtf8(acc::SinProductos));
        return;
    }
    bool decrement = true, send = false;
    int driver = 0;
    if (Tag == acc::DeliverOrder) {
        const auto &pick = qv::cashierSeams().selectDriver;
        // A delivery needs a driver. Without a selector, or with a result of 0 or less, the charge
        // is dropped before anything is saved.
        driver = pick ? pick(this) : 0;
        if (driver <= 0)
            return;
        send = true;
        decrement = chOrden->isChecked();
    }
    cmdSave->setEnabled(false);
    const bool charged = dmDatalocal->save_documento_notas(FIDEspera, FIDCliente, FTTotal, FTSub, FTTax, FIDMesa,
                                                           FIDUserMesa, lbMesa->text(), FMultiImpuesto, false,
                                                           chPagado->isChecked(), decrement, driver, send);
    cmdSave->setEnabled(true);
    // A failed charge leaves the window open with its button enabled again, so the user can retry
    // or cancel.
    if (!charged)
        return;
    UpdateAmounts();
    accept();
}

namespace qv::accounts {

// Edits one line of parts through the product editor. Returns false when seq does not exist, when
// the user declines the discount question or cancels the editor; otherwise it returns what
// applyLinePrice reports.
bool editLinePriceDialog(QWidget *parent, int seq, int editorTag, bool satAndArea, bool multiTax)
{
    QSqlQuery q = qv::run(dmData->dbLocal(), QStringLiteral("select cDescIndividual, perc_desc, AREA_ENTREGA, clv_producto, "
                                                            "price, tax, obs_, desc_short, B_OBJIMP_ from parts where seq = ?"),
                          {seq});
    if (!q.next())
        return false;
    // A discounted line is edited only after the user has agreed to enter the price without the
    // discount. The percentage is rounded for display: 9.7 is shown as 10.
    if (Currency::fromVariant(q.value(0)) > Currency()
        && !yes(QStringLiteral("El registro tiene aplicado un descuento del : \n\r")
                + QString::number(std::nearbyint(q.value(1).toDouble())) + QStringLiteral("\n\r")
                + QStringLiteral("si desea modificar en el campo de precio capture el nuevo precio sin descuento")))
        return false;
    TfrmProductEditorEx dlg(parent);
    dlg.Tag = editorTag;
    dlg.FIDSeq = seq;
    dlg.edObs->setText(qv::dbText(q.value(6)));
    // Area and SAT key are filled in only when the caller wants them edited; the same flag goes
    // into the result, so applyLinePrice knows which case it has.
    if (satAndArea) {
        dlg.FArea = qv::dbText(q.value(2));
        dlg.edClaveProdSAT->setText(qv::dbText(q.value(3)));
    }
    const bool included = Config::TaxIncluded();
    dlg.chTax->setChecked(included);
    dlg.chTax->setToolTip(included ? QStringLiteral("Precio con iva incluido") : QStringLiteral("Precio sín iva"));
    const Currency price = Currency::fromVariant(q.value(4));
    // The price is offered the way the shop enters it. With price 100 and tax 16 the editor starts
    // at 116 when tax is included and at 100 when it is not.
    dlg.SetParams(true, true, qv::dbText(q.value(7)), included ? price + Currency::fromVariant(q.value(5)) : price);
    const QString obj = qv::dbText(q.value(8));
    // Index 1 stands for "02" and index 2 for "03"; any other value, an empty one included,
    // selects index 0. The index, not the code, is what goes back in objImpIndex.
    dlg.cbObjImp->setCurrentIndex(obj == QLatin1String("02") ? 1 : obj == QLatin1String("03") ? 2 : 0);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    LinePriceEdit e;
    e.entered = dlg.FCost;
    // Read back from the editor together with the price, because an entered 116 means something
    // different with tax included than without.
    e.taxIncluded = dlg.chTax->isChecked();
    e.desc = dlg.FDesc;
    e.notes = dlg.edObs->text();
    e.satAndArea = satAndArea;
    e.changeClaveSat = dlg.chClaveSat->isChecked();
    e.claveSat = dlg.edClaveProdSAT->text();
    e.objImpIndex = dlg.cbObjImp->currentIndex();
    e.areaShown = dlg.memArea->isVisibleTo(&dlg); // the dialog is hidden once exec() returns
    e.area = dlg.memArea->toPlainText();
    return applyLinePrice(seq, e, multiTax);
}

// The fields are set before exec(), since showing the window opens the account and reads them.
// True means that the account was charged or its changes were saved; cancelling, or an account
// that could not be opened, gives false.
bool openChargeWindow(QWidget *parent, int tag, int id, const QString &cuenta, int mesa, int waiter, int client)
{
    Tfrmcobrar w(parent);
    w.Tag = tag;
    w.FIDEspera = id;
    w.FIDMesa = mesa;
    w.FIDUserMesa = waiter;
    w.FIDCliente = client;
    w.lbMesa->setText(cuenta);
    return w.exec() == QDialog::Accepted;
}

} // namespace qv::accounts
