// The working copy against a till killed while it adds lines: the terminal's file
// runs without a forced write per commit, and must still lose nothing that was
// committed and keep every line whole.

#include "ForkedTills.h"
#include "TestDb.h"
#include "TestEnv.h"
#include "core/db/TerminalFile.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>
#include <csignal>
#include <random>

namespace {

struct FileState {
    QString integrity;
    int lines = 0;
    int highest = 0;
    int brokenLines = 0; // a line without both tax rows or without its component
    int strayRows = 0;   // tax or component rows of no line
};

// Read alone, as the first-run check reads it: the log the killed till left
// stays for the next till, whose start-up copies it into the file.
FileState inspect(const QString &file)
{
    FileState s;
    const QString name = QStringLiteral("killcheck") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        QString error;
        if (!qv::openTerminalFile(db, file, qv::TerminalFileAccess::ReadOnly, &error)) {
            ADD_FAILURE() << qPrintable(error);
        } else {
            s.integrity = qvtest::value(db, QStringLiteral("pragma integrity_check")).toString();
            s.lines = qvtest::value(db, QStringLiteral("select count(*) from parts")).toInt();
            s.highest = qvtest::value(db, QStringLiteral("select coalesce(max(seq), 0) from parts")).toInt();
            s.brokenLines = qvtest::value(db, QStringLiteral(
                "select count(*) from parts p "
                "left join (select id_parts, count(*) n from parts_impuestos group by id_parts) i on i.id_parts = p.seq "
                "left join (select seq, count(*) n from parts_parts group by seq) c on c.seq = p.seq "
                "where coalesce(i.n, 0) <> 2 or coalesce(c.n, 0) <> 1")).toInt();
            s.strayRows = qvtest::value(db, QStringLiteral(
                "select (select count(*) from parts_impuestos where id_parts not in (select seq from parts)) "
                "+ (select count(*) from parts_parts where seq not in (select seq from parts))")).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return s;
}

} // namespace

// SIGKILL at a random moment of a till adding lines, 200 times: each line is in the
// file whole or not at all, every line reported committed is there, nothing is
// missing in between, and the file passes its integrity check after every kill.
TEST(WorkingCopyKill, KilledTillKeepsEveryCommittedLineWholeAndTheFileSound)
{
    qvtest::ProgramFolder folder;
    const QString file = folder.localDatabase();
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> linesFirst(0, 3);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    qvtest::ForkedTills tills(QStringLiteral(QV_WORKING_COPY_WRITER));
    int before = 0;
    for (int round = 0; round < 200; ++round) {
        ASSERT_TRUE(tills.start()) << "round " << round << ": " << qPrintable(tills.errors());
        ASSERT_TRUE(tills.awaitDone(before + linesFirst(random))) << "round " << round << ": " << qPrintable(tills.errors());
        QThread::usleep(delayUs(random));
        ASSERT_TRUE(tills.kill()) << "round " << round;
        ASSERT_EQ(tills.signal(), SIGKILL) << "round " << round << ": the till stopped by itself: "
                                           << qPrintable(tills.errors());

        const FileState s = inspect(file);
        ASSERT_EQ(s.integrity, "ok") << "round " << round;
        ASSERT_EQ(s.brokenLines, 0) << "round " << round;
        ASSERT_EQ(s.strayRows, 0) << "round " << round;
        ASSERT_GE(s.highest, tills.done()) << "round " << round << ": a committed line was lost";
        ASSERT_EQ(s.lines, s.highest) << "round " << round << ": a line is missing in between";
        before = s.highest;
    }
    EXPECT_GT(before, 200) << "the tills committed too little to prove much";
}
