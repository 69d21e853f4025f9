/*
 * Builds the starting state that the layaway tests act on and reads back what they changed. SetUp
 * runs the sale fixture first and then prepare, which writes the user, counters, currencies,
 * client, tax and products that later rows refer to. A test then writes a document and its lines
 * separately through direct SQL, so nothing makes the document's total agree with its lines. The
 * readers query the database again at each call and so show what was stored.
 */
#pragma once
// Stored documents to edit and layaways to hand over, on the test's own main
// database and terminal file: products with 16 % VAT and one sale price, a
// client, and documents written row by row with their lines.

#include "TestDb.h"
#include "core/modules/dm_datalocal.h"
#include "core/session/Config.h"
#include "test_working_copy_fixture.h"

namespace qvtest {

class LayawayFixture : public SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        prepare();
    }
    // Kept apart from SetUp so that a derived fixture which connects to its database in another
    // way can still run it; the connection must exist first.
    void prepare()
    {
        dmData->FIdUser = 1;
        dmDatalocal->FolioLockMaxWaitMs = 20000;
        AppConfig.FTaxIncluded = 1;
        setConfig(QStringLiteral("tax_included"), 1);
        // Known counters give predictable folios: the first note takes 20 and the first exit 60,
        // leaving 21 and 61.
        main(QStringLiteral("update cat_company set id_note = 20, id_outapartado = 60 where id = 1"));
        main(QStringLiteral("update or insert into cat_stmoneda (id, desc_, cambio) values (1, 'PESOS', 1) matching (id)"));
        main(QStringLiteral("update or insert into cat_stmoneda (id, desc_, cambio) values (2, 'DOLARES', 17.5) "
                            "matching (id)"));
        main(QStringLiteral("update or insert into cat_clients (id, name, no_cuenta) values (7, 'Cliente Apartado', "
                            "'4321') matching (id)"));
        addTax(2, QStringLiteral("002"), 16, 1);
        for (int id : {1, 2, 3})
            stocked(id, 10, 116);
    }
    // A product of 16 % VAT with one sale price (taxes included).
    void stocked(int id, double stock, double price)
    {
        addProduct({id, QStringLiteral("Producto %1").arg(id), stock, 0, 0, {}, 0, 2});
        main(QStringLiteral("insert into products_prices (id_product, price_name, price, is_main) values (?, 'PUBLICO', "
                            "?, 1)"),
             {id, price});
    }
    // Splits a total at 16 %: 348 becomes 300 plus 48 tax. A negative saldo means total less
    // payment, so an explicit 0 can still be stored.
    void document(int id, int kind, int status, double total, double payment = 0, double saldo = -1)
    {
        main(QStringLiteral("insert into documents (id, id_company, id_class, id_client, id_status, doc_no, doc_date, "
                            "doc_time, amount, amount_sub, amount_tax, amount_total, amount_saldo, amount_payment, "
                            "id_user) values (?, 1, ?, 7, ?, 5, current_date, current_time, ?, ?, ?, ?, ?, ?, 1)"),
             {id, kind, status, total, total / 1.16, total - total / 1.16, total, saldo < 0 ? total - payment : saldo,
              payment});
    }
    struct Line {
        int id, doc, product;
        double qty, delivered = 0;
        double price = 100, tax = 16;
        int moneda = 1;
        double cambio = 1;
        int seq = 0;
    };
    // The price excludes tax: 3 units at 100 plus 16 give a total of 348. A seq of 0 takes the
    // line's id instead.
    void line(const Line &l)
    {
        main(QStringLiteral("insert into documents_parts (id, id_doc, seq, id_prod, qty, qty_real, qty_entregado, price, "
                            "tax, total, unitario_neto, importe_neto, precio_real, desc_short, id_status, id_moneda, "
                            "cambio, clv_iva, tasa_cuota_iva, factor_iva, code, barcode) "
                            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, '002', '0.160000', 'Tasa', "
                            "?, ?)"),
             {l.id, l.doc, l.seq ? l.seq : l.id, l.product, l.qty, l.qty, l.delivered, l.price, l.tax,
              (l.price + l.tax) * l.qty, l.price, l.price * l.qty, l.price + l.tax,
              QStringLiteral("Producto %1").arg(l.product), l.moneda, l.cambio, QStringLiteral("C%1").arg(l.product),
              QStringLiteral("B%1").arg(l.product)});
    }
    double stock(int product)
    {
        return mainValue(QStringLiteral("select inv_qty from products where id = ?"), {product}).toDouble();
    }
    // A null value reads as 0 here, as it does in number.
    int count(const QString &sql, const QVariantList &values = {}) { return mainValue(sql, values).toInt(); }
    double number(const QString &sql, const QVariantList &values = {}) { return mainValue(sql, values).toDouble(); }
};

} // namespace qvtest
