#include "inventory/supplierpay/frm_HitorialpagosProv.h"

#include "core/modules/dm_data.h"
#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "inventory/ui/DialogParts.h"

#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;
namespace inv = qv::inventory;
using Row = inv::SupplierPaymentRow;

TfrmHitorialpagosProv::TfrmHitorialpagosProv(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHitorialpagosProv"));
    setWindowTitle(QStringLiteral("Historial pagos"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    sqlCreditos = new Model(
        {{{QStringLiteral("Fecha"),
           [](const Row &r) { return QVariant(r.date.toString(QStringLiteral("dd/MM/yyyy"))); }},
          {QStringLiteral("Hora"), [](const Row &r) { return QVariant(r.time.toString(QStringLiteral("hh:mm:ss"))); }},
          {QStringLiteral("Monto"), [](const Row &r) { return QVariant(qv::formatMaskMoney(r.amount)); }, right},
          {QStringLiteral("Forma de pago"), [](const Row &r) { return QVariant(r.tender); }},
          {QStringLiteral("Usuario"), [](const Row &r) { return QVariant(r.user); }},
          {QStringLiteral("Cancelado"),
           [](const Row &) { return QVariant(); },
           Qt::AlignCenter,
           {},
           [](const Row &r) { return r.nTipo == 1; }}}},
        this);
    auto *root = new QVBoxLayout(this);
    tvCreditos = named(new QTableView, "tvCreditos");
    tvCreditos->setModel(sqlCreditos);
    inv::ui::readOnlyRows(tvCreditos);
    root->addWidget(tvCreditos);
    cmdCancelar = button("cmdCancelar", QStringLiteral("Cancelar"));
    cmdCerrar = button("cmdCerrar", QStringLiteral("Cerrar"));
    inv::ui::addButtonRow(root, {cmdCancelar, cmdCerrar});
    connect(cmdCancelar, &QPushButton::clicked, this, &TfrmHitorialpagosProv::cmdCancelarClick);
    connect(cmdCerrar, &QPushButton::clicked, this, &QDialog::accept);
    resize(640, 360);
}

void TfrmHitorialpagosProv::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    reload();
}

void TfrmHitorialpagosProv::reload(int focusId)
{
    try {
        sqlCreditos->load(inv::entryPayments(dmData->dbQXV2(), FID));
    } catch (const qv::DbError &) {
        sqlCreditos->load({});
    }
    int focus = sqlCreditos->rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < sqlCreditos->rowCount(); ++r)
        if (sqlCreditos->row(r).id == focusId)
            focus = r;
    if (focus >= 0)
        tvCreditos->selectRow(focus);
}

void TfrmHitorialpagosProv::cmdCancelarClick()
{
    const QModelIndex at = tvCreditos->currentIndex();
    if (sqlCreditos->rowCount() == 0 || !at.isValid()) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(inv::NothingToCancel), mtInformation, mbOK);
        return;
    }
    const Row payment = sqlCreditos->row(at.row());
    if (payment.nTipo == 1) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(inv::PaymentAlreadyCancelled), mtInformation, mbOK);
        return;
    }
    if (TSpanishDialog::MessageDlg(QString::fromUtf8(inv::ConfirmPaymentCancel), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    switch (inv::cancelSupplierPayment(*dmData, payment.id)) {
    case inv::CancelOutcome::Cancelled:
        break;
    case inv::CancelOutcome::AlreadyCancelled:
        TSpanishDialog::MessageDlg(QString::fromUtf8(inv::PaymentAlreadyCancelled), mtInformation, mbOK);
        break;
    case inv::CancelOutcome::Failed:
        TSpanishDialog::MessageDlg(QString::fromUtf8(inv::PaymentCancelFailed), mtError, mbOK);
        break;
    }
    reload(payment.id);
}
