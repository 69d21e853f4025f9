/*
 * Runs the invoice entry window: the user picks a client, finds products, edits the lines and then
 * previews, saves or cancels. The lines live in the terminal's working copy, not in the widgets,
 * so a handler that changes them calls a qv::billing function, then refreshLines to reload the
 * grid, then calculando_totales. The tax setting read in FormShow and the precision box together
 * give the rounding digit passed to those calls. For preview and save, captura copies the screen's
 * choices into one struct. FPendiente outlives a single save and carries a stamped but unstored
 * bill to the next one.
 */
#include "billing/frm_bill_modulo.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "billing/frm_module_widgets.h"
#include "core/ui/FormWidgets.h"
#include "sales/lineeditor/frm_product_editor_ex.h"
#include "sales/pickers/frm_sel_product_ex2.h"
#include "sales/quantity/frm_Qty.h"
#include "sales/seams/SalesSeams.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cmath>

using qv::Currency;
using qv::billing::LineaFactura;
using qv::editor::SearchRow;
using qv::ui::button;
using qv::billing::ui::grid;
using qv::ui::named;

namespace {

using qv::ui::RightAligned;

// True only for the Yes button; No, or closing the question in another way, counts as a refusal.
bool yes(const QString &text)
{
    return TSpanishDialog::MessageDlg(text, mtConfirmation, mbYes | mbNo, 0) == mrYes;
}

QLineEdit *amountBox(const char *name)
{
    auto *e = named(new QLineEdit, name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// Each item shows the key or the name and carries the row's id as its data, so handlers read ids
// with currentData. Adding to an empty combo box makes the first item current, which means that a
// filled list has a choice from the start.
void fill(QComboBox *box, const std::vector<qv::editor::IdName> &rows, bool showKey)
{
    box->clear();
    for (const auto &r : rows)
        box->addItem(showKey ? r.clave : r.name, r.id);
}

} // namespace

// Builds the widgets in code and connects the signals last, so no handler can run while a widget
// it uses is still missing. No data is read here; that waits for FormShow.
TfrmBillModulo::TfrmBillModulo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBillModulo"));
    setWindowTitle(QStringLiteral("Módulo de facturación"));
    resize(1000, 700);
    auto *root = new QVBoxLayout(this);
    auto *page = named(new QGroupBox(QStringLiteral("Factura electrónica")), "tsFactura");
    auto *pl = new QVBoxLayout(page);
    root->addWidget(page, 1);

    // Header: client and the CFDI choices.
    auto *head = new QHBoxLayout;
    cmdOk = button("cmdOk", QStringLiteral("Cliente"));
    lbCliente = named(new QLabel, "lbCliente");
    lbCliente->setMinimumWidth(220);
    head->addWidget(cmdOk);
    head->addWidget(lbCliente, 1);
    lucbMetodopago = named(new QComboBox, "lucbMetodopago");
    lucbPmtMtd = named(new QComboBox, "lucbPmtMtd");
    lucbUsoCfdi = named(new QComboBox, "lucbUsoCfdi");
    head->addWidget(new QLabel(QStringLiteral("Método de pago")));
    head->addWidget(lucbMetodopago);
    head->addWidget(new QLabel(QStringLiteral("Forma de pago")));
    head->addWidget(lucbPmtMtd);
    head->addWidget(new QLabel(QStringLiteral("Uso de factura")));
    head->addWidget(lucbUsoCfdi);
    pl->addLayout(head);
    auto *head2 = new QHBoxLayout;
    chFacturar = named(new QCheckBox(QStringLiteral("Precisión")), "chFacturar");
    dtDate = named(new QDateEdit(QDate::currentDate()), "dtDate");
    tmTime = named(new QTimeEdit(QTime::currentTime()), "tmTime");
    tmTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    head2->addWidget(chFacturar);
    head2->addWidget(new QLabel(QStringLiteral("Fecha de pago")));
    head2->addWidget(dtDate);
    head2->addWidget(new QLabel(QStringLiteral("Hora de pago")));
    head2->addWidget(tmTime);
    head2->addStretch(1);
    pl->addLayout(head2);

    // Search.
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *sr = new QHBoxLayout;
    edSearch = named(new QLineEdit, "edSearch");
    spnBusqueda = button("spnBusqueda", QStringLiteral("Buscar"));
    cmdRefreshS = button("cmdRefreshS", QStringLiteral("Actualizar"));
    cmdClear = button("cmdClear", QStringLiteral("Agregar producto"));
    sr->addWidget(edSearch, 1);
    sr->addWidget(spnBusqueda);
    sr->addWidget(cmdRefreshS);
    left->addLayout(sr);
    sqlProductos = new qv::ui::RowTableModel<SearchRow, ColumnSearch>(
        {{{QStringLiteral("Existencia"), [](const SearchRow &r) { return QVariant(QString::number(r.invQty, 'f', 3)); },
           RightAligned},
          {QStringLiteral("Descripción"), [](const SearchRow &r) { return QVariant(r.desc + QLatin1Char('\n') + r.descLong); }}}},
        this);
    tvSearchprodBill = grid(sqlProductos, "tvSearchprodBill");
    left->addWidget(tvSearchprodBill, 1);
    left->addWidget(cmdClear);
    body->addLayout(left, 2);

    // Lines.
    auto *right = new QVBoxLayout;
    // Builds a column reader from a pointer to a Currency member, so the three amount columns
    // share one formatter. The inner lambda must copy `m`, because it is still called long after
    // this constructor has returned.
    const auto money = [](Currency LineaFactura::*m) {
        return [m](const LineaFactura &r) { return QVariant((r.*m).toString(2)); };
    };
    // The quantity is rounded for display only: 1.23456 shows as 1.235 while the row keeps its
    // full value. The column order here has to agree with ColumnParts.
    dsLD_Parts = new qv::ui::RowTableModel<LineaFactura, ColumnParts>(
        {{{QStringLiteral("Cantidad"), [](const LineaFactura &r) { return QVariant(qv::RoundTo(r.qty, -3)); }, RightAligned},
          {QStringLiteral("Descripción"), [](const LineaFactura &r) { return QVariant(r.desc); }},
          {QStringLiteral("SubTotal"), money(&LineaFactura::price), RightAligned},
          {QStringLiteral("Impuesto"), money(&LineaFactura::tax), RightAligned},
          {QStringLiteral("Total"), money(&LineaFactura::total), RightAligned}}},
        this);
    tvPartsAddS = grid(dsLD_Parts, "tvPartsAddS");
    // The filter sees key presses before the table does, which lets the keypad plus and minus
    // change a quantity.
    tvPartsAddS->installEventFilter(this);
    right->addWidget(tvPartsAddS, 1);
    auto *lb = new QHBoxLayout;
    cmdAdd = button("cmdAdd", QStringLiteral("Agregar"));
    cmdProds = button("cmdProds", QStringLiteral("Lista de productos"));
    cmdEdit = button("cmdEdit", QStringLiteral("Modificar"));
    cmdAjustar = button("cmdAjustar", QStringLiteral("Ajustar montos"));
    cmdDel = button("cmdDel", QStringLiteral("Eliminar"));
    for (QPushButton *b : {cmdAdd, cmdProds, cmdEdit, cmdAjustar, cmdDel})
        lb->addWidget(b);
    right->addLayout(lb);
    body->addLayout(right, 3);
    pl->addLayout(body, 1);

    // Foot: notes, totals and the document buttons.
    auto *foot = new QHBoxLayout;
    memNotas = named(new QPlainTextEdit, "memNotas");
    memNotas->setMaximumHeight(70);
    foot->addWidget(new QLabel(QStringLiteral("Notas")));
    foot->addWidget(memNotas, 1);
    auto *totals = new QVBoxLayout;
    edSubTotal = amountBox("edSubTotal");
    edIva = amountBox("edIva");
    edTotal = amountBox("edTotal");
    for (auto [label, box] : {std::pair{"SubTotal", edSubTotal}, std::pair{"Impuesto", edIva}, std::pair{"Total", edTotal}}) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QString::fromUtf8(label)));
        row->addWidget(box);
        totals->addLayout(row);
    }
    foot->addLayout(totals);
    auto *buttons = new QVBoxLayout;
    cmdPrevio = button("cmdPrevio", QStringLiteral("Previo"));
    btnSave = button("btnSave", QStringLiteral("Guardar"));
    cmdCancel = button("cmdCancel", QStringLiteral("Cancelar"));
    for (QPushButton *b : {cmdPrevio, btnSave, cmdCancel})
        buttons->addWidget(b);
    foot->addLayout(buttons);
    pl->addLayout(foot);

    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOkClick(); });
    connect(spnBusqueda, &QPushButton::clicked, this, [this] { spnBusquedaClick(); });
    connect(edSearch, &QLineEdit::returnPressed, this, [this] { spnBusquedaClick(); });
    connect(cmdRefreshS, &QPushButton::clicked, this, [this] { cmdRefreshSClick(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { tvSearchprodBillDblClick(); });
    connect(tvSearchprodBill, &QTableView::doubleClicked, this, [this] { tvSearchprodBillDblClick(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAddClick(); });
    connect(cmdProds, &QPushButton::clicked, this, [this] { cmdProdsClick(); });
    connect(tvPartsAddS, &QTableView::doubleClicked, this, [this] { change_existencias(true); });
    connect(cmdAjustar, &QPushButton::clicked, this, [this] { cmdAjustarClick(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEditClick(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDelClick(); });
    // The box changes the rounding digit, so the totals are computed again at once. With several
    // taxes per product the digit is already six decimals, and toggling the box does not change
    // it.
    connect(chFacturar, &QCheckBox::toggled, this, [this](bool on) {
        chFacturar->setText(on ? QStringLiteral(" 6 Dígitos ") : QStringLiteral(" 2 Dígitos "));
        calculando_totales();
    });
    connect(lucbMetodopago, &QComboBox::currentIndexChanged, this, [this] { lucbMetodopagoPropertiesEditValueChanged(); });
    connect(cmdPrevio, &QPushButton::clicked, this, [this] { cmdPrevioClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
}

// Loads the data on the first show only. Hiding the window and showing it again keeps the client,
// the notes and the other choices already made.
void TfrmBillModulo::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool TfrmBillModulo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tvPartsAddS && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Only the keypad keys count; plus and minus on the main keyboard go on to the table. The
        // codes 107 and 109 are how fincre_decrekey tells plus from minus. Returning true stops
        // the key from reaching the table as well.
        if ((k->modifiers() & Qt::KeypadModifier) && (k->key() == Qt::Key_Plus || k->key() == Qt::Key_Minus)) {
            fincre_decrekey(k->key() == Qt::Key_Plus ? 107 : 109);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Read anew for each operation instead of being stored, so a change of the precision box applies
// to the very next edit or total.
int TfrmBillModulo::digito() const
{
    return qv::billing::digitoModulo(FMultiImpuesto, chFacturar->isChecked());
}

// Gives the seq of the selected line, or 0 when there is none; callers treat 0 as "no line". The
// row is checked against the model's count before it is used as an index. After a nonzero result,
// the current row can therefore be used directly on dsLD_Parts->rows().
int TfrmBillModulo::currentSeq() const
{
    const QModelIndex i = tvPartsAddS->currentIndex();
    return i.isValid() && i.row() < dsLD_Parts->rowCount() ? dsLD_Parts->rows()[i.row()].seq : 0;
}

void TfrmBillModulo::refreshLines(int seq)
{
    const int keep = seq ? seq : currentSeq();
    dsLD_Parts->load(qv::billing::lineasFactura(dmData->dbLocal()));
    const auto &rows = dsLD_Parts->rows();
    for (int r = 0; r < int(rows.size()); ++r)
        if (rows[r].seq == keep || (keep == 0 && r == 0)) {
            tvPartsAddS->setCurrentIndex(dsLD_Parts->index(r, 0));
            return;
        }
    // Reached when the wanted seq is no longer present, for example after its line was deleted:
    // the first row is selected instead. An empty list selects nothing.
    if (!rows.empty())
        tvPartsAddS->setCurrentIndex(dsLD_Parts->index(0, 0));
}

// FMultiImpuesto must be set before calculando_totales, which depends on it for the digit. Lines
// already in the working copy are shown as they are, not cleared.
void TfrmBillModulo::FormShow()
{
    fill(lucbUsoCfdi, qv::billing::usosCfdi(dmData->dbQXV2()), true);
    load_metodopago();
    FMultiImpuesto = dmData->multi_impuesto_activado();
    refreshLines();
    calculando_totales();
    selectCliente(0);
    dtDate->setDate(QDate::currentDate());
    tmTime->setTime(QTime::currentTime());
    memNotas->clear();
}

void TfrmBillModulo::load_metodopago()
{
    // While the list is filled, its change signal would reload the forms of payment. Blocking it
    // leaves a single load, made below for the first method, which is the one the combo box
    // selects by itself.
    const QSignalBlocker block(lucbMetodopago);
    std::vector<qv::editor::IdName> methods = qv::editor::paymentMethods();
    lucbMetodopago->clear();
    for (const auto &m : methods)
        lucbMetodopago->addItem(m.clave.trimmed(), m.id);
    FstrCondicionPago = QStringLiteral("CONTADO");
    // With no methods the list of forms is emptied too. captura then reports no form as chosen,
    // and both preview and save refuse to go on.
    fill(lucbPmtMtd, methods.empty() ? std::vector<qv::editor::IdName>{} : qv::editor::paymentForms(methods.front().id),
         false);
}

void TfrmBillModulo::lucbMetodopagoPropertiesEditValueChanged()
{
    const int id = lucbMetodopago->currentData().toInt();
    // With no method selected, or a blank one, the forms already listed stay.
    if (lucbMetodopago->currentIndex() > -1 && !lucbMetodopago->currentText().trimmed().isEmpty())
        fill(lucbPmtMtd, qv::editor::paymentForms(id), false);
}

void TfrmBillModulo::selectCliente(int nID)
{
    // The old client is cleared before the new one is read. If readClient returns id 0, the window
    // is left with no client and an empty RFC, which preview and save both reject, instead of with
    // the previous client's data.
    FCID = 0;
    FstrRFC.clear();
    lbCliente->clear();
    const qv::editor::ClientInfo c = qv::editor::readClient(nID);
    if (c.id == 0)
        return;
    FCID = c.id;
    lbCliente->setText(c.name);
    FstrRFC = c.rfc;
}

void TfrmBillModulo::cmdOkClick()
{
    int id = 0;
    // The client picker is supplied from outside and may not be set, in which case the button does
    // nothing. A cancelled pick keeps the current client.
    const auto &pick = qv::salesSeams().pickClient;
    if (pick && pick(this, id))
        selectCliente(id);
}

void TfrmBillModulo::spnBusquedaClick()
{
    const QString text = edSearch->text().trimmed();
    if (text.isEmpty())
        return;
    // The results replace the grid's rows even when nothing is found. In that case the text stays
    // in the box to be corrected; after a hit it is cleared and the first product is selected,
    // ready to be added.
    sqlProductos->load(qv::editor::searchProducts(text));
    if (sqlProductos->rowCount() == 0) {
        edSearch->setFocus();
        return;
    }
    edSearch->clear();
    tvSearchprodBill->setFocus();
    tvSearchprodBill->setCurrentIndex(sqlProductos->index(0, 0));
    // Kept because the search box has just been cleared, and cmdRefreshSClick needs the text to
    // run the same search again. A search without results does not replace it.
    m_lastSearch = text;
}

void TfrmBillModulo::cmdRefreshSClick()
{
    if (sqlProductos->rowCount() > 0 && !m_lastSearch.isEmpty())
        sqlProductos->load(qv::editor::searchProducts(m_lastSearch));
}

void TfrmBillModulo::tvSearchprodBillDblClick()
{
    const QModelIndex i = tvSearchprodBill->currentIndex();
    if (!i.isValid() || i.row() >= sqlProductos->rowCount())
        return;
    // The row is remembered and selected again after the insert, so the user can add the same
    // product repeatedly. Two double clicks ask for one unit each, and the second raises the line
    // made by the first.
    const int row = i.row();
    Insertlocal(QString::number(sqlProductos->rows()[row].id), 1);
    calculando_totales();
    tvSearchprodBill->setCurrentIndex(sqlProductos->index(row, 0));
}

void TfrmBillModulo::cmdAddClick()
{
    TfrmSelectProductEx2 dlg(this);
    dlg.Tag = 0;
    if (dlg.exec() == QDialog::Accepted && dlg.FPID > 0) {
        // A quantity of zero or less from the dialog becomes 1, while 2.5 is passed on as it is.
        Insertlocal(QString::number(dlg.FPID), dlg.Fqty > 0 ? dlg.Fqty : 1);
        calculando_totales();
    }
}

void TfrmBillModulo::cmdProdsClick()
{
    if (const auto &open = qv::salesSeams().openProductManager)
        open(this);
}

// Adds the product through qv::billing::Insertlocal, which reports the seq of the line it added or
// raised, so that this line becomes the selected one. Text that is not a whole number turns into
// product id 0. The totals are left to the callers, which compute them afterwards.
bool TfrmBillModulo::Insertlocal(const QString &strSearch, double nQtyAdquirido)
{
    int seq = 0;
    const bool ok = qv::billing::Insertlocal(*dmData, strSearch.toInt(), nQtyAdquirido, FMultiImpuesto, digito(),
                                             qv::sales::lineDialogs().priceLevel, &seq);
    if (ok)
        refreshLines(seq);
    return ok;
}

void TfrmBillModulo::change_existencias(bool bEdit)
{
    const int seq = currentSeq();
    if (seq == 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("La nota no contiene conceptos."), mtError, mbOK, 0);
        return;
    }
    // The quantity is read again from the working copy, because the grid shows it rounded to three
    // decimals. If the line cannot be found, the dialog starts at 1.
    const auto line = qv::editor::lineBySeq(seq);
    TfrmQty dlg(this);
    dlg.FBBalanza = false;
    dlg.FBEdit = bEdit;
    dlg.Tag = 1;
    dlg.spnQty->setValue(line ? line->qty : 1);
    // The change is tried only after the dialog is accepted, and the grid and totals are refreshed
    // only if it succeeded.
    if (dlg.exec() == QDialog::Accepted &&
        qv::billing::cambiarCantidad(seq, dlg.spnQty->value(), FMultiImpuesto, digito())) {
        refreshLines(seq);
        calculando_totales();
    }
}

// Accepts the two codes sent by eventFilter, 107 for one more and 109 for one less, and ignores
// the rest. When teclaCantidad refuses the step, the grid and totals stay as they are.
void TfrmBillModulo::fincre_decrekey(int tecla)
{
    const int seq = currentSeq();
    if ((tecla != 107 && tecla != 109) || seq == 0)
        return;
    if (qv::billing::teclaCantidad(seq, tecla == 107, FMultiImpuesto, digito())) {
        refreshLines(seq);
        calculando_totales();
    }
}

void TfrmBillModulo::cmdAjustarClick()
{
    const int seq = currentSeq();
    const auto &edit = qv::salesSeams().editLineTotal;
    if (seq == 0 || !edit)
        return;
    // A copy of the row, so its values do not depend on the model while the dialog is open.
    // currentSeq was nonzero, so the current row is within the list.
    const LineaFactura l = dsLD_Parts->rows()[tvPartsAddS->currentIndex().row()];
    Currency unit;
    if (edit(this, l.qty, l.price + l.tax, l.total, unit) && qv::billing::ajustarMontos(seq, unit, FMultiImpuesto, digito())) {
        refreshLines(seq);
        calculando_totales();
    }
}

void TfrmBillModulo::cmdEditClick()
{
    const int seq = currentSeq();
    qv::lineeditor::LineEditChoice choice;
    if (seq == 0 || !qv::lineeditor::editWorkingCopyLine(this, seq, choice))
        return;
    const qv::editor::ConceptEdit &e = choice.edit;
    // The line is changed first and the catalogue question comes after it, so answering No keeps
    // the edit on this invoice alone. The price is not passed to Editproducto, which matches the
    // wording of the question.
    if (!qv::billing::modificarLinea(seq, e, FMultiImpuesto, digito()))
        return;
    refreshLines(seq);
    calculando_totales();
    if (yes(QStringLiteral("¿Desea guardar estos datos de forma permanente en el catálogo de productos excepto el precio?")))
        qv::billing::Editproducto(*dmData, choice.product, e.desc, e.notes, e.changeClaveSat, e.claveSat,
                                  choice.objIndex, e.objImp);
}

void TfrmBillModulo::cmdDelClick()
{
    const int seq = currentSeq();
    if (seq == 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("El documento no contiene conceptos."), mtError, mbOK, 0);
        return;
    }
    // When the setting asks for a reason, declining to give one ends the deletion before the
    // question below. If no reason dialog is set, the user goes straight to that question.
    if (dmData->b_showmotivo_del_prodtmp()) {
        QString reason;
        const auto &ask = qv::salesSeams().askDeletionReason;
        if (ask && !ask(this, reason))
            return;
    }
    const QString desc = dsLD_Parts->rows()[tvPartsAddS->currentIndex().row()].desc;
    if (!yes(QStringLiteral("¿Está seguro de eliminar el registro \n\r") + desc + QStringLiteral("?")))
        return;
    qv::billing::eliminarLinea(seq);
    // Called without a seq, it looks for the line just deleted, which is still the selected one in
    // the old rows. It does not find it in the new rows and so selects the first line.
    refreshLines();
    calculando_totales();
}

// Computes the totals from the working copy, not from the grid. The discount has no box of its
// own, so the three boxes need not add up: a subtotal of 100.00, discount of 10.00 and tax of
// 14.40 show as 100.00, 14.40 and 104.40.
void TfrmBillModulo::calculando_totales()
{
    const qv::billing::Totales t = qv::billing::calculando_totales(dmData->dbLocal(), FMultiImpuesto, digito());
    FSumSubTotalNeto = FTSub = t.sub;
    FTTax = t.tax;
    FTTotal = t.total;
    edSubTotal->setText(qv::formatMoney(FTSub));
    edIva->setText(qv::formatMoney(FTTax));
    edTotal->setText(qv::formatMoney(FTTotal));
}

// Copies the choices so that preview and save work on plain values instead of widgets. Ids come
// from the items' data and SAT keys from their visible text, so the method and use lists must keep
// showing keys. The form of payment shows its name, which is why its id is passed as text and its
// key is looked up later.
qv::billing::CapturaFactura TfrmBillModulo::captura() const
{
    qv::billing::CapturaFactura c;
    c.cliente = FCID;
    c.rfc = FstrRFC;
    c.metodo = lucbMetodopago->currentData().toInt();
    c.metodoClave = lucbMetodopago->currentText();
    c.formaElegida = lucbPmtMtd->currentIndex() >= 0 && !lucbPmtMtd->currentText().trimmed().isEmpty();
    c.formaTexto = lucbPmtMtd->currentData().toString();
    c.usoCfdi = lucbUsoCfdi->currentData().toInt();
    c.usoClave = lucbUsoCfdi->currentText();
    c.precision = chFacturar->isChecked();
    c.multiImpuesto = FMultiImpuesto;
    c.fecha = dtDate->date();
    c.hora = tmTime->time();
    c.notas = memNotas->toPlainText();
    return c;
}

// Locks the client, cancel, preview and save buttons while a save runs, so that none of them can
// start a second operation in the middle of it.
void TfrmBillModulo::enableButtons(bool on)
{
    for (QPushButton *b : {cmdOk, cmdCancel, cmdPrevio, btnSave})
        b->setEnabled(on);
}

void TfrmBillModulo::cmdPrevioClick()
{
    FstrCondicionPago.clear();
    calculando_totales();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The result is not needed, since previo shows its own messages and changes nothing on this
    // screen.
    qv::billing::previo(*dmData, captura());
    QApplication::restoreOverrideCursor();
}

void TfrmBillModulo::btnSaveClick()
{
    FstrCondicionPago.clear();
    calculando_totales();
    enableButtons(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const qv::billing::ResultadoGuardado r = qv::billing::guardar(*dmData, captura(), FPendiente);
    QApplication::restoreOverrideCursor();
    enableButtons(true);
    // The screen is reset only when the bill was stored; by then guardar has emptied the working
    // copy, so the grid reloads without lines. After a stamp that could not be stored, the lines
    // and client stay and FPendiente keeps the bill for the next click.
    if (r.stored) {
        refreshLines();
        selectCliente(0);
        calculando_totales();
    }
}

// Qt calls this for the Escape key and for closing the window, so both ways out ask about a
// stamped bill that is still waiting to be stored.
void TfrmBillModulo::reject()
{
    if (qv::billing::puedeCerrar(FPendiente))
        QDialog::reject();
}

void TfrmBillModulo::cmdCancelClick()
{
    if (!yes(QStringLiteral("¿Está seguro de cancelar la operación?")))
        return;
    // The client's name is taken from the label for the audit row, so this must come before
    // selectCliente, which clears it. The window stays open, ready for another invoice, and
    // FPendiente is left alone.
    qv::billing::cancelarCaptura(*dmData, lbCliente->text());
    refreshLines();
    selectCliente(0);
    calculando_totales();
}
