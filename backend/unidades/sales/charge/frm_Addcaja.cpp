/*
 * Asks for one amount and hands it back as a double in FMonto once it has passed the number check
 * and the rule that it must be above zero. The button and Enter share cmdOkClick, which keeps the
 * dialog open after a refusal so that the amount can be corrected.
 */
#include "sales/charge/frm_Addcaja.h"

#include "core/seams/SpanishMessageDialog.h"
#include "sales/charge/Charge.h"
#include "sales/charge/frm_sale_widgets.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmAddcaja::TfrmAddcaja(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddcaja"));
    setWindowTitle(QStringLiteral("Operaciones de caja"));
    auto *l = new QVBoxLayout(this);
    lbCliente = qv::ui::named(new QLabel(QStringLiteral("Precio temporal")), "lbCliente");
    l->addWidget(lbCliente);
    auto *f = new QFormLayout;
    edMonto = qv::ui::amountEdit("edMonto");
    f->addRow(QStringLiteral("Monto : "), edMonto);
    l->addLayout(f);
    QPushButton *ok = qv::ui::okCancelRow(this, l, QStringLiteral("Guardar"), QStringLiteral("Cancelar"));
    connect(ok, &QPushButton::clicked, this, &TfrmAddcaja::cmdOkClick);
    connect(edMonto, &QLineEdit::returnPressed, ok, &QPushButton::click);
}

void TfrmAddcaja::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    edMonto->setFocus();
}

void TfrmAddcaja::cmdOkClick()
{
    // Comes before the amount is read, because refused text reads as 0 and would get the message
    // for a missing amount.
    if (!qv::ui::numbersAccepted(this))
        return;
    const qv::Currency amount = qv::ui::amountOf(edMonto);
    if (const QString refusal = qv::sales::amountRefusal(amount); !refusal.isEmpty()) {
        TSpanishDialog::MessageDlg(refusal, mtError, mbOK);
        return;
    }
    // The class writes FMonto only here, so after a refusal or a cancel it keeps its earlier
    // value.
    FMonto = amount.toDouble();
    accept();
}
