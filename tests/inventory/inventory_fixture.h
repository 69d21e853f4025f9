#pragma once
// A connected program folder with products, taxes, kits, variants and staging
// lines laid out for the inventory entry tests.

#include "cloud/CloudSettings.h"
#include "inventory/entries/EntryLines.h"
#include "test_working_copy_fixture.h"

namespace qvtest {

class EntryFixture : public SaleFixture {
protected:
    static qv::Currency money(const char *text) { return *qv::Currency::fromString(QString::fromLatin1(text)); }

    void addTax16() { addTax(1, QStringLiteral("002"), 16, 0); }
    // A product with a tax, cost, stock and switches set by column.
    void product(int id, double stock, const char *cost, int tax = 1, const QString &switches = {})
    {
        addProduct({id, QStringLiteral("P%1").arg(id), stock, 0, 0, {}, 0, tax});
        main(QStringLiteral("update products set price_cost = ?, inv_max = 100000 where id = ?"), {money(cost).toSql(), id});
        if (!switches.isEmpty())
            main(QStringLiteral("update products set %1 where id = ?").arg(switches), {id});
    }
    QVariant product(int id, const char *column)
    {
        return mainValue(QStringLiteral("select %1 from products where id = ?").arg(QLatin1String(column)), {id});
    }
    // The cloud settings and branch key a loopback fake of the service checks, and
    // service address 9 (the general one) at its `url`.
    void useCloud(const QString &url, const char *shared)
    {
        qv::cloud::CloudSettings s;
        s.sharedText = QString::fromLatin1(shared);
        s.connectTimeoutMs = 2000;
        s.timeoutMs = 3000;
        ASSERT_TRUE(s.save());
        main(QStringLiteral("update cat_company set clv_sucursal = 'SUC-7' where id = 1"));
        local(QStringLiteral("delete from tbl_urlservices"));
        local(QStringLiteral("insert into tbl_urlservices (id, url_name) values (9, ?)"), {url});
    }
    qv::inventory::EntryProduct entryProduct(int id)
    {
        return *qv::inventory::productById(dmData->dbQXV2(), id);
    }
};

} // namespace qvtest
