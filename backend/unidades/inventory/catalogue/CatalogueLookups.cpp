/*
 * Finds catalogue rows and products by name or key, and carries a product's variants and price
 * modifiers between the main database and the terminal's local one. The copy routines read rows
 * from the main connection, collect them as a list of bound statements and run that list on the
 * local connection. Saving variants goes the other way: the local rows become inserts or updates
 * that are executed together with the stock change on the main data module. Copying adds to the
 * local tables without emptying them, which is the work of separate delete routines.
 */
#include "inventory/catalogue/CatalogueLookups.h"

#include "core/db/DbValues.h"
#include "core/db/PreparedStatements.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/money/Currency.h"

#include <QTime>

namespace qv::inventory {

namespace {

struct Catalogue {
    const char *table;
    const char *failure;
};

Catalogue catalogueOf(NamedTable t)
{
    switch (t) {
    case NamedTable::Group1: return {"CAT_GROUP1", "No se guardo la categoría de producto."};
    case NamedTable::Group2: return {"CAT_GROUP2", "No se guardo la categoría de producto."};
    case NamedTable::Suppliers: return {"CAT_PROVS", "No se guardo la categoría de producto."};
    case NamedTable::Categories: return {"CAT_CATS", "No se guardo la categoría de producto."};
    // Brands leaves the switch for the final return, which also gives the function a value on
    // every path.
    case NamedTable::Brands: break;
    }
    return {"CAT_BRANDS", "No se guardó la marca del producto."};
}

QString withoutBlanks(const QString &s) { return QString(s).remove(QLatin1Char(' ')).toUpper(); }

// One statement list on the terminal's file; false when it failed.
bool runLocal(const QSqlDatabase &local, const SqlScript &script)
{
    // runScript is given a non-const handle; the copy still refers to the same connection.
    QSqlDatabase db = local;
    return runScript(db, script, ScriptOptions{});
}

} // namespace

// Picks the table and failure text, trims the name and leaves the search and insert to
// findOrCreateNamed. A name of only spaces becomes "S/D", so unnamed entries share one row instead
// of creating blank ones.
FindOrCreate idByName(const QSqlDatabase &main, NamedTable table, const QString &name)
{
    const Catalogue c = catalogueOf(table);
    const QString use = name.trimmed().isEmpty() ? QStringLiteral("S/D") : name.trimmed();
    NamedLookup lookup;
    lookup.table = c.table;
    lookup.failure = QString::fromUtf8(c.failure) + QLatin1Char(' ');
    return findOrCreateNamed(main, lookup, use);
}

int id_unidad(const QSqlDatabase &main, const QString &clave)
{
    return catalogue::unitIdByKey(main, clave);
}

// Compares keys with blanks removed and in upper case on both sides, so " h 87" finds a row stored
// as "H87". When there is none, a unit is inserted with the key as it was given; the next search
// still finds it because the stored side is normalised too. A database error also gives 0, so the
// caller cannot tell it from an empty key.
int id_unidad_clave(const QSqlDatabase &main, const QString &clave, const QString &name)
{
    if (clave.trimmed().isEmpty())
        return 0;
    try {
        const int found = scalarInt(main,
                                    QStringLiteral("select first 1 coalesce(p.id,0) from cat_units p where "
                                                   "replace(trim(upper(p.clave)), ' ', '') = ? order by p.id"),
                                    {withoutBlanks(clave)});
        if (found > 0)
            return found;
        const int id = insertReturning(main, QStringLiteral("insert into cat_units (name, factor, clave) values (?, 1, ?)"),
                                       {name, clave}, QStringLiteral("ID"))
                           .toInt();
        return id > 0 ? id : 0;
    } catch (const DbError &) {
        return 0;
    }
}

int id_Tax(const QSqlDatabase &main, int percent, const QString &clave)
{
    return scalarInt(main,
                     QStringLiteral("select first 1 coalesce(p.id,0) from CAT_TAXES p where p.perc = ? and trim(p.clave) = ? "
                                    "order by p.id"),
                     {percent, clave.trimmed()});
}

namespace {

// The few products found are sorted after the look-up: ordered by the key itself,
// the engine walks the whole key index to find the first.
QString validateProductosSql(int key)
{
    // The position in this list is the `key` argument, so the order must match the numbers callers
    // pass. Only these fixed names enter the SQL text; the searched value is bound.
    static const char *const columns[] = {"code_ex", "clv_productosat", "code", "barcode"};
    return QStringLiteral("select first 1 coalesce(p.id,0) from products p where upper(trim(p.%1)) = "
                          "upper(trim(cast(? as varchar(250)))) order by p.id + 0")
        .arg(QLatin1String(columns[key]));
}

} // namespace

int validate_productos(const QSqlDatabase &main, const QString &value, int key)
{
    // Keeps the index inside the four column names; any other key answers 0 without a query.
    if (key < 0 || key > 3)
        return 0;
    return scalarInt(main, validateProductosSql(key), {value});
}

int validate_productos(PreparedStatements &main, const QString &value, int key)
{
    if (key < 0 || key > 3)
        return 0;
    // The text depends only on the key, so a long run of look-ups uses at most four different
    // statements.
    QSqlQuery &q = main.run(validateProductosSql(key), {value});
    return q.next() ? q.value(0).toInt() : 0;
}

bool Habilitar_preciocompartivoProd(const QSqlDatabase &main, int product)
{
    return scalarInt(main,
                     QStringLiteral("select coalesce(count(B_COMPARATIVO),0) from PRODUCTS_PRICES where B_COMPARATIVO = 1 "
                                    "and ID_PRODUCT = ?"),
                     {product}) > 0;
}

// Counts the lots whose qty is not null; it does not add up the quantities.
int numero_lotes(const QSqlDatabase &main, int product)
{
    return scalarInt(main, QStringLiteral("select coalesce(count(l.qty),0) from products_lote l where l.id_producto = ?"),
                     {product});
}

int contar_ingredientes(const QSqlDatabase &main)
{
    return scalarInt(main, QStringLiteral("select count(id) from cat_ingredientes"));
}

// Keeps the main database's id in each local row, because a later update finds its row by that id,
// and marks the rows with b_new 0. They are added to whatever the local table holds, so
// deleteTallasycolores has to run first when another product's variants are there.
bool copyTallasColoreslocal(const QSqlDatabase &main, const QSqlDatabase &local, int product)
{
    SqlScript script;
    QSqlQuery q = run(main,
                      QStringLiteral("select id, code_color, clv_color, desc_, precio_venta, precio_mayoreo, existencia, "
                                     "tallas, b_existe from PRODUCTS_TALLASCOLORES where id_producto = ? order by id"),
                      {product});
    while (q.next())
        script.append({QStringLiteral("insert into tbl_tallascolores (id, code_color, clv_color, desc_, precio_venta, "
                                      "precio_mayoreo, existencia, tallas, b_existe, b_new) values (?,?,?,?,?,?,?,?,?,0)"),
                       {q.value(0).toInt(), dbText(q.value(1)).trimmed(), dbText(q.value(2)).trimmed(),
                        dbText(q.value(3)).trimmed(), Currency::fromVariant(q.value(4)).toSql(),
                        Currency::fromVariant(q.value(5)).toSql(), q.value(6).toDouble(), dbText(q.value(7)).trimmed(),
                        q.value(8).toInt()}});
    return runLocal(local, script);
}

bool deleteTallasycolores(const QSqlDatabase &local)
{
    return runLocal(local, {{QStringLiteral("delete from tbl_tallascolores"), {}}});
}

// Gives 1 for an empty table and 10 after ids 4 and 9. The number serves the local table only: a
// variant inserted into the main database is written without its id.
int maxIDTallas(const QSqlDatabase &local)
{
    return scalarInt(local, QStringLiteral("select (coalesce(max(id),0) + 1) maximo from tbl_tallascolores"));
}

namespace {

// One row of the local copy, ready to be bound. The order of `values` is shared by the insert and
// the update below, so a column added or moved must change in the query and in both statements.
struct LocalVariant {
    int id = 0;
    QVariantList values; // clv_color, code_color, b_existe, desc_, precio_venta, precio_mayoreo, existencia, tallas
    bool isNew = false;
    double counted = 0;
};

std::vector<LocalVariant> localVariants(const QSqlDatabase &local)
{
    std::vector<LocalVariant> rows;
    QSqlQuery q = run(local, QStringLiteral("select id, clv_color, code_color, b_existe, desc_, precio_venta, "
                                            "precio_mayoreo, existencia, tallas, b_new from tbl_tallascolores order by id"));
    while (q.next()) {
        LocalVariant v;
        v.id = q.value(0).toInt();
        v.values = {dbText(q.value(1)).trimmed(), dbText(q.value(2)).trimmed(), q.value(3).toInt(),
                    dbText(q.value(4)).trimmed(), Currency::fromVariant(q.value(5)).toSql(),
                    Currency::fromVariant(q.value(6)).toSql(), q.value(7).toDouble(), dbText(q.value(8)).trimmed()};
        v.isNew = q.value(9).toInt() == 1;
        // Only a variant with b_existe 1 adds its existencia to the product's stock.
        v.counted = q.value(3).toInt() == 1 ? q.value(7).toDouble() : 0;
        rows.push_back(v);
    }
    return rows;
}

SqlStatement insertVariant(int product, const LocalVariant &v)
{
    return {QStringLiteral("insert into PRODUCTS_TALLASCOLORES (ID_PRODUCTO, clv_color, code_color, b_existe, desc_, "
                           "precio_venta, precio_mayoreo, existencia, tallas) values (?,?,?,?,?,?,?,?,?)"),
            QVariantList{product} + v.values};
}

// Appends one statement per local variant to the deletions the caller put in `script`, so those
// run first. With quantities 5 and 3 counted and 4 not counted, the total is 8, and INV_QTY is set
// to 8 in the same script.
std::optional<double> saveVariants(TdmData &dm, int product, SqlScript script, bool updateExisting)
{
    double total = 0;
    for (const LocalVariant &v : localVariants(dm.dbLocal())) {
        total += v.counted;
        // A new variant's id exists only locally, so it is inserted even during an update.
        if (!updateExisting || v.isNew)
            script.append(insertVariant(product, v));
        else
            script.append({QStringLiteral("update PRODUCTS_TALLASCOLORES set clv_color = ?, code_color = ?, b_existe = ?, "
                                          "desc_ = ?, precio_venta = ?, precio_mayoreo = ?, existencia = ?, tallas = ? "
                                          "where id = ?"),
                           v.values + QVariantList{v.id}});
    }
    // Variants that all do not count leave the product's stock as it was.
    if (total > 0)
        script.append({QStringLiteral("update PRODUCTS set INV_QTY = ? where ID = ?"), {total, product}});
    // With no deletions and no variants there is nothing to execute, and the result is 0, not
    // nullopt.
    if (!script.isEmpty() && !dm.executeScript(script))
        return std::nullopt;
    return total;
}

} // namespace

// Replaces the product's whole set: its stored variants are deleted and every local row is
// inserted, whatever its b_new says. A product id of 0 or less skips the deletion.
std::optional<double> insert_tallascolores(TdmData &dm, int product)
{
    SqlScript script;
    if (product > 0)
        script.append({QStringLiteral("delete from PRODUCTS_TALLASCOLORES where ID_PRODUCTO = ?"), {product}});
    return saveVariants(dm, product, script, false);
}

// Keeps the ids of the variants that remain. A variant missing from the local copy is removed only
// if its id is in `deleted`.
std::optional<double> update_tallascolores(TdmData &dm, int product, const QList<int> &deleted)
{
    SqlScript script;
    for (int id : deleted)
        script.append({QStringLiteral("delete from PRODUCTS_TALLASCOLORES where id = ?"), {id}});
    return saveVariants(dm, product, script, true);
}

// Numbers the local rows from 1 in the order of their main ids, so modifiers 14, 20 and 31 become
// 1, 2 and 3. The original id_m is not kept.
bool copyModificadoreslocal(const QSqlDatabase &main, const QSqlDatabase &local, int product)
{
    SqlScript script;
    QSqlQuery q = run(main,
                      QStringLiteral("select id_p, id_pd, time_from, time_to, f_mon, f_tue, f_wed, f_thu, f_fri, f_sat, "
                                     "f_sun, price_mod from PRODUCTS_PRICES_MODS where ID_P = ? order by id_m"),
                      {product});
    int n = 0;
    while (q.next()) {
        QVariantList v{++n, q.value(0).toInt(), q.value(1).toInt(),
                       q.value(2).toTime().toString(QStringLiteral("hh:mm:ss")),
                       q.value(3).toTime().toString(QStringLiteral("hh:mm:ss"))};
        // Columns 4 to 10 are the seven day flags, Monday to Sunday, and must stay in the order of
        // the insert's column list.
        for (int i = 4; i <= 10; ++i)
            v << q.value(i).toInt();
        v << Currency::fromVariant(q.value(11)).toSql();
        script.append({QStringLiteral("insert into PRICE_DEFINITIONS_MODS (id_m, id_p, id_pd, time_from, time_to, f_mon, "
                                      "f_tue, f_wed, f_thu, f_fri, f_sat, f_sun, price_mod) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                       v});
    }
    return runLocal(local, script);
}

// Empties the table for all products. As each copy numbers from 1 again, rows left from an earlier
// one would share numbers with the new ones.
bool deletemodificadorpecios(const QSqlDatabase &local)
{
    return runLocal(local, {{QStringLiteral("delete from PRICE_DEFINITIONS_MODS"), {}}});
}

// Counts downwards: an empty table gives -1, and a lowest id_pdef of -3 gives -4.
int minIDLocalPrice(const QSqlDatabase &local)
{
    return scalarInt(local, QStringLiteral("select coalesce(min(id_pdef),0) - 1 minimo from prices_shadow"));
}

// Counts upwards on `id`, a different column from the one above; an empty table gives 1.
int maxIDLocalPrice(const QSqlDatabase &local)
{
    return scalarInt(local, QStringLiteral("select coalesce(max(id),0) + 1 maximo from prices_shadow"));
}

} // namespace qv::inventory
