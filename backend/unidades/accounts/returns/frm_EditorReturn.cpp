/*
 * Runs the dialog in which units of a sale are moved to a return and back. The moves are made in
 * working tables of the local database, and after each one reload reads both grids again and
 * calcular refreshes the totals, so the screen shows what is stored there. The main database is
 * written only on OK, when the working tables become a ReturnInput and saveReturn stores it. FID
 * must be set before the dialog is shown, as the first showEvent loads the sale by it. The balance
 * and payment loaded then are the ones the save later checks against.
 */
#include "accounts/returns/frm_EditorReturn.h"

#include "accounts/creditnote/frm_editorNotecredito.h"
#include "accounts/returns/ReturnSave.h"
#include "accounts/returns/frm_dialogreturn.h"
#include "accounts/ui/AccountWidgets.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datapermisos.h"
#include "core/db/EngineError.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "core/session/frm_confirmcancel.h"
#include "core/ui/FormWidgets.h"
#include "sales/selection/frm_selection_dialogs.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace qv::acct;
using qv::Currency;
using qv::ui::button;
using qv::ui::named;

namespace {

void info(const QString &text, TMsgDlgType type = mtInformation)
{
    TSpanishDialog::MessageDlg(text, type, mbOK);
}

// Quantities show three decimals, so 1.5 reads 1.500.
QVariant qtyText(double q)
{
    return QString::number(q, 'f', 3);
}

QVariant money(Currency c)
{
    return ui::moneyText(c);
}


} // namespace

// Builds the widgets in code. The models come first because the grids are created on them, and
// they're parented to the dialog, which deletes them. No data is read here; that waits for
// showEvent.
TfrmEditorReturn::TfrmEditorReturn(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorReturn"));
    setWindowTitle(QStringLiteral("Editor de  devoluciones"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    using L = SaleLine;
    // "Activos", "Devuelto", "Total" and "Saldo a favor" are quantities, so "Total" shows qtyReal;
    // the line's money is under "Importe". "Activo" reads SI only for status 1.
    m_sale = new SaleModel(
        {{{QStringLiteral("Código"), [](const L &l) { return QVariant(l.code); }},
          {QStringLiteral("Descripción"), [](const L &l) { return QVariant(l.desc); }},
          {QStringLiteral("Unidad"), [](const L &l) { return QVariant(l.unid); }},
          {QStringLiteral("Activos"), [](const L &l) { return qtyText(l.qty); }, right},
          {QStringLiteral("Devuelto"), [](const L &l) { return qtyText(l.qtyReturn); }, right},
          {QStringLiteral("Total"), [](const L &l) { return qtyText(l.qtyReal); }, right},
          {QStringLiteral("Saldo a favor"), [](const L &l) { return qtyText(l.qtySfavor); }, right},
          {QStringLiteral("Precio"), [](const L &l) { return money(l.price); }, right},
          {QStringLiteral("Iva"), [](const L &l) { return money(l.tax); }, right},
          {QStringLiteral("Importe"), [](const L &l) { return money(l.total); }, right},
          {QStringLiteral("Activo"), [](const L &l) { return QVariant(l.idStatus == 1 ? QStringLiteral("SI") : QStringLiteral("NO")); }}}},
        this);
    using R = ReturnedRow;
    // "Inventario" says whether the row will go back to stock: idOper 1 is SI, and it's the same
    // test the save uses to restock.
    m_return = new ReturnModel(
        {{{QStringLiteral("Código"), [](const R &r) { return QVariant(r.code); }},
          {QStringLiteral("Descripción"), [](const R &r) { return QVariant(r.desc); }},
          {QStringLiteral("Unidad"), [](const R &r) { return QVariant(r.unidad); }},
          {QStringLiteral("Cantidad"), [](const R &r) { return qtyText(r.qty); }, right},
          {QStringLiteral("Precio"), [](const R &r) { return money(r.price); }, right},
          {QStringLiteral("Iva"), [](const R &r) { return money(r.tax); }, right},
          {QStringLiteral("Total"), [](const R &r) { return money(r.total); }, right},
          {QStringLiteral("Inventario"), [](const R &r) { return QVariant(r.idOper == 1 ? QStringLiteral("SI") : QStringLiteral("NO")); }}}},
        this);

    auto *root = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    lbFolio = named(new QLabel, "lbFolio");
    lbFecha = named(new QLabel, "lbFecha");
    lbHora = named(new QLabel, "lbHora");
    lbDbUUID = named(new QLabel, "lbDbUUID");
    lbCliente = named(new QLabel, "lbCliente");
    head->addWidget(new QLabel(QStringLiteral("Folio")), 0, 0);
    head->addWidget(lbFolio, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Fecha")), 0, 2);
    head->addWidget(lbFecha, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Hora")), 0, 4);
    head->addWidget(lbHora, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("UUID")), 1, 0);
    head->addWidget(lbDbUUID, 1, 1, 1, 5);
    head->addWidget(new QLabel(QStringLiteral("Cliente")), 2, 0);
    head->addWidget(lbCliente, 2, 1, 1, 5);
    root->addLayout(head);

    auto *sales = new QGroupBox(QStringLiteral("Productos de la venta "));
    auto *sl = new QVBoxLayout(sales);
    tvParts = ui::rowGrid("tvParts", m_sale);
    sl->addWidget(tvParts);
    root->addWidget(sales, 1);

    auto *moves = new QHBoxLayout;
    moves->addStretch();
    cmdSelect = button("cmdSelect", QStringLiteral("▼"));
    cmdSelectall = button("cmdSelectall", QStringLiteral("▼▼"));
    cmdDelete = button("cmdDelete", QStringLiteral("▲"));
    cmdDeleteall = button("cmdDeleteall", QStringLiteral("▲▲"));
    for (QPushButton *b : {cmdSelect, cmdSelectall, cmdDelete, cmdDeleteall})
        moves->addWidget(b);
    moves->addStretch();
    root->addLayout(moves);

    auto *returned = new QGroupBox(QStringLiteral("Productos devueltos"));
    auto *rl = new QVBoxLayout(returned);
    tvReturn = ui::rowGrid("tvReturn", m_return);
    rl->addWidget(tvReturn);
    root->addWidget(returned, 1);

    lbTotales = named(new QLabel, "lbTotales");
    root->addWidget(lbTotales);
    root->addWidget(new QLabel(QStringLiteral("Notas de devolución")));
    edNotas = named(new QPlainTextEdit, "edNotas");
    edNotas->setMaximumHeight(60);
    root->addWidget(edNotas);
    cmdOk = qv::ui::okCancelRow(this, root);
    // The cancel button is found by its object name, so this must come after okCancelRow has added
    // it to the dialog.
    cmdCancel = findChild<QPushButton *>(QStringLiteral("cmdCancel"));

    connect(cmdSelect, &QPushButton::clicked, this, &TfrmEditorReturn::cmdSelectClick);
    connect(cmdSelectall, &QPushButton::clicked, this, &TfrmEditorReturn::cmdSelectallClick);
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmEditorReturn::cmdDeleteClick);
    connect(cmdDeleteall, &QPushButton::clicked, this, &TfrmEditorReturn::cmdDeleteallClick);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmEditorReturn::cmdOkClick);
    // Kept as a callable so that cmdOkClick need not know the credit note dialog; it is tested
    // before being called. It hands over the return's id, the client and the amount, and answers
    // true only when the note was accepted.
    openCreditNote = [](QWidget *parent, int idReturn, int idClient, Currency amount) {
        TfrmeditorNotecredito note(parent);
        note.Tag = 1;
        note.FIDR = idReturn;
        note.FIDCliente = idClient;
        note.FMonto = amount;
        note.FTipo = 0;
        return note.exec() == QDialog::Accepted;
    };
    resize(960, 680);
}

void TfrmEditorReturn::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A dialog can be shown more than once, for instance after being hidden. Loading again would
    // throw away the units already moved, so it happens on the first show only. The flag is set
    // before the load, and a failed load isn't repeated.
    if (m_shown)
        return;
    m_shown = true;
    try {
        // Loads the sale's lines and empties the returned rows, so that rows from an earlier
        // return don't end up in this one.
        dmData->Load_parts(FID);
        clearReturned(dmData->dbLocal());
        edNotas->clear();
        if (const auto sale = returnSale(dmData->dbQXV2(), FID)) {
            // These are the figures the save will demand of the stored sale. Reading them again
            // later would hide a payment or return made at another till while this dialog was
            // open.
            FMainSaldo = sale->saldo;
            FMainPayment = sale->payment;
            FIDCliente = sale->idClient;
            m_header = *sale;
            m_stamped = sale->bTimbrado == 1;
            lbFolio->setText(QString::number(sale->docNo));
            lbFecha->setText(sale->date.toString(QStringLiteral("dd/MM/yyyy")));
            lbHora->setText(sale->time.toString(QStringLiteral("HH:mm:ss")));
            lbDbUUID->setText(sale->uidFactura);
            lbCliente->setText(sale->cliente);
        }
    } catch (const qv::DbError &err) {
        info(qv::engineMessage(err, QStringLiteral("devolución")), mtError);
    }
    // Runs after an error too, so the grids show whatever the working tables hold.
    reload();
}

// Reads both grids from the working tables and keeps the selection by row number. If the last of
// five rows (index 4) was selected and four remain, index 3 is selected; with no selection the
// index is -1 and becomes 0. The indexes are taken before load replaces the rows.
void TfrmEditorReturn::reload()
{
    const int saleRow = tvParts->currentIndex().row();
    const int returnRow = tvReturn->currentIndex().row();
    try {
        m_sale->load(saleLines(dmData->dbLocal()));
        m_return->load(returnedRows(dmData->dbLocal()));
    } catch (const qv::DbError &err) {
        info(qv::engineMessage(err, QStringLiteral("devolución")), mtError);
    }
    if (m_sale->rowCount() > 0)
        tvParts->selectRow(qBound(0, saleRow, m_sale->rowCount() - 1));
    if (m_return->rowCount() > 0)
        tvReturn->selectRow(qBound(0, returnRow, m_return->rowCount() - 1));
    calcular();
}

// Works from the rows in the grids. If the product lookup fails, venta keeps its previous value
// while devolucion is still worked out. Both are for display: the save gets its own totals from
// returnInput.
void TfrmEditorReturn::calcular()
{
    try {
        venta = calcular_venta(m_sale->rows(), [](int id) { return dmData->Locate_prods(id); });
    } catch (const qv::DbError &err) {
        info(qv::engineMessage(err, QStringLiteral("devolución")), mtError);
    }
    devolucion = calcular_devolucion(m_return->rows());
    lbTotales->setText(QStringLiteral("Venta: %1   Devolución: %2")
                           .arg(ui::moneyText(venta.total), ui::moneyText(devolucion.total)));
}

// Gives the selected line, or the first when none is selected, and null for an empty grid. The
// pointer leads into the model's rows, so don't keep it past a reload.
const SaleLine *TfrmEditorReturn::currentLine() const
{
    if (m_sale->rowCount() == 0)
        return nullptr;
    const int r = tvParts->currentIndex().isValid() ? tvParts->currentIndex().row() : 0;
    return &m_sale->row(r);
}

const ReturnedRow *TfrmEditorReturn::currentReturned() const
{
    if (m_return->rowCount() == 0)
        return nullptr;
    const int r = tvReturn->currentIndex().isValid() ? tvReturn->currentIndex().row() : 0;
    return &m_return->row(r);
}

// Asks how many units to move, offering the full limit. The answer is checked again by
// quantityRefusal after the dialog closes. n and toStock count only when the result is true: a
// refused quantity has already been written to n.
bool TfrmEditorReturn::askQuantity(int tag, const QString &desc, const QString &unit, double limit, bool stockEnabled,
                                   bool stockChecked, double &n, bool &toStock)
{
    TfrmQtyreturn dlg(this);
    dlg.Tag = tag;
    dlg.FQty = limit;
    dlg.FQtyReg = limit;
    dlg.lbProds->setText(desc);
    dlg.lbUnidad->setText(unit);
    dlg.spnQty->setValue(limit);
    // The stock box can be ticked and locked at once, which shows a choice the user can't change.
    dlg.chInventarios->setChecked(stockChecked);
    dlg.chInventarios->setEnabled(stockEnabled);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    n = dlg.spnQty->value();
    toStock = dlg.chInventarios->isChecked();
    const QString refusal = quantityRefusal(n, limit);
    if (!refusal.isEmpty()) {
        info(refusal);
        return false;
    }
    return true;
}

void TfrmEditorReturn::cmdSelectClick()
{
    const SaleLine *line = currentLine();
    // A null line, from an empty grid, goes to moveRefusal as well and must be refused there,
    // because the line is dereferenced right after.
    if (const QString refusal = moveRefusal(line); !refusal.isEmpty()) {
        info(refusal, line && line->bProm == 1 ? mtWarning : mtInformation);
        return;
    }
    // Copied because the model's row may be replaced while the quantity dialog is open or by the
    // reload.
    const SaleLine l = *line;
    const bool restock = mayRestock(l);
    double n = 0;
    bool toStock = false;
    // When the line may not be restocked, the box is both unticked and disabled, and the dialog
    // gets tag 10 instead of 0.
    if (!askQuantity(restock ? 0 : 10, l.desc, l.unid, l.qty, restock, restock, n, toStock))
        return;
    try {
        moveToReturn(dmData->dbLocal(), l, n, toStock);
    } catch (const qv::DbError &err) {
        info(qv::engineMessage(err, QStringLiteral("devolución")), mtError);
    }
    // Reloads even after an error, so the grids never show a move that wasn't stored.
    reload();
}

void TfrmEditorReturn::cmdSelectallClick()
{
    try {
        // moveAllToReturn calls this to learn whether a line goes back to stock; anything but Yes
        // means it doesn't. A "no" concerns the stock only and isn't a way to cancel the move.
        moveAllToReturn(dmData->dbLocal(), [](const SaleLine &l) {
            return TSpanishDialog::MessageDlg(QStringLiteral("¿Desea restaurar la cantidad de ") +
                                                  QString::number(l.qty) + QStringLiteral(" del producto ") + l.desc +
                                                  QStringLiteral(" al inventario?"),
                                              mtConfirmation, mbYes | mbNo) == mrYes;
        });
    } catch (const qv::DbError &err) {
        info(qv::engineMessage(err, QStringLiteral("devolución")), mtError);
    }
    reload();
}

void TfrmEditorReturn::cmdDeleteClick()
{
    const ReturnedRow *row = currentReturned();
    if (!row) {
        info(QStringLiteral("No se encontró información en lista de productos."));
        return;
    }
    const ReturnedRow r = *row;
    double n = 0;
    bool toStock = false;
    // Going back to the sale, the stock box only shows what was chosen earlier. It's locked, and
    // toStock isn't used afterwards: moveBack needs just the row and the quantity.
    if (!askQuantity(1, r.desc, r.unidad, r.qty, false, r.idOper == 1, n, toStock))
        return;
    try {
        moveBack(dmData->dbLocal(), r, n);
    } catch (const qv::DbError &err) {
        info(qv::engineMessage(err, QStringLiteral("devolución")), mtError);
    }
    reload();
}

void TfrmEditorReturn::cmdDeleteallClick()
{
    try {
        moveAllBack(dmData->dbLocal());
    } catch (const qv::DbError &err) {
        info(qv::engineMessage(err, QStringLiteral("devolución")), mtError);
    }
    reload();
}

// Checks the input, asks for what is still undecided, saves, and then does what follows a saved
// return. Until saveReturn is called, leaving at any point keeps the dialog open with the moved
// units intact and the main database unchanged.
void TfrmEditorReturn::cmdOkClick()
{
    if (m_return->rowCount() == 0) {
        info(QStringLiteral("No se tiene productos para devolver en la lista."));
        return;
    }
    if (edNotas->toPlainText().trimmed().isEmpty()) {
        info(QStringLiteral("La nota de devolución es obligatoria."));
        edNotas->setFocus();
        return;
    }
    // The extra confirmation is asked only if the permissions module exists and requires it.
    if (dmdataPermisos && dmdataPermisos->Devolucion_confirmacion()) {
        TfrmconfirmCancel confirm(this);
        confirm.Tag = 2;
        if (confirm.exec() != QDialog::Accepted)
            return;
    }
    ReturnInput in;
    try {
        // Works on a copy of the loaded header with the balance, payment, client and UUID the
        // dialog holds. Balance and payment must be the loaded ones, since the save compares them
        // with the stored sale.
        ReturnSale sale = m_header;
        sale.saldo = FMainSaldo;
        sale.payment = FMainPayment;
        sale.idClient = FIDCliente;
        sale.uidFactura = lbDbUUID->text();
        in = returnInput(dmData->dbQXV2(), dmData->dbLocal(), sale, dmData->FIDCompany, dmData->FIdUser);
    } catch (const qv::DbError &err) {
        info(qv::engineMessage(err, QStringLiteral("devolución")), mtError);
        return;
    }
    // The totals are taken from the input just read from the working tables, so the dialog holds
    // the same figures that are saved.
    venta = in.sale;
    devolucion = in.ret;
    // The way of giving money back is asked only when the settlement leaves an amount to hand
    // back. Otherwise the kind stays NothingBack and the tender 0, and the save records a zero
    // balance row.
    if (in.money.d > Currency()) {
        Tfrmdialogreturn options(this);
        options.FStatus = FStatus;
        options.setAmount(in.money.d);
        if (options.exec() != QDialog::Accepted)
            return;
        in.kind = options.FTipoDevolucion == 1 ? BalanceInFavour : MoneyBack;
        // A tender applies only to money handed back. A negative FFormapago, say -1, becomes 0,
        // which is also what opens the drawer further down.
        in.tender = in.kind == MoneyBack ? qMax(0, options.FFormapago) : 0;
    }
    in.note = edNotas->toPlainText().trimmed();
    const ReturnResult r = saveReturn(*dmData, in);
    // The dialog stays open after a failure. A sale changed meanwhile has its own message, because
    // trying again with the same loaded figures would fail again: it must be closed and reopened.
    if (!r.ok()) {
        // The engine's text is in the log already; a conflict is another till's save, worth trying again.
        TSpanishDialog::ShowError(r.taken ? QString::fromUtf8(ReturnTaken)
                                  : qv::engineFault(r.error) == qv::EngineFault::Conflict
                                      ? qv::ConflictMessage
                                      : QString::fromUtf8(ReturnFailed));
        return;
    }
    FIDReturn = r.id;
    // A stamped sale with a UUID gets a credit note when money goes back, and the dialog closes
    // without printing. The return is already committed here, so closing the note without
    // accepting it doesn't undo it.
    if (m_stamped && !lbDbUUID->text().isEmpty()) {
        if (in.kind == MoneyBack && openCreditNote)
            openCreditNote(this, r.id, FIDCliente, in.money.d);
        accept();
        return;
    }
    dmData->printDocument(r.id, 1);
    // The drawer opens only for money handed back with tender 0; another payment method or a
    // balance in favour leaves it shut.
    if (in.kind == MoneyBack && in.tender == 0) {
        try {
            dmData->AbrirCajon(AppConfig.FPrnTickets);
        } catch (const std::exception &err) {
            // A drawer that fails to open is only reported. The return is stored by now, so the
            // dialog still closes as accepted.
            info(QString::fromUtf8(err.what()), mtError);
        }
    }
    accept();
}
