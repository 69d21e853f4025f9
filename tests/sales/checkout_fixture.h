/*
 * Prepares the products of a checkout in the main database and builds in memory a document that
 * sells five of them. The two halves meet only through literal ids: mixedNote() names products,
 * lot 300 and size 400 that layOutCheckoutProducts() inserts, so the rows must exist before such a
 * note is saved. saleLine() derives the amounts of each line, while the document's totals, tenders
 * and tax summary are typed by hand and must be reworked whenever a line changes.
 */
#pragma once
// A sale of every kind of line for the document transaction's tests: a plain
// product, a kit with two parts and an ingredient of no product, a lot product,
// a sized product and a product with IEPS under VAT, paid with three tenders.

#include "sales/checkout/DocumentTransaction.h"
#include "test_working_copy_fixture.h"

namespace qvtest {

using qv::Currency;
using namespace qv::checkout;

// The parsed result is dereferenced without a check, so the text must be a valid decimal amount.
inline Currency money(const char *text) { return *Currency::fromString(QString::fromLatin1(text)); }

// The products, their lot, size and serials on the main database.
inline void layOutCheckoutProducts(const std::function<void(const QString &, const QVariantList &)> &main)
{
    // Code and barcode come from the id, so product 10 gets C10 and B10; saleLine() builds the
    // same code for its lines.
    const auto product = [&](int id, const QString &desc, double stock, int kit) {
        main(QStringLiteral("insert into products (id, code, barcode, desc_short, inv_qty, f_is_kit, f_virtual, "
                            "b_activate, id_unit, B_SENDONLINE, comision_botellon) values (?, ?, ?, ?, ?, ?, 0, 1, 1, "
                            "1, 0.5)"),
             {id, QStringLiteral("C%1").arg(id), QStringLiteral("B%1").arg(id), desc, stock, kit});
    };
    product(10, QStringLiteral("SENCILLO"), 50, 0);
    product(20, QStringLiteral("PAQUETE"), 0, 1);
    product(21, QStringLiteral("PARTE A"), 40, 0);
    product(22, QStringLiteral("PARTE B"), 40, 0);
    product(30, QStringLiteral("CON LOTE"), 30, 0);
    product(40, QStringLiteral("CON TALLA"), 20, 0);
    product(50, QStringLiteral("CON IEPS"), 10, 0);
    product(60, QStringLiteral("CON SERIE"), 5, 0);
    main(QStringLiteral("insert into PRODUCTS_LOTE (id, id_producto, qty, no_lote) values (300, 30, 5, 'L-1')"), {});
    main(QStringLiteral("insert into PRODUCTS_TALLASCOLORES (id, id_producto, existencia, desc_) values (400, 40, 10, "
                        "'M ROJO')"),
         {});
    // Three unused serials, although product 60 has a stock of 5: a test can take at most these
    // three.
    for (const char *s : {"S-1", "S-2", "S-3"})
        main(QStringLiteral("insert into PRODUCTS_SERIALS (id_prod, serial, f_used) values (60, ?, 0)"),
             {QString::fromLatin1(s)});
}

// `price` and `unitTax` are per unit, and only importeNeto and total are multiplied by the
// quantity. Two units at 10 with 1.6 of tax give importeNeto 20, precioReal 11.6 and total 23.2.
inline DocumentLine saleLine(int seq, int product, const QString &desc, double qty, const char *price,
                             const char *unitTax)
{
    DocumentLine l;
    l.seq = seq;
    l.idProd = product;
    l.code = QStringLiteral("C%1").arg(product);
    l.descShort = desc;
    l.qty = qty;
    l.price = money(price);
    l.tax = money(unitTax);
    l.unitarioNeto = l.price;
    const Currency q = Currency::fromDouble(qty);
    l.importeNeto = l.price * q;
    l.precioReal = l.price + l.tax;
    l.total = l.precioReal * q;
    l.claveIva = QStringLiteral("002");
    l.tasaCuotaIva = QStringLiteral("0.160000");
    l.factorIva = QStringLiteral("Tasa");
    return l;
}

// A paid note of the five kinds of line: sub 430, tax 78.08, total 508.08.
inline DocumentInput mixedNote()
{
    DocumentInput in;
    in.kind = 0;
    in.client = 1;
    in.status = 1;
    in.pmtForm = 1;
    in.paymentMethod = 1;
    in.user = 1;
    in.turno = 7;
    in.paymentDate = QDate(2026, 12, 16);
    in.time = QTime(10, 30, 0);
    in.expires = QDate(2026, 12, 31);
    in.delivery = QDate(2026, 12, 16);
    in.notes = QStringLiteral("entregar, por la tarde");
    in.lines.push_back(saleLine(1, 10, QStringLiteral("SENCILLO"), 2, "100", "16"));
    DocumentLine kit = saleLine(2, 20, QStringLiteral("PAQUETE"), 1, "50", "8");
    kit.tasaCuotaIva = QStringLiteral("0.080000");
    // The third entry has product id 0 and a last field of 1, which sets it apart from the two
    // real components.
    kit.kit = {{21, 2, QStringLiteral("PARTE A"), 0}, {22, 1, QStringLiteral("PARTE B"), 0},
               {0, 1, QStringLiteral("SIN CEBOLLA"), 1}};
    in.lines.push_back(kit);
    DocumentLine lot = saleLine(3, 30, QStringLiteral("CON LOTE"), 2, "10", "1.6");
    lot.lote = true;
    // Must match the id of the PRODUCTS_LOTE row inserted for product 30.
    lot.idLote = 300;
    lot.noLote = QStringLiteral("L-1");
    lot.caducidad = QDate(2027, 6, 30);
    in.lines.push_back(lot);
    DocumentLine sized = saleLine(4, 40, QStringLiteral("CON TALLA"), 3, "20", "3.2");
    sized.talla = true;
    sized.idTalla = 400;
    in.lines.push_back(sized);
    DocumentLine ieps = saleLine(5, 50, QStringLiteral("CON IEPS"), 1, "100", "25.28");
    // The second tax is part of the first one's base: 100 + 8 = 108, and 16 % of 108 is 17.28.
    // Together 17.28 + 8 make the line's unit tax of 25.28.
    ieps.taxes = {{money("17.28"), money("108"), QStringLiteral("0.160000"), QStringLiteral("Tasa"),
                   QStringLiteral("002"), 0},
                  {money("8"), money("100"), QStringLiteral("0.080000"), QStringLiteral("Tasa"), QStringLiteral("003"),
                   1}};
    in.lines.push_back(ieps);
    // Net amounts of the lines: 200 + 50 + 20 + 60 + 100.
    in.sub = money("430");
    in.tax = money("78.08");
    in.total = money("508.08");
    // The tenders add up to the total, 300 + 100 + 108.08 = 508.08. Cash holds only what pays the
    // sale; the 350 received less these 300 is the change of 50.
    in.tenders[Efectivo] = money("300");
    in.tenders[TarjetaCredito] = money("100");
    in.tenders[Transferencia] = money("108.08");
    in.received = money("350");
    in.change = money("50");
    in.taxTotals = {{money("69.6"), money("378"), QStringLiteral("0.160000"), QStringLiteral("Tasa"),
                     QStringLiteral("002"), false},
                    {money("8.48"), money("106"), QStringLiteral("0.080000"), QStringLiteral("Tasa"),
                     QStringLiteral("003"), false}};
    // The folio goes between the two halves, hence the space that ends this one and the one that
    // starts the next.
    in.auditBeforeFolio = QStringLiteral("Se guardo la nota de venta con folio ");
    in.auditAfterFolio = QStringLiteral(" Cliente : PUBLICO");
    return in;
}

} // namespace qvtest
