// The product administrator driven offscreen over real databases with parked accounts.

#include "../../core/ui/test_frm_helpers.h"
#include "../products_fixture.h"
#include "products/list/frm_product_admin.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

// Drives the product administration window over a seeded database and checks what it shows and
// what it writes. SetUp adds three active products, one inactive product and an open account that
// holds part of the stock. The tests set the login rights where they matter before building a
// window, find rows by product id through the table's model, then call the click handlers
// directly. Results are read back from the table, from the recorded messages or by a query on the
// products table.
class ProductAdmin : public qvtest::ProductsTest {
protected:
    void SetUp() override
    {
        ProductsTest::SetUp();
        // ASSERT_TRUE returns from this lambda only, so a failed statement is reported with its
        // SQL while SetUp goes on to the next one.
        const auto exec = [](const char *sql, const QVariantList &values = {}) {
            ASSERT_TRUE(dmData->executeScript({{QString::fromUtf8(sql), values}})) << sql;
        };
        exec("update config set b_mesas = 1 where id = 1");
        // The doubled quote is SQL escaping: the stored name is Aceite D'Oro, which the search
        // test looks for.
        exec("insert into products (id, code, desc_short, inv_qty, b_activate) values (9901, 'A', 'Aceite D''Oro', 10, 1)");
        exec("insert into products (id, code, desc_short, inv_qty, b_activate) values (9902, 'B', 'Broca', 10, 1)");
        exec("insert into products (id, code, desc_short, inv_qty, f_is_kit, b_activate) values (9903, 'K', 'Kit', 0, 1, 1)");
        exec("insert into products (id, code, desc_short, inv_qty, b_activate) values (9904, 'V', 'Vieja', 1, 0)");
        // An open account holding 2 kits of 3 Brocas each, and 1 Aceite.
        exec("insert into tbl_espera (id, tipo_oper, name) values (9950, 1, 'Mesa 1')");
        exec("insert into tbl_espera_items (id_espera, seq, id_prod, qty) values (9950, 1, 9903, 2)");
        exec("insert into tbl_espera_items_kit (id_espera, seq, id_producto, qty) values (9950, 1, 9902, 3)");
        exec("insert into tbl_espera_items (id_espera, seq, id_prod, qty) values (9950, 2, 9901, 1)");
    }
    // The row is found by the id in column 0 and the column by its caption. With no match the
    // result is an invalid QVariant, which reads as 0 or as empty text, so a missing row or a
    // renamed caption fails the comparisons below.
    static QVariant cell(TfrmProductAdmin &w, int id, const QString &caption)
    {
        const QAbstractItemModel *m = w.tvProductsAdm->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toInt() == id)
                for (int c = 0; c < m->columnCount(); ++c)
                    if (m->headerData(c, Qt::Horizontal).toString() == caption)
                        return m->index(r, c).data();
        return {};
    }
    // Selects by id, so the order of the rows does not matter. An id that is not listed leaves the
    // selection as it was.
    static void focus(TfrmProductAdmin &w, int id)
    {
        const QAbstractItemModel *m = w.tvProductsAdm->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toInt() == id)
                w.tvProductsAdm->selectRow(r);
    }
};

} // namespace

// Parked accounts lower the shown stock, their kits the parts'; a search with an
// apostrophe finds its product; a screenshot of the window.
TEST_F(ProductAdmin, StockNetOfAccountsAndApostropheSearch)
{
    TfrmProductAdmin w;
    w.show();
    // 9901, 9902 and 9903 are listed; 9904 is inactive and left out.
    EXPECT_EQ(w.rowCount(), 3);
    EXPECT_EQ(cell(w, 9901, QStringLiteral("Existencia")).toDouble(), 9);
    // Broca is only held inside the kits: 10 − 2 × 3 = 4.
    EXPECT_EQ(cell(w, 9902, QStringLiteral("Existencia")).toDouble(), 4);
    EXPECT_LE(w.width(), 1024);
    EXPECT_LE(w.height(), 768);
    EXPECT_TRUE(w.grab().save(QDir(qvtest::outputFolder()).filePath(QStringLiteral("frmProductAdmin.png"))));
    // Outer spaces and lower case must not stop the match with D'Oro.
    w.load_product_list(QStringLiteral(" d'or "));
    EXPECT_EQ(w.rowCount(), 1);
    EXPECT_EQ(cell(w, 9901, QStringLiteral("Nombre del producto")).toString(), QStringLiteral("Aceite D'Oro"));
}

// Bit 8 alone shows the panel with "Editar" only; no right hides the panel and a double
// click asks for bit 8; "Activar" needs bit 8 too.
TEST_F(ProductAdmin, RightsDecideButtonsAndActivation)
{
    int edits = 0;
    {
        dmData->SetLoginData(dmData->FIdUser, 1 << 8);
        TfrmProductAdmin w;
        w.editProduct = [&edits](int, int) { return ++edits, false; };
        w.show();
        EXPECT_TRUE(w.pnButtons->isVisible());
        EXPECT_TRUE(w.cmdEdit->isEnabled());
        EXPECT_FALSE(w.cmdAdd->isEnabled());
        EXPECT_FALSE(w.cmdDelete->isEnabled());
        w.rbDesactivados->setChecked(true);
        EXPECT_TRUE(w.cmdActivar->isVisible());
        focus(w, 9904);
        w.cmdActivarClick();
        EXPECT_EQ(qvtest::mainValue("select b_activate from products where id = 9904").toInt(), 1);
    }
    {
        dmData->SetLoginData(dmData->FIdUser, 0);
        TfrmProductAdmin w;
        w.editProduct = [&edits](int, int) { return ++edits, false; };
        w.show();
        EXPECT_FALSE(w.pnButtons->isVisible());
        // The signal is emitted by hand on the first row; the edit count of 0 then shows that the
        // refusal came before the editor was called.
        emit w.tvProductsAdm->doubleClicked(w.tvProductsAdm->model()->index(0, 1));
        EXPECT_EQ(messages->last(), QStringLiteral("No tiene los permisos suficientes para accesar esta característica."));
        EXPECT_EQ(edits, 0);
        // The first block activated 9904, so it is made inactive again to give the second attempt
        // something to refuse.
        ASSERT_TRUE(dmData->executeScript({{"update products set b_activate = 0 where id = 9904", {}}}));
        w.rbDesactivados->setChecked(true);
        focus(w, 9904);
        // Calling the handler directly tests its own rights check, since the hidden panel alone
        // would not stop this call.
        w.cmdActivarClick();
        EXPECT_EQ(qvtest::mainValue("select b_activate from products where id = 9904").toInt(), 0);
    }
}

// A delete the database refuses keeps the product and says so; a plain one goes.
TEST_F(ProductAdmin, RefusedDeleteKeepsTheProduct)
{
    ASSERT_TRUE(dmData->executeScript({{"create exception E_NO_BORRAR 'no se borra'", {}}}));
    // The exception has to exist before the trigger that names it. Only 9901 is protected, so the
    // later delete of 9902 goes through.
    ASSERT_TRUE(dmData->executeScript({{"create trigger T_NO_BORRAR for products before delete as begin "
                                        "if (old.id = 9901) then exception E_NO_BORRAR; end", {}}}));
    TfrmProductAdmin w;
    w.show();
    focus(w, 9901);
    w.cmdDeleteClick();
    EXPECT_FALSE(messages->saw(QStringLiteral("El producto fue eliminado de la base de datos.")));
    EXPECT_EQ(messages->asked.back().type, mtError);
    EXPECT_EQ(qvtest::mainValue("select count(*) from products where id = 9901").toInt(), 1);
    focus(w, 9902);
    w.cmdDeleteClick();
    EXPECT_EQ(messages->last(), QStringLiteral("El producto fue eliminado de la base de datos."));
    EXPECT_EQ(w.rowCount(), 2);
}
