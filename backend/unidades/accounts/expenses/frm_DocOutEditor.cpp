/*
 * Runs the two dialogs that edit an expense document: the editor with its header boxes and line
 * grid, and the small dialog for a single line. Opening the editor empties pmt_dtl and, for a
 * change, fills it again from the stored document. Adding, editing or deleting a line writes to
 * that table and suma_total reads it back, so grid and total follow the table and not the widgets.
 * The document itself is stored when cmdOkClick hands the header and the snapshot taken on opening
 * to saveExpense. Tag and FIDOUT must be set before the dialog is shown, because showEvent acts on
 * them once.
 */
#include "accounts/expenses/frm_DocOutEditor.h"
#include "core/db/EngineError.h"

#include "accounts/payments/ui/PaymentWidgets.h"
#include "core/modules/dm_data.h"
#include "core/money/MoneyText.h"
#include "core/ui/FormWidgets.h"
#include "products/catalogues/frm_catman.h"
#include "products/suppliers/frm_suppliers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using qv::Currency;
using qv::ui::button;
using qv::ui::named;
namespace ex = qv::acct::expenses;
namespace pay = qv::acct::pay;
using ex::ExpenseLine;

namespace {

// The id goes in as the item's data, so rows are found with findData and not by position. Callers
// have to set the index again afterwards: a combo box filled from empty selects its first item by
// itself, which would look like a choice the user made.
void fill(QComboBox *box, const std::vector<ex::Choice> &choices)
{
    box->clear();
    for (const ex::Choice &c : choices)
        box->addItem(c.extra.trimmed().isEmpty() ? c.name : c.name + QStringLiteral("  —  ") + c.extra, c.id);
}

void refuse(const QString &message, QWidget *focus)
{
    pay::ui::say(message, mtError);
    focus->setFocus();
}

} // namespace

TfrmDocOutEditor::TfrmDocOutEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDocOutEditor"));
    setWindowTitle(QStringLiteral("Nuevo documento de egreso"));
    auto *root = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    cmdProveedores = button("cmdProveedores", QStringLiteral("Proveedores"));
    cmdCatalogos = button("cmdCatalogos", QStringLiteral("Catálogos"));
    tools->addWidget(cmdProveedores);
    tools->addWidget(cmdCatalogos);
    tools->addStretch();
    root->addLayout(tools);

    auto *form = new QFormLayout;
    lucbProveedor = named(new QComboBox, "lucbProveedor");
    edFolio = named(new QLineEdit, "edFolio");
    edFolio->setMaxLength(100);
    cbTipo = named(new QComboBox, "cbTipo");
    cbTipo->addItems({QStringLiteral("RECIBO"), QStringLiteral("FACTURA")});
    lucbTipoPago = named(new QComboBox, "lucbTipoPago");
    dtPago = pay::ui::dateBox("dtPago");
    lbTotal = named(new QLabel, "lbTotal");
    edNotas = named(new QPlainTextEdit, "edNotas");
    edNotas->setMaximumHeight(70);
    form->addRow(QStringLiteral("Proveedor"), lucbProveedor);
    form->addRow(QStringLiteral("No. Folio"), edFolio);
    form->addRow(QStringLiteral("Tipo"), cbTipo);
    form->addRow(QStringLiteral("Tipo de pago"), lucbTipoPago);
    form->addRow(QStringLiteral("Pago"), dtPago);
    form->addRow(QStringLiteral("Total"), lbTotal);
    form->addRow(QStringLiteral("Notas"), edNotas);
    root->addLayout(form);

    // The lambda holds this and no copy of the kinds, so the names follow m_kinds whenever it is
    // reloaded. A line whose kind is not in the list gets an empty cell.
    m_model = new Model({{{QStringLiteral("Tipo de gasto"),
                           [this](const ExpenseLine &l) {
                               for (const ex::Choice &c : m_kinds)
                                   if (c.id == l.idType)
                                       return c.name;
                               return QString();
                           }},
                          {QStringLiteral("Monto"), [](const ExpenseLine &l) { return qv::formatMaskMoney(l.amount); },
                           Qt::AlignRight | Qt::AlignVCenter},
                          {QStringLiteral("Notas"), [](const ExpenseLine &l) { return l.notes; }}}},
                        this);
    tvDetalle = pay::ui::grid("tvDetalle", m_model);
    root->addWidget(tvDetalle, 1);
    auto *lineButtons = new QHBoxLayout;
    cmdAdd = button("cmdAdd", QStringLiteral("Agregar"));
    cmdEdit = button("cmdEdit", QStringLiteral("Editar"));
    cmdDelete = button("cmdDelete", QStringLiteral("Eliminar"));
    for (QPushButton *b : {cmdAdd, cmdEdit, cmdDelete})
        lineButtons->addWidget(b);
    lineButtons->addStretch();
    root->addLayout(lineButtons);
    cmdOk = qv::ui::okCancelRow(this, root);
    // okCancelRow hands back the OK button only, so Cancel is found by its object name; with
    // another name there cmdCancel would be null.
    cmdCancel = findChild<QPushButton *>(QStringLiteral("cmdCancel"));

    // A public std::function, so a caller can put something else in place of the modal dialog; the
    // slots test it for empty. Tag is set before setLine, which reads it. The line is written back
    // only after Accepted, so a cancelled dialog leaves it as it came.
    editDetail = [this](ExpenseLine &l, int tag) {
        TfrmPmtDtlEditor w(this);
        w.Tag = tag;
        w.setLine(l);
        if (w.exec() != QDialog::Accepted)
            return false;
        l = w.line();
        return true;
    };
    connect(cmdAdd, &QPushButton::clicked, this, &TfrmDocOutEditor::cmdAddClick);
    connect(cmdEdit, &QPushButton::clicked, this, &TfrmDocOutEditor::cmdEditClick);
    connect(tvDetalle, &QTableView::doubleClicked, this, &TfrmDocOutEditor::cmdEditClick);
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmDocOutEditor::cmdDeleteClick);
    connect(cmdProveedores, &QPushButton::clicked, this, &TfrmDocOutEditor::cmdProveedoresClick);
    connect(cmdCatalogos, &QPushButton::clicked, this, &TfrmDocOutEditor::cmdCatalogosClick);
    // Connected after the box got its items, so the constructor does not read pmt_dtl through this
    // signal.
    connect(cbTipo, &QComboBox::currentIndexChanged, this, [this] { suma_total(); });
    connect(cmdOk, &QPushButton::clicked, this, &TfrmDocOutEditor::cmdOkClick);
    resize(720, 620);
}

// The chosen supplier is kept by id, since positions can shift once suppliers were added or
// renamed. An id that is gone makes findData give -1 and leaves nothing selected. The query runs
// before fill is entered, so when it throws the old list stays in the box.
void TfrmDocOutEditor::loadSuppliers()
{
    const QVariant keep = lucbProveedor->currentData();
    try {
        fill(lucbProveedor, ex::suppliers(dmData->dbQXV2()));
    } catch (const std::exception &) {
    }
    lucbProveedor->setCurrentIndex(keep.isValid() ? lucbProveedor->findData(keep) : -1);
}

void TfrmDocOutEditor::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A dialog can receive more than one show event; without this guard a later one would empty
    // pmt_dtl and lose the lines being edited.
    if (m_shown)
        return;
    m_shown = true;
    try {
        fill(lucbTipoPago, ex::paymentForms(dmData->dbQXV2()));
        m_kinds = ex::expenseKinds(dmData->dbQXV2());
    } catch (const std::exception &) {
    }
    lucbTipoPago->setCurrentIndex(lucbTipoPago->count() > 0 ? 0 : -1);
    loadSuppliers();
    // pmt_dtl belongs to the terminal and may still hold rows of an earlier edit; they must go
    // before loadExpense copies this document's lines in.
    ex::clearLines(*dmData);
    dtPago->setDate(QDate::currentDate());
    if (Tag == 1) {
        try {
            // The snapshot comes before the load. If another till changes the document between the
            // two reads, the save then sees a difference and refuses; in the reverse order that
            // change would be part of the snapshot and be overwritten unnoticed.
            m_loaded = ex::expenseAsLoaded(dmData->dbQXV2(), FIDOUT);
            if (const std::optional<ex::ExpenseHeader> h = ex::loadExpense(*dmData, FIDOUT)) {
                lucbProveedor->setCurrentIndex(lucbProveedor->findData(h->idProv));
                // Forces a stored type into the box's two rows: 5 shows as FACTURA, -1 as RECIBO.
                cbTipo->setCurrentIndex(std::clamp(h->tipoDoc, 0, 1));
                edFolio->setText(h->billNo);
                lucbTipoPago->setCurrentIndex(lucbTipoPago->findData(h->idPmtMtd));
                if (h->docDate.isValid())
                    dtPago->setDate(h->docDate);
                edNotas->setPlainText(h->notes);
                FStatus = h->idStatus;
            }
        } catch (const std::exception &err) {
            pay::ui::say(qv::shownText(QString::fromUtf8(err.what()), QStringLiteral("TfrmDocOutEditor::showEvent")),
                         mtError);
        }
    }
    suma_total();
}

// A failed read empties the model, so the total drops to zero together with the grid and the two
// still agree.
void TfrmDocOutEditor::suma_total()
{
    try {
        m_model->load(ex::lines(dmData->dbLocal()));
    } catch (const std::exception &) {
        m_model->load({});
    }
    Currency total;
    for (const ExpenseLine &l : m_model->rows())
        total += l.amount;
    FAmntTotal = total;
    lbTotal->setText(qv::formatMaskMoney(total));
}

bool TfrmDocOutEditor::paymentFormChosen()
{
    if (lucbTipoPago->currentIndex() >= 0)
        return true;
    refuse(QString::fromUtf8(ex::PaymentFormFirst), lucbTipoPago);
    return false;
}

void TfrmDocOutEditor::cmdAddClick()
{
    if (!paymentFormChosen())
        return;
    ExpenseLine l;
    // The line carries the day it was entered, not dtPago, which goes into the header alone. An id
    // of 0 makes putLine append.
    l.pmtDate = QDate::currentDate();
    if (editDetail && editDetail(l, 0))
        ex::putLine(*dmData, l);
    suma_total();
}

int TfrmDocOutEditor::lineToChange()
{
    if (!paymentFormChosen())
        return -1;
    const int row = pay::ui::currentRow(tvDetalle);
    if (row < 0)
        pay::ui::say(QString::fromUtf8(ex::NoLines));
    return row;
}

void TfrmDocOutEditor::cmdEditClick()
{
    const int row = lineToChange();
    if (row < 0)
        return;
    // The copy keeps the row's id, so putLine changes that row; its date is set to today again.
    ExpenseLine l = m_model->row(row);
    l.pmtDate = QDate::currentDate();
    if (editDetail && editDetail(l, 1))
        ex::putLine(*dmData, l);
    suma_total();
    tvDetalle->selectRow(row);
}

void TfrmDocOutEditor::cmdDeleteClick()
{
    const int row = lineToChange();
    if (row < 0)
        return;
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de eliminar el detalle seleccionado?"), mtConfirmation,
                                   mbYes | mbNo) != mrYes)
        return;
    ex::deleteLine(*dmData, m_model->row(row).id);
    suma_total();
}

void TfrmDocOutEditor::cmdProveedoresClick()
{
    TfrmProvAdmin w(this);
    w.exec();
    loadSuppliers();
}

void TfrmDocOutEditor::cmdCatalogosClick()
{
    TfrmCatMan w(this);
    w.exec();
    try {
        m_kinds = ex::expenseKinds(dmData->dbQXV2());
    } catch (const std::exception &) {
    }
    // Reloads the grid so that renamed kinds are looked up again. If the query above threw,
    // m_kinds still holds the old list.
    suma_total();
}

// Closes the dialog only after a successful save, so a refusal or an error leaves the entries on
// screen. FIDOUT then holds the stored id, for a new document too.
void TfrmDocOutEditor::cmdOkClick()
{
    ex::ExpenseHeader h;
    h.idProv = lucbProveedor->currentIndex() >= 0 ? lucbProveedor->currentData().toInt() : 0;
    h.billNo = edFolio->text().trimmed();
    h.idPmtMtd = lucbTipoPago->currentIndex() >= 0 ? lucbTipoPago->currentData().toInt() : -1;
    if (const QString refusal = ex::headerRefusal(h); !refusal.isEmpty()) {
        // The refusal is only text, so the box to focus is worked out again: supplier first, then
        // folio, and the payment form for whatever is left. A further check in headerRefusal needs
        // its own case here.
        refuse(refusal, h.idProv <= 0 ? static_cast<QWidget *>(lucbProveedor)
                                      : h.billNo.isEmpty() ? static_cast<QWidget *>(edFolio) : lucbTipoPago);
        return;
    }
    suma_total();
    FProvID = h.idProv;
    FBillNo = h.billNo;
    FPmtMtd = h.idPmtMtd;
    FAmntSub = FAmntTotal;
    // No tax is split off: lines adding up to 150.00 give a subtotal of 150.00 and a tax of 0.
    FAmntTax = FAmntTaxEx = Currency();
    FNotes = edNotas->toPlainText();
    // A save sets status 1, whatever status showEvent loaded.
    FStatus = 1;
    h.idStatus = FStatus;
    h.notes = FNotes;
    h.docDate = dtPago->date();
    h.tipoDoc = cbTipo->currentIndex();
    h.total = FAmntTotal;
    cmdOk->setEnabled(false);
    const ex::SaveResult r = ex::saveExpense(*dmData, Tag == 1 ? FIDOUT : 0, h, m_loaded);
    cmdOk->setEnabled(true);
    // Recognised by its text, so saveExpense has to pass the message on unaltered. m_loaded stays
    // as it was: pressing OK again checks against the same old snapshot, and only reopening the
    // document takes a new one.
    if (r.error == qv::ChangedMeanwhileMessage)
        return void(pay::ui::say(r.error, mtWarning));
    if (!r.saved()) {
        pay::ui::say(QStringLiteral("No se pudo guardar el documento de egreso.\r\n\r\n") +
                         qv::shownText(r.error, QStringLiteral("Guardar egreso")),
                     mtError);
        return;
    }
    FIDOUT = r.id;
    dmData->printer_egreso(r.id);
    accept();
}

TfrmPmtDtlEditor::TfrmPmtDtlEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPmtDtlEditor"));
    setWindowTitle(QStringLiteral("Editor de detalle de pagos"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edMonto = named(new QLineEdit, "edMonto");
    lucbTipoGasto = named(new QComboBox, "lucbTipoGasto");
    edNotas = named(new QPlainTextEdit, "edNotas");
    form->addRow(QStringLiteral("Monto"), edMonto);
    form->addRow(QStringLiteral("Tipo de gasto"), lucbTipoGasto);
    form->addRow(QStringLiteral("Notas"), edNotas);
    root->addLayout(form);
    cmdOk = qv::ui::okCancelRow(this, root);
    cmdCancel = findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    connect(cmdOk, &QPushButton::clicked, this, &TfrmPmtDtlEditor::cmdOkClick);
    try {
        fill(lucbTipoGasto, ex::expenseKinds(dmData->dbQXV2()));
    } catch (const std::exception &) {
    }
    resize(420, 260);
}

// Tag must be set first. An id above 0 marks a line already in pmt_dtl, whose kind and amount are
// shown; a new one opens with no kind and an empty amount. m_line keeps the whole row, so id, ref
// and the other values without a box come back unchanged from line().
void TfrmPmtDtlEditor::setLine(const ExpenseLine &l)
{
    m_line = l;
    lucbTipoGasto->setCurrentIndex(l.id > 0 ? lucbTipoGasto->findData(l.idType) : -1);
    edMonto->setText(l.id > 0 ? locale().toString(l.amount.toDouble(), 'f', 2) : QString());
    edNotas->setPlainText(Tag == 0 ? QString() : l.notes);
}

ExpenseLine TfrmPmtDtlEditor::line() const { return m_line; }

void TfrmPmtDtlEditor::cmdOkClick()
{
    const int kind = lucbTipoGasto->currentIndex() >= 0 ? lucbTipoGasto->currentData().toInt() : -1;
    if (const QString refusal = ex::lineRefusal(kind, edMonto->text(), locale()); !refusal.isEmpty()) {
        pay::ui::say(refusal, mtError);
        (kind < 0 ? static_cast<QWidget *>(lucbTipoGasto) : edMonto)->setFocus();
        return;
    }
    // The optional is dereferenced without a test, so lineRefusal must turn down every text that
    // parseAmount cannot read in this locale.
    FAmnt = *qv::parseAmount(edMonto->text().trimmed(), locale());
    m_line.idType = kind;
    m_line.amount = FAmnt;
    m_line.notes = edNotas->toPlainText();
    accept();
}
