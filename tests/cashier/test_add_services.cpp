// The capture windows' cards: categories, a category's products, the search
// and the best sellers of the last 30 days.

#include "test_working_copy_fixture.h"

#include "cashier/accounts/AddServices.h"

#include <QDate>

namespace acc = qv::accounts;

namespace {

class AddServices : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        main("insert into cat_cats (id, name, b_show) values (1, 'tacos', 1)");
        main("insert into cat_cats (id, name, b_show) values (2, 'Bebidas', 1)");
        main("insert into cat_cats (id, name, b_show) values (3, 'Oculta', 0)");
        main("insert into cat_cats (id, name, b_show, b_notventa) values (4, 'Insumos', 1, 1)");
        addProduct({10, "Taco de pastor", 10, 0, 0, "750100", 1});
        addProduct({11, "Agua fresca", 10, 0, 0, "750200", 2});
        addProduct({12, "Refresco", 10, 0, 0, "750300", 2});
        addProduct({13, "Tortilla pastor", 10, 0, 0, "750400", 4}); // barred from sale
        addProduct({14, "Pastor viejo", 10, 0, 0, "750500", 1});
        main("update products set b_activate = 0 where id = 14");
    }
    void sold(int doc, int cls, int product, double qty, int daysAgo)
    {
        main("insert into documents (id, id_class, id_status, doc_date) values (?, ?, 1, ?)",
             {doc, cls, QDate::currentDate().addDays(-daysAgo)});
        main("insert into documents_parts (id_doc, seq, id_prod, qty) values (?, 1, ?, ?)", {doc, product, qty});
    }
    static QStringList descs(const std::vector<acc::ProductCard> &cards)
    {
        QStringList out;
        for (const acc::ProductCard &c : cards)
            out << c.desc;
        return out;
    }
};

// Categories by name, hidden ones left out, best sellers first when asked; a
// category lists all its products; a search binds its text and finds by part of
// the description or of the barcode, any case, never inactive products or
// those of a category barred from sale.
TEST_F(AddServices, CategoriesProductsAndSearch)
{
    const std::vector<acc::CategoryCard> cats = acc::categoryCards(dmData->dbQXV2(), true);
    ASSERT_EQ(cats.size(), 4u);
    EXPECT_EQ(cats[0].id, acc::BestSellers);
    EXPECT_EQ(cats[0].name, "MAS VENDIDOS");
    EXPECT_EQ(cats[1].name, "Bebidas");
    EXPECT_EQ(cats[3].name, "tacos");
    EXPECT_EQ(descs(acc::productCards(dmData->dbQXV2(), 2, "ignored", 0)), QStringList({"Agua fresca", "Refresco"}));
    EXPECT_EQ(descs(acc::productCards(dmData->dbQXV2(), 0, "  PASTOR ", 0)), QStringList({"Taco de pastor"}));
    EXPECT_EQ(descs(acc::productCards(dmData->dbQXV2(), 0, "0300", 0)), QStringList({"Refresco"}));
    EXPECT_TRUE(acc::productCards(dmData->dbQXV2(), 0, "' or 1=1 --", 0).empty());
}

// The best sellers count notes and invoices of the last 30 days, today
// included, most sold first, at most the configured number; quotations,
// orders, returns and older sales do not count.
TEST_F(AddServices, BestSellersCountNotesAndInvoices)
{
    sold(1, 0, 10, 2, 0);   // note today
    sold(2, 1, 11, 3, 30);  // invoice 30 days ago
    sold(3, 0, 10, 2, 5);
    sold(4, 3, 12, 50, 1);  // quotation
    sold(5, 6, 12, 50, 1);  // return
    sold(6, 0, 12, 9, 31);  // too old
    std::vector<acc::ProductCard> top = acc::productCards(dmData->dbQXV2(), acc::BestSellers, {}, 12);
    EXPECT_EQ(descs(top), QStringList({"Taco de pastor", "Agua fresca"}));
    EXPECT_EQ(top[0].sold, 4);
    top = acc::productCards(dmData->dbQXV2(), acc::BestSellers, {}, 1);
    EXPECT_EQ(descs(top), QStringList({"Taco de pastor"}));
}

} // namespace
