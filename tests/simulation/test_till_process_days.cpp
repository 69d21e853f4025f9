// Random shop days on the server's database, where the other till may also be a
// process of its own (sim_till) that pays, sells or enters stock while this till
// has its payment window open. Every statement of these days crosses the
// server, so they are fewer and shorter than the embedded file's.

#include "account_commands.h"
#include "layaway_commands.h"
#include "other_till_commands.h"
#include "payment_commands.h"
#include "payrun_commands.h"
#include "returns_commands.h"
#include "sales_commands.h"
#include "shop_model.h"
#include "stale_payment_commands.h"
#include "stock_commands.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

namespace {

using namespace qvsim;

// The shop on a copy of the program's empty database that the server opens, so
// that another process reaches the same rows.
class ServerShop : public qvtest::SaleFixture
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        m_serverFolder = qvtest::serverFolder();
        const QString file = QStringLiteral("SHOP.FDB"), copy = m_serverFolder + QLatin1Char('/') + file;
        ASSERT_TRUE(QFile::copy(qvtest::templateFolder() + QStringLiteral("/binPTV/BD/QXDATA.FDB"), copy));
        // The server's own user opens it.
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                        QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
        QSqlQuery l = dmData->localQuery();
        l.prepare("update config set db_host = 'localhost', db_path = ?, db_name = ?, db_user = 'SYSDBA', db_pw = ? "
                  "where id = 1");
        l.addBindValue(m_serverFolder);
        l.addBindValue(file);
        l.addBindValue(qvtest::serverPassword());
        ASSERT_TRUE(l.exec());
        connectMain();
        layOutShop([this](const QString &sql, const QVariantList &v) { main(sql, v); });
    }
    ~ServerShop() override
    {
        if (dmData)
            dmData->dbQXV2().close();
        QDir(m_serverFolder).removeRecursively();
    }

private:
    QString m_serverFolder;
};

class ServerShopDay : public ServerShop
{
public:
    void rapidCheck_fixtureSetUp() { SetUp(); }
    void TestBody() override {}
    void operator()();
    void rapidCheck_fixtureTearDown() { TearDown(); }
};

void ServerShopDay::operator()()
{
    Model m;
    Shop s;
    rc::state::check(
        m, s,
        rc::state::gen::execOneOfWithArgs<Sell, Sell, Sell, Pay, StalePay, CancelPayment, Return, StockEntry, PutAside,
                                          Deliver, OpenAccount, AddToAccount, OpenCharge, ChargeAccount,
                                          TwoTillsTakeOver, SellOnPlan, PayPlan, OtherProcessTill, OtherProcessTill,
                                          OtherProcessTill, OtherProcessTill>());
}

} // namespace

// A fifth of the days the embedded file's property runs, half as long.
TEST(TillProcessDays, TheLedgerHoldsWithATillOfItsOwn)
{
    rc::detail::TestParams params = rc::detail::configuration().testParams;
    params.maxSuccess = std::max(1, params.maxSuccess / 5);
    params.maxSize = std::max(1, params.maxSize / 2);
    rc::detail::TestMetadata metadata;
    metadata.id = "TillProcessDays/TheLedgerHoldsWithATillOfItsOwn";
    metadata.description = "TheLedgerHoldsWithATillOfItsOwn";
    const auto result = rc::detail::checkTestable(&rc::detail::ExecFixture<ServerShopDay>::exec, metadata, params);
    if (!result.template is<rc::detail::SuccessResult>()) {
        std::ostringstream shown;
        rc::detail::printResultMessage(result, shown);
        FAIL() << shown.str();
    }
}
