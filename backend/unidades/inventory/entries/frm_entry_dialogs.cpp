/*
 * Four modal dialogs that capture one line of an entry, and the combo and number box helpers they
 * share with the entry editor. A caller sets a dialog's public members and boxes, runs exec() and,
 * once it is accepted, reads the results from the same object; nothing here writes to a database.
 * What depends on those members, such as the scale button or the tax rate, is therefore worked out
 * in showEvent and not in the constructor. The quantity dialog can open the box calculator and
 * takes both quantity and cost from it.
 */
#include "inventory/entries/frm_entry_dialogs.h"

#include "core/ui/NumberBoxes.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datapermisos.h"
#include "core/print/CostFields.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "inventory/entries/EntryCosts.h"
#include "sales/quantity/frm_pesoproducto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

using qv::Currency;
using qv::ui::button;
using qv::ui::named;

namespace qv::inventory::ui {

// Qt makes the first item added to an empty combo current, so the index is put back to -1 at the
// end and a choice has to come from the user or from selectLookup. Filling can therefore emit
// currentIndexChanged, and a slot connected to the combo may run while the list is still
// incomplete.
void fillLookup(QComboBox *combo, const QString &sql, const QVariantList &values)
{
    combo->clear();
    QSqlQuery q = qv::run(dmData->dbQXV2(), sql, values);
    while (q.next())
        combo->addItem(qv::dbText(q.value(1)), q.value(0));
    combo->setCurrentIndex(-1);
}

// Returns 0 when nothing is chosen, which suits lists where 0 is no real id. The tender list has a
// real id 0, so the entry editor tests currentIndex() itself there.
int lookupId(const QComboBox *combo)
{
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

// findData gives -1 for an id that is not in the list, so an unknown id clears the choice.
void selectLookup(QComboBox *combo, int id)
{
    combo->setCurrentIndex(combo->findData(id));
}

// The range has to be set because a QDoubleSpinBox starts with 0 to 99.99 and would cut a cost of
// 250 down to 99.99. Negative numbers can be typed, so the lot and cost editors test for them on
// Ok. A value set from code is rounded to `decimals`: with 3, 1.2346 becomes 1.235.
qv::ui::NumberSpinBox *amountBox(const char *name, int decimals)
{
    auto *box = named(new qv::ui::NumberSpinBox, name);
    box->setWhat(QStringLiteral("El valor"));
    box->setDecimals(decimals);
    box->setRange(-1e12, 1e12);
    box->setGroupSeparatorShown(false);
    return box;
}

} // namespace qv::inventory::ui

using qv::inventory::ui::amountBox;

namespace {
void info(const char *text) { TSpanishDialog::MessageDlg(QString::fromUtf8(text), mtInformation, mbOK); }

// A weight from the scale window; 0 when cancelled.
double weighed(QWidget *parent)
{
    // Both callers take the result only when it is above 0, so a cancelled weighing leaves the
    // quantity already typed.
    Tfrmpesoproducto dlg(parent);
    return dlg.exec() == QDialog::Accepted ? dlg.fqty : 0;
}
} // namespace

// ---- Lot editor ---------------------------------------------------------------

TfrmEditorlote::TfrmEditorlote(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorlote"));
    setWindowTitle(QStringLiteral("Editor de lote"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edLote = named(new QLineEdit, "edLote");
    // setText moves the cursor to the end, so its place is put back for typing in the middle of
    // the text. setText does not emit textEdited, so the handler does not call itself.
    connect(edLote, &QLineEdit::textEdited, edLote, [this](const QString &t) {
        const int pos = edLote->cursorPosition();
        edLote->setText(t.toUpper());
        edLote->setCursorPosition(pos);
    });
    chCaducidad = named(new QCheckBox(QStringLiteral("Fecha de caducidad")), "chCaducidad");
    dtCaducidad = named(new QDateEdit(QDate::currentDate()), "dtCaducidad");
    dtCaducidad->setCalendarPopup(true);
    dtCaducidad->setEnabled(false);
    spnQty = amountBox("spnQty", 3);
    chPrecios = named(new QCheckBox(QStringLiteral("Activar precios diferentes por lote")), "chPrecios");
    lucbProvider = named(new QComboBox, "lucbProvider");
    curCost = amountBox("curCost", 2);
    curVenta = amountBox("curVenta", 2);
    lbCosto = new QLabel(QStringLiteral("Costo"));
    lbVenta = new QLabel(QStringLiteral("Venta"));
    form->addRow(QStringLiteral("Lote"), edLote);
    form->addRow(chCaducidad, dtCaducidad);
    form->addRow(QStringLiteral("Cantidad"), spnQty);
    form->addRow(chPrecios);
    form->addRow(QStringLiteral("Proveedor"), lucbProvider);
    form->addRow(lbCosto, curCost);
    form->addRow(lbVenta, curVenta);
    root->addLayout(form);
    QPushButton *ok = qv::ui::okCancelRow(this, root, QStringLiteral("&Ok"), QStringLiteral("&Cancelar"));
    connect(ok, &QPushButton::clicked, this, &TfrmEditorlote::cmdOkClick);
    connect(chCaducidad, &QCheckBox::toggled, dtCaducidad, &QWidget::setEnabled);
    const auto prices = [this](bool on) {
        lucbProvider->setEnabled(on);
        curCost->setEnabled(on);
        curVenta->setEnabled(on);
    };
    connect(chPrecios, &QCheckBox::toggled, this, prices);
    // toggled is emitted on a change and the box starts unchecked, so the first state is set by
    // hand. curCost still shows the cost proposed by the caller while it is disabled.
    prices(false);
}

// The supplier list is read at the first showing; a later one finds it filled and keeps the
// supplier chosen.
void TfrmEditorlote::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    lbCosto->setText(QStringLiteral("Costo con IVA"));
    lbVenta->setText(QStringLiteral("Venta con IVA"));
    if (lucbProvider->count() == 0)
        qv::inventory::ui::fillLookup(lucbProvider, QStringLiteral("select id, name from cat_provs order by name"));
    edLote->setFocus();
}

// The first failed check shows its message, takes the focus to its box and leaves the dialog open.
// The supplier is required only with prices of the lot's own, and a quantity of 0 or less is
// refused.
void TfrmEditorlote::cmdOkClick()
{
    // Text still being typed is turned into the value first, so the check below sees what the box
    // shows.
    spnQty->interpretText();
    if (edLote->text().trimmed().isEmpty()) {
        info("No se ha capturado el lote.");
        edLote->setFocus();
    } else if (chCaducidad->isChecked() && !dtCaducidad->date().isValid()) {
        info("No se ha capturado la fecha de caducidad.");
        dtCaducidad->setFocus();
    } else if (chPrecios->isChecked() && lucbProvider->currentIndex() < 0) {
        info("No se ha capturado el dato del proveedor.");
        lucbProvider->setFocus();
    } else if (spnQty->value() <= 0) {
        info("No se ha capturado la cantidad de productos.");
        spnQty->setFocus();
    } else {
        accept();
    }
}

// ---- Quantity and cost of a picked product --------------------------------------

TfrmQtyentradas::TfrmQtyentradas(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQtyentradas"));
    setWindowTitle(QStringLiteral("Entrada"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    spnQty = amountBox("spnQty", 3);
    spnQty->setValue(1);
    edCosto = amountBox("edCosto", 4);
    form->addRow(QStringLiteral("Cantidad"), spnQty);
    form->addRow(QStringLiteral("Costo x presentación : "), edCosto);
    root->addLayout(form);
    auto *row = new QHBoxLayout;
    cmdBalanza = button("cmdBalanza", QStringLiteral("Balanza F5 "));
    cmdCalculadora = button("cmdCalculadora", QStringLiteral("Cantidad de productos"));
    row->addWidget(cmdBalanza);
    row->addWidget(cmdCalculadora);
    root->addLayout(row);
    QPushButton *ok = qv::ui::okCancelRow(this, root, QStringLiteral("Guardar"), QStringLiteral("Cancelar"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdBalanza, &QPushButton::clicked, this, [this] {
        if (const double w = weighed(this); w > 0)
            spnQty->setValue(w);
    });
    // click() also works on a hidden button, so F5 tests for visibility and does nothing for a
    // product that is not weighed.
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, cmdBalanza, [this] {
        if (cmdBalanza->isVisible())
            cmdBalanza->click();
    });
    // The calculator gives a quantity and a piece cost that belong together, so both are replaced
    // or, when it is cancelled, neither. The cost is rounded to the four decimals of edCosto.
    connect(cmdCalculadora, &QPushButton::clicked, this, [this] {
        TfrmcalculadorIn calc(this);
        calc.cmdBalanza->setVisible(bBascula);
        calc.lbQty->setText(strUnidadM);
        if (calc.exec() != QDialog::Accepted)
            return;
        edCosto->setValue(calc.FprecioPQ);
        spnQty->setValue(calc.FQtyT);
    });
}

// bBascula is set by the caller after construction, so the scale button can be shown or hidden
// only now. The quantity is selected so that the first digit typed replaces it.
void TfrmQtyentradas::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    cmdBalanza->setVisible(bBascula);
    spnQty->setFocus();
    spnQty->selectAll();
}

// ---- Box calculator -----------------------------------------------------------------

TfrmcalculadorIn::TfrmcalculadorIn(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmcalculadorIn"));
    setWindowTitle(QStringLiteral("Calculadora"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    spnCaja = amountBox("spnCaja", 3);
    spnQty = amountBox("spnQty", 3);
    edPrecio = amountBox("edPrecio", 4);
    edprice = amountBox("edprice", 4);
    edprice->setReadOnly(true);
    lbQty = new QLabel(QStringLiteral("Paquetes x caja/bulto"));
    form->addRow(QStringLiteral("Cajas/Bultos"), spnCaja);
    form->addRow(lbQty, spnQty);
    form->addRow(QStringLiteral("Precio caja"), edPrecio);
    form->addRow(QStringLiteral("Precio individual"), edprice);
    root->addLayout(form);
    cmdBalanza = button("cmdBalanza", QStringLiteral("Balanza F5 "));
    root->addWidget(cmdBalanza);
    QPushButton *ok = qv::ui::okCancelRow(this, root, QStringLiteral("Guardar"), QStringLiteral("Cancelar"));
    // The quantity is worked out on accepting, while recompute has already kept the piece price. 3
    // boxes of 12 at 240 a box give FQtyT 36 and FprecioPQ 20.
    connect(ok, &QPushButton::clicked, this, [this] {
        FQtyT = spnCaja->value() * spnQty->value();
        accept();
    });
    for (QDoubleSpinBox *box : {spnCaja, spnQty, edPrecio})
        connect(box, &QDoubleSpinBox::valueChanged, this, &TfrmcalculadorIn::recompute);
    connect(cmdBalanza, &QPushButton::clicked, this, [this] {
        if (const double w = weighed(this); w > 0)
            spnQty->setValue(w);
    });
}

void TfrmcalculadorIn::recompute()
{
    // A box without pieces has no piece price: both stay as they were.
    if (spnQty->value() == 0)
        return;
    // The member keeps the full quotient and edprice shows it rounded: 100 / 3 appears as 33.3333.
    FprecioPQ = edPrecio->value() / spnQty->value();
    edprice->setValue(FprecioPQ);
}

// ---- Cost editor ---------------------------------------------------------------------

TfrmeditorInprecios::TfrmeditorInprecios(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmeditorInprecios"));
    setWindowTitle(QStringLiteral("Editor de productos de la entrada"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edDesc = named(new QLineEdit, "edDesc");
    connect(edDesc, &QLineEdit::textEdited, edDesc, [this](const QString &t) {
        const int pos = edDesc->cursorPosition();
        edDesc->setText(t.toUpper());
        edDesc->setCursorPosition(pos);
    });
    curCost = amountBox("curCost", 6);
    chTax = named(new QCheckBox(QStringLiteral("El precio incluye IVA")), "chTax");
    lbPrecio = new QLabel(QStringLiteral("Precio"));
    form->addRow(QStringLiteral("Descripción"), edDesc);
    form->addRow(lbPrecio, curCost);
    form->addRow(chTax);
    root->addLayout(form);
    Panel1 = named(new QWidget, "Panel1");
    auto *avg = new QFormLayout(Panel1);
    chUpdateProm = named(new QCheckBox(QStringLiteral("Actualizar producto con el costo promedio")), "chUpdateProm");
    cxCurrencyEdit1 = amountBox("cxCurrencyEdit1", 4);
    cxCurrencyEdit1->setReadOnly(true);
    avg->addRow(chUpdateProm);
    avg->addRow(QStringLiteral("Neto "), cxCurrencyEdit1);
    root->addWidget(Panel1);
    QPushButton *ok = qv::ui::okCancelRow(this, root);
    connect(ok, &QPushButton::clicked, this, &TfrmeditorInprecios::cmdOkClick);
    connect(curCost, &QDoubleSpinBox::valueChanged, this, &TfrmeditorInprecios::costChanged);
}

// When cost data may not be shown, the cost box is hidden but keeps the caller's value, which
// cmdOkClick then returns. The rate is read here because the caller sets FIDProd after
// construction.
void TfrmeditorInprecios::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    const bool costs = qv::print::costDataShown(*dmData);
    lbPrecio->setVisible(costs);
    curCost->setVisible(costs);
    chTax->setVisible(costs);
    FIDTax = dmData->getIdTax(FIDProd);
    FPercTax = qv::inventory::rateOfPercent(dmData->GetTaxPerc(FIDTax));
    // The caller set the cost before the rate was known: weigh it again at the product's rate.
    costChanged();
    edDesc->setFocus();
}

// Weighs the cost typed for FqtyEntrada units against FcostoAnterior for FQtyAnterior units. It
// runs on every change of curCost, and the net, tax and gross results stay in members for the
// caller, so the four inputs must be set before the results are read.
void TfrmeditorInprecios::costChanged()
{
    const qv::inventory::AverageCost a = qv::inventory::averageAtQuantities(
        Currency::fromDouble(curCost->value()), FqtyEntrada, FcostoAnterior, FQtyAnterior, FPercTax);
    FcPriceNuevo = a.withoutTax;
    FcTaxNuevo = a.tax;
    FcCostoNuevo = a.withTax;
    cxCurrencyEdit1->setValue(FcCostoNuevo.toDouble());
}

// A cost of 0 is accepted and a negative one refused. FcurValue is set just before accepting, so
// it means something only after an accepted dialog.
void TfrmeditorInprecios::cmdOkClick()
{
    curCost->interpretText();
    if (edDesc->text().trimmed().isEmpty()) {
        info("Es obligatorio introducir una descripción.");
        edDesc->setFocus();
        return;
    }
    if (curCost->value() < 0) {
        info("El precio de venta no puede ser negativo. ");
        curCost->setFocus();
        return;
    }
    FcurValue = Currency::fromDouble(curCost->value());
    accept();
}
