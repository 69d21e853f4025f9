// The cloud triggers of the main window: the close gate and the online payments,
// against the loopback fake of the cloud service and a real synchronisation run.

#include "cloud_fixture.h"

#include "cloud/dm_dataremote.h"
#include "main/sync/OnlinePayments.h"
#include "cloud/calls/OtherCalls.h"
#include "main/sync/SyncTriggers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

using namespace qv::mainwin;
using namespace cloudtest;

namespace {

class SyncTriggers : public CloudTest {
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        settings.serviceAddress = cloud->url("");
        ASSERT_TRUE(settings.save());
        // Every client sent, no product published: nothing pending.
        execMain("update cat_clients set b_send = 1, b_online = 1");
        execMain("update products set b_online = 0");
        timer.setInterval(600000);
        timer.start();
        gate.reachable = [] { return qv::cloud::verificarconexion(); };
        gate.keyAccepted = [](const QString &key) { return qv::cloud::validate_claveSucursal(*dmData, key); };
        gate.pending = [] { return pendingAtClose(*dmData, *dmdataremote); };
        gate.timerOn = [this] { return timer.isActive(); };
        gate.running = [] { return dmdataremote->FBExecuteHilo.load(); };
        gate.startRun = [this] {
            ++runs;
            startSyncRun(*dmData, *dmdataremote, QDate::currentDate(), QDate::currentDate(), {&timer, nullptr, nullptr});
        };
    }
    // Lets the run end: the timer comes back on and the guard is released.
    bool waitForRun()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (timer.isActive() && !dmdataremote->FBExecuteHilo.load())
                return true;
        }
        return false;
    }
    static CloseGateInputs server()
    {
        CloseGateInputs in;
        in.minutes = 5;
        in.key = QStringLiteral("SUC-Ñ1");
        in.nube = true;
        in.server = 1;
        return in;
    }
    QTimer timer;
    SyncCloseGate gate;
    int runs = 0;
};

} // namespace

// Where nothing can be sent the window closes at once, warned only when the service
// cannot be reached or refuses the key; no run is started in any of these.
TEST_F(SyncTriggers, CloseGateLetsGoWhereNothingCanBeSent)
{
    struct Case {
        const char *name;
        CloseGateInputs in;
        const char *keyReply;
        bool unreachable;
        CloseGate expected;
        const char *warning;
    };
    CloseGateInputs notServer = server(), noMinutes = server(), blankKey = server(), noCloud = server(), ptv = server();
    notServer.server = 0;
    noMinutes.minutes = 0;
    blankKey.key = QStringLiteral("  ");
    noCloud.nube = false;
    ptv.ptv = true;
    const Case cases[] = {
        {"not the server", notServer, "SAVE", false, CloseGate::Close, nullptr},
        {"minutes 0", noMinutes, "SAVE", false, CloseGate::Close, nullptr},
        {"blank key", blankKey, "SAVE", false, CloseGate::Close, nullptr},
        {"cloud module off", noCloud, "SAVE", false, CloseGate::Close, nullptr},
        {"point-of-sale user", ptv, "SAVE", false, CloseGate::Close, nullptr},
        {"unreachable", server(), "SAVE", true, CloseGate::CloseUnreachable,
         "No se pudo conectar al servicio de sincronización online."},
        {"refused key", server(), "NO", false, CloseGate::CloseKeyRefused, "La clave de sicronización es incorrecta."},
    };
    for (const Case &c : cases) {
        messages->asked.clear();
        settings.serviceAddress = c.unreachable ? QStringLiteral("http://127.0.0.1:1") : cloud->url("");
        ASSERT_TRUE(settings.save());
        cloud->reply("s9", c.keyReply);
        SyncCloseGate fresh = gate;
        EXPECT_EQ(fresh.decide(c.in), c.expected) << c.name;
        if (c.warning)
            EXPECT_TRUE(messages->saw(QString::fromUtf8(c.warning))) << c.name;
        else
            EXPECT_TRUE(messages->asked.empty()) << c.name << ": " << qPrintable(messages->last());
    }
    EXPECT_EQ(runs, 0);
}

// Nothing pending: the server closes without a message and starts no run.
TEST_F(SyncTriggers, CloseGateWithNothingPendingClosesQuietly)
{
    ASSERT_EQ(pendingAtClose(*dmData, *dmdataremote), 0);
    EXPECT_EQ(gate.decide(server()), CloseGate::CloseSent);
    EXPECT_TRUE(messages->asked.empty());
    EXPECT_EQ(runs, 0);
}

// One pending client: a run for today starts and the close is refused; a close while
// it works is refused again without a second run; once it has ended the close goes
// through even though the service refused the client and it is still pending.
TEST_F(SyncTriggers, PendingClientStartsOneRunThenTheNextCloseSucceeds)
{
    execMain("update cat_clients set b_online = 0 where id = (select min(id) from cat_clients)");
    ASSERT_EQ(pendingAtClose(*dmData, *dmdataremote), 1);
    cloud->on("s3", [](const Request &) { return Reply{200, "NO"}; });

    EXPECT_EQ(gate.decide(server()), CloseGate::Wait);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(timer.isActive());
    EXPECT_TRUE(messages->saw(QStringLiteral("Espere que finalice el proceso de sincronización online.")));
    EXPECT_EQ(messages->asked.back().buttons, TMsgDlgButtons(mbYes));
    EXPECT_EQ(gate.decide(server()), CloseGate::Wait);
    ASSERT_TRUE(waitForRun());
    EXPECT_EQ(pendingAtClose(*dmData, *dmdataremote), 1);
    EXPECT_EQ(gate.decide(server()), CloseGate::CloseSent);
    EXPECT_EQ(runs, 1);
}

// The timer runs only on the server with the cloud module and positive minutes.
TEST_F(SyncTriggers, TimerIntervalFollowsServerModuleAndMinutes)
{
    EXPECT_EQ(syncTimerInterval(true, 1, 5), 300000);
    EXPECT_EQ(syncTimerInterval(true, 0, 5), 0);
    EXPECT_EQ(syncTimerInterval(false, 1, 5), 0);
    EXPECT_EQ(syncTimerInterval(true, 1, 0), 0);
}

// Replies read by position: "null" is no row, texts lose their quotes, and a reply
// that breaks off keeps the rows read before the break.
TEST_F(SyncTriggers, OnlinePaymentsReadByPosition)
{
    EXPECT_TRUE(readOnlinePayments("null").empty());
    const QByteArray two = R"([{"d":"Abono \"A\"","m":150.5,"f":"2026-12-01","doc":77,"c":"ok","id":9001},
                               {"x":"B","y":20,"z":"2026-12-02","w":78,"v":"","u":9002}])";
    const auto rows = readOnlinePayments(two);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].desc, QStringLiteral("Abono A"));
    EXPECT_EQ(rows[0].abono.toString(2), QStringLiteral("150.50"));
    EXPECT_EQ(rows[0].fecha, QStringLiteral("2026-12-01"));
    EXPECT_EQ(rows[0].idDoc, 77);
    EXPECT_EQ(rows[0].comen, QStringLiteral("ok"));
    EXPECT_EQ(rows[0].id, 9001);
    EXPECT_EQ(rows[1].id, 9002);
    const QByteArray broken = two.left(two.indexOf("9002")) + "90";
    EXPECT_EQ(readOnlinePayments(broken).size(), 1u);
    EXPECT_EQ(readOnlinePayments(R"([{"d":"A","m":"no","f":"","doc":1,"c":"","id":1}])").size(), 0u);
    // An amount no till can hold leaves out that payment alone.
    const auto kept = readOnlinePayments(R"([{"d":"A","m":5,"f":"","doc":1,"c":"","id":1},
                                             {"d":"B","m":1e300,"f":"","doc":2,"c":"","id":2},
                                             {"d":"C","m":7,"f":"","doc":3,"c":"","id":3}])");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].id, 1);
    EXPECT_EQ(kept[1].id, 3);
    // A document number no integer holds is none; a reply nested 50,000 deep is refused unread.
    const auto noDoc = readOnlinePayments(R"([{"d":"A","m":5,"f":"","doc":1e300,"c":"","id":4}])");
    ASSERT_EQ(noDoc.size(), 1u);
    EXPECT_EQ(noDoc[0].idDoc, 0);
    EXPECT_TRUE(readOnlinePayments("[{\"d\":" + QByteArray(50000, '[') + QByteArray(50000, ']') + "}]").empty());
}

// The panel's request, a transport failure, and a payment applied here: it is not
// offered again, and its notice is sent again at the next refresh until taken.
TEST_F(SyncTriggers, AppliedPaymentIsNotOfferedAgain)
{
    const std::string list = R"([{"d":"A","m":10,"f":"hoy","doc":5,"c":"","id":31},{"d":"B","m":20,"f":"hoy","doc":6,"c":"","id":32}])";
    cloud->on("s9", [&list](const Request &r) { return Reply{200, r["tipoLista"] == "23" ? list : "NO"}; });
    OnlinePaymentsReply reply = fetchOnlinePayments(*dmData);
    ASSERT_FALSE(reply.transportFailed);
    ASSERT_EQ(reply.rows.size(), 2u);
    const Request asked = cloud->requests("s9").at(0);
    EXPECT_EQ(asked.order, (std::vector<std::string>{"dataCadena", "datatm", "clave", "tipoLista"}));
    EXPECT_TRUE(asked.digestOk);

    EXPECT_FALSE(isApplied(*dmData, 31));
    EXPECT_FALSE(markApplied(*dmData, 31)) << "the service refused the notice";
    EXPECT_TRUE(isApplied(*dmData, 31)) << "applied here, whatever the service answered";
    EXPECT_FALSE(isApplied(*dmData, 32));
    cloud->clear();
    reply = fetchOnlinePayments(*dmData);
    ASSERT_EQ(reply.rows.size(), 1u);
    EXPECT_EQ(reply.rows[0].id, 32);
    std::vector<std::string> kinds;
    for (const Request &r : cloud->requests("s9"))
        kinds.push_back(r["tipoLista"]);
    EXPECT_EQ(kinds.front(), "24") << "the owed notice goes first";
    EXPECT_EQ(kinds.back(), "23");

    cloud->on("s9", [&list](const Request &r) { return Reply{200, r["tipoLista"] == "23" ? list : "SAVE"}; });
    fetchOnlinePayments(*dmData);
    EXPECT_EQ(qvtest::localValue("select notificado from tbl_abonosonline_aplicados where id = 31").toInt(), 1);
    cloud->clear();
    EXPECT_EQ(fetchOnlinePayments(*dmData).rows.size(), 1u);
    EXPECT_EQ(cloud->requests("s9").size(), 1u) << "a notice taken is not sent again";

    // Applied on another till, whose notice the service has not taken: not offered here either.
    execMain("insert into documents_online_payments (id_abono, id_payment) values (32, 1)");
    EXPECT_TRUE(isApplied(*dmData, 32));
    EXPECT_TRUE(fetchOnlinePayments(*dmData).rows.empty());

    qvtest::exec(dmData->dbLocal(), "update tbl_urlservices set url_name = 'http://127.0.0.1:1/x' where id = 9");
    reply = fetchOnlinePayments(*dmData);
    EXPECT_TRUE(reply.transportFailed);
    EXPECT_TRUE(reply.rows.empty());
}

// A payment's document: missing, paid or cancelled refuse; a stamped one says so.
TEST_F(SyncTriggers, PaymentTargetRefusesPaidOrCancelledDocuments)
{
    EXPECT_EQ(paymentTarget(*dmData, 999999).refusal, QStringLiteral("No se encontró el documento."));
    const int client = count("select min(id) from cat_clients");
    for (auto [status, refusal] : {std::pair{0, ""}, std::pair{1, "El documento ya se encuentrá pagado."},
                                   std::pair{2, "El documento ya se encuentrá cancelado."}}) {
        const int id = qv::insertReturning(dmData->dbQXV2(),
                                           QStringLiteral("insert into documents (id_client, id_status, b_timbrado, "
                                                          "doc_date) values (?, ?, 1, current_date)"),
                                           {client, status}, QStringLiteral("ID"))
                           .toInt();
        const PaymentTarget t = paymentTarget(*dmData, id);
        EXPECT_EQ(t.refusal, QString::fromUtf8(refusal)) << status;
        EXPECT_TRUE(t.stamped);
        EXPECT_TRUE(t.uuid.isEmpty());
    }
}
