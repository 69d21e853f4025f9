// Random shop days against a real Firebird file: sales for cash and on credit
// (plain, lot and kit lines), payments of a whole or by product, their
// cancellations, a document's line editor opened on one till and saved after
// another till paid or cancelled on the same document, and cost changes with
// partial price runs that another till's cost change meets half way, and
// windows committing rows another till changed since they were read. A model of the shop
// runs beside the databases and the ledger's invariants are checked after every
// step; a failure prints the shortest sequence of steps that still breaks one.

#include "admin_commands.h"
#include "editor_commands.h"
#include "payment_commands.h"
#include "price_commands.h"
#include "sales_commands.h"
#include "shop_model.h"
#include "stale_commands.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

namespace {

using namespace qvsim;

class ShopSimulation : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        qvtest::layOutCheckoutProducts([this](const QString &sql, const QVariantList &v) { main(sql, v); });
        main("update products set inv_qty = 1000 where id = ?", {PlainProduct});
        main("update products set inv_qty = 500, b_lote = 1 where id = ?", {LotProduct});
        main("update products_lote set qty = 500 where id = ?", {Lot});
        main("update products set inv_qty = 600, b_lote = 1 where id = ?", {KitPart});
        main("update products set inv_qty = 10 where id = 40"); // its one size's stock
        main("insert into products_lote (id, id_producto, qty, dt_caducidad) values (320, ?, 200, '2027-02-01')",
             {KitPart});
        main("insert into products_lote (id, id_producto, qty, dt_caducidad) values (321, ?, 400, '2027-05-01')",
             {KitPart});
        main("insert into cat_clients (id, name) values (50, 'CLIENTE DE CRÉDITO')");
        // A product priced from its cost, 30 % over it, untaxed.
        main("insert into price_definitions (id, name, percent, is_main, f_autocreate) values (1, 'PUBLICO', 30, 1, 1)");
        main("insert into products (id, code, desc_short, price_cost, inv_qty, b_activate, f_custom_prices, "
             "b_price_venta_fijo, f_price_volatile, f_update_prices) values (?, 'C70', 'CON COSTO', 100, 0, 1, 0, 0, 0, 1)",
             {PricedProduct});
    }
};

} // namespace

RC_GTEST_FIXTURE_PROP(ShopSimulation, TheLedgerHoldsAfterEveryStep, ())
{
    Model m;
    Shop s;
    rc::state::check(m, s,
                     rc::state::gen::execOneOfWithArgs<Sell, Sell, Pay, Pay, CancelPayment, OpenEditor, SaveEditor,
                                                                ChangeCost, RecalcPrices, ResetSales, StaleBalance,
                                                                StaleReturnRefund, StaleReceiptMark, StalePlan>());
}
