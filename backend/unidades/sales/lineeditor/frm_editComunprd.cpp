/*
 * Asks for the description, quantity and price of an open-price product, and accepts only when
 * both numbers are above zero. Enter in a number box clicks the save button, so both ways end in
 * save(). There the typed texts are checked, then turned into values, then judged by
 * checkOpenPrice. A refusal keeps the window open, and the caller reads the results from the
 * public widgets.
 */
#include "sales/lineeditor/frm_editComunprd.h"

#include "core/money/Currency.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"
#include "sales/lineeditor/LineEditor.h"
#include "sales/lineeditor/frm_sale_dialog.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using qv::ui::named;

TfrmeditComunprd::TfrmeditComunprd(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Editor de cantidad"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Editor de cantidad")));
    auto *form = new QFormLayout;
    edText = named(new QLineEdit, "edText");
    edText->setMaxLength(1500); // a document line's description
    // A quantity and a price as every number box reads them: letters are no price, not a price of zero.
    auto *qty = named(new qv::ui::NumberSpinBox, "spnQty");
    qty->setDecimals(3);
    // Zero stays within the range so that save() can name it as the problem and return the focus
    // to this box.
    qty->setRange(0, qv::quantityBounds().maximum.toDouble());
    spnQty = qty;
    auto *price = named(new qv::ui::NumberSpinBox, "edTotal");
    price->setWhat(QStringLiteral("El precio"));
    // Four decimals are what Currency keeps, so a typed price fits it without further rounding.
    price->setDecimals(4);
    price->setRange(0, qv::amountBounds().maximum.toDouble());
    price->setPrefix(QStringLiteral("$"));
    edTotal = price;
    form->addRow(QStringLiteral("Descripción"), edText);
    form->addRow(QStringLiteral("Cantidad : "), spnQty);
    form->addRow(QStringLiteral(" Precio : "), edTotal);
    layout->addLayout(form);
    m_save = qv::ui::saveCancelRow(this, layout, QStringLiteral("Cerrar F2"), "btnCerrar", [this] { save(); });
    qv::ui::onEnter(spnQty, [this] { m_save->click(); });
    // Unlike Enter on the quantity, a price of zero does nothing here: no message appears and the
    // focus stays. The text is checked before interpretText() commits it.
    qv::ui::onEnter(edTotal, [this] {
        if (!qv::ui::numberAccepted(edTotal))
            return;
        edTotal->interpretText();
        if (edTotal->value() > 0)
            m_save->click();
    });
}

void TfrmeditComunprd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    edText->setFocus();
}

void TfrmeditComunprd::save()
{
    // Must come before interpretText(), while the boxes still hold what was typed; afterwards
    // value() returns the committed number, not an earlier one.
    if (!qv::ui::numbersAccepted(this))
        return;
    spnQty->interpretText();
    edTotal->interpretText();
    switch (qv::lineeditor::checkOpenPrice(spnQty->value(), qv::Currency::fromDouble(edTotal->value()))) {
    case qv::lineeditor::OpenPriceCheck::ZeroQuantity:
        TSpanishDialog::MessageDlg(QStringLiteral("La cantidad no puede tener valor CERO."), mtError, mbOK);
        spnQty->setFocus();
        return;
    case qv::lineeditor::OpenPriceCheck::ZeroPrice:
        TSpanishDialog::MessageDlg(QStringLiteral("El monto no puede tener valor CERO."), mtError, mbOK);
        edTotal->setFocus();
        return;
    case qv::lineeditor::OpenPriceCheck::Ok:
        accept();
    }
}
