// A cashier terminal for the checkout's server test. Over the program folder
// QVDESK_HOME names (data source 1 on the server, a working copy of its own) it
// fills its cart with two lines, products 10 and 11, the first carrying the
// terminal's tag and the sale's number, and charges it in cash, N times.
//
//   cashier_till N TAG   prints "saved ID FOLIO" per sale, exits 0; 2 on the first failure

#include "cashier/checkout/Checkout.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/modules/dm_styles.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace {

using qv::Currency;
namespace cs = qv::cashier;

bool fillCart(const QString &tag, int n)
{
    return dmData->executeScriptLocal(
        {{QStringLiteral("delete from parts"), {}},
         {QStringLiteral("insert into parts (seq, id, id_prod, qty, desc_short, price, tax, precio_real, total, "
                         "unitario_neto, importe_neto, clv_iva, tasa_cuota_iva, id_moneda) values (1, 1, 10, 1, ?, "
                         "100, 16, 116, 116, 100, 100, '002', '0.160000', 1)"),
          {QStringLiteral("%1-%2").arg(tag).arg(n)}},
         {QStringLiteral("insert into parts (seq, id, id_prod, qty, desc_short, price, tax, precio_real, total, "
                         "unitario_neto, importe_neto, clv_iva, tasa_cuota_iva, id_moneda) values (2, 2, 11, 2, "
                         "'SEGUNDA', 50, 8, 58, 116, 50, 100, '002', '0.160000', 1)"),
          {}}});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 64;
    const int count = std::atoi(argv[1]);
    const QString tag = QString::fromLocal8Bit(argv[2]);
    dmStyles = new TdmStyles;
    dmData = new TdmData;
    dmDatalocal = new TdmDatalocal;
    dmdataPermisos = new TdmdataPermisos;
    dmDatalocal->FolioLockPollMs = 2;
    dmDatalocal->FolioLockMaxWaitMs = 60000;
    if (!dmData->conectar_BD(1)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    dmData->FIdUser = 1;
    cs::CheckoutSale sale;
    sale.client = 1;
    sale.sub = Currency::fromUnits(200);
    sale.tax = Currency::fromUnits(32);
    sale.total = Currency::fromUnits(232);
    cs::CheckoutPayment cash;
    cash.cash = sale.total;
    cash.received = Currency::fromUnits(300);
    cash.change = Currency::fromUnits(68);
    for (int n = 1; n <= count; ++n) {
        if (!fillCart(tag, n)) {
            std::fprintf(stderr, "cart %d: %s\n", n, qPrintable(dmData->lastScriptError()));
            return 2;
        }
        const cs::CheckoutResult r = cs::writeCashierSale(*dmData, sale, cash);
        if (!r.ok()) {
            std::fprintf(stderr, "sale %d: %s\n", n, qPrintable(r.error));
            return 2;
        }
        std::printf("saved %d %d\n", r.id, r.folio);
    }
    std::fflush(stdout);
    return 0;
}
