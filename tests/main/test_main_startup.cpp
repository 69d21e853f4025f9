// The data steps of the main window's start-up: service addresses, reports,
// loans and lot stock, on real databases.

#include "TestDb.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"
#include "main/startup/MainStartup.h"

#include <QFile>

using namespace qv::mainwin;

namespace {

class MainStartup : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        connectMain();
    }
    void main(const QString &sql, const QVariantList &values = {}) { qvtest::exec(dmData->dbQXV2(), sql, values); }
    int urlCount() { return qvtest::localValue(QStringLiteral("select count(*) from tbl_urlservices")).toInt(); }
};

} // namespace

// Entries are kept in order with blanks in the address; a bad number or a missing "=" is skipped and logged.
TEST_F(MainStartup, ServiceAddressListSkipsBadEntries)
{
    struct Case {
        const char *list;
        std::vector<std::pair<int, QString>> expected;
    };
    const Case cases[] = {
        {"1=https://a.mx/x[9=https://b.mx/y", {{1, "https://a.mx/x"}, {9, "https://b.mx/y"}}},
        {"2=https://a.mx/?q=1[", {{2, "https://a.mx/?q=1"}}},
        {"x=https://a.mx[3=https://b.mx", {{3, "https://b.mx"}}},
        {"https://sin-numero.mx[4= https://c.mx ", {{4, " https://c.mx "}}},
        {"1.5=https://d.mx", {}},
    };
    for (const Case &c : cases) {
        const auto got = parseServiceAddresses(QString::fromLatin1(c.list));
        ASSERT_EQ(got.size(), c.expected.size()) << c.list;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].id, c.expected[i].first) << c.list;
            EXPECT_EQ(got[i].url, c.expected[i].second) << c.list;
        }
    }
    QFile log(TdmData::programFolder() + QStringLiteral("LogEntradas.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("sin \"=\"")));
    EXPECT_FALSE(text.contains(QStringLiteral("sin-numero.mx"))) << "addresses stay out of the log";
}

// A list replaces the terminal's addresses; a blank one keeps the rows there.
TEST_F(MainStartup, ServiceAddressesReplaceTheTableUnlessBlank)
{
    ASSERT_TRUE(copyServiceAddresses(*dmData, QStringLiteral("4=https://borrar.mx[9=https://general.mx")));
    EXPECT_EQ(urlCount(), 2);
    ASSERT_TRUE(copyServiceAddresses(*dmData, QStringLiteral("   ")));
    EXPECT_EQ(urlCount(), 2);
    ASSERT_TRUE(copyServiceAddresses(*dmData, QStringLiteral("9=https://otra.mx")));
    EXPECT_EQ(urlCount(), 1);
    EXPECT_EQ(qvtest::localValue(QStringLiteral("select url_name from tbl_urlservices where id = 9")).toString(),
              "https://otra.mx");
}

// Without bit 15 only reports 10, 50, 900 and 1011 are listed, and only those shown,
// in the order of their numbers.
TEST_F(MainStartup, ReportListFollowsBit15)
{
    main(QStringLiteral("delete from reports"));
    int id = 1;
    for (auto [internal, show] : {std::pair{10, 1}, {50, 0}, {900, 1}, {1011, 1}, {1002, 1}, {77, 0}, {5, 1}})
        main(QStringLiteral("insert into reports (id, id_internal, name, flag_show) values (?, ?, ?, ?)"),
             {id++, internal, QStringLiteral("R%1").arg(internal), show});
    const auto internals = [](const std::vector<ReportEntry> &rows) {
        std::vector<int> out;
        for (const ReportEntry &r : rows)
            out.push_back(r.idInternal);
        return out;
    };
    EXPECT_EQ(internals(reportList(*dmData, 1 << 14)), (std::vector<int>{10, 900, 1011}));
    EXPECT_EQ(internals(reportList(*dmData, 1 << 15)), (std::vector<int>{5, 10, 900, 1002, 1011}));
    EXPECT_EQ(internals(reportList(*dmData, 1)), (std::vector<int>{5, 10, 900, 1002, 1011}));
}

// A loan line is marked 3 once its period has ended, and a marked or still running line is left alone.
TEST_F(MainStartup, ExpiredLoanLinesAreMarkedOnce)
{
    main(QStringLiteral("update config set day_limiteprestamo = 5"));
    const auto note = [&](int id, int daysAgo, int state) {
        main(QStringLiteral("insert into documents (id, id_class, b_withtarifa, doc_date) "
                            "values (?, 0, 1, dateadd(day, ?, current_date))"),
             {id, -daysAgo});
        main(QStringLiteral("insert into documents_parts (id_doc, b_prestamo_p, b_tarifa_prestamo) values (?, 1, ?)"),
             {id, state});
    };
    note(101, 6, 0); // ended yesterday
    note(102, 5, 0); // ends today
    note(103, 30, 1); // already handled otherwise
    const qv::SqlScript script = expiredLoansScript(*dmData);
    ASSERT_EQ(script.size(), 1);
    ASSERT_TRUE(dmData->executeScript(script));
    const auto state = [](int doc) {
        return qvtest::mainValue(QStringLiteral("select b_tarifa_prestamo from documents_parts where id_doc = ?"), {doc})
            .toInt();
    };
    EXPECT_EQ(state(101), 3);
    EXPECT_EQ(state(102), 0);
    EXPECT_EQ(state(103), 1);
    EXPECT_TRUE(expiredLoansScript(*dmData).isEmpty());
}

// A lot-managed product's stock becomes the sum of its lots; other products keep theirs.
TEST_F(MainStartup, LotStockIsTheSumOfLots)
{
    main(QStringLiteral("insert into products (id, desc_short, b_lote, inv_qty) values (501, 'CON LOTES', 1, 99)"));
    main(QStringLiteral("insert into products (id, desc_short, b_lote, inv_qty) values (502, 'SIN LOTES', 0, 7)"));
    main(QStringLiteral("insert into products (id, desc_short, b_lote, inv_qty) values (503, 'LOTES VACIOS', 1, 4)"));
    main(QStringLiteral("insert into products_lote (id_producto, qty) values (501, 2.5)"));
    main(QStringLiteral("insert into products_lote (id_producto, qty) values (501, 1.25)"));
    ASSERT_TRUE(dmData->executeScript(lotStockScript(*dmData)));
    const auto qty = [](int id) {
        return qvtest::mainValue(QStringLiteral("select inv_qty from products where id = ?"), {id}).toDouble();
    };
    EXPECT_DOUBLE_EQ(qty(501), 3.75);
    EXPECT_DOUBLE_EQ(qty(502), 7);
    EXPECT_DOUBLE_EQ(qty(503), 0);
}

// The opening fund is asked while today's fund of the user is 0 or less, and its row is money put in.
TEST_F(MainStartup, OpeningFundIsAskedUntilRecorded)
{
    EXPECT_TRUE(openingFundMissing(*dmData, 1));
    ASSERT_TRUE(dmData->executeScript({openingFundStatement(1, qv::Currency::fromRaw(5005000))}));
    EXPECT_FALSE(openingFundMissing(*dmData, 1));
    EXPECT_TRUE(openingFundMissing(*dmData, 2));
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select amount from tbl_fondocaja where id_user = 1")).toString(),
              "500.5");
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select b_tipo from tbl_fondocaja where id_user = 1")).toInt(), 0);
}
