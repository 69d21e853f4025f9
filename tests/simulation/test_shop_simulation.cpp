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
#include "stale_cfdi_commands.h"
#include "stale_delivery_commands.h"
#include "stale_invoicepay_commands.h"
#include "stale_commands.h"
#include "stale_floor_commands.h"
#include "stale_invoice_commands.h"
#include "stale_loan_commands.h"
#include "stale_payment_commands.h"
#include "stale_price_commands.h"
#include "stale_run_commands.h"
#include "stale_table_commands.h"
#include "stale_more_commands.h"
#include "stale_return_commands.h"
#include "stale_supplier_commands.h"
#include "stock_commands.h"
#include "window_commands.h"

#include <gtest/gtest.h>
#include <iostream>
#include <rapidcheck/gtest.h>

namespace {

using namespace qvsim;

using ShopSimulation = ShopFixture;

int reportedParts()
{
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

// What the test reported failed from part `from` on: the window watch's checks
// fail the test without throwing, so the day they failed in is told to RapidCheck.
std::string failedSince(int from)
{
    const auto *result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    std::string out;
    for (int i = from; i < result->total_part_count(); ++i)
        if (result->GetTestPartResult(i).failed())
            out += std::string(result->GetTestPartResult(i).message()) + "\n";
    return out;
}

// RapidCheck plays a failed day again to show it; should that second run pass, the
// report says only "no exceptions thrown", so the first failure is printed as it happens.
void printFirstFailure(const std::string &description)
{
    static bool printed = false;
    if (printed)
        return;
    printed = true;
    std::cerr << "first failure of the property: " << description << std::endl;
}

} // namespace

void checkDay(const qvsim::Model &m, qvsim::Shop &s);

RC_GTEST_FIXTURE_PROP(ShopSimulation, TheLedgerHoldsAfterEveryStep, ())
{
    const int parts = reportedParts();
    Model m;
    Shop s;
    try {
        checkDay(m, s);
    } catch (const rc::detail::CaseResult &r) {
        if (r.type == rc::detail::CaseResult::Type::Failure)
            printFirstFailure(r.description);
        throw;
    } catch (const std::exception &e) {
        printFirstFailure(e.what());
        throw;
    }
    const std::string failed = failedSince(parts);
    if (!failed.empty()) {
        printFirstFailure(failed);
        RC_FAIL(failed);
    }
}

void checkDay(const qvsim::Model &m, qvsim::Shop &s)
{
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
                                                                StalePayRun, StalePayRun, StalePendingEntry,
                                                                StaleCreditNote, StaleComplementCancel, StaleComplementCancel,
                                                                StaleInvoiceCancel, StaleInvoiceNotesPay, StaleExitConversion, StaleHandOver,
                                                                StalePriceEdit, StalePriceEdit,
                                                                StaleComplementEdit, StaleInvoiceNotes, StalePaymentStamp>());
}
