// Two tills on one server, the same cashier logged in on both, each over its own
// copy of the program folder and working its sales screen: both sell at the
// same moment, one takes over and charges the order the other parked and had
// opened, and the other's charge of it at that same moment is refused. No folio
// is drawn twice and the stock and payments are the sales'.

#include "ServerDb.h"
#include "TestDb.h"
#include "TestEnv.h"
#include "app/ProgramWiring.h"
#include "core/modules/dm_data.h"
#include "core/secrets/PasswordHash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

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
    std::string line()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(60000))
                return "nothing: " + m_process.readAllStandardError().toStdString();
        return QString::fromUtf8(m_process.readLine()).trimmed().toStdString();
    }
    // Every line left once the till ended by itself.
    std::vector<std::string> finish()
    {
        EXPECT_TRUE(m_process.waitForFinished(120000));
        EXPECT_EQ(m_process.exitCode(), 0) << m_process.readAllStandardError().constData();
        std::vector<std::string> lines;
        for (const QString &l : QString::fromUtf8(m_process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines.push_back(l.toStdString());
        return lines;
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
        // The terminal is set up: the tills start at the login.
        ASSERT_TRUE(dmData->localQuery().exec(QStringLiteral("update config_firstrun set bFirstRun = 0")));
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
    // A point-of-sale cashier: the sales screen is the main window, the waiting records on it.
    qvtest::exec(db, QStringLiteral("insert into cat_employees (id, name, username, passwrd, b_ptv, b_view_doc_espera) "
                                    "values (?, 'Cajero', ?, ?, 1, 1)"),
                 {CashierId, Cashier, qv::hashPassword(CashierPassword)});
    const int firstFolio = count(QStringLiteral("select id_note from cat_company where id = ?"), {dmData->FIDCompany});

    Till a(folder->path()), b(folder->path());
    const QString go = folder->path() + QStringLiteral("go"), bOpens = go + QStringLiteral("-b"),
                  charge = go + QStringLiteral("-cobro");
    // Till A parks three soaps as "Pedido Ana"; both sell at the same moment;
    // A opens the order, then B opens it too, told A has it, and takes it; both
    // charge it at the same moment.
    a.start({"park", "Pedido Ana", "750100", "3", "go", go, "sell", "750100", "2", "50", "open", "Pedido Ana", "go",
             charge, "charge", "60"});
    ASSERT_EQ(a.line(), "parked Pedido Ana");
    ASSERT_EQ(a.line(), "ready");
    b.start({"go", go, "sell", "750100", "1", "20", "go", bOpens, "open", "Pedido Ana", "go", charge, "charge", "100"});
    ASSERT_EQ(b.line(), "ready");
    QFile(go).open(QIODevice::WriteOnly);
    EXPECT_EQ(a.line(), "sold");
    const std::string openedA = a.line();
    EXPECT_EQ(openedA.rfind("opened ¿Desea procesar el folio ", 0), 0u) << openedA;
    ASSERT_EQ(a.line(), "ready");
    EXPECT_EQ(b.line(), "sold");
    ASSERT_EQ(b.line(), "ready");
    QFile(bOpens).open(QIODevice::WriteOnly);
    EXPECT_EQ(b.line(), "opened Otra términal esta trabajando con el registro ¿desea editarlo?");
    ASSERT_EQ(b.line(), "ready");
    QFile(charge).open(QIODevice::WriteOnly);
    // B, which holds the order, charges it and shows it as the last sale; A's
    // charge is refused on its screen.
    const std::vector<std::string> chargedB = b.finish();
    EXPECT_EQ(a.finish(), std::vector<std::string>{"refused El registro no pudo ser procesado."});
    const int chargedFolio = count("select doc_no from documents where amount = 60");
    EXPECT_EQ(chargedFolio, firstFolio + 2);
    EXPECT_EQ(chargedB, std::vector<std::string>{QStringLiteral("charged ÚLTIMA VENTA REALIZADA | Folio  : %1 | "
                                                                "Total  : $60.00 | Pagó   : $100.00 | Cambio : $40.00")
                                                     .arg(chargedFolio)
                                                     .toStdString()});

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

    // The two sales and the order, charged once and gone: its note is its three soaps.
    EXPECT_EQ(count("select count(distinct amount) from documents where amount in (20, 40, 60)"), 3);
    EXPECT_EQ(count("select count(*) from tbl_espera"), 0);
    EXPECT_EQ(count("select count(*) from tbl_espera_items"), 0);
    EXPECT_EQ(number("select sum(p.qty) from documents_parts p join documents d on d.id = p.id_doc "
                     "where d.amount = 60"),
              3.0);

    // One cash payment per note for its total, with the change of what was
    // handed over; every soap sold left the stock.
    EXPECT_EQ(count("select count(*) from documents_cred_payment"), 3);
    EXPECT_EQ(count("select count(*) from documents d where (select sum(p.monto) from documents_cred_payment p "
                    "where p.id_doc = d.id and p.id_formapago = 0) = d.amount"),
              3);
    EXPECT_EQ(number("select sum(monto) from documents_cred_payment"), 120.0);
    EXPECT_EQ(number("select sum(cambio) from documents_cred_payment"), 50.0);
    EXPECT_EQ(number("select inv_qty from products where id = 500"), 4.0);
}

} // namespace
