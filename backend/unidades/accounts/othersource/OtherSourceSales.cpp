/*
 * Reads the sales of another database and copies the lines of one of them into the local parts
 * table. All lines are read and numbered first and written afterwards as one script, so a failed
 * read leaves parts untouched. One column list produces the select, the insert and the values,
 * which keeps the three in step. The copied lines get new id_prod, seq and id values that continue
 * from what parts already holds.
 */
#include "accounts/othersource/OtherSourceSales.h"

#include "core/db/Columns.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QSqlQuery>

namespace qv::acct {

namespace {

using columns::Column;
using columns::Kind;

// documents_parts (dp) of the other source, with product (p), unit (u), brand
// (b) and currency (s), into the working copy `parts`; id_prod, seq and id are
// appended by the copy.
constexpr Column OtherSaleLineToWorkingCopy[] = {
    {"dp.code", "code", Kind::Text},
    {"dp.code_ex", "code_ex", Kind::Text},
    {"dp.barcode", "barcode", Kind::Text},
    {"u.clave", "clv_unidad", Kind::Text},
    {"p.clv_productosat", "clv_producto", Kind::Text},
    {"u.name", "unid", Kind::Text},
    {"dp.qty", "qty", Kind::Double},
    {"dp.desc_short", "desc_short", Kind::Text},
    {"dp.desc_long", "desc_long", Kind::Text},
    {"dp.clv_iva", "clv_iva", Kind::Text},
    {"coalesce(nullif(trim(dp.tasa_cuota_iva), ''), '0.000000')", "tasa_cuota_iva", Kind::Text},
    {"coalesce(nullif(trim(dp.factor_iva), ''), 'Tasa')", "factor_iva", Kind::Text},
    {"dp.price", "price", Kind::Money},
    {"dp.tax", "tax", Kind::Money},
    {"dp.precio_real", "precio_real", Kind::Money},
    {"dp.total", "total", Kind::Money},
    {"b.name", "marca", Kind::Text},
    {"dp.unitario_neto", "unitario_neto", Kind::Money},
    {"dp.qty * dp.unitario_neto", "importe_neto", Kind::Money},
    {"dp.perc_desc", "perc_desc", Kind::Double},
    {"dp.cDescIndividual", "cDescIndividual", Kind::Money},
    {"dp.monto_desc", "monto_desc", Kind::Money},
    {"dp.com_perc", "com_perc", Kind::Double},
    {"s.desc_", "moneda", Kind::Text},
    {"p.f_virtual", "f_virtual", Kind::Int},
    {"dp.id_moneda", "id_moneda", Kind::Int},
    {"iif(coalesce(s.cambio, 1) > 0, coalesce(s.cambio, 1), 1)", "cambio", Kind::Money},
    {"iif(dp.b_talla = 1, (select first 1 t.existencia from products_tallascolores t where t.id = dp.id_talla), "
     "p.inv_qty)",
     "qty_inv", Kind::Double},
    {"dp.id_type_inv", "id_type_inv", Kind::Int},
    {"dp.id_tax", "id_tax", Kind::Int},
};

// Used with aggregate queries wrapped in coalesce, which give one row with a number even when
// parts is empty.
int localInt(const QSqlDatabase &local, const char *sql)
{
    return scalarInt(local, QLatin1String(sql));
}

} // namespace

// Both end dates are included. The left joins keep a sale whose client, status or class is missing
// in its catalogue, with that text empty. Values are read by position, so the select list and the
// reads below must change together.
std::vector<OtherSale> otherSales(const QSqlDatabase &other, const QDate &from, const QDate &to)
{
    QSqlQuery q = run(other,
                      QStringLiteral("select d.id,d.doc_no,d.doc_date,d.doc_time,c.name Cliente,d.b_timbrado,"
                                     "dst.name Estatus,dct.name Clase,d.amount_total,d.amount_saldo from documents d "
                                     "left join cat_clients c on c.id = d.id_client left join cat_doc_status dst on "
                                     "dst.id = d.id_status left join cat_doc_classes dct on dct.id = d.id_class "
                                     "where d.id_class in (0,1) and d.doc_date between ? and ? order by d.id"),
                      {from, to});
    std::vector<OtherSale> rows;
    while (q.next()) {
        OtherSale s;
        s.id = q.value(0).toInt();
        s.docNo = q.value(1).toInt();
        s.date = q.value(2).toDate();
        s.time = q.value(3).toTime();
        s.cliente = dbText(q.value(4));
        s.bTimbrado = q.value(5).toInt();
        s.estatus = dbText(q.value(6));
        s.clase = dbText(q.value(7));
        s.total = Currency::fromVariant(q.value(8));
        s.saldo = Currency::fromVariant(q.value(9));
        rows.push_back(std::move(s));
    }
    return rows;
}

// Returns the number of lines copied, 0 for a sale without lines and -1 on failure. No DbError
// raised while reading leaves this function; its text goes to error, which may be null.
int copySaleLines(const QSqlDatabase &other, QSqlDatabase local, int saleId, QString *error)
{
    const columns::ColumnList list(OtherSaleLineToWorkingCopy);
    SqlScript script;
    try {
        // Starts one below the lowest negative id_prod: a lowest of -3 gives -4, and no negative
        // id at all gives 0 - 1 = -1. The outer min keeps the start below zero.
        int product = std::min(-1, localInt(local, "select coalesce(min(id_prod), 0) - 1 from parts where id_prod < 0"));
        int seq = localInt(local, "select coalesce(max(seq), 0) + 1 from parts");
        int id = localInt(local, "select coalesce(max(id), 0) + 1 from parts");
        // These three columns follow those of the list, so the values appended in the loop must
        // come in the same order: id_prod, seq, id.
        const QString insert =
            columns::insertSql(QStringLiteral("parts"), list, {QStringLiteral("id_prod"), QStringLiteral("seq"),
                                                               QStringLiteral("id")});
        // Ordering by dp.seq makes the new seq numbers keep the line order of the sale.
        QSqlQuery q = run(other, QStringLiteral("select ") + columns::selectList(list)
                                     + QStringLiteral(" from documents_parts dp left join products p on p.id = "
                                                      "dp.id_prod left join cat_units u on u.id = p.id_unit left join "
                                                      "cat_brands b on b.id = p.id_brand left join cat_stmoneda s on "
                                                      "s.id = dp.id_moneda where dp.id_doc = ? order by dp.seq"),
                          {saleId});
        while (q.next()) {
            QVariantList values = columns::values(q, list);
            // The counters advance in memory because nothing is inserted yet. With a lowest
            // id_prod of -2, a highest seq of 4 and a highest id of 9, the first line gets -3, 5,
            // 10 and the second -4, 6, 11.
            values << product-- << seq++ << id++;
            script << SqlStatement{insert, values};
        }
    } catch (const DbError &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return -1;
    }
    // A sale without lines is not an error, so it returns before any script is run.
    if (script.isEmpty())
        return 0;
    QString why;
    if (!runScript(local, script, {}, &why)) {
        if (error)
            *error = why;
        return -1;
    }
    // The script holds one insert for each line, so its size is the number of lines copied.
    return int(script.size());
}

} // namespace qv::acct
