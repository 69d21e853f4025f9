// Rentals of a product: the month's bookings as one-day events, and pending
// rental stock put back once.

#include "OtherTill.h"
#include "TestDb.h"
#include "accounts/rentals/RentalCalendar.h"
#include "test_working_copy_fixture.h"

using namespace qv::acct;

namespace {

// Exercises the month helpers, a product's rental bookings read as calendar events, and the
// putting back of pending rental stock, on a real database. The fixture signs user 1 in and adds
// product 40 with 3 units in stock, and the database tests seed their own rows around that
// product. Bookings are read by product and date range, while pending stock is first listed and
// then applied row by row. The stock tests hinge on the listed copy of a row being compared with
// the stored one when it is applied.
class RentalCalendar : public qvtest::SaleFixture
{
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        dmData->FIdUser = 1;
        // The 3 units are the base of the stock checks below: 3 while nothing is applied, 3 + 4 =
        // 7 afterwards.
        addProduct({40, QStringLiteral("ANDAMIO"), 3});
    }
};

TEST(RentalMonth, NamesAndRanges)
{
    // Months 0 and 13 sit just outside the range 1 to 12 and give an empty name.
    for (const auto &[month, name] : {std::pair{1, "ENERO"}, std::pair{9, "SEPTIEMBRE"}, std::pair{12, "DICIEMBRE"},
                                      std::pair{0, ""}, std::pair{13, ""}})
        EXPECT_EQ(monthName(month), QString::fromLatin1(name)) << month;
    // The last day has to follow the calendar: 28 in February 2026, 29 in the leap year 2028, and
    // 31 December without slipping into the next year.
    for (const auto &[day, last] :
         {std::pair{QDate(2026, 2, 10), QDate(2026, 2, 28)}, std::pair{QDate(2028, 2, 29), QDate(2028, 2, 29)},
          std::pair{QDate(2026, 12, 31), QDate(2026, 12, 31)}}) {
        EXPECT_EQ(monthOf(day).first, QDate(day.year(), day.month(), 1));
        EXPECT_EQ(monthOf(day).second, last);
    }
    EXPECT_EQ(rentalLabelColour(), QColor(215, 186, 9));
}

// Two bookings of one day are two events of that day; lines not at a rental
// rate and bookings outside the range are not shown.
TEST_F(RentalCalendar, BookingsAsEvents)
{
    main(QStringLiteral("insert into cat_clients (id, name) values (8, 'ANA')"));
    main(QStringLiteral("insert into cat_clients (id, name) values (9, 'BETO')"));
    for (const auto &[id, client, date] :
         {std::tuple{1, 8, "2026-12-05"}, std::tuple{2, 9, "2026-12-05"}, std::tuple{3, 8, "2027-01-02"}})
        main(QStringLiteral("insert into tbl_espera (id, id_cliente, date_e) values (?, ?, ?)"),
             {id, client, QString::fromLatin1(date)});
    // Each tuple is booking, line, quantity and rental mark. The line of 9 units has mark 0, so it
    // must add neither an event nor its quantity to booking 1.
    for (const auto &[espera, seq, qty, rental] :
         {std::tuple{1, 1, 2, 1}, std::tuple{1, 2, 9, 0}, std::tuple{2, 1, 3, 1}, std::tuple{3, 1, 1, 1}})
        main(QStringLiteral("insert into tbl_espera_items (id_espera, seq, id_prod, qty, b_tarifarenta) "
                            "values (?, ?, 40, ?, ?)"),
             {espera, seq, qty, rental});
    // Any day of the month gives the whole month, so 16 December yields 1 to 31 December and
    // booking 3, on 2 January, falls outside.
    const auto [first, last] = monthOf(QDate(2026, 12, 16));
    const std::vector<RentalEvent> events = rentalEvents(dmData->dbQXV2(), 40, first, last);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, 1);
    EXPECT_EQ(events[1].id, 2);
    // The caption carries the client's name and the quantity at the rental rate: 2, not 2 + 9 =
    // 11.
    EXPECT_EQ(events[0].caption, QStringLiteral("Cliente : ANA # : 2"));
    EXPECT_EQ(events[1].caption, QStringLiteral("Cliente : BETO # : 3"));
    for (const RentalEvent &e : events) {
        EXPECT_EQ(e.start, QDate(2026, 12, 5));
        // This is the label colour of the month test packed with red in the lowest byte: 215 + 186
        // * 256 + 9 * 65536 = 637655.
        EXPECT_EQ(e.labelColor, 637655);
        EXPECT_EQ(e.options, 3);
        EXPECT_EQ(e.typeDate, 5);
    }
}

// Applied twice, a pending row adds its listed quantity once; a row another
// till changed or applied since it was listed adds nothing; a failing update
// leaves it pending with no audit row.
TEST_F(RentalCalendar, PendingStockAppliedOnce)
{
    main(QStringLiteral("insert into tbl_inventario_x_actualizar (id, id_producto, qty, desc_, date_captura, max_date, "
                        "b_finalizado) values (70, 40, 4, 'ANDAMIO', '2026-12-01', '2026-12-08', 0)"));
    std::vector<PendingStock> rows = pendingStock(dmData->dbQXV2(), 40);
    ASSERT_EQ(rows.size(), 1u);
    // One copy of the listed row serves every call on row 70, so what is stored is compared with
    // what the user saw and not with a fresh reading.
    const PendingStock row = rows[0];
    for (const char *meanwhile : {"update tbl_inventario_x_actualizar set qty = 6 where id = 70",
                                  "update tbl_inventario_x_actualizar set b_finalizado = 1 where id = 70"}) {
        SCOPED_TRACE(meanwhile);
        qvtest::otherTill(QString::fromLatin1(meanwhile));
        EXPECT_EQ(applyPendingStock(*dmData, 40, row, 1), ApplyOutcome::ChangedMeanwhile);
        EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select inv_qty from products where id = 40")).toDouble(), 3);
        EXPECT_EQ(mainValue(QStringLiteral("select count(*) from in_inventori_app")).toInt(), 0);
        // Puts the stored row back as it was listed, so the next change is tested alone and the
        // good apply further down finds a match.
        main(QStringLiteral("update tbl_inventario_x_actualizar set qty = 4, b_finalizado = 0 where id = 70"));
    }
    EXPECT_EQ(applyPendingStock(*dmData, 40, row, 1), ApplyOutcome::Applied);
    // The row is finished by now, so the same copy is refused and the stock stays at 7 instead of
    // reaching 11.
    EXPECT_EQ(applyPendingStock(*dmData, 40, row, 1), ApplyOutcome::ChangedMeanwhile);
    EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select inv_qty from products where id = 40")).toDouble(), 7);
    EXPECT_TRUE(pendingStock(dmData->dbQXV2(), 40).empty());
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from in_inventori_app where id_producto = 40 and qty = 4 "
                                       "and str_phone = 'S/D' and id_user = 1"))
                  .toInt(),
              1);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from bitacora where use_tipo = 15 and motivo = ?"),
                        {QStringLiteral("SE MODIFICÓ PRODUCTO : ANDAMIO")})
                  .toInt(),
              1);

    // A second row is needed because row 70 is finished and no longer listed.
    main(QStringLiteral("insert into tbl_inventario_x_actualizar (id, id_producto, qty, desc_, b_finalizado) "
                        "values (71, 40, 2, 'ANDAMIO', 0)"));
    unprepared(QStringLiteral("create exception E_NO_STOCK 'sin cambios'"));
    // The trigger raises only when the stock figure really changes, which makes the stock update
    // itself the statement that fails.
    unprepared(QStringLiteral("create trigger products_no_stock for products before update as begin "
                              "if (new.inv_qty <> old.inv_qty) then exception E_NO_STOCK; end"));
    EXPECT_EQ(applyPendingStock(*dmData, 40, pendingStock(dmData->dbQXV2(), 40).at(0), 1), ApplyOutcome::Failed);
    EXPECT_EQ(pendingStock(dmData->dbQXV2(), 40).size(), 1u);
    // The one entry left is that of row 70; the failed apply must not add a second.
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from bitacora where use_tipo = 15")).toInt(), 1);
}

} // namespace
