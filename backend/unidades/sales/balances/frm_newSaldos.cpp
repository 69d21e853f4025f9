/*
 * Builds a dialog for a single amount and closes it as accepted only after two checks: the box
 * must hold a readable number, and the balance rules must not refuse its value. The OK button and
 * Enter in the box lead to the same handler, so neither way skips the checks.
 */
#include "sales/balances/frm_newSaldos.h"

#include "core/seams/SpanishMessageDialog.h"
#include "sales/balances/Balances.h"
#include "sales/charge/frm_sale_widgets.h"

#include <QFormLayout>
#include <QVBoxLayout>

TfrmnewSaldos::TfrmnewSaldos(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmnewSaldos"));
    setWindowTitle(QStringLiteral("Nuevo saldo"));
    auto *l = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    edValor = qv::ui::amountEdit("edValor");
    f->addRow(QStringLiteral("Nuevo monto de saldo a favor"), edValor);
    l->addLayout(f);
    QPushButton *ok = qv::ui::okCancelRow(this, l);
    connect(ok, &QPushButton::clicked, this, &TfrmnewSaldos::cmdOkClick);
    connect(edValor, &QLineEdit::returnPressed, ok, &QPushButton::click);
}

qv::Currency TfrmnewSaldos::amount() const
{
    return qv::ui::amountOf(edValor);
}

void TfrmnewSaldos::cmdOkClick()
{
    // amountOf reads a text the box refuses as 0, so such a text is stopped here; otherwise it
    // would be judged as an amount of zero.
    if (!qv::ui::numbersAccepted(this))
        return;
    if (const QString refusal = qv::sales::newAmountRefusal(amount()); !refusal.isEmpty()) {
        TSpanishDialog::MessageDlg(refusal, mtInformation, mbOK);
        return;
    }
    accept();
}
