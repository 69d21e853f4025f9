// Days of the window steps played again step by step.

#include "account_commands.h"
#include "online_commands.h"
#include "payment_commands.h"
#include "sales_commands.h"
#include "shop_model.h"
#include "stale_delivery_commands.h"
#include "stale_return_commands.h"
#include "stale_run_commands.h"
#include "stale_supplier_commands.h"
#include "window_commands.h"

#include <gtest/gtest.h>

namespace {

using namespace qvsim;
using Steps = std::vector<std::shared_ptr<const Command>>;

// The window tests' entry installs the program's UI port for every test; the
// service steps run as in a program without windows, and only a window step
// (ProgramWindows) puts the program's UI port in place while it runs.
class ServicesWithoutWindows : public ::testing::Environment {
public:
    void SetUp() override { qv::uiPort() = {}; }
};
const auto *const servicesWithoutWindows = ::testing::AddGlobalTestEnvironment(new ServicesWithoutWindows);

class WindowCases : public ShopFixture {};

// The till's order left on the cart and charged in the sales editor is charged
// there once: the account is gone and no other till can charge it again.
TEST_F(WindowCases, AnOrderTheTillLeftIsChargedOnceInTheEditor)
{
    EXPECT_EQ(replay({std::make_shared<const OpenAccount>(false, std::vector{SoldLine{Goods::Plain, 2, 1000}}),
                      std::make_shared<const TillOrderInEditor>(0), std::make_shared<const ChargeAccount>(0)}),
              "");
}

// The kit part window keeps the part's quantity unless one is typed or a fraction applied.
TEST_F(WindowCases, AKitPartKeepsWhatWasTyped)
{
    using E = EditKitPart;
    EXPECT_EQ(replay({std::make_shared<const E>(E::Nothing, 1), std::make_shared<const E>(E::Quantity, 25),
                      std::make_shared<const E>(E::Nothing, 1), std::make_shared<const E>(E::Fraction, 4),
                      std::make_shared<const E>(E::Nothing, 1)}),
              "");
}

// "Aplicar" on a cloud payment whose note is paid meanwhile is refused before
// the payment window opens; the kit part window the next step opens is
// answered by that step, and keeps what it typed.
TEST_F(WindowCases, AKitPartAfterACloudPaymentRefusedAsPaidKeepsWhatWasTyped)
{
    using E = EditKitPart;
    EXPECT_EQ(replay({std::make_shared<const Sell>(true, std::vector{SoldLine{Goods::Plain, 2, 1000}}),
                      std::make_shared<const PayOnline>(0, 500), std::make_shared<const Pay>(0, 2320, -1),
                      std::make_shared<const ApplyOnlineInWindow>(0, false), std::make_shared<const E>(E::Quantity, 25),
                      std::make_shared<const E>(E::Fraction, 4)}),
              "");
}

// A cloud payment applied from the main window whose "APLICADO" notice the
// service refused: pressing "Aplicar" again on the list takes no second payment.
TEST_F(WindowCases, ACloudPaymentIsAppliedOnceFromTheMainWindow)
{
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "notice refused" : "notice taken");
        TearDown();
        SetUp();
        Steps steps{std::make_shared<const Sell>(true, std::vector{SoldLine{Goods::Plain, 2, 1000}}),
                    std::make_shared<const PayOnline>(0, 500), std::make_shared<const ApplyOnlineInWindow>(0, refused)};
        // Still listed by the service, it is not applied on the other till either.
        if (refused)
            steps.push_back(std::make_shared<const ApplyOnline>(0, true, false));
        EXPECT_EQ(replay(steps), "");
        EXPECT_EQ(number("select count(*) from documents_cred_payment"), 1);
    }
}

// A payment's cancellation in its history, the payment cancelled by another
// till since the history was opened (the second cancellation changed nothing
// and said nothing), or the note's line returned for cash there: refused in
// the program's words, nothing written.
TEST_F(WindowCases, APaymentChangedMeanwhileIsNotCancelled)
{
    OtherStep cancelled, returned;
    cancelled.cancel = CancelPayment(0);
    returned.ret = Return(0, 0, 1, false);
    const struct {
        const char *name;
        int meanwhile;
        OtherStep other;
    } cases[] = {
        {"cancelled there", StaleCancelPayment::SameCancelled, cancelled},
        {"a line returned for cash there", StaleCancelPayment::LineReturned, returned},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EXPECT_EQ(replay({std::make_shared<const Sell>(true, std::vector{SoldLine{Goods::Plain, 2, 1000}}),
                          std::make_shared<const Pay>(0, 2320, -1),
                          std::make_shared<const StaleCancelPayment>(0, c.meanwhile, c.other)}),
                  "");
    }
}

} // namespace

// The return made from the document list: saved while the note is as the
// editor read it (off what is owed, for cash or as a balance), refused in the
// program's words on a note another till paid, returned from or cancelled
// meanwhile, and refused again on a second "&Ok".
TEST_F(WindowCases, AReturnInItsWindowGoesThroughOnlyOnTheNoteItRead)
{
    OtherStep nothing, paid, returned;
    paid.pay = Pay(0, 500, -1);
    returned.ret = Return(0, 0, 1, false);
    const struct {
        const char *name;
        bool credit;
        Return mine;
        int meanwhile;
        OtherStep other;
    } cases[] = {
        {"off what is owed", true, Return(0, 0, 1, false), StaleReturn::Nothing, nothing},
        {"for cash", false, Return(0, 0, 2, false), StaleReturn::Nothing, nothing},
        {"as a balance", false, Return(0, 0, 1, true), StaleReturn::Nothing, nothing},
        {"the note paid there", true, Return(0, 0, 1, false), StaleReturn::NotePaid, paid},
        {"the line returned there", false, Return(0, 0, 1, true), StaleReturn::SameLine, returned},
        {"the note cancelled there", true, Return(-1, 0, 1, false), StaleReturn::Cancelled, nothing},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EXPECT_EQ(replay({std::make_shared<const Sell>(c.credit, std::vector{SoldLine{Goods::Plain, 2, 1000}}),
                          std::make_shared<const StaleReturn>(c.mine, c.meanwhile, c.other, true)}),
                  "");
    }
}

// "Guardar" on an entry whose line took its cost from the product as read
// (the product's own, or an average weighed against it) after another till
// re-costed the product: refused with the words that say what to do, nothing
// written, refused again on a second press; an entry with a cost typed, or one
// that updates no cost, goes through.
TEST_F(WindowCases, AnEntryWindowSavesOnlyACostItStillHolds)
{
    const struct {
        const char *name;
        bool lot;
        int cents;
        bool average;
        int status;
        bool costs = true;
    } cases[] = {
        {"the product's cost, no purchase", false, 0, false, 0},
        {"an average of a lot bought on credit", true, 1000, true, 2},
        {"a cost typed, paid", false, 1000, false, 1},
        {"the product's cost kept, costs not updated", false, 0, false, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EXPECT_EQ(replay({std::make_shared<const StaleStockEntry>(c.lot, 3, c.cents, c.costs, c.average, c.status, 4, 5000,
                                                                  true)}),
                  "");
    }
}

// "Convertir a nota" on a layaway with two exits owed: the conversion goes
// through on exits still pending, whatever else another till did to the
// layaway meanwhile, and is refused in the program's words, twice and with
// nothing written, when another till converted one of the ticked exits.
TEST_F(WindowCases, AnExitIsConvertedOnce)
{
    using C = StaleExitConversion;
    const struct {
        const char *name;
        C conversion;
    } cases[] = {
        {"both paid, nothing meanwhile", C(0, {0, 1}, true, C::Nothing)},
        {"one owed, the same converted there", C(0, {0}, false, C::SameConverted, {0}, true)},
        {"one paid, the other converted there", C(0, {0}, true, C::SomeConverted, {1}, false)},
        {"both owed, one converted there", C(0, {0, 1}, false, C::SomeConverted, {1}, true)},
        {"one owed, more delivered there", C(0, {1}, false, C::Delivered, {}, false, 0, 1)},
        {"one paid, the layaway cancelled there", C(0, {1}, true, C::Cancelled)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EXPECT_EQ(replay({std::make_shared<const PutAside>(std::vector{SoldLine{Goods::Plain, 4, 1000}}),
                          std::make_shared<const Deliver>(0, 0, 1, 0, false),
                          std::make_shared<const Deliver>(0, 0, 2, 0, false),
                          std::make_shared<const C>(c.conversion)}),
                  "");
    }
}

// The warehouse hand-over of a note: what the window typed goes out while the
// lines still owe it, and is refused in the program's words, twice and with
// nothing written, once another till handed over or took back too much of it.
TEST_F(WindowCases, AWarehouseHandOverNeverPassesWhatWasSold)
{
    using H = StaleHandOver;
    const struct {
        const char *name;
        H handOver;
    } cases[] = {
        {"all of both, nothing meanwhile", H(1, false, {3, 3}, H::Nothing)},
        {"part of A while B is handed over there", H(0, true, {2, 0}, H::HandedThere, {0, 3})},
        {"A handed over there past what is left", H(2, false, {1, 2}, H::HandedThere, {2, 0})},
        {"B's last units handed over there", H(0, false, {0, 1}, H::HandedThere, {1, 3})},
        {"A returned there, what is left still fits", H(0, true, {2, 1}, H::ReturnedThere, {}, 0, 2)},
        {"B returned there past what is left", H(0, true, {1, 3}, H::ReturnedThere, {}, 1, 1)},
        // A line returned whole leaves the note.
        {"B returned there whole, A handed over", H(0, true, {1, 0}, H::ReturnedThere, {}, 1, 3)},
        {"A returned there whole, B handed over", H(0, true, {0, 2}, H::ReturnedThere, {}, 0, 4)},
        {"B returned there whole while typed", H(0, true, {1, 1}, H::ReturnedThere, {}, 1, 3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EXPECT_EQ(replay({std::make_shared<const H>(c.handOver)}), "");
    }
}

// "Pagar" on a plan, typed into: the overdue instalment whole less its penalty
// and the next one in part go through; an instalment another till paid
// meanwhile is refused in the program's words, nothing written, and refused
// again from either window; a plain payment taken off another instalment leaves
// the chosen one as read, so it goes through.
TEST_F(WindowCases, APayRunInItsWindowTakesOnlyInstalmentsAsItRead)
{
    using Pick = PayPlan::Pick;
    const struct {
        const char *name;
        std::vector<Pick> mine;
        int meanwhile;
        std::shared_ptr<const Command> other;
    } cases[] = {
        {"whole less its penalty, and in part", {{PayPlan::Whole, 1, true}, {PayPlan::Part, 300, false}}, 0, nullptr},
        {"paid by another pay run", {{PayPlan::Whole, 1, false}, {}}, 1,
         std::make_shared<const PayPlan>(0, std::vector<Pick>{{PayPlan::Part, 500, false}, {}})},
        {"another instalment paid", {{}, {PayPlan::Whole, 1, false}}, 2, std::make_shared<const Pay>(0, 500, -1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EXPECT_EQ(replay({std::make_shared<const SellOnPlan>(std::vector{SoldLine{Goods::Plain, 2, 1000}},
                                                             std::vector{-40, 7}),
                          std::make_shared<const StalePayRun>(PayPlan(0, c.mine), c.meanwhile, c.other, true)}),
                  "");
    }
}

// A surcharge of a tenth of an instalment leaves fractions of a cent: the
// amount windows show to the cent, and took what they showed, so an instalment
// chosen whole was paid short and the payment took less than the pay run chose.
TEST_F(WindowCases, APayRunTakesWhatItChoseToTheFractionOfACent)
{
    using Pick = PayPlan::Pick;
    const std::vector<Pick> both{{PayPlan::Whole, 1, false}, {PayPlan::Whole, 1, true}};
    EXPECT_EQ(replay({std::make_shared<const SellOnPlan>(std::vector{SoldLine{Goods::Plain, 1, 25}},
                                                         std::vector{-3, -40}),
                      std::make_shared<const StalePayRun>(PayPlan(0, both), 0, nullptr, true)}),
              "");
}

// "Agregar pago" on an entry owed 100.00: a part of it, or what another till's
// payment left, is recorded; the whole balance "Saldar" offered once another
// till paid part of it is refused with words that send the cashier back to the
// balance as it is, nothing written, and refused again on a second press.
TEST_F(WindowCases, ASupplierPaymentInItsWindowFitsTheBalanceAsItIs)
{
    const struct {
        const char *name;
        int cents, otherCents, meanwhile;
    } cases[] = {
        {"part of it, nothing meanwhile", 4000, 1, 0},
        {"what another till's payment left", 7000, 3000, 1},
        {"all of it after another till paid part", 10000, 3000, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EXPECT_EQ(replay({std::make_shared<const StaleSupplierPay>(-1, BoughtEntry{4, 2500, false}, c.cents,
                                                                   c.otherCents, c.meanwhile, true)}),
                  "");
    }
}

// "Cancelar" in an entry's payment history: the payment is cancelled and shown
// so; one another till cancelled meanwhile is refused in the program's words with nothing written;
// either way a second press on the row refuses.
TEST_F(WindowCases, ASupplierPaymentIsCancelledOnceFromItsHistory)
{
    const struct {
        const char *name;
        int meanwhile;
    } cases[] = {{"nothing meanwhile", 0}, {"cancelled there", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EXPECT_EQ(replay({std::make_shared<const StaleSupplierPayCancel>(BoughtEntry{4, 2500, true}, c.meanwhile, true)}),
                  "");
    }
}
