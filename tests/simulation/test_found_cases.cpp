// Days the simulator found breaking the ledger, played again step by step.

#include "balance_commands.h"
#include "counter_commands.h"
#include "editor_commands.h"
#include "layaway_commands.h"
#include "online_commands.h"
#include "parked_commands.h"
#include "payment_commands.h"
#include "payrun_commands.h"
#include "returns_commands.h"
#include "sales_commands.h"
#include "shop_model.h"
#include "stale_cfdi_commands.h"
#include "stale_invoicepay_commands.h"
#include "stale_invoice_commands.h"
#include "stale_commands.h"
#include "stale_delivery_commands.h"
#include "stale_more_commands.h"
#include "window_commands.h"
#include "stale_return_commands.h"
#include "stale_run_commands.h"

#include <gtest/gtest.h>

namespace {

using namespace qvsim;
using Steps = std::vector<std::shared_ptr<const Command>>;

class FoundCases : public ShopFixture {};

TEST_F(FoundCases, ReturnsLeaveTheLedgerWhole)
{
    const SoldLine kit{Goods::Kit, 2, 25}, lot{Goods::Lot, 2, 25}, plain{Goods::Plain, 1, 25};
    const struct {
        const char *name;
        Steps steps;
    } cases[] = {
        // The kit's parts went back as the catalogue's kit says (none here), not as
        // the sale took them, and a part kept by lot got no lot back.
        {"a kit returned gives back the parts its sale took",
         {std::make_shared<const Sell>(false, std::vector{kit}), std::make_shared<const Return>(0, 0, 1, false)}},
        // The line kept its paid quantity of 2 while holding 1.
        {"a paid line returned in part stays paid only for what it holds",
         {std::make_shared<const Sell>(false, std::vector{lot}), std::make_shared<const Return>(0, 0, 1, false)}},
        // The payment's record of what it paid on the line outlived the line.
        {"a line returned whole takes its payments' records with it",
         {std::make_shared<const Sell>(true, std::vector{plain}), std::make_shared<const Pay>(0, 1, 0),
          std::make_shared<const Return>(0, 0, 1, false)}},
        // Cancelling the payment after the return made the note owe 653.66 on a total of 340.75.
        {"a payment a return gave back in part is not cancelled",
         {std::make_shared<const Sell>(true, std::vector{SoldLine{Goods::Lot, 2, 1200}, SoldLine{Goods::Lot, 2, 26975}}),
          std::make_shared<const Pay>(0, 65366, 0), std::make_shared<const Return>(0, 1, 1, false),
          std::make_shared<const CancelPayment>(0)}},
        // The note returned whole as a balance owed its payment again with no line left.
        {"a payment of a sale returned as a balance is not cancelled",
         {std::make_shared<const Sell>(true, std::vector{SoldLine{Goods::Lot, 2, 18900}}),
          std::make_shared<const Pay>(0, 43848, -1), std::make_shared<const Return>(0, 0, 2, true),
          std::make_shared<const CancelPayment>(0)}},
        // After the line editor wrote the sale back, its kit went back without the parts its sale took.
        {"a kit returned after the line editor saved its sale gives back its parts",
         {std::make_shared<const Sell>(false, std::vector{plain, SoldLine{Goods::Kit, 1, 25}}),
          std::make_shared<const Return>(0, 0, 1, false), std::make_shared<const OpenEditor>(0),
          std::make_shared<const SaveEditor>(), std::make_shared<const Return>(0, 1, 1, false)}},
        // The delivery's note kept neither the lot nor the kit's parts the layaway
        // took, so its return gave the lot nothing and the kit's part nothing back.
        {"a layaway's lot delivered and returned goes back to its lot",
         {std::make_shared<const PutAside>(std::vector{SoldLine{Goods::Lot, 1, 25}}),
          std::make_shared<const Deliver>(0, 0, 1, 0, false), std::make_shared<const Return>(0, 0, 1, false)}},
        {"a layaway's kit delivered and returned gives back its parts",
         {std::make_shared<const PutAside>(std::vector{SoldLine{Goods::Kit, 2, 25}}),
          std::make_shared<const Deliver>(0, 0, 1, 0, true), std::make_shared<const Deliver>(0, 0, 1, 0, false),
          std::make_shared<const Return>(1, 0, 1, false)}},
        // The note a conversion gathers exits into kept neither the lot nor the
        // kit's parts of the delivery, so its return gave them nothing back.
        {"a layaway's lot converted and returned goes back to its lot",
         {std::make_shared<const PutAside>(std::vector{SoldLine{Goods::Lot, 3, 25}}),
          std::make_shared<const Deliver>(0, 0, 2, 0, false),
          std::make_shared<const StaleExitConversion>(0, std::vector{0}, false, StaleExitConversion::Nothing),
          std::make_shared<const Return>(1, 0, 1, false)}},
        {"a layaway's kit converted and returned gives back its parts",
         {std::make_shared<const PutAside>(std::vector{SoldLine{Goods::Kit, 3, 25}, SoldLine{Goods::Plain, 1, 25}}),
          std::make_shared<const Deliver>(0, 1, 1, 0, false), std::make_shared<const Deliver>(0, 0, 2, 0, false),
          std::make_shared<const StaleExitConversion>(0, std::vector{0, 1}, true, StaleExitConversion::Nothing),
          std::make_shared<const Return>(2, 1, 1, false)}},
        // Goods sold at the counter: a measure that grows its line, a discount the
        // line keeps when added again, a line given away returned as a balance.
        {"goods sold by measure and at a discount come back at what they were sold for",
         {std::make_shared<const SellAtCounter>(SellAtCounter::Both, 30,
                                                std::vector{CounterLine{true, 5, 1, 0}, CounterLine{false, 4, 2, 25},
                                                            CounterLine{true, 3, 1, 0}, CounterLine{false, 1, 1, 100}}),
          std::make_shared<const Return>(0, 1, 2, false), std::make_shared<const Return>(0, 0, 1, true)}},
        {"a line given away and returned makes no balance",
         {std::make_shared<const SellAtCounter>(SellAtCounter::Cash, 0, std::vector{CounterLine{false, 1, 2, 100}}),
          std::make_shared<const Return>(0, 0, 1, true)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EXPECT_EQ(replay(c.steps), "");
    }
}

// A return as a balance in favour pays part of one later sale; a second sale
// offered the same balance (another till's stale list) is refused and writes nothing.
// A sale on credit of goods given away stayed pending with nothing owed, so no
// payment could ever settle it.
TEST_F(FoundCases, ACreditSaleOfNothingIsPaid)
{
    EXPECT_EQ(replay({std::make_shared<const SellAtCounter>(SellAtCounter::Credit, 0,
                                                            std::vector{CounterLine{false, 1, 1, 100}})}),
              "");
}

TEST_F(FoundCases, ABalanceInFavourPaysOneSale)
{
    EXPECT_EQ(replay({std::make_shared<const Sell>(false, std::vector{SoldLine{Goods::Plain, 2, 1000}}),
                      std::make_shared<const Return>(0, 0, 1, true), std::make_shared<const SellOnBalance>(0, 500),
                      std::make_shared<const SellOnBalance>(0, 0)}),
              "");
    EXPECT_EQ(number("select count(*) from documents_cred_payment where id_formapago = 1000"), 1);
}

// The other till changing the supplier's e-mail to the one it already had
// changed nothing, and the save rightly went through.
TEST_F(FoundCases, AnEditMeanwhileAlwaysChangesTheRow)
{
    EXPECT_EQ(replay({std::make_shared<const StaleSupplierEdit>(2, 1234567),
                      std::make_shared<const StaleSupplierEdit>(2, 7654321)}),
              "");
}

// A payment made through the cloud and applied on one till whose notice the
// service refused is still listed on the other till, which must not apply it again.
TEST_F(FoundCases, AnOnlinePaymentIsAppliedOnce)
{
    EXPECT_EQ(replay({std::make_shared<const Sell>(true, std::vector{SoldLine{Goods::Plain, 2, 1000}}),
                      std::make_shared<const PayOnline>(0, 500), std::make_shared<const ApplyOnline>(0, false, true),
                      std::make_shared<const ApplyOnline>(0, true, false)}),
              "");
}

// A pay run that pays an overdue instalment's amount but not its penalty leaves
// the note owing nothing of its own yet pending, its lines unpaid, for the pay
// run to collect the rest.
TEST_F(FoundCases, APayRunLeavingALateChargeKeepsItsNotePending)
{
    EXPECT_EQ(replay({std::make_shared<const SellOnPlan>(std::vector{SoldLine{Goods::Plain, 1, 25}}, std::vector{-3}),
                      std::make_shared<const PayPlan>(0, std::vector<PayPlan::Pick>{{PayPlan::Part, 29, false}})}),
              "");
}

// A parked record reopened here and saved back whole while another till took
// it over and added a round: the save deleted the round with the lines it replaced.
TEST_F(FoundCases, AParkedRecordSavedBackKeepsTheRoundAnotherTillAdded)
{
    const std::vector<SoldLine> table{SoldLine{Goods::Plain, 2, 1000}}, round{SoldLine{Goods::Plain, 1, 250}};
    EXPECT_EQ(replay({std::make_shared<const OpenAccount>(true, table),
                      std::make_shared<const RewriteAccount>(0, 1, 0, 3, round),
                      std::make_shared<const RewriteAccount>(0, 0, 1, 4, round),
                      std::make_shared<const ChargeAccount>(0)}),
              "");
    // Another till marking the same line twice: the second mark must still be a change.
    TearDown();
    SetUp();
    EXPECT_EQ(replay({std::make_shared<const OpenAccount>(false, std::vector{SoldLine{Goods::Plain, 1, 25}}),
                      std::make_shared<const RewriteAccount>(0, 2, 0, 1, std::vector<SoldLine>{}),
                      std::make_shared<const RewriteAccount>(0, 2, 0, 1, std::vector<SoldLine>{})}),
              "");
}

// A payment outside the pay run, or a return, on a note with a plan lowered the
// note's balance but left its instalments owing, and the pay run collected the
// same money again; a cancellation must give each instalment back its own part.
TEST_F(FoundCases, APlannedNoteLoweredOutsideItsPayRunLowersItsPlan)
{
    using Pick = PayPlan::Pick;
    const SoldLine one{Goods::Plain, 1, 25}, two{Goods::Plain, 2, 1000};
    const struct {
        const char *name;
        Steps steps;
    } cases[] = {
        {"a payment of the whole note pays its instalment",
         {std::make_shared<const SellOnPlan>(std::vector{one}, std::vector{-40}), std::make_shared<const Pay>(0, 29, -1)}},
        {"a payment in part leaves the pay run the rest and the penalty",
         {std::make_shared<const SellOnPlan>(std::vector{one}, std::vector{-40}), std::make_shared<const Pay>(0, 10, -1),
          std::make_shared<const PayPlan>(0, std::vector<Pick>{{PayPlan::Whole, 1, false}})}},
        {"a payment over two instalments is given back to each when cancelled",
         {std::make_shared<const SellOnPlan>(std::vector{two}, std::vector{-40, 7}),
          std::make_shared<const Pay>(0, 1500, -1), std::make_shared<const CancelPayment>(0),
          std::make_shared<const PayPlan>(0, std::vector<Pick>{{PayPlan::Whole, 1, false}, {}})}},
        {"a return cancels the instalments its debt covered, oldest first",
         {std::make_shared<const SellOnPlan>(std::vector{two}, std::vector{-40, 7}),
          std::make_shared<const Return>(0, 0, 1, false),
          std::make_shared<const PayPlan>(0, std::vector<Pick>{{PayPlan::Part, 100, false}})}},
        {"a payment's instalment cancelled by a later return owes its part again when the payment is",
         {std::make_shared<const SellOnPlan>(std::vector{two}, std::vector{-40, 7}),
          std::make_shared<const Pay>(0, 500, -1), std::make_shared<const Return>(0, 0, 1, false),
          std::make_shared<const CancelPayment>(0)}},
        {"a note returned whole leaves its late charge nothing to collect",
         {std::make_shared<const SellOnPlan>(std::vector{one}, std::vector{-3}),
          std::make_shared<const PayPlan>(0, std::vector<Pick>{{PayPlan::Part, 29, false}}),
          std::make_shared<const Return>(0, 0, 1, false)}},
        {"a late charge's payment on a note returned whole stays, the note owing nothing again",
         {std::make_shared<const SellOnPlan>(std::vector{one}, std::vector{-40}),
          std::make_shared<const PayPlan>(0, std::vector<Pick>{{PayPlan::Part, 30, false}}),
          std::make_shared<const PayPlan>(0, std::vector<Pick>{{PayPlan::Part, 1, false}}),
          std::make_shared<const Return>(0, 0, 1, false), std::make_shared<const CancelPayment>(1)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EXPECT_EQ(replay(c.steps), "");
    }
}

// A planned note whose pay run left only a late charge owes nothing of its own,
// yet is pending: the return's options refuse it a balance in favour, so the
// money goes back in cash.
TEST_F(FoundCases, AReturnOfANoteOwingOnlyALateChargeGivesTheMoneyBack)
{
    const auto plan = std::make_shared<const SellOnPlan>(std::vector{SoldLine{Goods::Plain, 1, 25}}, std::vector{-3});
    const auto pay = std::make_shared<const PayPlan>(0, std::vector<PayPlan::Pick>{{PayPlan::Part, 29, false}});
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "in its window" : "through the return's service");
        TearDown();
        SetUp();
        EXPECT_EQ(replay({plan, pay,
                          std::make_shared<const StaleReturn>(Return(0, 0, 1, true), StaleReturn::Nothing, OtherStep{},
                                                              window)}),
                  "");
    }
}

// A return window read before another till cancelled the note, or took a line
// back as a balance in favour (which leaves the note's balance and payment as
// they were): the return is refused. The first put the goods back in stock a
// second time.
TEST_F(FoundCases, AReturnReadBeforeAnotherTillsChangeIsRefused)
{
    OtherStep asBalance;
    asBalance.ret = Return(0, 0, 1, true);
    const struct {
        const char *name;
        Steps steps;
    } cases[] = {
        {"the note cancelled",
         {std::make_shared<const StaleReturn>(Return(-1, 0, 1, false), StaleReturn::Cancelled, OtherStep{})}},
        {"a unit of the same line returned as a balance",
         {std::make_shared<const Sell>(false, std::vector{SoldLine{Goods::Plain, 2, 1000}}),
          std::make_shared<const StaleReturn>(Return(0, 0, 1, false), StaleReturn::SameLine, asBalance)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EXPECT_EQ(replay(c.steps), "");
    }
}

} // namespace

// Cancelling a pay run's payment of part of an instalment that a later payment
// finished made the instalment owe its whole amount again on top of the balance;
// it is refused until the later payment is cancelled, and then goes through.
TEST_F(FoundCases, APayRunPaymentFinishedByALaterOneIsCancelledAfterIt)
{
    using Pick = PayPlan::Pick;
    EXPECT_EQ(replay({std::make_shared<const SellOnPlan>(std::vector{SoldLine{Goods::Plain, 1, 25}},
                                                         std::vector{30, -3, -40}),
                      std::make_shared<const PayPlan>(
                          0, std::vector<Pick>{{PayPlan::Whole, 1, false}, {PayPlan::Whole, 1, true}, {}}),
                      std::make_shared<const PayPlan>(0, std::vector<Pick>{{PayPlan::Part, 1, false}}),
                      std::make_shared<const PayPlan>(0, std::vector<Pick>{{PayPlan::Whole, 1, false}}),
                      std::make_shared<const CancelPayment>(1), std::make_shared<const CancelPayment>(2),
                      std::make_shared<const CancelPayment>(1)}),
              "");
}

// The second login of a day found the box holding the name the first one left,
// and the cashier's name typed after it named no user: the main window never opened.
TEST_F(FoundCases, TheCashierLogsInAgainOverTheRememberedName)
{
    EXPECT_EQ(replay({std::make_shared<const Sell>(true, std::vector{SoldLine{Goods::Plain, 2, 1000}}),
                      std::make_shared<const PayOnline>(0, 500), std::make_shared<const ApplyOnlineInWindow>(0, false),
                      std::make_shared<const PayOnline>(0, 300), std::make_shared<const ApplyOnlineInWindow>(1, false)}),
              "");
}

// The vehicle editor's other till moved its vehicle to the till's own client,
// and the next sale to that client stopped at the workshop's window.
TEST_F(FoundCases, AVehicleMovedMeanwhileLeavesTheTillsClientWithoutOne)
{
    EXPECT_EQ(replay({std::make_shared<const StaleVehicleEdit>(2, 1),
                      std::make_shared<const OpenAccount>(false, std::vector{SoldLine{Goods::Plain, 1, 1000}}),
                      std::make_shared<const TillOrderInEditor>(0)}),
              "");
}

// A cloud payment larger than what its note still owes, once a payment at the
// till lowered it: the payment window refuses it and "Aplicar" takes nothing.
TEST_F(FoundCases, ACloudPaymentAboveTheBalanceLeftIsNotApplied)
{
    EXPECT_EQ(replay({std::make_shared<const Sell>(true, std::vector{SoldLine{Goods::Plain, 2, 1000}}),
                      std::make_shared<const PayOnline>(0, 1500), std::make_shared<const Pay>(0, 1000, -1),
                      std::make_shared<const ApplyOnlineInWindow>(0, false)}),
              "");
}

// A pay run's payment whose instalment a later payment finished, on a note a
// return then gave money back from: the history refuses for the later payment
// first, whether the return paid out cash or left a balance in favour.
TEST_F(FoundCases, APaymentFinishedLaterIsRefusedForThatBeforeAReturn)
{
    using Pick = PayPlan::Pick;
    const SoldLine two{Goods::Plain, 2, 1000};
    for (const bool balance : {true, false}) {
        SCOPED_TRACE(balance ? "a balance in favour" : "cash back");
        TearDown();
        SetUp();
        EXPECT_EQ(replay({std::make_shared<const SellOnPlan>(std::vector{two}, std::vector{-40, 7}),
                          std::make_shared<const PayPlan>(0, std::vector<Pick>{{PayPlan::Part, 100, false}, {}}),
                          std::make_shared<const PayPlan>(0, std::vector<Pick>{{PayPlan::Whole, 1, false}, {}}),
                          std::make_shared<const Return>(0, 0, 2, balance), std::make_shared<const CancelPayment>(0)}),
                  "");
    }
}

// Two pay runs on the late charge an instalment's amount left owing: the second
// wrote back the penalty it had read less its own part, and the part the first
// one paid was owed again.
TEST_F(FoundCases, APayRunOnALateChargeAnotherTillPaidMeanwhileIsRefused)
{
    using Pick = PayPlan::Pick;
    const auto part = [](int cents) { return PayPlan(0, std::vector<Pick>{{PayPlan::Part, cents, false}}); };
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "the first one cancelled" : "the first one paid");
        TearDown();
        SetUp();
        Steps steps{std::make_shared<const SellOnPlan>(std::vector{SoldLine{Goods::Plain, 1, 25}}, std::vector{-3}),
                    std::make_shared<const PayPlan>(part(29))};
        if (cancelled)
            steps.push_back(std::make_shared<const PayPlan>(part(500)));
        const std::shared_ptr<const Command> meanwhile =
            cancelled ? std::shared_ptr<const Command>(std::make_shared<CancelPayment>(1))
                      : std::make_shared<PayPlan>(part(500));
        steps.push_back(std::make_shared<const StalePayRun>(part(1000), cancelled ? 3 : 1, meanwhile));
        EXPECT_EQ(replay(steps), "");
    }
}

// The late rules price an instalment still owing its amount afresh, so the late
// charge another till's cancellation gave back to it changes nothing the pay run
// shows or writes: a pay run open meanwhile goes through, paying it whole or in part.
TEST_F(FoundCases, APayRunStandsOnALateChargeGivenBackToAnInstalmentStillOwingItsAmount)
{
    using Pick = PayPlan::Pick;
    const auto plan = [](std::vector<Pick> picks) { return PayPlan(0, std::move(picks)); };
    const Pick skip{PayPlan::Skip, 1, false};
    for (const Pick &second : {Pick{PayPlan::Whole, 1, false}, Pick{PayPlan::Part, 5000, false}}) {
        SCOPED_TRACE(second.choice == PayPlan::Whole ? "paid whole" : "paid in part");
        TearDown();
        SetUp();
        // The first pay run leaves the second instalment's amount in part and its
        // surcharge; a payment pays that amount, a second run part of the surcharge,
        // and cancelling the first run gives the amount back.
        const Steps steps{
            std::make_shared<const SellOnPlan>(std::vector{SoldLine{Goods::Plain, 3, 5175}, SoldLine{Goods::Plain, 3, 5575}},
                                               std::vector{-40, -3}),
            std::make_shared<const PayPlan>(plan({{PayPlan::Whole, 1, false}, {PayPlan::Part, 13336, false}})),
            std::make_shared<const Pay>(0, 5369, -1),
            std::make_shared<const PayPlan>(plan({{PayPlan::Part, 971, false}})),
            std::make_shared<const CancelPayment>(0),
            std::make_shared<const StalePayRun>(plan({skip, second}), 3, std::make_shared<CancelPayment>(2))};
        EXPECT_EQ(replay(steps), "");
    }
}

// A sale from a supplier's pending receipts took each receipt by its entry and
// product: an entry with two lines of the product lost the sold units from both,
// and the line left pending could no longer be received.
TEST_F(FoundCases, ASaleFromPendingReceiptsTakesEachLineOnce)
{
    using Take = StalePendingEntry::Take;
    const struct {
        const char *name;
        std::vector<int> pending;
        std::vector<Take> here;
        int sold;
    } cases[] = {
        {"the first line covers the sale", {1, 1}, {{true, 1}, {false, 1}}, 1},
        {"the sale runs into the second line", {3, 2}, {{false, 1}, {true, 1}}, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EXPECT_EQ(replay({std::make_shared<const StalePendingEntry>(c.pending, c.here, 2, c.here, c.sold, 0, 0)}), "");
    }
}

// A credit note confirmed on a return another till credited, cancelled or whose
// invoice it cancelled meanwhile was stamped all the same: the return got two
// notes, and without a balance row of its own two balances in favour. Refused
// before stamping; a note for another return meanwhile leaves this one to go through.
TEST_F(FoundCases, ACreditNoteIsStampedOnlyOnAReturnAsTheWindowRead)
{
    using N = StaleCreditNote;
    for (const int meanwhile : {N::Nothing, N::SameReturn, N::ReturnCancelled, N::InvoiceCancelled, N::OtherReturn})
        for (const bool balanceRow : {false, true}) {
            const auto step = std::make_shared<const StaleCreditNote>(meanwhile, balanceRow, 123457, 1);
            SCOPED_TRACE(shownAs(*step));
            TearDown();
            SetUp();
            Steps steps{step};
            // A balance a note made pays part of a later sale, once.
            Model m;
            step->apply(m);
            if (!m.balances.empty())
                steps.push_back(std::make_shared<const SellOnBalance>(int(m.balances.size()) - 1, 500));
            EXPECT_EQ(replay(steps), "");
        }
}

// A complement another till cancelled while this till's history held it was
// sent to the service again, and an invoice whose complement another till issued
// while the reason was asked was cancelled with that complement in force: the
// service reads the document again after the reason and sends only on what allows it.
TEST_F(FoundCases, ACancellationIsSentOnlyOnTheDocumentAsItStands)
{
    using C = StaleComplementCancel;
    const auto credit = [](int cents) { return std::make_shared<const Sell>(true, std::vector{SoldLine{Goods::Plain, 2, cents}}); };
    OtherStep otherPaid;
    otherPaid.pay = Pay(1, 500, -1);
    for (const auto &[meanwhile, step] : {std::pair{C::Nothing, OtherStep{}}, std::pair{C::SameCancelled, OtherStep{}},
                                         std::pair{C::OtherComplement, OtherStep{}}, std::pair{C::OtherPaid, otherPaid}}) {
        const auto cancel = std::make_shared<const C>(0, meanwhile, step, 1);
        SCOPED_TRACE(shownAs(*cancel));
        TearDown();
        SetUp();
        EXPECT_EQ(replay({credit(1000), credit(2000), std::make_shared<const Pay>(0, 1000, -1), cancel}), "");
    }
    // A pay run's payment, its complement cancelled by the other till first.
    TearDown();
    SetUp();
    EXPECT_EQ(replay({std::make_shared<const SellOnPlan>(std::vector{SoldLine{Goods::Plain, 1, 25}}, std::vector{7}),
                      std::make_shared<const PayPlan>(0, std::vector<PayPlan::Pick>{{PayPlan::Whole, 1, false}}),
                      std::make_shared<const C>(0, C::SameCancelled, OtherStep{}, 0)}),
              "");
    using I = StaleInvoiceCancel;
    TearDown();
    SetUp();
    EXPECT_EQ(replay({std::make_shared<const I>(I::Nothing, 0), std::make_shared<const I>(I::ComplementIssued, 1),
                      std::make_shared<const I>(I::SameCancelled, 0), std::make_shared<const I>(I::OtherCancelled, 1)}),
              "");
}

// An invoice of notes paid in part covered only its first listed note, so
// another till's payment of a later note went unseen: the complement stated the
// previous balance the window listed, above what the invoice owed. Every listed
// note must still owe what was listed, whether paid or returned on meanwhile; a
// payment outside the invoice does not matter.
TEST_F(FoundCases, AnInvoiceOfNotesIsPaidOnlyOnTheBalancesItListed)
{
    using P = StaleInvoiceNotesPay;
    const std::vector<int> nets{10000, 20000, 5000};
    const struct {
        int part, meanwhile, target, cents;
    } cases[] = {
        {0, P::Nothing, 0, 0},          {3000, P::Nothing, 0, 0},      {3000, P::NotePaid, 0, 500},
        {0, P::NotePaid, 2, 4800},      {30000, P::NotePaid, 1, 1},    {0, P::PaymentCancelled, 0, 0},
        {3000, P::PaymentCancelled, 0, 0}, {3000, P::OtherPaid, 0, 2500},  {3000, P::NoteReturned, 0, 0},
        {0, P::NoteReturned, 1, 0},
    };
    for (const auto &c : cases) {
        const auto step = std::make_shared<const P>(nets, 1000, c.part, c.meanwhile, c.target, c.cents);
        SCOPED_TRACE(shownAs(*step));
        TearDown();
        SetUp();
        EXPECT_EQ(replay({step}), "");
    }
}

// The complement editor's row of an invoice, held while another till paid it,
// issued a complement of it, cancelled its earlier payment or paid its note:
// refused before the stamp, also on a second press, so no complement states a
// previous balance the invoice no longer has.
TEST_F(FoundCases, AComplementStatesThePreviousBalanceTheInvoiceHas)
{
    using E = StaleComplementEdit;
    const struct {
        std::vector<int> nets;
        int prepaid, paid, meanwhile, other;
    } cases[] = {
        {{10000}, 0, 11600, E::Nothing, 0},          {{10000, 5000}, 2000, 3000, E::Nothing, 0},
        {{10000}, 0, 5000, E::InvoicePaid, 100},     {{10000, 5000}, 0, 17400, E::InvoicePaid, 17400},
        {{10000}, 1000, 3000, E::OtherComplement, 500}, {{10000, 5000}, 0, 3000, E::OtherComplement, 1},
        {{10000}, 1000, 3000, E::PaymentCancelled, 0}, {{10000, 5000}, 6000, 3000, E::PaymentCancelled, 0},
        {{10000}, 0, 3000, E::NotePaid, 2500},
    };
    for (const auto &c : cases) {
        const auto step = std::make_shared<const E>(c.nets, c.prepaid, c.paid, c.meanwhile, c.other);
        SCOPED_TRACE(shownAs(*step));
        TearDown();
        SetUp();
        EXPECT_EQ(replay({step}), "");
    }
}

// A note another till invoiced, cancelled, paid or returned on while this till's
// editor held its invoice was stamped all the same: a second invoice sealed for
// one note, or a cancelled note invoiced, and the note marked with the later bill.
// Refused before the stamp, for a note only stamped and for notes picked.
TEST_F(FoundCases, NotesAreInvoicedOnlyAsTheEditorLoadedThem)
{
    using N = StaleInvoiceNotes;
    for (const bool picked : {false, true})
        for (const int meanwhile : {N::Nothing, N::Invoiced, N::Cancelled, N::Paid, N::Returned}) {
            const auto step = std::make_shared<const N>(meanwhile, picked, 1);
            SCOPED_TRACE(shownAs(*step));
            TearDown();
            SetUp();
            EXPECT_EQ(replay({step}), "");
        }
}

// "&Timbrar" of a payment the list showed without complement, pressed after another
// till stamped its complement or cancelled it, sealed a second complement for one
// payment, or one for a cancelled payment. Refused before the stamp.
TEST_F(FoundCases, APaymentGetsOneComplement)
{
    using P = StalePaymentStamp;
    EXPECT_EQ(replay({std::make_shared<const P>(P::Nothing, 0), std::make_shared<const P>(P::Stamped, 1),
                      std::make_shared<const P>(P::Cancelled, 0)}),
              "");
}
