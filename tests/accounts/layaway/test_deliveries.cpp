// Layaway goods handed over into a note and an exit in one transaction, each
// layaway line counted by its own id, and pending exits gathered into one note.

#include "accounts/layaway/Deliveries.h"
#include "layaway_fixture.h"

using namespace qv::acct::layaway;
using qv::Currency;
namespace editing = qv::acct::editing;

namespace {

class Deliveries : public qvtest::LayawayFixture {
protected:
    // What the lines owed when open read them; a later change in the database does not reach this
    // copy.
    std::vector<LayawayLine> lines;

    // Empties the working lines first, so that input gathers the goods of this delivery only. A
    // test that delivers twice calls it again to read the new delivered counts.
    void open(int layaway)
    {
        dmData->ClearTempParts();
        lines = layawayLines(dmData->dbQXV2(), layaway);
    }
    // ADD_FAILURE marks the test as failed but lets it run on, so a reference must still be
    // returned. That takes the first line, which means open must have found at least one.
    LayawayLine &lineById(int id)
    {
        for (LayawayLine &l : lines)
            if (l.id == id)
                return l;
        ADD_FAILURE() << "no line " << id;
        return lines.front();
    }
    // Copies the working lines at the moment of the call, so it has to come after the goods were
    // added or the exits loaded. The exits list stays empty; a conversion fills it in afterwards.
    NoteInput input(int layaway, int state, int form)
    {
        NoteInput in;
        in.layaway = layaway;
        in.client = 7;
        in.state = state;
        in.pmtForm = form;
        in.user = 1;
        in.paymentDate = QDate::currentDate();
        in.expires = QDate::currentDate().addDays(15);
        in.delivery = QDate::currentDate();
        in.account = QStringLiteral("4321");
        in.lines = editing::workLines(dmData->dbLocal());
        return in;
    }
    int folioOf(int id) { return count(QStringLiteral("select doc_no from documents where id = ?"), {id}); }
};

// 3 units with 1 delivered: handing over the 2 pending writes a note and an
// exit of 2, numbered by their counters, and closes the layaway; no stock moves.
TEST_F(Deliveries, LastPortionClosesTheLayaway)
{
    document(100, editing::Layaway, 0, 348);
    // Ordered 3 less delivered 1 leaves 2 pending.
    line({1000, 100, 1, 3, 1});
    open(100);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].pending(), 2);
    ASSERT_TRUE(addDelivery(*dmData, lines[0], Currency::fromUnits(116), 2));
    // The 2 units just added already use up the line, so one more must be refused before anything
    // is saved.
    EXPECT_FALSE(addDelivery(*dmData, lines[0], Currency::fromUnits(116), 1)) << "nothing is owed any more";
    const NoteResult r = saveDelivery(*dmData, input(100, Pendiente, 7));
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    EXPECT_EQ(r.noteFolio, 20);
    EXPECT_EQ(r.exitFolio, 60);
    EXPECT_EQ(folioOf(r.note), 20);
    EXPECT_EQ(count(QStringLiteral("select id_note from cat_company where id = 1")), 21);
    EXPECT_EQ(count(QStringLiteral("select id_outapartado from cat_company where id = 1")), 61);
    // The note and the exit carry the same goods: 2 units at 116 make 232 on each, and no_order
    // leads both back to layaway 100.
    for (int id : {r.note, r.exit}) {
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select sum(qty) from documents_parts where id_doc = ?"), {id}), 2);
        EXPECT_EQ(Currency::fromVariant(mainValue(QStringLiteral("select amount_total from documents where id = ?"), {id})),
                  Currency::fromUnits(232));
        EXPECT_EQ(count(QStringLiteral("select no_order from documents where id = ?"), {id}), 100);
    }
    // An exit is a document of class 7. It stays at status 6 while its note is unpaid, and
    // id_comprobante holds the id of that note.
    EXPECT_EQ(count(QStringLiteral("select id_class from documents where id = ?"), {r.exit}), 7);
    EXPECT_EQ(count(QStringLiteral("select id_status from documents where id = ?"), {r.exit}), 6);
    EXPECT_EQ(count(QStringLiteral("select id_comprobante from documents where id = ?"), {r.exit}), r.note);
    // A pending delivery has collected nothing yet, so neither document may have a payment row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from documents_cred_payment where id_doc in (?, ?)"),
                    {r.note, r.exit}),
              0);
    // The 1 unit delivered earlier plus these 2 reach the 3 ordered, which is what moves the
    // layaway from status 0 to 5.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select qty_entregado from documents_parts where id = 1000")), 3);
    EXPECT_EQ(count(QStringLiteral("select id_status from documents where id = 100")), 5);
    EXPECT_DOUBLE_EQ(stock(1), 10);
}

// Two lines of one product are counted apart; a partial delivery leaves the
// layaway open. A paid delivery writes its payment on the note only.
TEST_F(Deliveries, LinesOfOneProductCountApart)
{
    document(110, editing::Layaway, 0, 696);
    line({1100, 110, 2, 2});
    line({1101, 110, 2, 4});
    open(110);
    ASSERT_TRUE(addDelivery(*dmData, lineById(1101), Currency::fromUnits(116), 1));
    ASSERT_TRUE(addDelivery(*dmData, lineById(1101), Currency::fromUnits(116), 2));
    // The two additions of 1 and 2 units from the same layaway line merge into one working line of
    // 3.
    ASSERT_EQ(editing::workLines(dmData->dbLocal()).size(), 1u);
    const NoteResult r = saveDelivery(*dmData, input(110, Pagado, 0));
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select qty_entregado from documents_parts where id = 1100")), 0);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select qty_entregado from documents_parts where id = 1101")), 3);
    // Only 3 of the 6 units on both lines are delivered, so the layaway keeps status 0.
    EXPECT_EQ(count(QStringLiteral("select id_status from documents where id = 110")), 0);
    // Paid at once, the note gets status 1 and its exit goes straight to 7, without waiting at 6
    // for a conversion.
    EXPECT_EQ(count(QStringLiteral("select id_status from documents where id = ?"), {r.note}), 1);
    EXPECT_EQ(count(QStringLiteral("select id_status from documents where id = ?"), {r.exit}), 7);
    // 3 units at 116 make 348, stored under payment form 0, the one passed to input.
    EXPECT_EQ(Currency::fromVariant(mainValue(QStringLiteral("select sum(monto) from documents_cred_payment where "
                                                             "id_doc = ? and id_formapago = 0"),
                                              {r.note})),
              Currency::fromUnits(348));
    EXPECT_EQ(count(QStringLiteral("select count(*) from documents_cred_payment where id_doc = ?"), {r.exit}), 0);
}

// The handed-over price includes tax also when sale prices exclude it, and the
// lines keep the layaway line's currency and rate.
TEST_F(Deliveries, PriceWithTaxAndTheLineRate)
{
    AppConfig.FTaxIncluded = 0;
    document(120, editing::Layaway, 0, 116);
    // The line's rate of 17.25 differs on purpose from the 17.5 that prepare gives currency 2, so
    // a rate taken from the currency table would fail the last check.
    line({1200, 120, 3, 1, 0, 100, 16, 2, 17.25});
    open(120);
    ASSERT_TRUE(addDelivery(*dmData, lines[0], Currency::fromUnits(116), 1));
    const editing::WorkLine l = editing::workLines(dmData->dbLocal()).front();
    // The 116 handed in is split into 100 and 16 of tax even with FTaxIncluded at 0; read as a
    // price before tax it would give a higher total.
    EXPECT_EQ(l.price, Currency::fromUnits(100));
    EXPECT_EQ(l.tax, Currency::fromUnits(16));
    EXPECT_EQ(l.idMoneda, 2);
    const NoteResult r = saveDelivery(*dmData, input(120, Pendiente, 6));
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    EXPECT_EQ(Currency::fromVariant(mainValue(QStringLiteral("select cambio from documents_parts where id_doc = ?"), {r.exit})),
              *Currency::fromString(u"17.25"));
}

// A failure while the exit is written leaves nothing: no note, no counts, no
// state and both counters as they were.
TEST_F(Deliveries, FailureMidDeliveryLeavesNothing)
{
    document(130, editing::Layaway, 0, 348);
    line({1300, 130, 1, 3});
    open(130);
    ASSERT_TRUE(deliverAll(*dmData, lines));
    // The trigger rejects only documents of class 7, so the note's own insert is not what fails.
    // The checks below then show that the note went away together with the refused exit.
    unprepared(QStringLiteral("create exception e_no_exit 'salida rechazada'"));
    unprepared(QStringLiteral("create trigger t_no_exit for documents before insert as begin "
                              "if (new.id_class = 7) then exception e_no_exit; end"));
    const NoteResult r = saveDelivery(*dmData, input(130, Pendiente, 7));
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains(QStringLiteral("salida rechazada"))) << qPrintable(r.error);
    EXPECT_EQ(count(QStringLiteral("select count(*) from documents where id <> 130")), 0);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select qty_entregado from documents_parts where id = 1300")), 0);
    EXPECT_EQ(count(QStringLiteral("select id_status from documents where id = 130")), 0);
    // Both folios must be free again, or the next delivery would leave a gap in the numbering.
    EXPECT_EQ(count(QStringLiteral("select id_note from cat_company where id = 1")), 20);
    EXPECT_EQ(count(QStringLiteral("select id_outapartado from cat_company where id = 1")), 60);
}

// A delivery prepared on a layaway that another till handed over meanwhile is
// refused whole instead of delivering the goods twice.
TEST_F(Deliveries, NoMoreThanTheLineOwes)
{
    document(140, editing::Layaway, 0, 348);
    line({1400, 140, 1, 3});
    open(140);
    ASSERT_TRUE(addDelivery(*dmData, lines[0], Currency::fromUnits(116), 2));
    // Stands in for the other till. The prepared delivery still counts on 3 pending units, but now
    // 2 + 2 would exceed the 3 ordered.
    main(QStringLiteral("update documents_parts set qty_entregado = 2 where id = 1400"));
    const NoteResult r = saveDelivery(*dmData, input(140, Pendiente, 7));
    EXPECT_FALSE(r.ok());
    // One unit is still owed, yet the delivery of 2 is not cut down to 1: the stored count stays
    // at 2 and no document is written.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select qty_entregado from documents_parts where id = 1400")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from documents where id <> 140")), 0);
}

// Two pending exits become one paid note; each exit turns 7 with the note's id,
// and an exit already converted is not converted twice.
TEST_F(Deliveries, PendingExitsGatherIntoOneNote)
{
    document(150, editing::Layaway, 0, 464);
    line({1500, 150, 1, 4});
    int exits[2] = {0, 0};
    // Each round delivers 2 of the 4 units and uses one note folio, 20 and then 21. Reading the
    // layaway again makes the second round start from 2 pending.
    for (int &exit : exits) {
        open(150);
        ASSERT_TRUE(addDelivery(*dmData, lines[0], Currency::fromUnits(116), 2));
        const NoteResult r = saveDelivery(*dmData, input(150, Pendiente, 7));
        ASSERT_TRUE(r.ok()) << qPrintable(r.error);
        exit = r.exit;
    }
    const auto pending = pendingExits(dmData->dbQXV2(), 150);
    ASSERT_EQ(pending.size(), 2u);
    // The conversion must start from empty working lines, so that they hold the goods of the
    // loaded exits and nothing else.
    dmData->ClearTempParts();
    for (const PendingExit &e : pending)
        loadExit(*dmData, e.id);
    // Dropping one exit must take out its own goods and leave the other's, although both hold the
    // same product; loading it again brings them back.
    dropExit(*dmData, exits[1]);
    ASSERT_EQ(editing::workLines(dmData->dbLocal()).size(), 1u);
    loadExit(*dmData, exits[1]);
    // Taken only after the exit was loaded again, so both lines are in it. The exits list names
    // the documents to convert, apart from the goods themselves.
    NoteInput in = input(150, Pagado, 0);
    in.exits = {exits[0], exits[1]};
    // Two exits of 2 units at 116 make 464, the whole layaway.
    ASSERT_EQ(conversionTotals(in.lines).total, Currency::fromUnits(464));
    const NoteResult note = saveConversion(*dmData, in);
    ASSERT_TRUE(note.ok()) << qPrintable(note.error);
    // The two deliveries took 20 and 21, so the gathered note is the third.
    EXPECT_EQ(note.noteFolio, 22);
    for (int exit : exits) {
        EXPECT_EQ(count(QStringLiteral("select id_status from documents where id = ?"), {exit}), 7);
        EXPECT_EQ(count(QStringLiteral("select id_comprobante from documents where id = ?"), {exit}), note.note);
    }
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select sum(qty) from documents_parts where id_doc = ?"), {note.note}), 4);
    EXPECT_EQ(Currency::fromVariant(mainValue(QStringLiteral("select sum(monto) from documents_cred_payment where "
                                                             "id_doc = ?"),
                                              {note.note})),
              Currency::fromUnits(464));
    EXPECT_TRUE(pendingExits(dmData->dbQXV2(), 150).empty());
    // The same input is sent again with its exits already at status 7. The refusal must not use up
    // a folio: the counter stays at 23, where the first conversion left it.
    const NoteResult again = saveConversion(*dmData, in);
    EXPECT_FALSE(again.ok());
    EXPECT_EQ(count(QStringLiteral("select id_note from cat_company where id = 1")), 23);
}

// The payment forms follow the state; the quantity dialog's price rules.
TEST_F(Deliveries, FormsAndQuantityDialog)
{
    const auto pendingForms = paymentForms(dmData->dbQXV2(), Pendiente);
    const auto paidForms = paymentForms(dmData->dbQXV2(), Pagado);
    ASSERT_FALSE(pendingForms.empty());
    ASSERT_FALSE(paidForms.empty());
    // Form 0 leads the paid list, while the pending list holds only ids from 6 up.
    EXPECT_EQ(paidForms.front().id, 0);
    for (const PaymentForm &f : pendingForms)
        EXPECT_GE(f.id, 6);
    // Each state starts with the quantity to hand over and the pending one, so {3, 2} asks for
    // more than is owed. An empty message means the dialog accepts, and only then is the price
    // compared.
    struct Case {
        const char *name;
        QtyDialogState s;
        const char *message;
        int price;
    } cases[] = {
        {"no quantity", {0, 2}, "No se ha capturado la cantidad a entregar.", 0},
        {"beyond pending", {3, 2}, "La cantidad a entregar no puede ser mayor a la pendiente.", 0},
        {"current price", {1, 2, false, false, true, {}, Currency::fromUnits(116)}, "", 116},
        {"free price", {1, 2, true, true, true, Currency::fromUnits(90), Currency::fromUnits(116)}, "", 90},
        {"free price empty", {1, 2, true, true, true, {}, Currency::fromUnits(116)},
         "No se ha capturado el precio neto de venta.", 0},
        {"list price", {1, 2, true, false, true, {}, Currency::fromUnits(116), Currency::fromUnits(99)}, "", 99},
        {"empty list", {1, 2, true, false, true, {}, Currency::fromUnits(116)},
         "No se encontró una lista de precio definida.", 0},
        {"already handed over keeps its price", {1, 2, true, true, false, Currency::fromUnits(90),
                                                 Currency::fromUnits(116)},
         "", 116},
    };
    // With the same 116 as current price, the flags decide the result: a typed 90 or a listed 99
    // replaces it, but the last case keeps 116 although 90 was typed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QtyDialogVerdict v = checkQtyDialog(c.s);
        EXPECT_EQ(v.message, QString::fromUtf8(c.message));
        if (v.message.isEmpty())
            EXPECT_EQ(v.price, Currency::fromUnits(c.price));
    }
    // What remains never falls below zero: 3 less 4 gives 0, not -1.
    EXPECT_DOUBLE_EQ(remaining(3, 1), 2);
    EXPECT_DOUBLE_EQ(remaining(3, 4), 0);
    // Product 1 has the single price row written by stocked, so one entry of 116 is expected.
    const auto prices = deliveryPrices(dmData->dbQXV2(), 1, false, 0);
    ASSERT_EQ(prices.size(), 1u);
    EXPECT_EQ(prices.front().price, Currency::fromUnits(116));
}

} // namespace
