/*
 * Lays out products, lots, a size and a waiting order in the main database and a matching cart in
 * the working copy, for tests that save a cashier sale. SetUp leaves the cart empty; a test then
 * calls fillCart for the standard cart or cartLine for lines of its own. The sale and payment
 * helpers return amounts typed in by hand, so a change to a line in fillCart must be carried into
 * both. The remaining helpers read the main database back around a save.
 */
#pragma once
// A cashier cart in the terminal's working copy over products of every kind:
// a plain line, 2 kits of a part of 3, a lot line, a size line and an IEPS line
// under VAT (several taxes per product), 480 + 86.08 = 566.08; and the waiting
// order 77 the cart came from.

#include "cashier/checkout/Checkout.h"
#include "test_working_copy_fixture.h"

#include <QDate>

namespace qvtest {

using qv::Currency;

// The parsed result is dereferenced without a check, so the text must be a number that parses.
inline Currency money(const char *text) { return *Currency::fromString(QString::fromLatin1(text)); }

class CartFixture : public SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        dmData->FIdUser = 1;
        // The 7 comes back as id_turno on the saved note, its lines and its payment rows.
        dmData->FIDTurno = 7;
        const auto product = [this](int id, const char *desc, double stock, int kit) {
            main(QStringLiteral("insert into products (id, code, desc_short, inv_qty, f_is_kit, f_virtual, b_activate, "
                                "id_unit, B_SENDONLINE) values (?, ?, ?, ?, ?, 0, 1, 1, 1)"),
                 {id, QStringLiteral("C%1").arg(id), QString::fromLatin1(desc), stock, kit});
        };
        product(10, "SENCILLO", 50, 0);
        // The kit has no stock of its own; selling it draws on the part, product 21.
        product(20, "PAQUETE", 0, 1);
        product(21, "PARTE", 40, 0);
        product(30, "CON LOTE", 30, 0);
        product(40, "CON TALLA", 20, 0);
        product(50, "CON IEPS", 10, 0);
        // Lot 300 holds just the 2 that fillCart sells, so a save empties it, while lot 301 is
        // empty from the start.
        main(QStringLiteral("insert into PRODUCTS_LOTE (id, id_producto, qty, no_lote) values (300, 30, 2, 'L-1')"));
        main(QStringLiteral("insert into PRODUCTS_LOTE (id, id_producto, qty, no_lote) values (301, 30, 0, 'L-0')"));
        main(QStringLiteral("insert into PRODUCTS_TALLASCOLORES (id, id_producto, existencia, desc_) "
                            "values (400, 40, 10, 'M ROJO')"));
        main(QStringLiteral("insert into tbl_espera (id, tipo_oper, name) values (77, 1, 'mesa 4')"));
        main(QStringLiteral("insert into tbl_espera_items (id_espera, seq, id_prod, qty) values (77, 1, 10, 2)"));
        setConfig(QStringLiteral("B_MUTIIMPUESTOS"), 1);
    }

    struct CartLine {
        int seq, product;
        double qty;
        const char *price, *unitTax;
        const char *desc = "linea";
    };
    // One cart line at 16 % VAT; further columns by update.
    void cartLine(const CartLine &c)
    {
        // The tax is for one unit: 2 at 100 with a tax of 16 give a precio_real of 116, a total of
        // 232 and an importe_neto of 200.
        const Currency price = money(c.price), tax = money(c.unitTax), q = Currency::fromDouble(c.qty);
        // The seq is stored as the id too, so the tax rows in fillCart can name their line by the
        // same 5.
        local(QStringLiteral("insert into parts (seq, id, id_prod, code, qty, desc_short, price, tax, precio_real, "
                             "total, unitario_neto, importe_neto, clv_iva, tasa_cuota_iva, factor_iva, id_moneda, "
                             "f_virtual) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '002', '0.160000', 'Tasa', 1, 0)"),
              {c.seq, c.seq, c.product, QStringLiteral("C%1").arg(c.product), c.qty, QString::fromLatin1(c.desc),
               price.toSql(), tax.toSql(), (price + tax).toSql(), ((price + tax) * q).toSql(), price.toSql(),
               (price * q).toSql()});
    }
    // Net amounts of 200 + 100 + 20 + 60 + 100 make the 480 of the sale, and taxes of 32 + 16 +
    // 3.20 + 9.60 + 25.28 make its 86.08.
    void fillCart()
    {
        cartLine({1, 10, 2, "100", "16", "SENCILLO"});
        local(QStringLiteral("update parts set precio_comparativo = 120 where seq = 1"));
        cartLine({2, 20, 2, "50", "8", "PAQUETE"});
        local(QStringLiteral("insert into parts_parts (id, seq, qty, tipo, desc_, id_producto) "
                             "values (1, 2, 3, 0, 'PARTE', 21)"));
        cartLine({3, 30, 2, "10", "1.6", "CON LOTE"});
        local(QStringLiteral("update parts set b_caducidad = 1, id_lote = 300, no_lote = 'L-1', "
                             "dt_caducidad = '2027-06-30', strdt_caducidad = '30/06/2027' where seq = 3"));
        cartLine({4, 40, 3, "20", "3.2", "CON TALLA"});
        local(QStringLiteral("update parts set b_talla = 1, id_talla = 400 where seq = 4"));
        cartLine({5, 50, 1, "100", "25.28", "CON IEPS"});
        // Tax 002 is 16 % of 108, the price plus the 8 of tax 003, so 17.28; the two together are
        // the line's 25.28.
        local(QStringLiteral("insert into parts_impuestos (id, id_parts, importe, tasaocuota, tipofactor, impuesto, "
                             "base, order_) values (1, 5, 17.28, '0.160000', 'Tasa', '002', 108, 0)"));
        local(QStringLiteral("insert into parts_impuestos (id, id_parts, importe, tasaocuota, tipofactor, impuesto, "
                             "base, order_) values (2, 5, 8, '0.080000', 'Tasa', '003', 100, 1)"));
    }

    qv::cashier::CheckoutSale sale() const
    {
        qv::cashier::CheckoutSale s;
        s.client = 1;
        s.espera = 77;
        s.mesa = 4;
        s.userMesa = 9;
        s.sub = money("480");
        s.tax = money("86.08");
        s.total = money("566.08");
        s.multiTax = true;
        return s;
    }
    // Cash 300 (350 handed over), credit card 100, transfer 166.08.
    static qv::cashier::CheckoutPayment threeTenders()
    {
        // 300 + 100 + 166.08 pay the 566.08 exactly; the cash is the 350 received less the 50 of
        // change.
        qv::cashier::CheckoutPayment p;
        p.cash = money("300");
        p.creditCard = money("100");
        p.transfer = money("166.08");
        p.received = money("350");
        p.change = money("50");
        return p;
    }

    // This is the folio the next note takes, so a test reads it before the save.
    int noteCounter() { return mainValue(QStringLiteral("select id_note from cat_company where id = 1")).toInt(); }
    int count(const QString &table) { return mainValue(QStringLiteral("select count(*) from %1").arg(table)).toInt(); }
    double stock(int product)
    {
        return mainValue(QStringLiteral("select inv_qty from products where id = ?"), {product}).toDouble();
    }
};

} // namespace qvtest
