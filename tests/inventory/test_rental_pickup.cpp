// The rental pick-up list: which lines are listed when, and marking one picked
// up, which puts its goods back once however often it is marked.

#include "inventory/rentals/RentalPickup.h"
#include "inventory_fixture.h"
#include "OtherTill.h"

using namespace qv::inventory;

namespace {

class RentalPickup : public qvtest::EntryFixture
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        dmData->FIdUser = 1;
        product(40, 3, "50");
        main(QStringLiteral("insert into cat_clients (id, name) values (8, 'JUAN O''BRIEN')"));
        const QDate today = QDate::currentDate();
        // A note due yesterday, one due tomorrow, a cancelled note and an order: only the first two are rentals out.
        for (const auto &[id, cls, status, due] :
             {std::tuple{100, 0, 0, today.addDays(-1)}, std::tuple{101, 0, 1, today.addDays(1)},
              std::tuple{102, 0, 2, today.addDays(2)}, std::tuple{103, 2, 0, today.addDays(3)}})
            main(
                QStringLiteral("insert into documents (id, id_class, id_status, id_client, date_recoger, time_recoger, "
                               "notas_) values (?, ?, ?, 8, ?, '17:30:00', 'PORTON AZUL')"),
                {id, cls, status, due});
        for (int doc : {100, 101, 102, 103})
            main(QStringLiteral("insert into documents_parts (id, id_doc, seq, id_prod, qty, desc_short, "
                                "b_renta_activa) values (?, ?, 1, 40, 2, 'ANDAMIO', 1)"),
                 {doc * 10, doc});
    }
};

TEST_F(RentalPickup, ListedByDueDate)
{
    const QDate today = QDate::currentDate();
    const std::vector<PickupLine> due = pickupLines(dmData->dbQXV2(), std::nullopt);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].id, 1000);
    EXPECT_EQ(due[0].client, QStringLiteral("JUAN O'BRIEN"));
    EXPECT_EQ(due[0].notes, QStringLiteral("PORTON AZUL"));
    EXPECT_EQ(due[0].time, QTime(17, 30));
    const std::vector<PickupLine> tomorrow = pickupLines(dmData->dbQXV2(), today.addDays(1));
    ASSERT_EQ(tomorrow.size(), 1u);
    EXPECT_EQ(tomorrow[0].id, 1010);
    EXPECT_TRUE(pickupLines(dmData->dbQXV2(), today.addDays(2)).empty());
    EXPECT_EQ(pickupDates(dmData->dbQXV2()), (std::vector<QDate>{today.addDays(-1), today.addDays(1)}));
}

// Marking 2 units raises the stock by 2, closes the line and records a free
// return of type 2 dated now; marking it again changes nothing.
TEST_F(RentalPickup, MarkOnce)
{
    const PickupLine line = pickupLines(dmData->dbQXV2(), std::nullopt).at(0);
    ASSERT_EQ(markPickedUp(*dmData, line, 1), PickupOutcome::Marked);
    EXPECT_DOUBLE_EQ(product(40, "inv_qty").toDouble(), 5);
    EXPECT_EQ(mainValue(QStringLiteral("select b_renta_activa from documents_parts where id = 1000")).toInt(), 0);
    QSqlQuery q =
        qv::run(dmData->dbQXV2(), QStringLiteral("select id_producto, qty, unitario, total, desc_short, id_doc, "
                                                 "id_user, b_tipo, date_ from documents_devueltos"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 40);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 2);
    EXPECT_EQ(qv::Currency::fromVariant(q.value(2)), qv::Currency());
    EXPECT_EQ(qv::Currency::fromVariant(q.value(3)), qv::Currency());
    EXPECT_EQ(qv::dbText(q.value(4)), QStringLiteral("ANDAMIO"));
    EXPECT_EQ(q.value(5).toInt(), 100);
    EXPECT_EQ(q.value(7).toInt(), 2);
    EXPECT_EQ(q.value(8).toDate(), QDate::currentDate());
    EXPECT_FALSE(q.next());
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from bitacora where use_tipo = 15 and motivo = ?"),
                        {QStringLiteral("SE RECOGIERON 2 PRODUCTO(S) CON EL CLIENTE JUAN O'BRIEN")})
                  .toInt(),
              1);

    EXPECT_EQ(markPickedUp(*dmData, line, 1), PickupOutcome::ChangedMeanwhile);
    EXPECT_DOUBLE_EQ(product(40, "inv_qty").toDouble(), 5);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_devueltos")).toInt(), 1);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from bitacora where use_tipo = 15")).toInt(), 1);
    EXPECT_TRUE(pickupLines(dmData->dbQXV2(), std::nullopt).empty());
    EXPECT_EQ(pickupDates(dmData->dbQXV2()), std::vector<QDate>{QDate::currentDate().addDays(1)});
}

// The line is listed, then another till cancels its note, changes the rented
// quantity or picks it up first: marking it here puts nothing back and records
// no return. Another till's sale of the same product changes nothing here.
TEST_F(RentalPickup, AnotherTillChangedTheLineSinceItWasListed)
{
    struct Case {
        const char *meanwhile;
        bool marked;
    };
    for (const Case &c : {Case{"update documents set id_status = 2 where id = 100", false},
                          Case{"update documents_parts set qty = 3 where id = 1000", false},
                          Case{"update documents_parts set b_renta_activa = 0 where id = 1000", false},
                          Case{"update products set inv_qty = inv_qty - 1 where id = 40", true}}) {
        SCOPED_TRACE(c.meanwhile);
        const PickupLine line = pickupLines(dmData->dbQXV2(), std::nullopt).at(0);
        qvtest::otherTill(QString::fromLatin1(c.meanwhile));
        const double stockLeft = product(40, "inv_qty").toDouble();
        EXPECT_EQ(markPickedUp(*dmData, line, 1), c.marked ? PickupOutcome::Marked : PickupOutcome::ChangedMeanwhile);
        EXPECT_DOUBLE_EQ(product(40, "inv_qty").toDouble(), stockLeft + (c.marked ? 2 : 0));
        EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_devueltos")).toInt(), c.marked ? 1 : 0);
        main(QStringLiteral("update documents set id_status = 0 where id = 100"));
        main(QStringLiteral("update documents_parts set qty = 2, b_renta_activa = 1 where id = 1000"));
        main(QStringLiteral("delete from documents_devueltos"));
    }
}

} // namespace
