/*
 * Asks how much to collect of one instalment. The caller sets the F fields after construction and
 * before exec; showEvent copies them into the labels and the box, and amount() is read once the
 * dialog is accepted.
 */
#include "accounts/payrun/frm_savepagol.h"

#include "accounts/payments/ui/PaymentWidgets.h"
#include "core/money/MoneyText.h"
#include "core/ui/FormWidgets.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using qv::ui::named;

Tfrmsavepagol::Tfrmsavepagol(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmsavepagol"));
    setWindowTitle(QStringLiteral("Guardar pago"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    lbMonto = named(new QLabel, "lbMonto");
    lbRecargo = named(new QLabel, "lbRecargo");
    lbPenalizacion = named(new QLabel, "lbPenalizacion");
    edMonto = qv::acct::pay::ui::moneyBox("edMonto");
    form->addRow(QStringLiteral("Monto"), lbMonto);
    form->addRow(QStringLiteral("Recargo"), lbRecargo);
    form->addRow(QStringLiteral("Penalización"), lbPenalizacion);
    form->addRow(QStringLiteral("Monto a Pagar"), edMonto);
    root->addLayout(form);
    cmdOk = qv::ui::okCancelRow(this, root);
    cmdCancel = findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    // OK accepts any figure the box allows; an amount above what the row owes is limited later,
    // when the pay run stores the choice.
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    resize(320, 180);
}

// Filled here and not in the constructor, where the F fields are still at their defaults.
void Tfrmsavepagol::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    lbMonto->setText(qv::formatMaskMoney(FMontoL));
    lbRecargo->setText(qv::formatMaskMoney(FMontoR));
    lbPenalizacion->setText(qv::formatMaskMoney(FMontoP));
    edMonto->setValue(FMontoCob.toDouble());
    // Read back from the box, so it holds the rounded figure: for an FMontoCob of 10.504 the box
    // shows 10.50 and m_shown is 10.50.
    m_shown = edMonto->value();
    edMonto->selectAll();
    edMonto->setFocus();
}

// A surcharge can leave fractions of a cent the box cannot show: the amount
// proposed and left as it is, is the amount to collect, not its rounding.
qv::Currency Tfrmsavepagol::amount() const
{
    // Exact comparison of doubles works because both come from the same box. Typing the proposed
    // figure again also counts as unchanged.
    if (edMonto->value() == m_shown)
        return FMontoCob;
    return qv::Currency::fromDouble(edMonto->value()).roundTo(-2);
}
