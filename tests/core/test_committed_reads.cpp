// Look-ups in a read-only transaction of their own: the same values as the
// driver's query, committed rows only, and errors thrown.

#include "TestDb.h"
#include "TestEnv.h"
#include "core/db/CommittedReads.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// Compares look-ups made through qv::CommittedReads with what the Qt driver returns for the same
// SQL on the same connection. SetUp makes the table T_READ with one column for each kind of value,
// then connects. The tests read it whole, with bound parameters, beside an open write transaction,
// after errors and after a reconnect. Rows come back as lists of QVariant in column order, and a
// failed look-up throws qv::DbError.
class CommittedReadsTest : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        qvtest::CoreTest::SetUp();
        // Row 1 holds values that are easy to spoil: 9007199254740993 is one more than 2 to the
        // 53rd, so a trip through double would change it; -0.05 has a sign but no whole part; 'ab'
        // is padded to six characters by char(6); the times carry milliseconds. Row 2 leaves every
        // column but ID null.
        ASSERT_TRUE(qvtest::runIsql(folder->mainDatabase(),
                                    "create table T_READ (ID integer not null primary key, SMALL smallint, BIG bigint, "
                                    "MONEY numeric(18,4), RATE numeric(9,2), X double precision, F float, "
                                    "TXT varchar(40), FIXED char(6), D date, T time, TS timestamp, B boolean, "
                                    "NOTES blob sub_type text);\n"
                                    "insert into T_READ values (1, -7, 9007199254740993, 1234.5678, -0.05, 0.1, 2.5, "
                                    "'Señor Ñandú ☃', 'ab', '2026-03-02', '13:45:07.250', '2026-03-02 23:59:58.120', "
                                    "true, 'línea uno\nlínea dos');\n"
                                    "insert into T_READ (ID) values (2);\ncommit;\n"));
        connectMain();
    }
};

TEST_F(CommittedReadsTest, ValuesMatchTheDriversQuery)
{
    const QString sql = QStringLiteral("select * from T_READ where ID >= ? order by ID");
    std::vector<QVariantList> expected;
    {
        // The inner block ends the driver's query before the second reader starts.
        QSqlQuery q = qv::run(dmData->dbQXV2(), sql, {1});
        const int n = q.record().count();
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < n; ++i)
                row << q.value(i);
            expected.push_back(row);
        }
    }

    qv::CommittedReads reads(dmData->dbQXV2());
    const std::vector<QVariantList> got = reads.rows(sql, {1});
    // The sizes are asserted, not just expected, because the loops below index both lists
    // together.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t r = 0; r < got.size(); ++r) {
        ASSERT_EQ(got[r].size(), expected[r].size());
        for (int c = 0; c < got[r].size(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            EXPECT_EQ(got[r][c].isNull(), expected[r][c].isNull());
            EXPECT_EQ(got[r][c].toString(), expected[r][c].toString());
            // Equal text does not prove equal types, since the string 1 and the integer 1 print
            // alike. For a null only the null state and the text are compared.
            if (!expected[r][c].isNull()) {
                EXPECT_EQ(got[r][c].typeId(), expected[r][c].typeId()) << expected[r][c].typeName();
            }
        }
    }
    // Values of every kind bind: a date, a text with accents, a money amount, NULL.
    const auto found = reads.rows(QStringLiteral("select ID from T_READ where D = ? and TXT = ? and MONEY = ? "
                                                 "and coalesce(?, 5) = 5 and TS > ? and (? is null or ID = ?)"),
                                  {QDate(2026, 3, 2), QStringLiteral("Señor Ñandú ☃"), 1234.5678, QVariant(),
                                   QDateTime(QDate(2026, 3, 2), QTime(23, 0)), 1, 1});
    // Only row 1 can match, as the nulls of row 2 make its comparisons unknown; 23:59:58.120 is
    // later than the bound 23:00.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0][0].toInt(), 1);
}

TEST_F(CommittedReadsTest, SeesCommittedRowsOnlyAndThrowsOnErrors)
{
    QSqlDatabase db = dmData->dbQXV2();
    ASSERT_TRUE(db.transaction());
    qv::run(db, QStringLiteral("insert into T_READ (ID, TXT) values (3, 'pendiente')"));
    {
        // The reader shares the connection that inserted row 3 but not its transaction, so the row
        // must stay hidden until the commit below.
        qv::CommittedReads reads(db);
        EXPECT_TRUE(reads.rows(QStringLiteral("select ID from T_READ where ID = 3")).empty());
    }
    ASSERT_TRUE(db.commit());
    qv::CommittedReads reads(db);
    EXPECT_EQ(reads.rows(QStringLiteral("select TXT from T_READ where ID = ?"), {3}).at(0).at(0).toString(),
              QStringLiteral("pendiente"));
    // Three different failures: a column that does not exist, a placeholder without a value, and a
    // write inside a read-only transaction.
    EXPECT_THROW(reads.rows(QStringLiteral("select NOPE from T_READ")), qv::DbError);
    EXPECT_THROW(reads.rows(QStringLiteral("select ID from T_READ where ID = ?")), qv::DbError);
    EXPECT_THROW(reads.rows(QStringLiteral("update T_READ set TXT = 'x' where ID = 3")), qv::DbError);
    // The failures left the transaction usable.
    EXPECT_EQ(reads.rows(QStringLiteral("select count(*) from T_READ")).at(0).at(0).toInt(), 3);
}

// A text prepared on one attachment is prepared again on the next: the same
// look-up after the connection was closed and opened reads the rows of now.
TEST_F(CommittedReadsTest, LookUpAgainAfterReconnecting)
{
    QSqlDatabase db = dmData->dbQXV2();
    const QString sql = QStringLiteral("select TXT from T_READ where ID = ?");
    EXPECT_EQ(qv::CommittedReads(db).rows(sql, {1}).at(0).at(0).toString(), QStringLiteral("Señor Ñandú ☃"));
    db.close();
    ASSERT_TRUE(db.open());
    qv::run(db, QStringLiteral("update T_READ set TXT = 'otra' where ID = 1"));
    // Two rounds, so both the first look-up on the new attachment and a repeat of it are checked.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(qv::CommittedReads(db).rows(sql, {1}).at(0).at(0).toString(), QStringLiteral("otra"));
}

} // namespace
