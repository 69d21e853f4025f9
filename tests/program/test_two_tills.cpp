// Two tills on one server, the same cashier logged in on both, each over its own
// copy of the program folder: both sell at the same moment, one charges the
// order the other parked, and the other's later charge of it is refused. No
// folio is drawn twice and the stock and payments are the sales'.

#include "ServerDb.h"
#include "TestDb.h"
#include "TestEnv.h"
#include "app/ProgramWiring.h"
#include "cashier/accounts/AccountCharge.h"
#include "core/modules/dm_data.h"
#include "core/secrets/PasswordHash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString Cashier = QStringLiteral("cajero");
const QString CashierPassword = QStringLiteral("caja-uno-2026");
const int CashierId = 7;

using qvtest::copyTree;

// One till program over its own copy of the program folder (made once, kept
// between its runs as a machine keeps its terminal file).
class Till {
public:
    Till(const QString &folder) { copyTree(folder, m_home.path()); }
    void start(const QStringList &actions)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QVDESK_HOME"), m_home.path());
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(m_home.path());
        m_process.start(QStringLiteral(QV_PROGRAM_TILL), QStringList{Cashier, CashierPassword} + actions);
    }
    // The next line the till printed.
    QString line()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(60000))
                return QStringLiteral("nothing: ") + QString::fromUtf8(m_process.readAllStandardError());
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // Every line left once the till ended by itself.
    QStringList finish()
    {
        EXPECT_TRUE(m_process.waitForFinished(120000));
        EXPECT_EQ(m_process.exitCode(), 0) << m_process.readAllStandardError().constData();
        return QString::fromUtf8(m_process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_home;
    QProcess m_process;
};

class TwoTillsServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::app::installProgramWiring();
        messages = std::make_unique<qvtest::MessageRecorder>();
        folder = std::make_unique<qvtest::ProgramFolder>();
        qvtest::createDataModules();
        ASSERT_EQ(qvtest::useServerDatabase(QStringLiteral("TILLS_%1.FDB").arg(QCoreApplication::applicationPid())),
                  QString());
        ASSERT_TRUE(dmData->conectar_BD(1)) << qPrintable(messages->last());
    }
    void TearDown() override
    {
        qvtest::deleteDataModules();
        qv::app::installProgramWiring();
        folder.reset();
        messages.reset();
    }
    int count(const QString &sql, const QVariantList &v = {}) { return qvtest::mainValue(sql, v).toInt(); }
    double number(const QString &sql, const QVariantList &v = {}) { return qvtest::mainValue(sql, v).toDouble(); }

    std::unique_ptr<qvtest::MessageRecorder> messages;
    std::unique_ptr<qvtest::ProgramFolder> folder;
};

TEST_F(TwoTillsServer, EachSellsOneChargesTheOthersParkedOrderNoFolioTwice)
{
    const QSqlDatabase db = dmData->dbQXV2();
    qvtest::exec(db, QStringLiteral("insert into products (id, code, barcode, desc_short, id_unit, id_tax, b_activate, "
                                    "inv_qty) values (500, 'JAB', '750100', 'JABON', 1, 1, 1, 10)"));
    qvtest::exec(db, QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, is_main) "
                                    "values (500, 1, 'Precio público', 20, 1)"));
    qvtest::exec(db, QStringLiteral("insert into cat_employees (id, name, username, passwrd) values (?, 'Cajero', ?, ?)"),
                 {CashierId, Cashier, qv::hashPassword(CashierPassword)});
    const int firstFolio = count(QStringLiteral("select id_note from cat_company where id = ?"), {dmData->FIDCompany});

    Till a(folder->path()), b(folder->path());
    const QString go = folder->path() + QStringLiteral("go");
    // Till A parks an order of three soaps, then both sell at the same moment
    // and till B goes on to charge A's order.
    a.start({"park", "500", "3", "go", go, "sell", "500", "2"});
    const QString parked = a.line();
    ASSERT_TRUE(parked.startsWith(QLatin1String("parked "))) << qPrintable(parked);
    const QString order = parked.section(QLatin1Char(' '), 1, 1);
    ASSERT_EQ(a.line(), QStringLiteral("ready"));
    b.start({"go", go, "sell", "500", "1", "charge", order});
    ASSERT_EQ(b.line(), QStringLiteral("ready"));
    QFile(go).open(QIODevice::WriteOnly);
    const QStringList soldA = a.finish(), doneB = b.finish();
    ASSERT_EQ(soldA.size(), 1);
    EXPECT_TRUE(soldA.front().startsWith(QLatin1String("sold "))) << qPrintable(soldA.front());
    ASSERT_EQ(doneB.size(), 2);
    EXPECT_TRUE(doneB[0].startsWith(QLatin1String("sold "))) << qPrintable(doneB[0]);
    EXPECT_TRUE(doneB[1].startsWith(QLatin1String("charged "))) << qPrintable(doneB[1]);

    // Till A charging its order again is told it is gone; nothing more is written.
    a.start({"charge", order});
    EXPECT_EQ(a.finish(), QStringList{QStringLiteral("refused ") + QString::fromUtf8(qv::accounts::NoExisteCuenta)});

    // Three notes, all the cashier's, numbered one after the other from the
    // counter, which stands after the last.
    EXPECT_EQ(count("select count(*) from documents"), 3);
    EXPECT_EQ(count("select count(*) from documents where id_class = 0 and id_status = 1 and id_user = ?", {CashierId}), 3);
    EXPECT_EQ(count("select count(*) from (select id_company, id_class, doc_no from documents "
                    "group by id_company, id_class, doc_no having count(*) > 1)"),
              0);
    EXPECT_EQ(count("select min(doc_no) from documents"), firstFolio);
    EXPECT_EQ(count("select max(doc_no) from documents"), firstFolio + 2);
    EXPECT_EQ(count("select id_note from cat_company where id = ?", {dmData->FIDCompany}), firstFolio + 3);
    const QString folioOf = QStringLiteral("select doc_no from documents where id = ?");
    EXPECT_EQ(count(folioOf, {soldA.front().section(' ', 1, 1).toInt()}), soldA.front().section(' ', 2, 2).toInt());
    EXPECT_EQ(count(folioOf, {doneB[1].section(' ', 1, 1).toInt()}), doneB[1].section(' ', 2, 2).toInt());

    // The order was charged once and is gone; the note of it is its three soaps.
    EXPECT_EQ(count("select count(*) from tbl_espera"), 0);
    EXPECT_EQ(count("select count(*) from tbl_espera_items"), 0);
    const int charged = doneB[1].section(' ', 1, 1).toInt();
    EXPECT_EQ(number("select amount from documents where id = ?", {charged}), 60.0);
    EXPECT_EQ(number("select sum(qty) from documents_parts where id_doc = ?", {charged}), 3.0);

    // One cash payment per note for its total; every soap sold left the stock.
    EXPECT_EQ(count("select count(*) from documents_cred_payment"), 3);
    EXPECT_EQ(count("select count(*) from documents d where (select sum(p.monto) from documents_cred_payment p "
                    "where p.id_doc = d.id and p.id_formapago = 0) = d.amount"),
              3);
    EXPECT_EQ(number("select sum(monto) from documents_cred_payment"), 120.0);
    EXPECT_EQ(number("select inv_qty from products where id = 500"), 4.0);
}

} // namespace
