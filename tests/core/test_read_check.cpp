// The stale-write check of saves: what a window read, locked and read again in
// the transaction that writes, against a real main database and a second
// connection standing for another till.

#include "OtherTill.h"
#include "TestEnv.h"
#include "core/db/ReadCheck.h"
#include "core/modules/dm_data.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <gtest/gtest.h>

using qv::Currency;
using qv::ReadCheck;
using qv::SaveOutcome;

namespace {

class ReadChecks : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        qvtest::CoreTest::SetUp();
        ASSERT_TRUE(qvtest::runIsql(folder->mainDatabase(),
                                    "create table T_CHECKED (ID integer not null primary key, AMOUNT numeric(18,4), "
                                    "STATE integer, NOTE varchar(40), QTY double precision);\n"
                                    "insert into T_CHECKED values (1, 150, 0, 'a', 2.5);\n"
                                    "insert into T_CHECKED values (2, 80, 1, null, 1);\n"
                                    "commit;\n"));
        connectMain();
    }
    QString note(int id)
    {
        return qvtest::mainValue(QStringLiteral("select note from T_CHECKED where id = ?"), {id}).toString();
    }
    const qv::SqlScript write{{QStringLiteral("update T_CHECKED set note = 'written' where id = 1"), {}}};
};

} // namespace

// Values compare as a decision uses them: money at four decimals whatever form
// it comes in, NULL only with NULL, dates as dates, texts as texts.
TEST(ReadCheckValues, CompareAsTheDecisionUsesThem)
{
    struct Case {
        const char *name;
        QVariant read, now;
        bool same;
    } cases[] = {
        {"a Currency and the driver's double", QVariant::fromValue(Currency::fromUnits(150)), 150.0, true},
        {"money's SQL text and the double", Currency::fromUnits(150).toSql(), 150.0, true},
        {"an amount split meanwhile", QVariant::fromValue(Currency::fromUnits(150)), 100.0, false},
        {"a cent apart", 10.01, 10.0, false},
        {"a state as int and as short", 0, QVariant::fromValue(short(0)), true},
        {"a state changed", 0, 2, false},
        {"NULL and NULL", QVariant(), QVariant(QMetaType::fromType<int>()), true},
        {"NULL read, zero now", QVariant(), 0, false},
        {"zero read, NULL now", 0, QVariant(QMetaType::fromType<double>()), false},
        {"empty text and NULL", QString(""), QVariant(QMetaType::fromType<QString>()), false},
        {"a date and its timestamp", QDate(2026, 3, 1), QDateTime(QDate(2026, 3, 1), QTime(0, 0)), true},
        {"another day", QDate(2026, 3, 1), QDate(2026, 3, 2), false},
        {"a text blob and its text", QStringLiteral("ñandú"), QStringLiteral("ñandú").toUtf8(), true},
        {"a text changed", QStringLiteral("a"), QStringLiteral("b"), false},
        {"another picture", QByteArray("\xff\xd8\x01", 3), QByteArray("\xfe\xd8\x01", 3), false},
        {"a quantity to the driver's last bit", 1.0 / 3.0, 1.0 / 3.0, true},
        {"a quantity past four decimals", 0.33333, 0.33334, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadCheck::same(c.read, c.now), c.same) << c.name;
}

// A save whose stated values another till changed writes nothing and says so;
// a change to a column it did not state, or no change, lets it write.
TEST_F(ReadChecks, SaveWritesOnlyWhenWhatItReadStands)
{
    struct Case {
        const char *name;
        const char *change;
        SaveOutcome outcome;
    } cases[] = {
        {"nothing changed", "", SaveOutcome::Saved},
        {"a column it did not read", "update T_CHECKED set qty = 9 where id = 1", SaveOutcome::Saved},
        {"the amount it read", "update T_CHECKED set amount = 100 where id = 1", SaveOutcome::ChangedMeanwhile},
        {"the state it read", "update T_CHECKED set state = 2 where id = 1", SaveOutcome::ChangedMeanwhile},
        {"the other row it read", "update T_CHECKED set note = 'x' where id = 2", SaveOutcome::ChangedMeanwhile},
        {"a row it read removed", "delete from T_CHECKED where id = 2", SaveOutcome::ChangedMeanwhile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::exec(dmData->dbQXV2(), "update or insert into T_CHECKED values (1, 150, 0, 'a', 2.5) matching (id)");
        qvtest::exec(dmData->dbQXV2(), "update or insert into T_CHECKED values (2, 80, 1, null, 1) matching (id)");
        ReadCheck read;
        read.row(QStringLiteral("T_CHECKED"), 1, {{"amount", QVariant::fromValue(Currency::fromUnits(150))}, {"state", 0}});
        read.readRow(dmData->dbQXV2(), QStringLiteral("T_CHECKED"), 2, {QStringLiteral("note")});
        if (*c.change)
            qvtest::otherTill(QString::fromUtf8(c.change));
        const qv::CheckedSave r = qv::executeChecked(*dmData, read, write);
        EXPECT_EQ(r.outcome, c.outcome) << qPrintable(r.error);
        EXPECT_EQ(note(1), c.outcome == SaveOutcome::Saved ? QStringLiteral("written") : QStringLiteral("a"));
    }
}

// A change another till commits after the save's transaction began is not in
// its snapshot; the row lock finds it, so the stale values never pass.
TEST_F(ReadChecks, ChangeCommittedAfterTheTransactionBeganIsFoundByTheLock)
{
    ReadCheck read;
    read.readRow(dmData->dbQXV2(), QStringLiteral("T_CHECKED"), 1, {QStringLiteral("amount")});
    ScriptTransaction tx(*dmData);
    ASSERT_TRUE(tx.active());
    ASSERT_TRUE(tx.exec({QStringLiteral("update T_CHECKED set note = 'started' where id = 2"), {}}));
    qvtest::otherTill(QStringLiteral("update T_CHECKED set amount = 100 where id = 1"));
    EXPECT_FALSE(read.holds(dmData->dbQXV2()));
    tx.rollback();
    EXPECT_EQ(qvtest::mainValue("select amount from T_CHECKED where id = 1").toDouble(), 100.0);
}

// Rows a window read as missing, and a count it decided from: another till's
// insert makes either stale.
TEST_F(ReadChecks, MissingRowsAndCountsAreStatedToo)
{
    ReadCheck missing;
    missing.rowMissing(QStringLiteral("T_CHECKED"), 3);
    ReadCheck counted;
    counted.readQuery(dmData->dbQXV2(), QStringLiteral("select count(*) from T_CHECKED where state = ?"), {0});
    EXPECT_TRUE(qv::executeChecked(*dmData, ReadCheck(missing).add(counted), {}).saved());
    qvtest::otherTill(QStringLiteral("insert into T_CHECKED values (3, 1, 0, null, 0)"));
    EXPECT_TRUE(qv::executeChecked(*dmData, missing, write).changedMeanwhile());
    EXPECT_TRUE(qv::executeChecked(*dmData, counted, write).changedMeanwhile());
    EXPECT_EQ(note(1), QStringLiteral("a"));
}

// Table, key and column names are identifiers of the code; anything else is refused before it reaches SQL text.
TEST_F(ReadChecks, NamesComeFromCode)
{
    ReadCheck read;
    EXPECT_THROW(read.row(QStringLiteral("T_CHECKED; drop table T_CHECKED"), 1, {}), qv::DbError);
    EXPECT_THROW(read.row(QStringLiteral("T_CHECKED"), 1, {{"amount = 0 or 1", 0}}), qv::DbError);
    EXPECT_TRUE(read.isEmpty());
}
