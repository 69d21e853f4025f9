#include "inventory/supplierpay/frm_pagosaproveedor.h"

#include "core/modules/dm_data.h"
#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "inventory/supplierpay/SupplierPayments.h"
#include "inventory/ui/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;
namespace inv = qv::inventory;

Tfrmpagosaproveedor::Tfrmpagosaproveedor(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmpagosaproveedor"));
    setWindowTitle(QStringLiteral("Agregar pago "));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    lucbFormaPago = named(new QComboBox, "lucbFormaPago");
    dtFecha = inv::ui::blankableDate("dtFecha");
    edAbono = named(new QLineEdit, "edAbono");
    edAbono->setAlignment(Qt::AlignRight);
    chSaldar = named(new QCheckBox(QStringLiteral("Saldar")), "chSaldar");
    lbSaldo = named(new QLabel, "lbSaldo");
    lbPendiente = named(new QLabel, "lbPendiente");
    form->addRow(QStringLiteral("Forma de pago"), lucbFormaPago);
    form->addRow(QStringLiteral("Fecha"), dtFecha);
    form->addRow(QStringLiteral("Abono"), edAbono);
    form->addRow(QString(), chSaldar);
    form->addRow(QStringLiteral("Saldo"), lbSaldo);
    form->addRow(QStringLiteral("Pendiente"), lbPendiente);
    root->addLayout(form);
    cmdOk = button("cmdOk", QStringLiteral("&Ok"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("&Cancelar"));
    inv::ui::addButtonRow(root, {cmdOk, cmdCancelar});
    connect(edAbono, &QLineEdit::textChanged, this, &Tfrmpagosaproveedor::amountChanged);
    // The balance as stored, to its four decimals when it has them (a cent rounded up
    // would be above the balance, one rounded down would leave a residue), in the box's
    // own decimal separator, so it reads back as the same amount.
    connect(chSaldar, &QCheckBox::toggled, this, [this] {
        const int decimals = FTotal.raw() % 100 == 0 ? 2 : 4;
        edAbono->setText(FTotal.toString(decimals).replace(QLatin1Char('.'), edAbono->locale().decimalPoint()));
    });
    connect(cmdOk, &QPushButton::clicked, this, &Tfrmpagosaproveedor::cmdOkClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(380, 260);
}

void Tfrmpagosaproveedor::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    lucbFormaPago->clear();
    try {
        for (const inv::Tender &t : inv::supplierTenders(dmData->dbQXV2()))
            lucbFormaPago->addItem(t.clave + QStringLiteral(" - ") + t.name, t.id);
    } catch (const qv::DbError &) {
    }
    lucbFormaPago->setCurrentIndex(lucbFormaPago->count() > 0 ? 0 : -1);
    FPendiente = qv::Currency();
    lbSaldo->setText(qv::formatMoney(FTotal));
    lbPendiente->setText(qv::formatMoney(FPendiente));
    dtFecha->setDate(QDate::currentDate());
    edAbono->setFocus();
}

qv::Currency Tfrmpagosaproveedor::amount() const
{
    return qv::parseAmount(edAbono->text(), edAbono->locale()).value_or(qv::Currency());
}

void Tfrmpagosaproveedor::amountChanged()
{
    FPendiente = inv::pendingAfterPayment(FTotal, amount());
    lbSaldo->setText(qv::formatMoney(FTotal));
    lbPendiente->setText(qv::formatMoney(FPendiente));
}

void Tfrmpagosaproveedor::cmdOkClick()
{
    inv::SupplierPayment p;
    p.entry = FIDIn;
    p.supplier = FProvID;
    p.tender = lucbFormaPago->currentData().toInt();
    p.user = dmData->FIdUser;
    p.date = inv::ui::dateOf(dtFecha);
    p.amount = amount();
    p.balance = FTotal;
    const inv::PaymentResult r = inv::recordSupplierPayment(*dmData, p);
    if (!r.saved) {
        if (!r.error.isEmpty())
            TdmData::Bitacora(QStringLiteral("Pago a proveedor de la entrada %1: %2").arg(FIDIn).arg(r.error));
        TSpanishDialog::MessageDlg(r.message, mtInformation, mbOK);
        return;
    }
    accept();
}
