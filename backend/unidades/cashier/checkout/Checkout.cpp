/*
 * Takes the cart in the terminal's local database to a saved sales note. checkCart decides whether
 * the cart may be charged, writeCashierSale gathers its lines, totals and payment into one
 * DocumentInput for writeDocument, and afterCashierSale does the printing and the drawer. The
 * caller carries the id from the second step to the third and stops at the first refusal, since
 * writeCashierSale does not call checkCart itself.
 */
#include "cashier/checkout/Checkout.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/session/Config.h"
#include "sales/checkout/WorkingCopyDocument.h"
#include "sales/parking/ChargeAccount.h"

#include <QDate>
#include <QTime>

namespace qv::cashier {

CartCheck checkCart(TdmData &dm)
{
    const QSqlDatabase local = dm.dbLocal();
    if (scalarInt(local, QStringLiteral("select count(*) from parts")) == 0)
        return {false, QString::fromUtf8(CarritoVacio)};
    // With this flag set the stock check is skipped altogether; the refusal of an empty cart above
    // still holds.
    if (dm.FBDescCNEG)
        return {};
    const parking::StockCheck s = parking::checkAccountStock(
        dm.dbQXV2(), local, [&dm](int row, double qty) { return dm.validateExistenciaTallas(row, qty, 0); });
    switch (s.failure) {
    case parking::StockCheck::None:
        return {};
    case parking::StockCheck::NoLot:
        return {false, QStringLiteral("El producto ") + s.product + QStringLiteral(" no tiene un lote asociado.")};
    case parking::StockCheck::Short:
        return {false, QStringLiteral("El producto ") + s.product +
                           QStringLiteral("\r\nno cuenta con productos suficientes.")};
    case parking::StockCheck::Size:
        break;
    }
    // Reached by a size failure: ok is false with an empty message, so a caller must test ok and
    // not the text.
    return {false, {}};
}

CheckoutResult writeCashierSale(TdmData &dm, const CheckoutSale &sale, const CheckoutPayment &p)
{
    CheckoutResult result;
    checkout::DocumentInput in;
    try {
        in.lines = checkout::readWorkingCopy(dm.dbLocal(), sale.multiTax);
        const checkout::WorkingCopyTotals totals = checkout::readWorkingCopyTotals(dm.dbLocal(), dm.dbQXV2());
        in.totalComparativo = totals.totalComparativo;
        in.cambioG = totals.cambio;
    } catch (const DbError &e) {
        // A failed read ends here before anything is written; id stays 0, so ok() is false.
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    result.totalComparativo = in.totalComparativo;
    in.kind = 0;
    in.client = sale.client;
    // A credit sale gives status 0, form 0 and method 2; one paid with code 3 gives 1, 3 and 1.
    in.status = p.credit ? 0 : 1;
    in.pmtForm = !p.credit && p.paymentCode > 0 ? p.paymentCode : 0;
    in.paymentMethod = p.credit ? 2 : 1;
    in.user = dm.FIdUser;
    in.turno = dm.FIDTurno;
    in.total = sale.total;
    in.sub = sale.sub;
    in.tax = sale.tax;
    in.paymentDate = in.expires = in.delivery = in.dateOnline = QDate::currentDate();
    in.time = QTime::currentTime();
    in.mesa = sale.mesa;
    in.userComanda = sale.userMesa;
    // For credit the tenders, balances, received and change keep their defaults, whatever p holds.
    if (!p.credit) {
        in.tenders[checkout::Efectivo] = p.cash;
        in.tenders[checkout::TarjetaCredito] = p.creditCard;
        in.tenders[checkout::TarjetaDebito] = p.debitCard;
        in.tenders[checkout::Transferencia] = p.transfer;
        in.balanceAmount = p.balanceApplied;
        in.balances = p.balances;
        in.received = p.received;
        in.change = p.change;
    }
    in.parkedId = sale.espera;
    in.cleanUpWithSale = true;
    const checkout::DocumentResult r = checkout::writeDocument(dm, in);
    result.id = r.id;
    result.folio = r.folio;
    result.error = r.error;
    result.changedMeanwhile = r.changedMeanwhile;
    return result;
}

void afterCashierSale(TdmData &dm, int document, const CheckoutPayment &p)
{
    if (p.print)
        dm.printDocument(document, 1002);
    // Tested after the ticket, so a credit or card-only sale still prints but leaves the drawer
    // shut.
    if (p.credit || p.cash <= Currency())
        return;
    try {
        dm.AbrirCajon(AppConfig.FPrnTickets);
    } catch (const std::exception &e) {
        TdmData::Bitacora(QStringLiteral("cajón: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv::cashier
