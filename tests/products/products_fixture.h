#pragma once
// The fixture of the products tests: a connected main database, a logged
// administrator, the installation's modules on and no seam installed.

#include "TestDb.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"
#include "core/secrets/PasswordHash.h"
#include "core/session/Config.h"
#include "products/catalogues/CatalogueTabs.h"
#include "products/seams/ProductsSeams.h"

namespace qvtest {

class ProductsTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        connectMain();
        qv::products::moduleSwitches() = {};
        dmData->SetLoginData(addUser(QStringLiteral("admin"), QStringLiteral("clave"), 1), 1);
    }
    void TearDown() override
    {
        qv::products::productsSeams() = {};
        qv::products::moduleSwitches() = {};
        AppConfig = {};
        CoreTest::TearDown();
    }

    // A new employee; few hash iterations keep the tests fast, the check is the same.
    static int addUser(const QString &user, const QString &password, int uprivs)
    {
        QSqlQuery q = qv::run(dmData->dbQXV2(),
                              QStringLiteral("insert into cat_employees (name, username, passwrd, uprivs) "
                                             "values (?, ?, ?, ?) returning id"),
                              {user.toUpper(), user, qv::hashPassword(password, 1000), uprivs});
        const int id = q.next() ? q.value(0).toInt() : 0;
        dmData->dbQXV2().commit();
        return id;
    }
    static int count(const QString &sql, const QVariantList &values = {}) { return mainValue(sql, values).toInt(); }
    // A trigger refusing `events` ("insert", "update or delete", ...) on `table`
    // when `condition` holds for the row (NEW or OLD), with `message`.
    static void refuseWhen(const QString &table, const QString &events, const QString &condition,
                           const QString &message)
    {
        const QString name = QStringLiteral("NO_%1").arg(table);
        execMain(QStringLiteral("create exception E_%1 '%2'").arg(name, message));
        execMain(QStringLiteral("create trigger T_%1 for %2 before %3 as begin if (%4) then exception E_%1; end")
                     .arg(name, table, events, condition));
    }
    static void execMain(const QString &sql, const QVariantList &values = {})
    {
        ASSERT_TRUE(dmData->executeScript({{sql, values}})) << qPrintable(dmData->lastScriptError());
    }
};

} // namespace qvtest
