#pragma once
// Products with a main price, a unit and a single tax for the tests of adding
// products and of the document editor.

#include "test_working_copy_fixture.h"

namespace qvtest {

// Over any connected fixture (the invoicing one brings the SAT's test taxpayer).
template <class Base>
class PricedSaleOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        this->addTax(1, QStringLiteral("002"), 16, 0);
        this->addTax(2, QStringLiteral("003"), 8, 1);
    }
    // Product `id` with stock, tax 1 (16 %) and main price `price`.
    void priced(int id, const QString &desc, double price, double stock = 100, int tax = 1)
    {
        this->addProduct({id, desc, stock, 0, 0, QStringLiteral("B%1").arg(id), 0, tax});
        this->main(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, is_main) values (?,1,'Público',?,1)"),
             {id, price});
    }
    void setProduct(int id, const QString &column, const QVariant &v)
    {
        this->main(QStringLiteral("update products set %1 = ? where id = ?").arg(column), {v, id});
    }
    // Sale prices with (1) or without (0) tax, read again as the login does.
    void taxIncluded(int on)
    {
        this->setConfig(QStringLiteral("tax_included"), on);
        dmData->LoadConfig();
    }
    double line(const QString &column, int seq)
    {
        return this->localValue(QStringLiteral("select %1 from parts where seq = ?").arg(column), {seq}).toDouble();
    }
    int lineCount() { return this->localValue(QStringLiteral("select count(*) from parts")).toInt(); }
    int partsCount() { return this->localValue(QStringLiteral("select count(*) from parts_parts")).toInt(); }
};
class PricedSale : public PricedSaleOn<SaleFixture> {};

} // namespace qvtest
