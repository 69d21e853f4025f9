// A second till killed (SIGKILL) between its window's open and its commit, and
// between the statements of its save, while this till goes on selling: after
// each kill the ledger's invariants hold and the folio is free for the next sale.

#include "ServerDb.h"
#include "shop_model.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace qvsim;

class KilledTillServer : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        ASSERT_EQ(qvtest::useServerDatabase(QStringLiteral("SIMULATION_%1.FDB").arg(QCoreApplication::applicationPid())),
                  QString());
        connectMain();
        layOutShop([this](const QString &sql, const QVariantList &v) { main(sql, v); });
        dmData->FIdUser = 1;
        dmDatalocal->FolioLockMaxWaitMs = 5000;
        tillFolder = folder->path() + QStringLiteral("/till2");
        qvtest::copyTree(folder->path(), tillFolder);
    }
    QString tillFolder;
};

// The cash notes of 2 plain units the other till committed, taken into the model.
void takeTillSales(Model &m, Shop &s)
{
    QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select id from documents where id_class = 0 order by id"));
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (std::find(s.docs.begin(), s.docs.end(), id) != s.docs.end())
            continue;
        m.docs.push_back(paidNote(Goods::Plain, 2, 11600));
        m.plainStock -= 2;
        s.docs.push_back(id);
        s.parts.push_back({qvtest::mainValue("select id from documents_parts where id_doc = ?", {id}).toInt()});
    }
}

void ledgerHolds(const Model &m, const Shop &s)
{
    try {
        checkLedger(m, s);
    } catch (const rc::detail::CaseResult &broken) {
        ADD_FAILURE() << broken.description << " (stock "
                      << number("select inv_qty from products where id = ?", {PlainProduct}) << ", the model's "
                      << m.plainStock << "; " << number("select count(*) from documents") << " documents)";
    }
}

// A till's commit may still reach the server after the till died: wait until the
// server has dropped its attachment before reading what it left.
void waitUntilGone(qint64 pid)
{
    for (int i = 0; i < 500; ++i) {
        if (number("select count(*) from mon$attachments where mon$remote_pid = ?", {pid}) == 0)
            return;
        QThread::msleep(20);
    }
    ADD_FAILURE() << "the server kept the killed till's attachment";
}

enum class Kill { InSave, BeforeCommit };
struct TillKill {
    bool edit;       // the line editor of the last sale, else a new note
    Kill when;
    int delayMicros; // after GO, for a kill inside the save
};

} // namespace

// Each kill lands at another point of the other till's work: before its save
// begins (the window open, nothing committed) or after GO, from at once to well
// past the commit.
TEST_F(KilledTillServer, AKilledTillLeavesTheLedgerWhole)
{
    const TillKill kills[] = {
        {false, Kill::BeforeCommit, 0}, {false, Kill::InSave, 0},     {false, Kill::InSave, 1000},
        {false, Kill::InSave, 3000},    {false, Kill::InSave, 8000},  {false, Kill::InSave, 20000},
        {false, Kill::InSave, 60000},   {true, Kill::BeforeCommit, 0}, {true, Kill::InSave, 0},
        {true, Kill::InSave, 2000},     {true, Kill::InSave, 6000},   {true, Kill::InSave, 15000},
        {true, Kill::InSave, 40000},
    };
    Model m;
    Shop s;
    const QString go = tillFolder + QStringLiteral("/GO");
    for (const TillKill &k : kills) {
        SCOPED_TRACE(testing::Message() << (k.edit ? "edit" : "sell")
                                        << (k.when == Kill::InSave ? " killed in its save after " : " killed open")
                                        << k.delayMicros << " us");
        QStringList args{go, QStringLiteral("sell")};
        if (k.edit && !s.docs.empty())
            args = QStringList{go, QStringLiteral("edit"), QString::number(s.docs.back())};
        QProcess till;
        till.setWorkingDirectory(tillFolder);
        till.start(QStringLiteral(QV_SIM_TILL), args);
        ASSERT_TRUE(till.waitForReadyRead(60000));
        ASSERT_TRUE(till.readLine().trimmed() == QByteArray("ready"));
        if (k.when == Kill::InSave) {
            QFile(go).open(QIODevice::WriteOnly);
            QThread::usleep(k.delayMicros);
        }
        const qint64 pid = till.processId();
        till.kill();
        till.waitForFinished(10000);
        waitUntilGone(pid);
        QFile::remove(go);
        takeTillSales(m, s);
        ledgerHolds(m, s);
        // The next sale goes through: nothing the dead till held keeps the folio.
        QProcess next;
        next.setWorkingDirectory(tillFolder);
        next.start(QStringLiteral(QV_SIM_TILL), {go, QStringLiteral("sell")});
        ASSERT_TRUE(next.waitForReadyRead(60000));
        ASSERT_TRUE(next.readLine().trimmed() == QByteArray("ready"));
        QFile(go).open(QIODevice::WriteOnly);
        ASSERT_TRUE(next.waitForFinished(60000));
        QFile::remove(go);
        const QByteArray out = next.readAllStandardOutput().trimmed();
        EXPECT_TRUE(out.startsWith("saved ")) << "a killed till leaves the folio free for the next sale: "
                                              << out.constData() << next.readAllStandardError().constData();
        takeTillSales(m, s);
        ledgerHolds(m, s);
    }
}
