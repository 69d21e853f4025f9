/*
 * Seeds the tables that reports read by running plain inserts over the main connection. SetUp
 * opens that connection, and the row helpers go through main(), so they can run only after SetUp
 * has finished. The helpers do not call one another, but sale() reads the product's description
 * from the products table, so product() has to come first for the same id. Ids are chosen by the
 * caller and must not clash within a test.
 */
#pragma once
// Sales, purchases and catalogue rows for the report tests, written straight
// into the test's main database.

#include "TestDb.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"

#include <QDate>

namespace reportstest {

class ReportsTest : public qvtest::CoreTest {
protected:
    // The base fixture is set up before connectMain(), and the helpers need the connection that
    // this opens.
    void SetUp() override
    {
        CoreTest::SetUp();
        connectMain();
    }
    void main(const QString &sql, const QVariantList &values = {}) { qvtest::exec(dmData->dbQXV2(), sql, values); }
    // Writes two rows: the product, with a code padded to three digits (id 7 becomes P007), and
    // its single main price.
    void product(int id, const QString &desc, double stock = 1, int group2 = 0, const char *price = "10")
    {
        // Active, not virtual and with a cost fixed at 5.
        main(QStringLiteral("insert into products (id, code, desc_short, inv_qty, b_activate, id_group2, price_cost, "
                            "f_virtual) values (?, ?, ?, ?, 1, ?, 5, 0)"),
             {id, QStringLiteral("P%1").arg(id, 3, 10, QLatin1Char('0')), desc, stock, group2});
        main(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, is_main) "
                            "values (?, 1, 'PUBLICO', ?, 1)"),
             {id, QString::fromLatin1(price)});
    }
    void client(int id, const QString &name, int cls = 0)
    {
        main(QStringLiteral("insert into cat_clients (id, name, id_class) values (?, ?, ?)"), {id, name, cls});
    }
    // A note (class 0) with one line of that product.
    void sale(int doc, const QDate &date, int clientId, int prod, double qty, const char *total, int status = 1,
              const char *cost = "0")
    {
        // The document's id doubles as its folio, and the amounts are bound as text, so they never
        // pass through a double.
        main(QStringLiteral("insert into documents (id, id_class, id_status, id_client, doc_date, doc_no, amount_total, "
                            "id_user) values (?, 0, ?, ?, ?, ?, ?, 1)"),
             {doc, status, clientId, date, doc, QString::fromLatin1(total)});
        // The subselect leaves desc_short NULL when the product has not been inserted yet.
        main(QStringLiteral("insert into documents_parts (id_doc, id_prod, desc_short, qty, total, price_ex, seq) "
                            "values (?, ?, (select desc_short from products where id = ?), ?, ?, ?, 1)"),
             {doc, prod, prod, qty, QString::fromLatin1(total), QString::fromLatin1(cost)});
    }
    void purchase(const QDate &date, const char *amount)
    {
        main(QStringLiteral("insert into depot_in (date_movement, amount_total, b_compra) values (?, ?, 1)"),
             {date, QString::fromLatin1(amount)});
    }
    void expense(const QDate &date, const char *amount)
    {
        main(QStringLiteral("insert into documents_out (doc_date, amnt_total) values (?, ?)"),
             {date, QString::fromLatin1(amount)});
    }
};

} // namespace reportstest
