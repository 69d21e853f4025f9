// Tills handing layaways over through the server: two at once each take folios
// of their own under the folio lock, and a till killed at any point leaves
// whole deliveries only.

#include "ForkedTills.h"
#include "ServerDb.h"
#include "accounts/editing/DocumentLines.h"
#include "accounts/layaway/Deliveries.h"
#include "layaway_fixture.h"

#include <QProcess>
#include <QSet>
#include <QThread>
#include <random>

namespace {

class DeliveriesServer : public qvtest::LayawayFixture {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        ASSERT_EQ(qvtest::useServerDatabase(QStringLiteral("LAYAWAY_TWO.FDB")), QString());
        connectMain();
        prepare();
    }
};

TEST_F(DeliveriesServer, TwoTillsDeliverWithDistinctFolios)
{
    for (int doc : {100, 200}) {
        document(doc, qv::acct::editing::Layaway, 0, 348);
        line({doc * 10, doc, 1, 3, 1});
    }
    const QString go = folder->path() + QStringLiteral("GO");
    QProcess a, b;
    int doc = 100;
    for (QProcess *p : {&a, &b}) {
        p->setWorkingDirectory(folder->path());
        p->start(QStringLiteral(QV_LAYAWAY_TILL), {go, QString::number(doc)});
        doc += 100;
        ASSERT_TRUE(p->waitForReadyRead(60000)) << p->readAllStandardError().constData();
        ASSERT_EQ(p->readLine().trimmed(), QByteArray("ready")) << p->readAllStandardError().constData();
    }
    QFile(go).open(QIODevice::WriteOnly);
    QSet<int> notes, exits;
    for (QProcess *p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
        ASSERT_TRUE(out.startsWith(QLatin1String("saved "))) << qPrintable(out) << p->readAllStandardError().constData();
        notes.insert(out.section(QLatin1Char(' '), 1, 1).toInt());
        exits.insert(out.section(QLatin1Char(' '), 2, 2).toInt());
    }
    EXPECT_EQ(notes, (QSet<int>{20, 21}));
    EXPECT_EQ(exits, (QSet<int>{60, 61}));
    EXPECT_EQ(count(QStringLiteral("select id_note from cat_company where id = 1")), 22);
    EXPECT_EQ(count(QStringLiteral("select id_outapartado from cat_company where id = 1")), 62);
    EXPECT_EQ(count(QStringLiteral("select count(*) from documents where id_status = 5 and id_class = 5")), 2);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select sum(qty_entregado) from documents_parts where id_doc in (100, 200)")),
                     6);
}

// "Editar registro" open on a layaway while another till hands its goods over:
// "&Finalizar" is refused and the delivered count stays, so the same goods
// cannot be handed over twice.
TEST_F(DeliveriesServer, LineEditorKeepsAnotherTillsDeliveries)
{
    document(100, qv::acct::editing::Layaway, 0, 348);
    line({1000, 100, 1, 3, 1});
    qv::acct::editing::Ledger ledger;
    qv::acct::editing::loadLines(*dmData, 100, ledger);
    const QString go = folder->path() + QStringLiteral("GO");
    QProcess till;
    till.setWorkingDirectory(folder->path());
    till.start(QStringLiteral(QV_LAYAWAY_TILL), {go, QStringLiteral("100")});
    ASSERT_TRUE(till.waitForReadyRead(60000)) << till.readAllStandardError().constData();
    ASSERT_EQ(till.readLine().trimmed(), QByteArray("ready")) << till.readAllStandardError().constData();
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(till.waitForFinished(120000));
    ASSERT_TRUE(till.readAllStandardOutput().startsWith("saved ")) << till.readAllStandardError().constData();
    ASSERT_DOUBLE_EQ(number(QStringLiteral("select qty_entregado from documents_parts where id = 1000")), 3);

    const qv::acct::editing::SaveResult r =
        qv::acct::editing::saveDocument(*dmData, {100, qv::acct::editing::Layaway, 7, QStringLiteral("nota")}, ledger);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.error, QString::fromUtf8(qv::acct::editing::DeliveredMeanwhile));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select qty_entregado from documents_parts where id = 1000")), 3);
    EXPECT_TRUE(qvtest::mainValue(QStringLiteral("select notas_ from documents where id = 100")).isNull());
}

// SIGKILL at a random point of a till's deliveries, one unit each: every note
// has its exit and its unit counted on the layaway line, no folio is used
// twice or skipped, and the lock a killed till held is taken over.
TEST_F(DeliveriesServer, KilledTillsLeaveWholeDeliveries)
{
    // Keys far above what the generators give the notes and exits.
    document(900000, qv::acct::editing::Layaway, 0, 116000);
    line({9000000, 900000, 1, 1000, 0, 100, 16, 1, 1, 1});
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> savedFirst(0, 2);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    qvtest::ForkedTills tills(QStringLiteral(QV_LAYAWAY_TILL), {QStringLiteral("fork"), QStringLiteral("900000")});
    // What the tills reported done is committed; how much more a loaded machine
    // fits in before each kill varies, so the count to reach is the reported one.
    int reported = 0;
    for (int round = 0; round < 40; ++round) {
        ASSERT_TRUE(tills.start()) << "round " << round << ": " << qPrintable(tills.errors());
        ASSERT_TRUE(tills.awaitDone(savedFirst(random))) << "round " << round << ": " << qPrintable(tills.errors());
        QThread::usleep(delayUs(random));
        ASSERT_TRUE(tills.kill()) << "round " << round;
        reported += tills.done();
    }
    const int notes = count(QStringLiteral("select count(*) from documents where id_class = 0"));
    EXPECT_GE(reported, 30) << "the tills delivered too little to prove much";
    EXPECT_GE(notes, reported);
    EXPECT_EQ(count(QStringLiteral("select count(*) from documents where id_class = 7")), notes);
    EXPECT_EQ(count(QStringLiteral("select count(*) from documents e join documents n on n.id = e.id_comprobante "
                                   "and n.id_class = 0 where e.id_class = 7")),
              notes);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select qty_entregado from documents_parts where id = 9000000")), notes);
    EXPECT_EQ(count(QStringLiteral("select count(*) from documents d where d.id_class in (0, 7) and not exists "
                                   "(select 1 from documents_parts p where p.id_doc = d.id)")),
              0);
    for (auto [kind, first, counter] : {std::tuple{0, 20, "id_note"}, std::tuple{7, 60, "id_outapartado"}}) {
        EXPECT_EQ(count(QStringLiteral("select count(distinct doc_no) from documents where id_class = ?"), {kind}), notes);
        EXPECT_EQ(count(QStringLiteral("select max(doc_no) from documents where id_class = ?"), {kind}), first + notes - 1);
        EXPECT_EQ(count(QStringLiteral("select %1 from cat_company where id = 1").arg(QLatin1String(counter))),
                  first + notes);
    }
}

} // namespace
