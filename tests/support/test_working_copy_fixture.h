/*
 * Gives each test a connected program folder and inserts the rows it needs with short calls.
 * Products, kits, taxes and parked records go to the main database, while working-copy lines and
 * their components go to the local one. Apart from the raw PSQL helper, the inserts run through
 * exec, which reports a failing statement as a test failure and lets the test go on. The helpers
 * do not create the rows they refer to, so a test adds those itself.
 */
#pragma once
// A connected program folder with small helpers to lay out products, taxes,
// parked records and working-copy lines for the sale services' tests.

#include "core/db/DbValues.h"
#include "TestDb.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

namespace qvtest {

class SaleFixture : public CoreTest {
protected:
    // The base set-up must come first, since connecting uses the data module it creates.
    void SetUp() override
    {
        CoreTest::SetUp();
        connectMain();
    }

    void main(const QString &sql, const QVariantList &values = {}) { exec(dmData->dbQXV2(), sql, values); }
    void local(const QString &sql, const QVariantList &values = {}) { exec(dmData->dbLocal(), sql, values); }
    // A main-database statement run as it stands, for PSQL blocks whose ":name"
    // variables a prepared statement would take for placeholders.
    void unprepared(const QString &sql)
    {
        QSqlQuery q(dmData->dbQXV2());
        // Executing the text directly skips the prepare step, so colons in the block stay PSQL
        // variables.
        EXPECT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text());
    }
    // The qualified name matters: unqualified, the call would find this member again and recurse
    // without end.
    QVariant mainValue(const QString &sql, const QVariantList &values = {}) { return qvtest::mainValue(sql, values); }
    QVariant localValue(const QString &sql, const QVariantList &values = {}) { return qvtest::localValue(sql, values); }

    // A server switch of CONFIG row 1 (column names from the tests only).
    void setConfig(const QString &column, int v) { main(QStringLiteral("update config set %1 = ? where id = 1").arg(column), {v}); }

    struct Product {
        int id;
        QString desc;
        double stock = 0;
        int isKit = 0;
        int isVirtual = 0;
        QString barcode = {};
        int idCat = 0;
        int idTax = 0;
    };
    // A null barcode is filled in from the id, so product 7 gets code C7 and barcode B7. A barcode
    // that is empty but not null is stored as given.
    void addProduct(const Product &p)
    {
        main(QStringLiteral("insert into products (id, code, barcode, desc_short, inv_qty, f_is_kit, f_virtual, id_cat, "
                            "id_tax, b_activate, id_unit, clv_productosat) values (?,?,?,?,?,?,?,?,?,1,1,'01010101')"),
             {p.id, QStringLiteral("C%1").arg(p.id), p.barcode.isNull() ? QVariant(QStringLiteral("B%1").arg(p.id)) : QVariant(p.barcode),
              p.desc, p.stock, p.isKit, p.isVirtual, p.idCat, p.idTax});
    }
    void addKitPart(int kit, int part, double qty, int ntipo = 0)
    {
        main(QStringLiteral("insert into products_kits (id_prodmain, id_prod, qty, ntipo, name_desc) values (?,?,?,?,?)"),
             {kit, part, qty, ntipo, QStringLiteral("parte %1").arg(part)});
    }
    // The rate is given in percent and also stored as a fraction in text with six decimals: 16
    // becomes 0.160000.
    void addTax(int id, const QString &clave, double perc, int tipo, int exento = 0, const QString &factor = QStringLiteral("Tasa"))
    {
        main(QStringLiteral("insert into cat_taxes (id, name, clave, perc, valor_tasa, factor, tipo, b_exento) "
                            "values (?,?,?,?,?,?,?,?)"),
             {id, QStringLiteral("T%1").arg(id), clave, perc, QString::number(perc / 100.0, 'f', 6), factor, tipo, exento});
    }
    // Adds only the link row; the product's own id_tax column keeps what addProduct wrote.
    void giveTax(int product, int tax)
    {
        main(QStringLiteral("insert into products_impuestos (id_producto, id_tax) values (?,?)"), {product, tax});
    }
    // A parked record of kind `tipoOper` holding `qty` of `product` on line `seq`.
    void park(int espera, int tipoOper, int seq, int product, double qty, int mesa = 0)
    {
        // The parent record is inserted only once, so several lines can share one espera. On later
        // calls for the same id, tipoOper and mesa have no effect.
        if (!mainValue(QStringLiteral("select id from tbl_espera where id = ?"), {espera}).isValid())
            main(QStringLiteral("insert into tbl_espera (id, tipo_oper, id_mesa, name) values (?,?,?,'cuenta')"),
                 {espera, tipoOper, mesa});
        main(QStringLiteral("insert into tbl_espera_items (id_espera, seq, id_prod, qty) values (?,?,?,?)"),
             {espera, seq, product, qty});
    }
    // Writes only the kit row. The line it belongs to comes from a park call with the same espera
    // and seq.
    void parkKitRow(int espera, int seq, int product, double qtyPerUnit)
    {
        main(QStringLiteral("insert into tbl_espera_items_kit (id_espera, seq, id_producto, qty) values (?,?,?,?)"),
             {espera, seq, product, qtyPerUnit});
    }

    struct Line {
        int seq;
        int idProd;
        double qty;
        QString desc = QStringLiteral("linea");
        int isKit = 0;
        double total = 0;
    };
    // The row's id is its seq, so each line in a test needs a seq of its own. The total is stored
    // as passed and not worked out from the quantity: a line of 2 units without a total has 0.
    void addLine(const Line &l)
    {
        local(QStringLiteral("insert into parts (seq, id, id_prod, qty, desc_short, is_kit, total, f_virtual, "
                             "clv_producto, clv_unidad, id_moneda) values (?,?,?,?,?,?,?,0,'01010101','H87',1)"),
              {l.seq, l.seq, l.idProd, l.qty, l.desc, l.isKit, l.total});
    }
    // The new id is one above the highest present, or 1 in an empty table. The line's is_kit flag
    // is not touched, so set it in addLine. Quantity is bound before product, the reverse of the
    // parameter order.
    void addComponent(int seq, int product, double qtyPerUnit)
    {
        local(QStringLiteral("insert into parts_parts (id, seq, qty, tipo, desc_, id_producto) "
                             "values ((select coalesce(max(id),0) + 1 from parts_parts),?,?,0,'parte',?)"),
              {seq, qtyPerUnit, product});
    }
};

} // namespace qvtest
