// Two tills paying the last balance of one document at the same moment through the
// Firebird server: one payment, one refusal; with complements, each stored
// complement has its own folio.
#include "payment_fixture.h"

#include "ServerDb.h"
#include "accounts/payments/CreditPayment.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <set>

using namespace paytest;

namespace {

using qvtest::copyTree;

// A till over its own copy of the program folder: its own terminal file, as two
// machines have; the tills share only the server's database.
void startTill(QProcess &p, const QString &folder, const QString &home, const QStringList &args)
{
    copyTree(folder, home);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QVDESK_HOME"), home);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home);
    p.start(QStringLiteral(QV_PAYMENT_TILL), args);
}

class PaymentServer : public PaymentFixture {
protected:
    void SetUp() override
    {
        PaymentFixture::SetUp();
        ASSERT_EQ(qvtest::useServerDatabase(QStringLiteral("PAYMENTS_%1.FDB").arg(QCoreApplication::applicationPid())),
                  QString());
        connectMain();
        // The new connection read the terminal's stamping access again: the loopback service instead.
        dmData->FBillUrl = peer->url("/timbrar");
        dmData->FBillPw = QStringLiteral("token-9");
        dmData->FIdUser = 1;
        main(QStringLiteral("update cat_company set rfc = 'EKU9003173C9', nombre = 'ESCUELA KEMPER URGATE', cp = '42501', "
                            "id_regimenfiscal = 1, clave_key = ?, serie_factura = 'A', uuid_bill = 'cuenta-7' where id = ?"),
             {QString::fromLatin1(cfditest::SatPassword), dmData->FIDCompany});
        main(QStringLiteral("insert into cat_clients (id, name, rfc, codepost, id_regimenfiscal, b_main, id_retisr) "
                            "values (50, 'CLIENTE DE PRUEBA', 'XIQB891116QE4', '86400', 3, 0, 0)"));
    }

    struct Outcome {
        QStringList saved, refused;
        std::set<int> folios;
    };
    // Both tills wait for the same file, then pay `amountText` of `doc`.
    // With `online` > 0 both apply that payment made through the cloud.
    Outcome race(int doc, const char *amountText, bool complement, qint64 online = 0)
    {
        const QString go = folder->path() + QStringLiteral("go-%1").arg(doc);
        QStringList args{go, QString::number(doc), QLatin1String(amountText)};
        if (complement)
            args << dmData->FBillUrl << dmData->FBillPw << cfditest::satCer() << cfditest::satKey();
        else if (online > 0)
            args << QStringLiteral("online") << QString::number(online);
        QTemporaryDir homes[2];
        QProcess a, b;
        int n = 0;
        for (QProcess *p : {&a, &b}) {
            startTill(*p, folder->path(), homes[n++].path(), args);
            EXPECT_TRUE(p->waitForReadyRead(60000));
            EXPECT_EQ(p->readLine().trimmed(), QByteArray("ready")) << p->readAllStandardError().constData();
        }
        QFile(go).open(QIODevice::WriteOnly);
        Outcome o;
        for (QProcess *p : {&a, &b}) {
            EXPECT_TRUE(p->waitForFinished(120000));
            const QString line = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
            if (line.startsWith(QLatin1String("saved "))) {
                o.saved << line;
                if (complement)
                    o.folios.insert(line.section(QLatin1Char(' '), 2, 2).toInt());
            } else {
                o.refused << line;
            }
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().constData();
        }
        return o;
    }
    // Two complement editors load the invoice from its XML, then both stamp `amountText` against it.
    Outcome raceComplements(const QString &uuid, const char *amountText)
    {
        const QString go = folder->path() + QStringLiteral("go-") + uuid;
        const QStringList args{go, QStringLiteral("complement"),
                               folder->path() + QStringLiteral("facturas/") + uuid + QStringLiteral(".xml"),
                               QLatin1String(amountText), dmData->FBillUrl, dmData->FBillPw, cfditest::satCer(),
                               cfditest::satKey()};
        QTemporaryDir homes[2];
        QProcess a, b;
        int n = 0;
        for (QProcess *p : {&a, &b}) {
            startTill(*p, folder->path(), homes[n++].path(), args);
            EXPECT_TRUE(p->waitForReadyRead(60000));
            EXPECT_EQ(p->readLine().trimmed(), QByteArray("ready")) << p->readAllStandardError().constData();
        }
        QFile(go).open(QIODevice::WriteOnly);
        Outcome o;
        for (QProcess *p : {&a, &b}) {
            EXPECT_TRUE(p->waitForFinished(120000));
            const QString line = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
            (line.startsWith(QLatin1String("saved ")) ? o.saved : o.refused) << line;
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().constData();
        }
        return o;
    }
};

TEST_F(PaymentServer, TwoTillsPayTheLastBalanceOnce)
{
    addDoc({1, "100", "16"});
    const Outcome plain = race(1, "116", false);
    EXPECT_EQ(plain.saved.size(), 1) << qPrintable(plain.saved.join(QLatin1Char('|')));
    ASSERT_EQ(plain.refused.size(), 1);
    EXPECT_EQ(plain.refused.front(), QStringLiteral("refused ") + QString::fromUtf8(qv::acct::pay::BalanceTaken));
    EXPECT_EQ(count("select count(*) from documents_cred_payment where id_doc = 1"), 1);
    EXPECT_EQ(amount("select amount_saldo from documents where id = 1"), Currency());
    EXPECT_EQ(count("select id_status from documents where id = 1"), 1);

    addBill(2, uuidOf(960), "100", "16");
    addDoc({2, "100", "16", {{"0.160000", "100", "16"}}, 2});
    const Outcome stamped = race(2, "116", true);
    EXPECT_EQ(stamped.saved.size(), 1);
    EXPECT_EQ(stamped.refused.size(), 1);
    EXPECT_EQ(count("select count(*) from documents_cred_payment where id_doc = 2 and id_complemento > 0"), 1);

    addBill(3, uuidOf(970), "100", "16");
    addDoc({3, "100", "16", {{"0.160000", "100", "16"}}, 3});
    const Outcome halves = race(3, "58", true);
    EXPECT_EQ(halves.saved.size(), 2);
    EXPECT_EQ(halves.folios.size(), 2u);
    EXPECT_EQ(amount("select amount_saldo from documents where id = 3"), Currency());
    EXPECT_EQ(count("select count(*) from electronic_comple"), 3);
    EXPECT_EQ(count("select count(distinct no_doc) from electronic_comple"), 3);
    EXPECT_FALSE(lockHeld());
}

// Two tills pressing "Aplicar" on one payment made through the cloud at the
// same moment: it is applied once, and the other till is told it was applied,
// whether the note still owed enough for both or only for one.
TEST_F(PaymentServer, TwoTillsApplyOneOnlinePaymentOnce)
{
    const struct {
        int doc;
        const char *amount;
        int saldoLeft;
    } cases[] = {{1, "50", 66}, {2, "116", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        addDoc({c.doc, "100", "16"});
        const qint64 online = 9000 + c.doc;
        const Outcome o = race(c.doc, c.amount, false, online);
        EXPECT_EQ(o.saved.size(), 1) << qPrintable(o.refused.join(QLatin1Char('|')));
        ASSERT_EQ(o.refused.size(), 1);
        EXPECT_EQ(o.refused.front(), QStringLiteral("refused ") + QString::fromUtf8(qv::acct::pay::OnlinePaymentTaken));
        EXPECT_EQ(count("select count(*) from documents_cred_payment where id_doc = ?", {c.doc}), 1);
        EXPECT_EQ(count("select count(*) from documents_online_payments where id_abono = ?", {online}), 1);
        EXPECT_EQ(amount("select amount_saldo from documents where id = ?", {c.doc}), Currency::fromUnits(c.saldoLeft));
    }
}

// Two complement editors paying one invoice from the balance both read: one
// stamps, the other is refused before stamping, so the invoice keeps one
// instalment 1 with the true previous balance. For an invoice of several notes
// the invoice's own balance is taken; for one of a single note, the note's.
TEST_F(PaymentServer, TwoComplementEditorsPayOneInvoiceOnce)
{
    addBill(5, uuidOf(980), "100", "8", 81,
            conceptXml("50", "50", "8", "0.160000") + conceptXml("50", "50", "0", "0.000000"));
    addDoc({5, "50", "8", {}, 5});
    addDoc({6, "50", "0", {}, 5});
    addBill(7, uuidOf(990), "100", "16", 82);
    addDoc({7, "100", "16", {{"0.160000", "100", "16"}}, 7});
    struct Case {
        int bill;
        QString uuid;
        const char *amount;
        const char *saldoAfter;
    } cases[] = {{5, uuidOf(980), "54", "54"}, {7, uuidOf(990), "50", "66"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bill);
        const Outcome o = raceComplements(c.uuid, c.amount);
        EXPECT_EQ(o.saved.size(), 1) << qPrintable(o.saved.join(QLatin1Char('|')));
        EXPECT_EQ(o.refused, QStringList{QStringLiteral("refused ") + QString::fromUtf8(qv::acct::pay::BalanceMoved)});
        EXPECT_EQ(count("select count(*) from electronic_relational where id_detail = ?", {c.bill}), 1);
        EXPECT_EQ(count("select count(*) from electronic_relational where id_detail = ? and no_letra = 1 and "
                        "amount_saldo_anterior = amout_pagado + amount_saldo and amount_saldo = ?",
                        {c.bill, money(c.saldoAfter).toSql()}),
                  1);
        EXPECT_EQ(amount("select saldo from electronic_bill where id = ?", {c.bill}), money(c.saldoAfter));
    }
    // The single note took the payment; the notes of the shared invoice took none.
    EXPECT_EQ(amount("select amount_saldo from documents where id = 7"), money("66"));
    EXPECT_EQ(count("select count(*) from documents_cred_payment where id_doc = 7"), 1);
    EXPECT_EQ(count("select count(*) from documents_cred_payment where id_doc in (5, 6)"), 0);
    EXPECT_EQ(count("select count(*) from electronic_comple"), 2);
    EXPECT_FALSE(lockHeld());
}

} // namespace
