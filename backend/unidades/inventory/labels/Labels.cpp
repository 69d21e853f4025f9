/*
 * Prepares product labels in the local table tbl_codebar, one row per label, from product data in
 * the main database. Labels are appended by agregar_etiquetas, adjusted or deleted by id, then
 * read back for a list or fed to the report, until vaciar_etiquetas clears them. The rest searches
 * products and lists, renames and stores report templates. No state is kept between calls, so
 * callers must pass the right connection, main or local. A template save also needs the bytes
 * first read, to notice a change made in between.
 */
#include "inventory/labels/Labels.h"

#include "core/db/DbValues.h"
#include "core/db/EngineError.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/print/TemplatePrint.h"

#include <cmath>
#include "report_pipeline.h"

namespace qv::inventory {

void vaciar_etiquetas(const QSqlDatabase &local)
{
    run(local, QStringLiteral("delete from tbl_codebar"));
}

// Counts products, not labels: three labels of one product and two of another give 2.
int contar_productos(const QSqlDatabase &local)
{
    return scalarInt(local, QStringLiteral("select count(distinct id_producto) from tbl_codebar"));
}

std::vector<TemplateChoice> labelTemplates(const QSqlDatabase &main)
{
    std::vector<TemplateChoice> rows;
    // The same ids appear under tag 2 in templatesOfTag; a template added to one list is missing
    // from the other until added there too.
    QSqlQuery q = run(main, QStringLiteral("select r.id_internal, r.name2 from reports r where r.id_internal in "
                                           "(50,1029,1037,1038,1039) order by r.id_internal"));
    while (q.next())
        rows.push_back({q.value(0).toInt(), dbText(q.value(1))});
    return rows;
}

bool hasVariants(const QSqlDatabase &main, int product)
{
    return scalarInt(main, QStringLiteral("select B_TALLAS_COLORES from products p where p.id = ?"), {product}) == 1;
}

// Appends the labels of one product and returns how many rows were inserted, 0 when the product is
// not found or copies is below 1. For a product with variants, price, talla and color come from
// the caller's variant as given, with no tax added here.
int agregar_etiquetas(const QSqlDatabase &main, const QSqlDatabase &local, int product, double copies,
                      const std::optional<LabelVariant> &variant, bool productHasVariants)
{
    // The left joins keep a product that has no main price, tax, category or group. Each main
    // price row found gets its own full set of copies. The fields are read by position below, so
    // the select order matters.
    QSqlQuery q = run(main,
                      QStringLiteral("select p.id, p.code_ex, p.code, p.barcode, p.desc_short, p.PIC_BIG, "
                                     "pr.price_name, pr.price, c.tax_included, coalesce(t.perc, 0), cc.name, cg1.name, "
                                     "cg2.name from products p "
                                     "left join products_prices pr on pr.id_product = p.id and pr.is_main = 1 "
                                     "left join cat_taxes t on t.id = p.id_tax left join config c on c.id = 1 "
                                     "left join cat_cats cc on cc.id = p.id_cat "
                                     "left join cat_group1 cg1 on p.id_group1 = cg1.id "
                                     "left join cat_group2 cg2 on p.id_group2 = cg2.id "
                                     "where p.id = ? order by p.id, pr.id_pdef"),
                      {product});
    // Fractions are dropped and anything below 1 gives no labels: 2.7 makes 2, 0.5 makes 0.
    const int labels = copies >= 1 ? int(std::floor(copies)) : 0;
    const LabelVariant chosen = variant.value_or(LabelVariant{});
    int added = 0;
    while (q.next()) {
        // A fresh copy for each price row, so the price and talla set below do not carry over to
        // the next one.
        LabelVariant v = chosen;
        // Without variants the main price is used and talla carries the name of that price; color
        // stays as the caller gave it.
        if (!productHasVariants) {
            const Currency price = Currency::fromVariant(q.value(7));
            const bool included = q.value(8).toInt() == 1;
            // Tax is added only when the configuration does not say prices include it. A price of
            // 19.99 at 16 percent gives 19.99 + 3.1984 = 23.1884, rounded below to 23.19.
            const Currency withTax =
                included ? price : price + price * Currency::fromDouble(q.value(9).toDouble()) / Currency::fromUnits(100);
            v.price = withTax.roundTo(-2);
            v.talla = dbText(q.value(6));
        }
        for (int i = 1; i <= labels; ++i) {
            const int id = scalarInt(local, QStringLiteral("select count(*) from tbl_codebar")) + 1;
            // b_caducidad starts at 0, no expiry date, until setLabelDates changes it. The
            // thirteen values must keep the order of the columns; the picture, field 5 of the
            // query, goes last.
            run(local,
                QStringLiteral("insert into tbl_codebar (id, id_producto, code_ex, code, barcode, desc_short, price_main, "
                               "talla, color, categoria, grupo1, grupo2, foto, b_caducidad) values "
                               "(?,?,?,?,?,?,?,?,?,?,?,?,?,0)"),
                {id, product, dbText(q.value(1)), dbText(q.value(2)), dbText(q.value(3)), dbText(q.value(4)),
                 v.price.toSql(), v.talla, v.color, dbText(q.value(10)), dbText(q.value(11)), dbText(q.value(12)),
                 q.value(5)});
            ++added;
        }
    }
    return added;
}

// Each pair is product first, quantity second, the reverse of the select. A product on two lines
// of the entry comes back twice, in line order, with its quantities not added up.
std::vector<std::pair<int, double>> entryLabelLines(const QSqlDatabase &main, int entry)
{
    std::vector<std::pair<int, double>> lines;
    QSqlQuery q = run(main, QStringLiteral("select qty, id_product from depot_in_items where id_in = ? order by id"), {entry});
    while (q.next())
        lines.emplace_back(q.value(1).toInt(), q.value(0).toDouble());
    return lines;
}

int productOfBarcode(const QSqlDatabase &main, const QString &barcode)
{
    // When several products share a barcode, the lowest id wins; without the order the choice
    // would be left to the database.
    return scalarInt(main, QStringLiteral("select first 1 p.id from products p where p.barcode = ? order by p.id"), {barcode});
}

std::vector<LabelRow> labelRows(const QSqlDatabase &local)
{
    std::vector<LabelRow> rows;
    QSqlQuery q = run(local, QStringLiteral("select id, id_producto, code, barcode, desc_short, categoria, grupo1, grupo2, "
                                            "talla, price_main, b_caducidad, dt_caducidad, dt_empaque from tbl_codebar "
                                            "order by id"));
    // Fields are taken by position, in the order LabelRow is filled, so a column added to the
    // select must go in at the same place here.
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toInt(), dbText(q.value(2)), dbText(q.value(3)),
                        dbText(q.value(4)), dbText(q.value(5)), dbText(q.value(6)), dbText(q.value(7)),
                        dbText(q.value(8)), Currency::fromVariant(q.value(9)), q.value(10).toInt(), q.value(11).toDate(),
                        q.value(12).toDate()});
    return rows;
}

void deleteLabel(const QSqlDatabase &local, int id)
{
    run(local, QStringLiteral("delete from tbl_codebar where id = ?"), {id});
}

// Writes both dates at once, so an invalid date clears the stored one. The flag follows the expiry
// date alone: a label with only a packing date keeps b_caducidad at 0.
void setLabelDates(const QSqlDatabase &local, int id, const QDate &expiry, const QDate &packing)
{
    // A null that still has the date type, bound in place of an invalid date.
    const QVariant noDate(QMetaType(QMetaType::QDate));
    run(local, QStringLiteral("update tbl_codebar set b_caducidad = ?, dt_caducidad = ?, dt_empaque = ? where id = ?"),
        {expiry.isValid() ? 1 : 0, expiry.isValid() ? QVariant(expiry) : noDate,
         packing.isValid() ? QVariant(packing) : noDate, id});
}

QvReport::Pipeline labelPipeline(const QSqlDatabase &local)
{
    // Ordered by id like labelRows, so the labels print in the order they are listed.
    return queryPipeline(local, QStringLiteral("Codebar"),
                         QStringLiteral("select id, id_producto, code, barcode, desc_short, price_main, talla, color, "
                                        "categoria, grupo1, grupo2, foto, b_caducidad, dt_caducidad, dt_empaque, code_ex "
                                        "from tbl_codebar order by id"),
                         {}, {QStringLiteral("foto")});
}

// Finds active products only. Each criterion above 0 narrows the result, and they combine with
// "and"; left joins keep products that lack a brand, supplier, category or group.
std::vector<SearchProduct> searchProducts(const QSqlDatabase &main, const ProductFilter &f)
{
    QString sql = QStringLiteral(
        "select prod.id, prod.code, prod.code_ex, prod.clv_productosat, prod.barcode, prod.desc_short, prod.inv_qty, "
        "mr.name marca, prv.name proveedor, g1.name grupo1, g2.name grupo2, ct.name Categoria from products prod "
        "left join cat_cats ct on ct.id = prod.id_cat left join cat_brands mr on mr.id = prod.id_brand "
        "left join cat_provs prv on prv.id = prod.id_prov left join cat_group1 g1 on g1.id = prod.id_group1 "
        "left join cat_group2 g2 on g2.id = prod.id_group2 where prod.b_activate = 1");
    QVariantList values;
    const std::pair<const char *, int> criteria[] = {{"prod.id_prov", f.prov},   {"prod.id_cat", f.cat},
                                                     {"prod.id_brand", f.brand}, {"prod.id_group1", f.group1},
                                                     {"prod.id_group2", f.group2}};
    // Text and values must grow together, since the ids are bound by position. With cat 3 and
    // brand 7 the query gains " and prod.id_cat = ? and prod.id_brand = ?" and the values are 3,
    // 7.
    for (const auto &[column, id] : criteria)
        if (id > 0) {
            sql += QStringLiteral(" and %1 = ?").arg(QLatin1String(column));
            values << id;
        }
    sql += f.any() ? QStringLiteral(" order by prod.id_cat, prod.id") : QStringLiteral(" order by prod.id");
    std::vector<SearchProduct> rows;
    QSqlQuery q = run(main, sql, values);
    // The order here differs from the select: barcode is field 4 and comes before clv_productosat,
    // field 3, while the stock quantity, field 6, goes last.
    while (q.next())
        rows.push_back({q.value(0).toInt(), dbText(q.value(1)), dbText(q.value(2)), dbText(q.value(4)),
                        dbText(q.value(5)), dbText(q.value(3)), dbText(q.value(7)), dbText(q.value(8)),
                        dbText(q.value(9)), dbText(q.value(10)), dbText(q.value(11)), q.value(6).toDouble()});
    return rows;
}

std::vector<TemplateRow> templatesOfTag(const QSqlDatabase &main, int tag)
{
    // Stays empty for a tag other than 1 or 2, which then lists every report.
    QString where;
    if (tag == 1)
        where = QStringLiteral(" where id_internal in (1040,1041,1042)");
    else if (tag == 2)
        where = QStringLiteral(" where id_internal in (50,1029,1037,1038,1039)");
    std::vector<TemplateRow> rows;
    QSqlQuery q = run(main, QStringLiteral("select id, name, name2 from reports%1 order by id_internal, id").arg(where));
    while (q.next())
        rows.push_back({q.value(0).toInt(), dbText(q.value(1)), dbText(q.value(2))});
    return rows;
}

bool renameTemplate(TdmData &dm, int id, const QString &name)
{
    // Both name columns get the same text, because labelTemplates shows name2 while templatesOfTag
    // returns both.
    return dm.executeScript({{QStringLiteral("update REPORTS set name = ?, name2 = ? where id = ?"), {name, name, id}}});
}

// Callers that mean to save later should keep these bytes unchanged, as they are what the save
// compares with the stored report.
QByteArray templateXml(const QSqlDatabase &main, int id)
{
    return dbText(scalar(main, QStringLiteral("select report from reports where id = ?"), {id})).toUtf8();
}

qv::CheckedSave storeTemplateXml(TdmData &dm, int id, const QByteArray &xml, const QByteArray &asRead)
{
    qv::ReadCheck read;
    // Records the report text as the caller read it, so the update can be turned down when the
    // stored text has changed since.
    read.row(QStringLiteral("reports"), id, {{QStringLiteral("report"), QString::fromUtf8(asRead)}});
    return qv::executeChecked(dm, read,
                              {{QStringLiteral("update REPORTS set report = ? where id = ?"), {QString::fromUtf8(xml), id}}});
}

bool storeDesignedTemplate(TdmData &dm, int id, const QByteArray &xml, QByteArray &asRead, QString *error)
{
    const qv::CheckedSave saved = storeTemplateXml(dm, id, xml, asRead);
    if (saved.saved()) {
        // The stored text is now xml, so the next save from the same designer must compare with
        // it; keeping the old bytes would make that save look like a conflict. After a failure
        // asRead is left alone, and a retry checks against the same text.
        asRead = xml;
        return true;
    }
    // The caller may pass a null error to do without the message. A conflict has its own fixed
    // text; other failures show the database error.
    if (error)
        *error = saved.changedMeanwhile() ? qv::ChangedMeanwhileMessage
                                          : qv::shownText(saved.error, QStringLiteral("Guardar formato"));
    return false;
}

} // namespace qv::inventory
