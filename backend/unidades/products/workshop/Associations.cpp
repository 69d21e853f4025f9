/*
 * Builds the bound SQL that lists, searches, saves and deletes vehicle-part associations, and
 * reads their rows back. The two filter builders return a statement that readAssociations runs, so
 * their SQL must keep selecting every column it reads by name. For a save, associationScript asks
 * the database about each row through validate_existencia and returns statements without running
 * them; the caller executes the script and reports the duplicates.
 */
#include "products/workshop/Associations.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"

namespace qv::products {

namespace {

// Turns "ab1" into "%AB1%", to be compared with an upper() column. An empty text gives "%%", which
// matches every value except null.
QString pattern(const QString &text)
{
    return QLatin1Char('%') + text.toUpper() + QLatin1Char('%');
}

} // namespace

// Any value other than 0 and 1, negative ones included, falls into the last text.
QString minimoText(int minimo)
{
    switch (minimo) {
    case 0: return QStringLiteral("Por debajo del mínimo");
    case 1: return QStringLiteral("Al mínimo");
    default: return QStringLiteral("Sobre el mínimo");
    }
}

// Each condition is added together with its value, so the placeholders and the bound list stay in
// the same order. With brand 3, year1 2010 and nothing else the clause is "(v.id_brand = ?) and
// (v.year1 >= ?)" and the values are 3, 2010. An empty filter leaves out the where and lists the
// whole view.
SqlStatement assocListSql(const AssocFilter &filter)
{
    QStringList where;
    QVariantList values;
    if (filter.brand > 0) {
        QString c = QStringLiteral("(v.id_brand = ?)");
        values << filter.brand;
        // Nested in the brand test: model 7 with brand 0 adds no condition at all.
        if (filter.model > 0) {
            c += QStringLiteral(" and (v.id_model = ?)");
            values << filter.model;
        }
        where << c;
    }
    if (filter.year1 > 0) {
        where << QStringLiteral("(v.year1 >= ?)");
        values << filter.year1;
    }
    if (filter.year2 > 0) {
        where << QStringLiteral("(v.year2 <= ?)");
        values << filter.year2;
    }
    if (!filter.oem.isEmpty()) {
        where << QStringLiteral("(upper(v.oem) like cast(? as varchar(8191)))");
        // The cast gives the parameter a wide type of its own; otherwise Firebird would size it
        // after the column, and a pattern made longer by its two % signs could fail to bind.
        values << pattern(filter.oem);
    }
    if (!filter.original.isEmpty()) {
        where << QStringLiteral("(upper(v.original_part) like cast(? as varchar(8191)))");
        values << pattern(filter.original);
    }
    QString sql = QStringLiteral("select * from asociacion_view v");
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    return {sql + QStringLiteral(" order by v.id"), values};
}

// The five text tests sit inside one outer pair of parentheses, so the brand and model added later
// narrow all of them. Without that pair, "and" would bind only to the barcode test and the other
// four would ignore the brand.
SqlStatement assocPickSql(const QString &text, int brand, int model)
{
    const QString t = pattern(text);
    QString sql = QStringLiteral("select * from asociacion_view v "
                                 "where ((upper(v.desc_short) like cast(? as varchar(8191))) or (upper(v.oem) like cast(? as varchar(8191))) "
                                 "or (upper(v.original_part) like cast(? as varchar(8191))) or (upper(v.code) like cast(? as varchar(8191))) "
                                 "or (upper(v.barcode) like cast(? as varchar(8191))))");
    // One copy of the pattern per placeholder. Text "bal" with brand 3 and model 0 binds "%BAL%"
    // five times and then 3.
    QVariantList values{t, t, t, t, t};
    if (brand > 0) {
        sql += QStringLiteral(" and (v.id_brand = ?)");
        values << brand;
    }
    if (model > 0) {
        sql += QStringLiteral(" and (v.id_model = ?)");
        values << model;
    }
    return {sql + QStringLiteral(" order by v.id"), values};
}

// Columns are found by name, so the "select *" of both builders does not depend on the order of
// the view's columns. No match gives an empty vector.
std::vector<AssocRow> readAssociations(const QSqlDatabase &main, const SqlStatement &st)
{
    std::vector<AssocRow> rows;
    QSqlQuery q = qv::run(main, st.sql, st.values);
    const NamedColumns c(q);
    while (q.next()) {
        AssocRow r;
        r.id = c.integer("ID");
        r.idProducto = c.integer("ID_PRODUCTO");
        r.idBrand = c.integer("ID_BRAND");
        r.idModel = c.integer("ID_MODEL");
        r.marca = c.text("MARCA");
        r.modelo = c.text("MODELO");
        r.year1 = c.integer("YEAR1");
        r.year2 = c.integer("YEAR2");
        r.oem = c.text("OEM");
        r.originalPart = c.text("ORIGINAL_PART");
        r.code = c.text("CODE");
        r.codeEx = c.text("CODE_EX");
        r.barcode = c.text("BARCODE");
        r.descShort = c.text("DESC_SHORT");
        r.grupo1 = c.text("GRUPO1");
        r.grupo2 = c.text("GRUPO2");
        r.proveedor = c.text("PROVEEDOR");
        r.invQty = c.number("INV_QTY");
        r.invMax = c.number("INV_MAX");
        r.invMin = c.number("INV_MIN");
        r.minimo = c.integer("MINIMO");
        r.fVirtual = c.integer("F_VIRTUAL");
        r.moneda = c.text("MONEDA");
        r.iva = c.number("IVA");
        r.claveSat = c.text("CLAVESAT");
        r.descLong = c.text("DESC_LONG");
        rows.push_back(std::move(r));
    }
    return rows;
}

// The left join still returns an association whose product row is gone, with null codes and
// description. Both outputs stay unchanged when the answer is false.
bool loadAssociation(const QSqlDatabase &main, int id, AssocData &data, AssocProduct &product)
{
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select a.id, a.id_producto, a.id_brand, a.id_model, a.year1, a.year2, a.oem, "
                                         "a.original_part, p.code, p.code_ex, p.barcode, p.desc_short "
                                         "from asociaciones a left join products p on p.id = a.id_producto "
                                         "where a.id = ?"),
                          {id});
    if (!q.next())
        return false;
    data.brand = q.value(2).toInt();
    data.model = q.value(3).toInt();
    data.year1 = q.value(4).toInt();
    data.year2 = q.value(5).toInt();
    data.oem = dbText(q.value(6));
    data.original = dbText(q.value(7));
    // Positions follow the select list: 0 and 1 are the association and product ids, 2 to 7 went
    // to data above, and 8 to 11 are the product's texts. A column inserted in the select shifts
    // them all.
    product = {q.value(0).toInt(), q.value(1).toInt(), dbText(q.value(8)), dbText(q.value(9)), dbText(q.value(10)),
               dbText(q.value(11))};
    return true;
}

bool assocProduct(const QSqlDatabase &main, int productId, AssocProduct &product)
{
    QSqlQuery q = qv::run(main, QStringLiteral("select code, code_ex, barcode, desc_short from products where id = ?"),
                          {productId});
    if (!q.next())
        return false;
    // Id 0 marks the product as not yet associated, which is what an insert expects; productId is
    // reused because the query does not select it.
    product = {0, productId, dbText(q.value(0)), dbText(q.value(1)), dbText(q.value(2)), dbText(q.value(3))};
    return true;
}

bool validate_existencia(const QSqlDatabase &main, int productId, const AssocData &data, int excludeId)
{
    QString sql = QStringLiteral("select count(id) from asociaciones where (id_producto = ?) and (id_brand = ?) "
                                 "and (id_model = ?) and (year1 = ?) and (year2 = ?)");
    QVariantList values{productId, data.brand, data.model, data.year1, data.year2};
    // Without this exclusion, an edit that changes only the OEM would find its own row under the
    // same five keys and be refused as a duplicate.
    if (excludeId > 0) {
        sql += QStringLiteral(" and (id <> ?)");
        values << excludeId;
    }
    return qv::scalarInt(main, sql, values) > 0;
}

// These are the columns set by the update in associationScript and must change along with it;
// id_producto is absent because that update leaves it alone.
ReadCheck associationAsLoaded(const QSqlDatabase &main, int id)
{
    return ReadCheck().readRow(main, QStringLiteral("asociaciones"), id,
                               {QStringLiteral("id_brand"), QStringLiteral("id_model"), QStringLiteral("year1"),
                                QStringLiteral("year2"), QStringLiteral("oem"), QStringLiteral("original_part")});
}

// The duplicate check excludes fid, while the update is addressed by each row's own id. The script
// may come back empty when every row is a duplicate.
AssocSave associationScript(const QSqlDatabase &main, int tag, int fid, const AssocData &data,
                            const std::vector<AssocProduct> &rows)
{
    AssocSave save;
    for (const AssocProduct &row : rows) {
        // A duplicate skips its own row and not the whole save: of three products with the second
        // already stored, two statements and one description come back.
        if (validate_existencia(main, row.idProduct, data, fid)) {
            save.duplicates << row.descShort;
            continue;
        }
        // The insert ignores row.id, since the new row's key is left to the database; any tag
        // other than 0 takes the update.
        if (tag == 0)
            save.script.append({QStringLiteral("insert into asociaciones (id_producto, id_brand, id_model, year1, "
                                               "year2, oem, original_part) values (?, ?, ?, ?, ?, ?, ?)"),
                                {row.idProduct, data.brand, data.model, data.year1, data.year2, data.oem,
                                 data.original}});
        else
            save.script.append({QStringLiteral("update asociaciones set id_brand = ?, id_model = ?, year1 = ?, "
                                               "year2 = ?, oem = ?, original_part = ? where id = ?"),
                                {data.brand, data.model, data.year1, data.year2, data.oem, data.original, row.id}});
    }
    return save;
}

// An id that no longer exists deletes nothing and raises no SQL error by itself.
SqlStatement deleteAssociationSql(int id)
{
    return {QStringLiteral("delete from asociaciones where id = ?"), {id}};
}

} // namespace qv::products
