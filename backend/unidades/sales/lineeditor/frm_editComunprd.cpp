#include "sales/lineeditor/frm_editComunprd.h"

#include "core/money/Currency.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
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
    spnQty = named(new QDoubleSpinBox, "spnQty");
    spnQty->setDecimals(3);
    spnQty->setRange(-1e9, 1e9);
    edTotal = named(new QDoubleSpinBox, "edTotal");
    edTotal->setDecimals(4);
    edTotal->setRange(-1e12, 1e12);
    edTotal->setPrefix(QStringLiteral("$"));
    form->addRow(QStringLiteral("Descripción"), edText);
    form->addRow(QStringLiteral("Cantidad : "), spnQty);
    form->addRow(QStringLiteral(" Precio : "), edTotal);
    layout->addLayout(form);
    m_save = qv::ui::saveCancelRow(this, layout, QStringLiteral("Cerrar F2"), "btnCerrar", [this] { save(); });
    qv::ui::onEnter(spnQty, [this] { m_save->click(); });
    qv::ui::onEnter(edTotal, [this] {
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
