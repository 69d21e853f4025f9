// Container deposits on a real Firebird file: a note's deposits refunded once
// as one cash-out with each line restocked, folios of the company in use, the
// loan's last day, and lines marked replaced.

#include "containers_fixture.h"
#include "../checkout/forced_failure.h"

#include "cashier/containers/Containers.h"
#include "core/db/Query.h"
#include "OtherTill.h"

#include <QSqlQuery>

namespace {

using namespace qvtest;
using qv::Currency;
namespace cs = qv::cashier;

class Containers : public ContainersFixture {
protected:
    // Flattens note 1 into one string of sequence, state and total per line, so a single
    // comparison catches a changed state, a changed total or an added or removed line. Quantity is
    // not part of it. The ordered subquery keeps the entries in line order.
    QString linesOfTheNote()
    {
        return mainValue(QStringLiteral("select list(x, ' ') from (select seq || ':' || b_tarifa_prestamo || ':' || "
                                        "total as x from documents_parts where id_doc = 1 order by seq)"))
            .toString();
    }
};

// Two deposit lines: one movement of their sum, both lines returned with it,
// each restocked with its own log row; the plain line untouched. Asked again,
// the refund is refused and writes nothing, and the folio finds nothing.
TEST_F(Containers, NoteRefundedOnceAndEachLineRestocked)
{
    // This list is both the search result and the input of the refund, which is why the tests keep
    // it and hand it back later.
    const std::vector<cs::ContainerLine> found = cs::pendingContainers(dmData->dbQXV2(), 1, 500);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].idDoc, 1);
    EXPECT_FALSE(found[0].overdue);
    // The note is dated two days ago and the loan lasts five days, so it runs out three days from
    // today.
    EXPECT_EQ(found[0].expires, QDate::currentDate().addDays(3));

    const cs::Refund r = cs::refundContainers(*dmData, 1, found);
    ASSERT_TRUE(r.ok) << qPrintable(r.message);
    // The sum of the line totals, 100 + 60. Multiplying by quantity would give 2 x 100 + 60 = 260.
    EXPECT_EQ(r.amount, *Currency::fromString(u"160"));
    QSqlQuery m = qv::run(dmData->dbQXV2(),
                          QStringLiteral("select id_user, id_user_change, id_payment, amount, comment_, b_tipo, "
                                         "b_online, date_ from tbl_fondocaja"));
    ASSERT_TRUE(m.next());
    // User 3 is the FIdUser set by the fixture; the movement records it as both author and last
    // changer.
    EXPECT_EQ(m.value(0).toInt(), 3);
    EXPECT_EQ(m.value(1).toInt(), 3);
    EXPECT_EQ(m.value(2).toInt(), 0);
    EXPECT_EQ(Currency::fromVariant(m.value(3)), r.amount);
    EXPECT_EQ(qv::dbText(m.value(4)), QStringLiteral("DEVOLUCIÓN DE ENVASE"));
    EXPECT_EQ(m.value(5).toInt(), 1);
    EXPECT_EQ(m.value(6).toInt(), 0);
    EXPECT_EQ(m.value(7).toDate(), QDate::currentDate());
    // A second row here would mean one movement per line instead of one for the whole note.
    EXPECT_FALSE(m.next());
    // Both returned lines carry the id of the movement that paid them, which ties the cash-out to
    // its deposits.
    EXPECT_EQ(count(QStringLiteral("select count(*) from documents_parts where b_tarifa_prestamo = 1 and "
                                   "id_salidaefectivo = ?"),
                    {r.movement}),
              2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from documents_parts where seq = 3 and b_tarifa_prestamo = 0 "
                                   "and id_salidaefectivo = 0")),
              1);
    // 10 + 2 and 10 + 1 for the two containers; product 12 belongs to the plain line and keeps its
    // 10.
    EXPECT_DOUBLE_EQ(stock(10), 12);
    EXPECT_DOUBLE_EQ(stock(11), 11);
    EXPECT_DOUBLE_EQ(stock(12), 10);
    QSqlQuery a = qv::run(dmData->dbQXV2(), QStringLiteral("select id_producto, qty, id_user, str_phone, b_update, "
                                                           "qty_prev, date_ from in_inventori_app order by id_producto"));
    // The log is read ordered by product, so these pairs must stay in ascending product order to
    // match row by row.
    for (const auto &[product, qty] : {std::pair{10, 2.0}, std::pair{11, 1.0}}) {
        ASSERT_TRUE(a.next());
        EXPECT_EQ(a.value(0).toInt(), product);
        EXPECT_DOUBLE_EQ(a.value(1).toDouble(), qty);
        EXPECT_EQ(a.value(2).toInt(), 3);
        EXPECT_EQ(qv::dbText(a.value(3)), QStringLiteral("DEVOLUCIÓN ENVASES"));
        EXPECT_EQ(a.value(4).toInt(), 0);
        EXPECT_DOUBLE_EQ(a.value(5).toDouble(), 0);
        EXPECT_EQ(a.value(6).toDate(), QDate::currentDate());
    }
    EXPECT_FALSE(a.next());

    // The same list is passed again on purpose. It still describes pending lines, so the refusal
    // has to come from comparing it with what the database holds now.
    const cs::Refund again = cs::refundContainers(*dmData, 1, found);
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.changedMeanwhile);
    EXPECT_EQ(again.message, qv::ChangedMeanwhileMessage);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbl_fondocaja")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from in_inventori_app")), 2);
    EXPECT_DOUBLE_EQ(stock(10), 12);
    EXPECT_TRUE(cs::pendingContainers(dmData->dbQXV2(), 1, 500).empty());
}

// A failure at any statement of the refund leaves no movement, no returned
// line and no stock moved.
TEST_F(Containers, FailedRefundLeavesNothing)
{
    // Found once and reused for all the forced failures and the final refund. That works because
    // each failed attempt must leave the lines as they were; a leftover change would turn the next
    // attempt into a changed-meanwhile refusal without the forced text.
    const std::vector<cs::ContainerLine> found = cs::pendingContainers(dmData->dbQXV2(), 1, 500);
    // Each entry gives a label, a table, the moment and the row condition at which the statement
    // is made to fail. The conditions on sequence 2 and product 11 spare the other line's
    // statement of the same kind, so the rollback has to cover more than the failing statement.
    eachForcedFailure(
        {
            {"movement", "TBL_FONDOCAJA", "before insert", "1 = 1"},
            {"second line", "DOCUMENTS_PARTS", "before update", "new.seq = 2"},
            {"first restock", "PRODUCTS", "before update", "new.id = 10"},
            {"second log row", "IN_INVENTORI_APP", "before insert", "new.id_producto = 11"},
        },
        [&] {
            const cs::Refund r = cs::refundContainers(*dmData, 1, found);
            EXPECT_FALSE(r.ok);
            // Checks that the refund failed for the forced reason; any other refusal would also
            // leave the tables empty and make the checks below pass for nothing.
            EXPECT_TRUE(r.message.contains(QStringLiteral("falla forzada"))) << qPrintable(r.message);
            EXPECT_EQ(count(QStringLiteral("select count(*) from tbl_fondocaja")), 0);
            EXPECT_EQ(count(QStringLiteral("select count(*) from documents_parts where b_tarifa_prestamo <> 0")), 0);
            EXPECT_EQ(count(QStringLiteral("select count(*) from in_inventori_app")), 0);
            EXPECT_DOUBLE_EQ(stock(10), 10);
        });
    // With the failures gone the same list is still payable, so the earlier attempts changed
    // nothing the refund compares.
    EXPECT_TRUE(cs::refundContainers(*dmData, 1, found).ok);
}

// The folio is the company's own: another company's note of the same folio is
// never found from this one; a folio without pending deposits finds nothing.
TEST_F(Containers, FolioOfTheCompanyInUse)
{
    // Note 2 shares folio 500 with note 1 but belongs to company 2, and folio 501 exists in
    // company 2 alone. Note 4 is in company 1 and has one line in each state other than pending.
    note(2, 500, 2, QDate::currentDate());
    depositLine(2, 1, 11, 5, "300");
    note(3, 501, 2, QDate::currentDate());
    depositLine(3, 1, 11, 1, "60");
    note(4, 502, 1, QDate::currentDate());
    depositLine(4, 1, 10, 1, "50", cs::Devuelto);
    depositLine(4, 2, 10, 1, "50", cs::Repuesto);
    depositLine(4, 3, 10, 1, "50", cs::Vencido);
    struct Case {
        int company, folio;
        int doc; // 0: nothing found
        std::size_t lines;
    };
    // Company 1 gets note 1 and company 2 gets note 2 for the same folio 500. Folio 502 exists but
    // finds nothing, since even its line stored as Vencido is not pending. Folio 0 matches no
    // note.
    for (const Case &c : {Case{1, 500, 1, 2}, Case{2, 500, 2, 1}, Case{1, 501, 0, 0}, Case{1, 502, 0, 0},
                          Case{1, 0, 0, 0}}) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.company).arg(c.folio).toStdString());
        const std::vector<cs::ContainerLine> found = cs::pendingContainers(dmData->dbQXV2(), c.company, c.folio);
        ASSERT_EQ(found.size(), c.lines);
        for (const cs::ContainerLine &l : found)
            EXPECT_EQ(l.idDoc, c.doc);
    }
}

// A note dated exactly the loan's days ago is not overdue yet; a day older it
// is, and its refund is refused without a movement.
TEST_F(Containers, LastDayOfTheLoan)
{
    // Declared outside the loop because the refund below uses the list of the last pass, the
    // overdue one. The age of 6 must therefore stay last.
    std::vector<cs::ContainerLine> found;
    // With five days of loan, a note from five days ago expires today and still counts as in time;
    // one from six days ago expired yesterday.
    for (const auto &[age, overdue] : {std::pair{5, false}, std::pair{6, true}}) {
        SCOPED_TRACE(age);
        main(QStringLiteral("update documents set doc_date = ? where id = 1"), {QDate::currentDate().addDays(-age)});
        found = cs::pendingContainers(dmData->dbQXV2(), 1, 500);
        ASSERT_EQ(found.size(), 2u);
        // The flag comes from the note's date. The lines' stored state is still pending in both
        // passes, which is why they are found at all.
        EXPECT_EQ(found[0].overdue, overdue);
    }
    const cs::Refund r = cs::refundContainers(*dmData, 1, found);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QString::fromUtf8(cs::FolioVencido));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbl_fondocaja")), 0);
}

// Only an overdue line is marked replaced, restocked once; a returned or
// replaced one is refused; a service line is marked without stock.
TEST_F(Containers, ReplacedOnlyWhenOverdue)
{
    // An empty text means the line may be replaced; any other result is the message shown to the
    // user.
    EXPECT_EQ(cs::replaceRefusal(cs::Pendiente),
              QStringLiteral("El folio no se encuentrá vencido. Para reponer es necesario que el folio este vencido."));
    EXPECT_EQ(cs::replaceRefusal(cs::Devuelto), QStringLiteral("El folio ya se encuentra devuelto."));
    EXPECT_EQ(cs::replaceRefusal(cs::Repuesto), QStringLiteral("El folio ya se encuentra repuesto."));
    EXPECT_EQ(cs::replaceRefusal(cs::Vencido), QString());

    // The three lines get their states directly, without a refund or an expiry step, so this test
    // depends on the stored state alone.
    note(5, 600, 1, QDate::currentDate().addDays(-30));
    depositLine(5, 1, 10, 4, "200", cs::Vencido);
    depositLine(5, 2, 13, 1, "10", cs::Vencido);
    depositLine(5, 3, 11, 1, "60", cs::Devuelto);
    const std::vector<cs::ContainerLine> overdue = cs::containersInState(dmData->dbQXV2(), cs::Vencido);
    // The search by state takes no folio or company. The lines of note 1 stay out because they are
    // pending.
    ASSERT_EQ(overdue.size(), 2u);
    const std::vector<cs::ContainerLine> returned = cs::containersInState(dmData->dbQXV2(), cs::Devuelto);
    ASSERT_EQ(returned.size(), 1u);

    // The container's quantity goes back to stock: 10 + 4 = 14.
    ASSERT_EQ(cs::markReplaced(*dmData, overdue[0]), qv::SaveOutcome::Saved);
    EXPECT_DOUBLE_EQ(stock(10), 14);
    // The listed line still says overdue while the stored one is already replaced, so this is
    // reported as a change by someone else and the stock stays at 14.
    EXPECT_EQ(cs::markReplaced(*dmData, overdue[0]), qv::SaveOutcome::ChangedMeanwhile);
    EXPECT_DOUBLE_EQ(stock(10), 14);
    // This line was already listed as returned, so the outcome is Failed, not ChangedMeanwhile,
    // and product 11 is not restocked.
    EXPECT_EQ(cs::markReplaced(*dmData, returned[0]), qv::SaveOutcome::Failed);
    EXPECT_DOUBLE_EQ(stock(11), 10);
    // Product 13 is the f_virtual one: its line is marked, but its stock stays at 10 and no log
    // row is written. Hence one log row for two replacements.
    ASSERT_EQ(cs::markReplaced(*dmData, overdue[1]), qv::SaveOutcome::Saved);
    EXPECT_DOUBLE_EQ(stock(13), 10);
    EXPECT_EQ(count(QStringLiteral("select count(*) from in_inventori_app")), 1);

    const std::vector<cs::ContainerLine> replaced = cs::containersInState(dmData->dbQXV2(), cs::Repuesto);
    ASSERT_EQ(replaced.size(), 2u);
    EXPECT_EQ(replaced[0].folio, 600);
    // Dated 30 days ago plus 5 days of loan gives 25 days ago.
    EXPECT_EQ(replaced[0].expires, QDate::currentDate().addDays(-25));
    EXPECT_EQ(cs::containersInState(dmData->dbQXV2(), cs::Vencido).size(), 0u);
}

// The refund pays what the dialog found and the replacement restocks what the
// list showed: when another till changed the note's pending lines since, nothing
// is paid, marked or restocked. A change to another row goes through.
TEST_F(Containers, AnotherTillChangedTheLinesSinceTheyWereFound)
{
    struct Case {
        const char *meanwhile;
        const char *sql;
        bool refunded;
    };
    // The first three cases change the pending lines themselves and must block the refund. The
    // last one changes the stock of a product, which is not part of what was found, so the refund
    // goes ahead.
    for (const Case &c : {
             Case{"the first line refunded", "update documents_parts set b_tarifa_prestamo = 1 where id_doc = 1 and seq = 1", false},
             Case{"a deposit raised", "update documents_parts set total = 120 where id_doc = 1 and seq = 1", false},
             Case{"a deposit added", "insert into documents_parts (id_doc, seq, id_prod, qty, desc_short, precio_real, "
                                     "total, b_prestamo_p, b_tarifa_prestamo) values (1, 4, 11, 1, 'ENVASE 11', 60, 60, 1, 0)",
                  false},
             Case{"the container sold", "update products set inv_qty = inv_qty - 1 where id = 10", true},
         }) {
        SCOPED_TRACE(c.meanwhile);
        const std::vector<cs::ContainerLine> found = cs::pendingContainers(dmData->dbQXV2(), 1, 500);
        ASSERT_EQ(found.size(), 2u);
        // The change has to fall between the search and the refund; earlier, the list would
        // already include it.
        otherTill(QString::fromLatin1(c.sql));
        // Stock and lines are read after the other till's change, so the checks measure the refund
        // alone. When a container is sold, stock drops from 10 to 9 and the refund must bring it
        // to 11, not 12.
        const double stockLeft = stock(10);
        const QString lines = linesOfTheNote();
        const cs::Refund r = cs::refundContainers(*dmData, 1, found);
        EXPECT_EQ(r.ok, c.refunded) << qPrintable(r.message);
        if (c.refunded) {
            EXPECT_EQ(r.amount, *Currency::fromString(u"160"));
            EXPECT_DOUBLE_EQ(stock(10), stockLeft + 2);
        } else {
            EXPECT_TRUE(r.changedMeanwhile);
            EXPECT_EQ(r.message, qv::ChangedMeanwhileMessage);
            EXPECT_EQ(count(QStringLiteral("select count(*) from tbl_fondocaja")), 0);
            EXPECT_EQ(count(QStringLiteral("select count(*) from in_inventori_app")), 0);
            EXPECT_DOUBLE_EQ(stock(10), stockLeft);
            EXPECT_EQ(linesOfTheNote(),
                      lines);
        }
        // Puts note 1 back for the next case: the added line goes, the raised total returns to
        // 100, and the state and movement link are cleared. Stock is not reset, which is another
        // reason to compare it with stockLeft. A new case that touches other columns needs its own
        // undo here.
        main(QStringLiteral("delete from documents_parts where id_doc = 1 and seq = 4"));
        main(QStringLiteral("update documents_parts set b_tarifa_prestamo = 0, total = iif(seq = 1, 100, total), "
                            "id_salidaefectivo = 0 where id_doc = 1 and seq in (1, 2)"));
        main(QStringLiteral("delete from tbl_fondocaja"));
        main(QStringLiteral("delete from in_inventori_app"));
    }

    note(5, 600, 1, QDate::currentDate().addDays(-30));
    depositLine(5, 1, 10, 4, "200", cs::Vencido);
    // State 2 means another till already replaced the line. In the second case the state is
    // untouched but the quantity is 5 instead of the listed 4, so restocking the listed amount
    // would no longer fit the stored line.
    for (const char *meanwhile : {"update documents_parts set b_tarifa_prestamo = 2 where id_doc = 5",
                                  "update documents_parts set qty = 5 where id_doc = 5"}) {
        SCOPED_TRACE(meanwhile);
        const std::vector<cs::ContainerLine> listed = cs::containersInState(dmData->dbQXV2(), cs::Vencido);
        ASSERT_EQ(listed.size(), 1u);
        otherTill(QString::fromLatin1(meanwhile));
        const double stockLeft = stock(10);
        EXPECT_EQ(cs::markReplaced(*dmData, listed[0]), qv::SaveOutcome::ChangedMeanwhile);
        EXPECT_DOUBLE_EQ(stock(10), stockLeft);
        EXPECT_EQ(count(QStringLiteral("select count(*) from in_inventori_app")), 0);
        // Returns the line to state 3, Vencido, and quantity 4, so the next pass finds it in the
        // overdue list again.
        main(QStringLiteral("update documents_parts set b_tarifa_prestamo = 3, qty = 4 where id_doc = 5"));
    }
}

} // namespace
