// The product movement report: one row of each kind of movement, signed, named
// and dated as the six sources give them, with bound dates and names.

#include "inventory/kardex/Kardex.h"
#include "inventory_fixture.h"

#include <algorithm>
#include <tuple>

using namespace qv::inventory;

namespace {

// Seeds one product's movements in the main database, rebuilds its movement report into a local
// table and compares the rows read back. The seeded rows are shared by the tests, so the expected
// counts and sums depend on them: November 2026 holds ten movements of product 40 and October one
// more. A test that adds or removes movements does so before it rebuilds. The rows a run hands to
// the grid are also compared with those stored in the table.
class KardexReport : public qvtest::EntryFixture
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        // The cost of 50 is the unit price expected on the direct adjustment, which has no price
        // of its own.
        product(40, 10, "50");
        main(QStringLiteral("update products set desc_short = 'MARTILLO O''BRIEN' where id = 40"));
        // Product 41 is a kit. The report is run for product 40, which must turn up through the
        // kit's parts.
        product(41, 0, "100", 1, QStringLiteral("f_is_kit = 1"));
        main(QStringLiteral("insert into cat_employees (id, name) values (5, 'LUPITA')"));
        main(QStringLiteral("insert into cat_provs (id, name, rfc) values (7, 'FERRETERA O''BRIEN', 'FOB010101AAA')"));
        main(QStringLiteral("insert into cat_clients (id, name) values (8, 'JUAN O''BRIEN')"));
        // Entries: one listed by its movement date with its capture date, a return re-entry and one without the mark.
        for (const auto &[id, returned, movement] :
             {std::tuple{70, QVariant(0), "2026-11-10"}, std::tuple{71, QVariant(1), "2026-11-10"},
              std::tuple{72, QVariant(), "2026-11-10"}, std::tuple{73, QVariant(0), "2026-10-05"}})
            main(QStringLiteral("insert into depot_in (id, id_prov, bill_no, date_movement, date_create, time_create, "
                                "id_user, b_devolucion) values (?, 7, ?, ?, '2026-11-09', '08:00:00', 5, ?)"),
                 {id, QStringLiteral("F-%1").arg(id), QString::fromLatin1(movement), returned});
        // The four entries have equal lines, so only their headers decide which are listed. In
        // November that is 70 alone: 71 is marked as a return, 72 has a null mark and 73 moved in
        // October.
        for (int id : {70, 71, 72, 73})
            main(QStringLiteral("insert into depot_in_items (id_in, id_product, qty, price, tax, total, desc_) "
                                "values (?, 40, 5, 100, 16, 580, 'MARTILLO O''BRIEN')"),
                 {id});
        // An output has no client or supplier: its id serves as document number and its notes as
        // the counterpart.
        main(QStringLiteral("insert into depot_out (id, date_movement, date_create, time_create, id_user, notes) "
                            "values (80, '2026-11-11', '2026-11-11', '09:00:00', 5, 'A SUCURSAL NORTE')"));
        main(QStringLiteral("insert into depot_out_items (id_out, id_product, qty, price, tax, total, desc_) "
                            "values (80, 40, 2, 100, 16, 232, 'MARTILLO O''BRIEN')"));
        // Sales documents: a paid note, a cancelled one, a return and a pending note with a kit.
        for (const auto &[id, cls, status, no, time] :
             {std::tuple{90, 0, 1, 1001, "10:00:00"}, std::tuple{91, 0, 2, 1002, "11:00:00"},
              std::tuple{92, 6, 3, 5, "12:00:00"}, std::tuple{93, 0, 0, 1003, "13:00:00"}})
            main(QStringLiteral("insert into documents (id, id_class, id_status, doc_no, doc_date, doc_time, id_user, "
                                "id_client) values (?, ?, ?, ?, '2026-11-12', ?, 5, 8)"),
                 {id, cls, status, no, QString::fromLatin1(time)});
        // The last value is b_devuelto. On note 90 it is 0, which adds "(NO SE REINTEGRÓ)" to the
        // name; cancelled note 91 has 1 and goes without it. Document 92 is of class 6, a return,
        // so its 2 units count as positive.
        for (const auto &[doc, qty, returned] : {std::tuple{90, 3, 0}, std::tuple{91, 1, 1}, std::tuple{92, 2, 1}})
            main(QStringLiteral("insert into documents_parts (id, id_doc, seq, id_prod, qty, price, tax, total, "
                                "desc_short, b_devuelto) values (?, ?, 1, 40, ?, 100, 16, ?, 'MARTILLO O''BRIEN', ?)"),
                 {doc * 10, doc, qty, 116 * qty, returned});
        main(
            QStringLiteral("insert into documents_parts (id, id_doc, seq, id_prod, qty, price, tax, total, desc_short, "
                           "b_devuelto) values (931, 93, 1, 41, 1, 200, 32, 232, 'KIT', 0)"));
        // The note sells one kit but takes 4 units of product 40, so the report shows -4. The unit
        // price on that row is the kit's, 200 + 32 = 232.
        main(QStringLiteral("insert into documents_kit (id_doc, id_producto, qty, seq, desc_) "
                            "values (93, 40, 4, 1, 'PARTE O''BRIEN')"));
        // The kind picks name and sign: 1 gives back a unit for a cancellation, 2 for goods put
        // back at pick-up, and 0 takes one off a return. Rows of kind 1 and 2 show their own date
        // and time. Document 92's own November 20 must not appear in the report.
        for (const auto &[doc, kind, date, time] :
             {std::tuple{91, 1, "2026-11-14", "16:00:00"}, std::tuple{92, 0, "2026-11-20", "17:00:00"},
              std::tuple{90, 2, "2026-11-16", "18:00:00"}})
            main(QStringLiteral(
                     "insert into documents_devueltos (id_producto, qty, unitario, total, desc_short, id_doc, "
                     "id_user, b_tipo, date_, time_) values (40, 1, 116, 116, 'MARTILLO O''BRIEN', ?, 5, ?, "
                     "?, ?)"),
                 {doc, kind, QString::fromLatin1(date), QString::fromLatin1(time)});
        main(QStringLiteral("insert into in_inventori_app (id_producto, qty, id_user, date_, time_, str_phone) "
                            "values (40, 7, 5, '2026-11-15', '19:00:00', 'APP-1')"));
    }
    std::vector<KardexRow> rebuilt(const QDate &from, const QDate &to)
    {
        // A rebuild replaces what the local table held, so the rows read next belong to this range
        // alone. The check is an EXPECT because GoogleTest's ASSERT macros cannot be used in a
        // function that returns a value.
        const KardexLoad load = rebuildKardex(dmData->dbQXV2(), dmData->dbLocal(), 40, from, to);
        EXPECT_TRUE(load.done) << qPrintable(load.message);
        return readKardex(dmData->dbLocal());
    }
};

TEST_F(KardexReport, EverySourceSignedAndNamed)
{
    const std::vector<KardexRow> rows = rebuilt(QDate(2026, 11, 1), QDate(2026, 11, 30));
    using Row = std::tuple<QString, double, QString, QDate, QTime, QString, QString>;
    const QDate nov12(2026, 11, 12);
    const std::vector<Row> expected = {
        {QStringLiteral("ENTRADA"), 5, QStringLiteral("F-70"), QDate(2026, 11, 9), QTime(8, 0),
         QStringLiteral("116.00"), QStringLiteral("FERRETERA O'BRIEN")},
        {QStringLiteral("SALIDA"), -2, QStringLiteral("80"), QDate(2026, 11, 11), QTime(9, 0), QStringLiteral("116.00"),
         QStringLiteral("A SUCURSAL NORTE")},
        {QStringLiteral("NOTA DE VENTA PAGADO (NO SE REINTEGRÓ)"), -3, QStringLiteral("1001"), nov12, QTime(10, 0),
         QStringLiteral("116.00"), QStringLiteral("JUAN O'BRIEN")},
        {QStringLiteral("NOTA DE VENTA CANCELADO"), -1, QStringLiteral("1002"), nov12, QTime(11, 0),
         QStringLiteral("116.00"), QStringLiteral("JUAN O'BRIEN")},
        {QStringLiteral("DEVOLUCIÓN"), 2, QStringLiteral("5"), nov12, QTime(12, 0), QStringLiteral("116.00"),
         QStringLiteral("JUAN O'BRIEN")},
        // The kind-0 return row carries its document's date and time.
        {QStringLiteral("DEVOLUCIÓN"), -1, QStringLiteral("5"), nov12, QTime(12, 0), QStringLiteral("116.00"),
         QStringLiteral("JUAN O'BRIEN")},
        {QStringLiteral("NOTA DE VENTA PENDIENTE (NO SE REINTEGRÓ)"), -4, QStringLiteral("1003"), nov12, QTime(13, 0),
         QStringLiteral("232.00"), QStringLiteral("JUAN O'BRIEN")},
        {QStringLiteral("SE REINTEGRÓ POR CANCELACIÓN"), 1, QStringLiteral("1002"), QDate(2026, 11, 14), QTime(16, 0),
         QStringLiteral("116.00"), QStringLiteral("JUAN O'BRIEN")},
        {QStringLiteral("AJUSTE DIRECTO"), 7, QStringLiteral("S/D"), QDate(2026, 11, 15), QTime(19, 0),
         QStringLiteral("50.00"), QStringLiteral("APP-1")},
        {QStringLiteral("SE PASÓ A RECOGER Y SE REINTEGRÓ"), 1, QStringLiteral("1001"), QDate(2026, 11, 16),
         QTime(18, 0), QStringLiteral("116.00"), QStringLiteral("JUAN O'BRIEN")},
    };
    std::vector<Row> got;
    for (const KardexRow &r : rows)
        got.emplace_back(r.documento, r.qty, r.docNo, r.date, r.time, r.unitario.toString(2), r.clienteProv);
    std::vector<Row> want = expected;
    // Rows of one date and time come in no fixed order.
    std::sort(got.begin(), got.end());
    // Both sides are sorted by the whole tuple, which starts with the document name, so this
    // comparison says nothing about date order. The loop below checks that on the unsorted rows.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(QDateTime(rows[i - 1].date, rows[i - 1].time), QDateTime(rows[i].date, rows[i].time));
    // The terms follow the expected rows in order and come to 5.
    EXPECT_DOUBLE_EQ(kardexNet(rows), 5 - 2 - 3 - 1 + 2 - 1 - 4 + 1 + 7 + 1);
    for (const KardexRow &r : rows)
        EXPECT_EQ(r.usuario, QStringLiteral("LUPITA")) << qPrintable(r.documento);
}

// An empty side of the range is open; both empty keep the table as it was; a
// range without movements sums to 0.
TEST_F(KardexReport, RangeSides)
{
    EXPECT_EQ(rebuilt(QDate(), QDate(2026, 11, 30)).size(), 11u); // the October entry as well
    // The units given back on November 14 and 16 do not count here although they are later than
    // the 13th: their notes are of the 12th.
    EXPECT_EQ(rebuilt(QDate(2026, 11, 13), QDate()).size(), 1u);  // only the adjustment, up to today
    // Has to follow the rebuild above, whose single row is what the table must still hold.
    KardexLoad none = rebuildKardex(dmData->dbQXV2(), dmData->dbLocal(), 40, QDate(), QDate());
    EXPECT_FALSE(none.done);
    EXPECT_EQ(none.message, QString::fromUtf8(NoCutDates));
    EXPECT_EQ(readKardex(dmData->dbLocal()).size(), 1u);
    // The grid then shows the table as it stood.
    EXPECT_EQ(shownKardex(none, dmData->dbLocal()).size(), 1u);
    // Unlike a call without dates, a range that finds nothing is a finished run and leaves the
    // table empty.
    const std::vector<KardexRow> empty = rebuilt(QDate(2025, 1, 1), QDate(2025, 1, 31));
    EXPECT_TRUE(empty.empty());
    EXPECT_DOUBLE_EQ(kardexNet(empty), 0);
}

// A source whose query fails is named; the other five still load.
TEST_F(KardexReport, FailingSourceIsToldOthersLoad)
{
    unprepared(QStringLiteral("drop table in_inventori_app"));
    const KardexLoad load =
        rebuildKardex(dmData->dbQXV2(), dmData->dbLocal(), 40, QDate(2026, 11, 1), QDate(2026, 11, 30));
    // A finished run may still be incomplete: done stays true, and failedSources and the message
    // tell what is absent.
    EXPECT_TRUE(load.done);
    EXPECT_EQ(load.failedSources, QStringList{kardexSourceName(KardexSource::Adjustments)});
    EXPECT_TRUE(load.message.startsWith(QString::fromUtf8(KardexSourcesFailed)));
    // The ten November movements less the adjustment.
    EXPECT_EQ(readKardex(dmData->dbLocal()).size(), 9u);
}

// The grid shows the rows the run wrote without reading the table again: they
// must be the table's rows, value for value, in the display query's order.
// Texts that need care on the way in (quotes, a backslash, a line break, a
// character outside the basic plane, an empty counterpart), a fraction of a
// unit and a price of four decimals.
TEST_F(KardexReport, ShownRowsAreTheTableRows)
{
    // The last character takes two UTF-16 units in a QString, so a step that handled units one by
    // one could split it.
    const QString notes = QStringLiteral("CAJA \"GRANDE\" C:\\ALMACÉN\nFILA 2 \U0001F529");
    main(QStringLiteral("insert into depot_out (id, date_movement, date_create, time_create, id_user, notes) "
                        "values (81, '2026-11-03', '2026-11-03', '07:30:15', 5, ?)"),
         {notes});
    // 0.125 x 10.1234 is 1.265425, stored as 1.2654 to four decimals.
    main(QStringLiteral("insert into depot_out_items (id_out, id_product, qty, price, tax, total, desc_) "
                        "values (81, 40, 0.125, 10.1234, 0, 1.2654, 'MARTILLO O''BRIEN')"));
    // No id_client is given, so the counterpart must come out null. The date and time equal those
    // of note 90, which makes a tie in the order.
    main(QStringLiteral("insert into documents (id, id_class, id_status, doc_no, doc_date, doc_time, id_user) "
                        "values (94, 0, 1, 1004, '2026-11-12', '10:00:00', 5)"));
    main(QStringLiteral("insert into documents_parts (id, id_doc, seq, id_prod, qty, price, tax, total, desc_short, "
                        "b_devuelto) values (940, 94, 1, 40, 1, 100, 16, 116, 'MARTILLO', 1)"));
    KardexLoad load = rebuildKardex(dmData->dbQXV2(), dmData->dbLocal(), 40, QDate(2026, 11, 1), QDate(2026, 11, 30));
    ASSERT_TRUE(load.done) << qPrintable(load.message);
    const std::vector<KardexRow> shown = shownKardex(load, dmData->dbLocal());
    const std::vector<KardexRow> table = readKardex(dmData->dbLocal());
    using Row = std::tuple<QDate, QTime, QString, QString, double, QString, qint64, qint64, QString, QString, bool>;
    // Money is compared by its raw integer, so no decimal is lost to formatting. The null flag has
    // its own place because a null QString compares equal to an empty one.
    const auto tuples = [](const std::vector<KardexRow> &rows) {
        std::vector<Row> out;
        for (const KardexRow &r : rows)
            out.emplace_back(r.date, r.time, r.docNo, r.documento, r.qty, r.desc, r.unitario.raw(), r.total.raw(),
                             r.usuario, r.clienteProv, r.clienteProv.isNull());
        return out;
    };
    const std::vector<Row> fromRun = tuples(shown), fromTable = tuples(table);
    // The ten November movements plus output 81 and note 1004.
    ASSERT_EQ(fromRun.size(), 12u);
    for (std::size_t i = 1; i < fromRun.size(); ++i)
        EXPECT_LE(QDateTime(std::get<0>(fromRun[i - 1]), std::get<1>(fromRun[i - 1])),
                  QDateTime(std::get<0>(fromRun[i]), std::get<1>(fromRun[i])));
    // Rows of one date and time may come in another order from the table.
    std::vector<Row> a = fromRun, b = fromTable;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    // Output 81 of November 3 is the earliest movement. fromRun itself was never sorted here, only
    // its copy, so its front is still the first row shown.
    const Row &first = fromRun.front();
    EXPECT_EQ(std::get<0>(first), QDate(2026, 11, 3));
    EXPECT_EQ(std::get<1>(first), QTime(7, 30, 15));
    EXPECT_EQ(std::get<9>(first), notes);
    EXPECT_DOUBLE_EQ(std::get<4>(first), -0.125);
    // Raw amounts count ten-thousandths: 10.1234 is 101234.
    EXPECT_EQ(std::get<6>(first), 101234);
    EXPECT_EQ(std::get<7>(first), 12654);
    const auto noClient =
        std::find_if(table.begin(), table.end(), [](const KardexRow &r) { return r.docNo == "1004"; });
    // Stops the test before the iterator is dereferenced if the note is not in the table.
    ASSERT_NE(noClient, table.end());
    EXPECT_TRUE(noClient->clienteProv.isNull());
    // b_devuelto is 1 on this paid note, so the name lacks the "(NO SE REINTEGRÓ)" that note 1001
    // carries.
    EXPECT_EQ(noClient->documento, QStringLiteral("NOTA DE VENTA PAGADO"));
}

} // namespace

namespace {

// More movements than one block of the table's rows: every one is kept, with its values.
TEST_F(KardexReport, ManyMovementsKeptWhole)
{
    // i runs from 0 to 249, giving quantities 1 to 250. The dates go round 28 days: i = 27 falls
    // on December 28 and i = 28 on December 1 again.
    main(QStringLiteral("execute block as declare i integer = 0; begin while (i < 250) do begin "
                        "insert into in_inventori_app (id_producto, qty, id_user, date_, time_, str_phone) "
                        "values (40, :i + 1, 5, dateadd(mod(:i, 28) day to date '2026-12-01'), '08:00:00', 'APP'); "
                        "i = i + 1; end end"));
    const std::vector<KardexRow> rows = rebuilt(QDate(2026, 12, 1), QDate(2026, 12, 31));
    ASSERT_EQ(rows.size(), 250u);
    // 1 + 2 + ... + 250 = 31375. No two quantities are equal, so one row lost and another doubled
    // would keep the count of 250 but change this sum.
    EXPECT_DOUBLE_EQ(kardexNet(rows), 250.0 * 251 / 2);
    EXPECT_EQ(rows.front().date, QDate(2026, 12, 1));
    EXPECT_EQ(rows.back().date, QDate(2026, 12, 28));
    EXPECT_EQ(rows.back().documento, QStringLiteral("AJUSTE DIRECTO"));
}

} // namespace
