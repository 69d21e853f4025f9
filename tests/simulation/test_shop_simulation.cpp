// Random shop days against a real Firebird file: sales for cash and on credit
// (plain, lot and kit lines), payments of a whole or by product, their
// cancellations, a document's line editor opened on one till and saved after
// another till paid or cancelled on the same document, and cost changes with
// partial price runs that another till's cost change meets half way, and
// windows committing rows another till changed since they were read. A model of the shop
// runs beside the databases and the ledger's invariants are checked after every
// step; a failure prints the shortest sequence of steps that still breaks one.

#include "account_commands.h"
#include "admin_commands.h"
#include "balance_commands.h"
#include "cash_commands.h"
#include "counter_commands.h"
#include "editor_commands.h"
#include "layaway_commands.h"
#include "online_commands.h"
#include "other_till_commands.h"
#include "parked_commands.h"
#include "payment_commands.h"
#include "payrun_commands.h"
#include "price_commands.h"
#include "returns_commands.h"
#include "sales_commands.h"
#include "shop_model.h"
#include "stale_commands.h"
#include "stale_floor_commands.h"
#include "stale_loan_commands.h"
#include "stale_payment_commands.h"
#include "stale_run_commands.h"
#include "stale_table_commands.h"
#include "stale_more_commands.h"
#include "stale_return_commands.h"
#include "stale_supplier_commands.h"
#include "stock_commands.h"
#include "window_commands.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

namespace {

using namespace qvsim;

using ShopSimulation = ShopFixture;

} // namespace

RC_GTEST_FIXTURE_PROP(ShopSimulation, TheLedgerHoldsAfterEveryStep, ())
{
    Model m;
    Shop s;
    rc::state::check(m, s,
                     rc::state::gen::execOneOfWithArgs<Sell, Sell, Pay, Pay, CancelPayment, Return, Return, MoveCash,
                                                                SellOnBalance, StockEntry, StockOutput, OpenEditor,
                                                                SaveEditor, ChangeCost, RecalcPrices, ResetSales,
                                                                StaleBalance, StaleReturnRefund, StaleReceiptMark,
                                                                StalePlan, StaleProductEdit, StaleClientEdit,
                                                                StaleSupplierEdit, StaleEmployeeRights, StaleCompanyEdit,
                                                                StaleCatalogueEdit, StaleSettings, StaleVariantEdit,
                                                                StaleContainer, StaleRental, StaleJugs, StaleCut,
                                                                StaleSetup,
                                                                PutAside, Deliver, Deliver, OpenAccount, AddToAccount,
                                                                AddToAccount, OpenCharge, ChargeAccount, CloseCharge,
                                                                SellOnPlan, PayPlan, PayPlan, PayOnline,
                                                                ApplyOnline, ApplyOnline, RewriteAccount, TillOrderInEditor,
                                                                EditKitPart, ApplyOnlineInWindow, StaleFloor, StaleOrderLines,
                                                                StaleOrderTakeover, SellAtCounter, SellAtCounter,
                                                                StaleExpenseEdit, StalePriceList, StaleVehicleEdit,
                                                                StaleAssociationEdit, StaleMailSettings, StaleNoteCancel,
                                                                StaleBatchPayment, StalePay, StaleTableMove, StaleTableMove, TwoTillsTakeOver,
                                                                StaleCancelPayment, StaleCancelPayment, StaleReturn, StaleReturn,
                                                                StaleStockEntry, StaleSupplierPay, StaleSupplierPay,
                                                                StaleSupplierPayCancel,
                                                                SizeEntry, SizeOutput,
                                                                StalePayRun, StalePendingEntry>());
}
