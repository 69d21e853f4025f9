// The cashier screen's rules without widgets: what the code field's text asks
// for, an order loaded into a cart that already holds its line numbers (its
// tax and kit rows follow the renumbered lines), and the edit lock of a load
// held by another terminal.

#include "../cashier_fixture.h"

#include "cashier/till/Till.h"
#include "core/modules/dm_datalocal.h"

#include <optional>

namespace {

using qv::till::Capture;

struct CaptureCase {
    const char *text;
    bool qtyInCode;
    int order;
    const char *code;
    std::optional<double> qty;
    const char *refusal = "";
};

TEST(TillCapture, TextsOfTheCodeField)
{
    const auto orderOf = [](const QString &code) { return code == QLatin1String("12#K7Q2ZX") ? 12 : 0; };
    const CaptureCase cases[] = {
        {"7501031311309", false, 0, "7501031311309", std::nullopt},
        {"ABC*2.5", true, 0, "ABC", 2.5},
        {"ABC*2,5", true, 0, "ABC", 2.5}, // a comma-decimal keyboard
        {"ABC*2.5", false, 0, "ABC*2.5", std::nullopt},
        {"ABC*1.234,5", true, 0, "ABC", 1234.5},
        {"ABC*x", true, 0, "ABC", std::nullopt, "Escriba un número"},
        // No line of nothing, nor a negative one, nor a quantity cut to fit the box.
        {"ABC*0", true, 0, "ABC", std::nullopt, "La cantidad debe estar entre 0.001 y 999,999,999.999."},
        {"ABC*-3", true, 0, "ABC", std::nullopt, "La cantidad debe estar entre 0.001 y 999,999,999.999."},
        {"ABC*123456789012", true, 0, "ABC", std::nullopt, "La cantidad debe estar entre 0.001 y 999,999,999.999."},
        {"ABC*1.2345", true, 0, "ABC", std::nullopt, "La cantidad admite a lo más 3 decimales."},
        {"12#K7Q2ZX", false, 12, "", std::nullopt},
        {" 12 # K7Q2ZX ", true, 12, "", std::nullopt},
        {"12#AAAAAA", false, 0, "12", std::nullopt},         // another order's token: the text before "#"
        {"12#AAAAAA", true, 0, "12#AAAAAA", std::nullopt},   // quantity setting on and no "*": the whole text
        {"LAP#K7Q2ZX", false, 0, "LAP#K7Q2ZX", std::nullopt}, // an id that is no number: the whole text
        {"LAP#x1", false, 0, "LAP", std::nullopt},
    };
    for (const CaptureCase &c : cases) {
        SCOPED_TRACE(c.text);
        const Capture got = qv::till::parseCapture(QString::fromUtf8(c.text), c.qtyInCode, orderOf);
        EXPECT_EQ(got.order, c.order);
        if (c.order == 0)
            EXPECT_EQ(got.code, QString::fromUtf8(c.code));
        EXPECT_EQ(got.qty.has_value(), c.qty.has_value());
        if (got.qty && c.qty)
            EXPECT_DOUBLE_EQ(*got.qty, *c.qty);
        if (*c.refusal)
            EXPECT_TRUE(got.qtyRefusal.startsWith(QString::fromUtf8(c.refusal))) << qPrintable(got.qtyRefusal);
        else
            EXPECT_TRUE(got.qtyRefusal.isEmpty()) << qPrintable(got.qtyRefusal);
    }
}

class TillOrders : public qvtest::CashierFixture
{
protected:
    void SetUp() override
    {
        CashierFixture::SetUp();
        login(1, 1);
        addProduct({30, "Pastel", 10});
        addProduct({31, "Vestido", 100});
        main("insert into products_tallascolores (id, id_producto, existencia, tallas) values (77, 31, 4, 'M')");
        main("insert into tbl_espera (id, name, id_cliente, id_mesa, id_user, token) values (60, 'Mesa 3', 0, 3, 8, "
             "'K7Q2ZX')");
        main("insert into tbl_espera_items (id_espera, seq, id_prod, qty, desc_short, total) values (60, 1, 30, 2, "
             "'Pastel', 232)");
        main("insert into tbl_espera_items (id_espera, seq, id_prod, qty, desc_short, b_talla, id_talla, total) "
             "values (60, 2, 31, 1, 'Vestido M', 1, 77, 116)");
        main("insert into tbl_espera_items_imp (id_parts, id_master, importe, impuesto, order_) values (60, 1, 32, "
             "'002', 1)");
        main("insert into tbl_espera_items_imp (id_parts, id_master, importe, impuesto, order_) values (60, 2, 16, "
             "'002', 1)");
        parkKitRow(60, 2, 41, 3);
    }
};

// A cart that holds seq 1 and 2 already (a cancel refused before "PEDIDOS F4")
// takes the order's lines as 100000 and 100001, each with its own tax and kit rows.
TEST_F(TillOrders, LoadRenumbersTakenLinesWithTheirTaxAndKitRows)
{
    addLine({1, 30, 1, "de antes"});
    addLine({2, 30, 1, "de antes"});
    addComponent(2, 40, 1);

    const qv::till::LoadedOrder o = qv::till::loadOrder(60);
    EXPECT_TRUE(o.found);
    EXPECT_EQ(o.mesa, 3);
    EXPECT_EQ(o.user, 8);
    EXPECT_EQ(o.lines, 2);
    EXPECT_EQ(localValue("select count(*) from parts").toInt(), 4);
    const int first = localValue("select id from parts where seq = 100000").toInt();
    const int second = localValue("select id from parts where seq = 100001").toInt();
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(localValue("select desc_short from parts where seq = 100000").toString(), "Pastel");
    EXPECT_DOUBLE_EQ(localValue("select sum(importe) from parts_impuestos where id_parts = ?", {first}).toDouble(), 32);
    EXPECT_DOUBLE_EQ(localValue("select sum(importe) from parts_impuestos where id_parts = ?", {second}).toDouble(), 16);
    // The size line shows its variant's stock, not the product's.
    EXPECT_DOUBLE_EQ(localValue("select qty_inv from parts where seq = 100001").toDouble(), 4);
    EXPECT_EQ(localValue("select count(*) from parts_parts where seq = 100001 and id_producto = 41").toInt(), 1);
    EXPECT_EQ(localValue("select count(*) from parts_parts where seq = 2").toInt(), 1);
    EXPECT_EQ(localValue("select id_producto from parts_parts where seq = 2").toInt(), 40);
}

TEST_F(TillOrders, LockHeldElsewhereIsTakenOnlyOnYes)
{
    using qv::till::OrderLock;
    int asked = 0;
    EXPECT_EQ(qv::till::takeOrderLock(60, [&] { return ++asked, false; }), OrderLock::Taken);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(mainValue("select b_edit_mode from tbl_espera where id = 60").toInt(), 1);
    qv::till::releaseOrder(60);
    EXPECT_EQ(mainValue("select b_edit_mode from tbl_espera where id = 60").toInt(), 0);

    main("update tbl_espera set b_edit_mode = 1 where id = 60"); // another terminal
    EXPECT_EQ(qv::till::takeOrderLock(60, [&] { return ++asked, false; }), OrderLock::Refused);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(dmDatalocal->edicion_propia(60));
    // Releasing what this terminal never held leaves the other's mark.
    qv::till::releaseOrder(60);
    EXPECT_EQ(mainValue("select b_edit_mode from tbl_espera where id = 60").toInt(), 1);
    EXPECT_EQ(qv::till::takeOrderLock(60, [&] { return ++asked, true; }), OrderLock::Taken);
    EXPECT_TRUE(dmDatalocal->edicion_propia(60));
    EXPECT_EQ(qv::till::takeOrderLock(99, [&] { return ++asked, true; }), OrderLock::Missing);
    EXPECT_EQ(asked, 2);
}

} // namespace
