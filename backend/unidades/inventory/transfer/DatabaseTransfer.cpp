/*
 * Copies products and clients from a source connection into the main database, and removes or
 * deactivates local products that the source does not have. transferProducts walks the source's
 * products by id, matches each by trimmed code, updates or inserts it, then replaces its price and
 * variant rows. Kits are only noted during that walk and copied after it, because their parts are
 * found by code among the local products. The validate functions turn names into local ids, and
 * transferClients calls them from country down to locality since each needs the ids above it.
 * Products found only locally come back as a list, whose marked rows removeMissingProducts then
 * handles.
 */
#include "inventory/transfer/DatabaseTransfer.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/money/Currency.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace qv::inventory {

namespace {

// Fills a look-up with the table, the message for a failed creation and the parent columns, and
// hands it to findOrCreateNamed. The message is decoded as UTF-8 because the literals carry
// accented letters such as "ó".
FindOrCreate named(const QSqlDatabase &main, const char *table, const char *failure, const QString &name,
                   std::vector<std::pair<const char *, QVariant>> parents = {})
{
    NamedLookup l;
    l.table = table;
    l.failure = QString::fromUtf8(failure);
    l.parents = std::move(parents);
    return findOrCreateNamed(main, l, name);
}

// Reduces a look-up to its id and passes on its failure text when there is one. `notice` is tested
// because calling an empty std::function throws. The id is returned as it came, so after a failure
// the caller still goes on with it.
int noted(const FindOrCreate &r, const TransferNotice &notice)
{
    if (!r.failure.isEmpty() && notice)
        notice(r.failure);
    return r.id;
}

// Rounds to the nearest whole number, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3. A
// null or a value that is no number gives 0.
QVariant whole(const QVariant &v)
{
    return qint64(std::llround(v.toDouble()));
}

// A column of a source row by name; null stays null.
struct Row {
    // Held by reference: a Row reads the record the query stands on at that moment and must not
    // outlive the query.
    const QSqlQuery &q;
    QVariant operator[](const char *name) const { return q.value(QLatin1String(name)); }
    QString text(const char *name) const { return dbText(q.value(QLatin1String(name))); }
    // A null column reads as 0, so a flag tested against 1 counts as off.
    int integer(const char *name) const { return q.value(QLatin1String(name)).toInt(); }
};

// Shared by the count, the product walk and the scan for missing products, so progress runs up to
// the number of rows walked and blank codes, which cannot be matched, stay out of all three. A
// query using it must give products the alias p.
const QString SourceProducts = QStringLiteral("(trim(p.code) <> '') and (p.code is not null)");

// The source kit's parts become the local kit's, by the parts' codes.
void copyKit(TdmData &dm, const QSqlDatabase &source, int sourceKit, int localKit)
{
    const QSqlDatabase main = dm.dbQXV2();
    // The delete heads the same script as the inserts, so copying a kit a second time replaces its
    // parts instead of doubling them. The script runs only after the source's parts have been read
    // to the end.
    SqlScript script{{QStringLiteral("delete from products_kits where id_prodmain = ?"), {localKit}}};
    QSqlQuery parts = run(source,
                          QStringLiteral("select k.qty, k.ntipo, k.name_desc, p.code from products_kits k "
                                         "join products p on p.id = k.id_prod where k.id_prodmain = ? order by k.id"),
                          {sourceKit});
    while (parts.next()) {
        // Without a code there is nothing to find the local part by.
        if (dbText(parts.value(3)).trimmed().isEmpty())
            continue;
        // The cast gives the parameter a type, which Firebird cannot infer for a bare question
        // mark inside trim. Where several local products share the trimmed code, the lowest id
        // wins, the same choice transferProducts makes for the products themselves.
        const int part = scalarInt(main, QStringLiteral("select first 1 p.id from products p where trim(p.code) = "
                                                        "trim(cast(? as varchar(250))) order by p.id"),
                                   {dbText(parts.value(3))});
        if (part <= 0)
            continue;
        script.append({QStringLiteral("insert into products_kits (id_prodmain, id_prod, qty, ntipo, name_desc) "
                                      "values (?, ?, ?, ?, ?)"),
                       {localKit, part, parts.value(0), parts.value(1), dbText(parts.value(2))}});
    }
    dm.executeScript(script);
}

} // namespace

FindOrCreate validate_pais(const QSqlDatabase &main, const QString &name)
{
    return named(main, "cat_countries", "No se guardó pais ", name);
}

// The country id goes in as a parent column, so the country has to be resolved before its states.
FindOrCreate validate_edo(const QSqlDatabase &main, int country, const QString &name)
{
    return named(main, "cat_states", "No se guardó estado ", name, {{"id_pais", country}});
}

FindOrCreate validate_mun(const QSqlDatabase &main, int country, int state, const QString &name)
{
    return named(main, "cat_cities", "No se guardó municipio ", name, {{"id_pais", country}, {"id_state", state}});
}

FindOrCreate validate_loc(const QSqlDatabase &main, int country, int state, int city, const QString &name)
{
    // The parent columns are spelled differently from those of cat_cities: the state is id_edo
    // here and id_state there, and the city is id_citie.
    return named(main, "cat_locs", "No se guardó localidad ", name,
                 {{"id_pais", country}, {"id_edo", state}, {"id_citie", city}});
}

// validate_grupo2 and validate_categoria use the same message, so the text of a notice does not
// tell which of the three tables was concerned.
FindOrCreate validate_grupo1(const QSqlDatabase &main, const QString &name)
{
    return named(main, "cat_group1", "No se guardó la categoría de producto.", name);
}

FindOrCreate validate_grupo2(const QSqlDatabase &main, const QString &name)
{
    return named(main, "cat_group2", "No se guardó la categoría de producto.", name);
}

FindOrCreate validate_categoria(const QSqlDatabase &main, const QString &name)
{
    return named(main, "cat_cats", "No se guardó la categoría de producto.", name);
}

FindOrCreate validate_marca(const QSqlDatabase &main, const QString &name)
{
    return named(main, "cat_brands", "No se guardó la marca del producto.", name);
}

FindOrCreate validate_proveedor(const QSqlDatabase &main, const QString &rfc, const QString &name)
{
    // Built by hand rather than through named(), because the match is on the rfc column and the
    // name is only an extra value for a new row. A supplier whose name differs at the source
    // therefore still meets its local row.
    NamedLookup l;
    l.table = "cat_provs";
    l.column = "rfc";
    l.extra = {{"name", name.trimmed()}};
    return findOrCreateNamed(main, l, rfc);
}

int validate_unidad(const QSqlDatabase &main, const QString &name)
{
    NamedLookup l;
    l.table = "cat_units";
    // An unknown unit is not added; the new product then gets the id that stands for no match, 0,
    // as its id_unit.
    l.create = false;
    return findOrCreateNamed(main, l, name).id;
}

bool validate_cliente(const QSqlDatabase &main, const QString &rfc)
{
    // Returning false makes transferClients skip the client. A client without an RFC could not be
    // recognised on a later run and would be created again each time.
    if (rfc.trimmed().isEmpty())
        return false;
    NamedLookup l;
    l.table = "cat_clients";
    l.column = "rfc";
    l.create = false;
    // Id 0 means that no row was found, the one case in which the client may be created.
    return findOrCreateNamed(main, l, rfc).id == 0;
}

// Handles one source product per pass. `id` is the local product that receives the details; it
// stays 0 when the product was left alone or its write failed, and that skips prices, variants and
// kit together.
ProductTransfer transferProducts(TdmData &dm, const QSqlDatabase &source, bool copyStock, bool onlyNew,
                                 const TransferProgress &progress, const TransferNotice &notice)
{
    ProductTransfer result;
    const QSqlDatabase main = dm.dbQXV2();
    const int maximum = scalarInt(source, QStringLiteral("select count(id) from products p where ") + SourceProducts);
    // The joined name columns need aliases, because Row reads by column name and they would
    // otherwise all be called name. Left joins keep a product whose brand, unit or other reference
    // is not set.
    QSqlQuery q = run(source, QStringLiteral("select p.*, u.name unidad, b.name marca, c.name categoria, g1.name grupo1, "
                                             "g2.name grupo2, prv.rfc rfc_proveedor, prv.name proveedor from products p "
                                             "left join cat_units u on u.id = p.id_unit "
                                             "left join cat_brands b on b.id = p.id_brand "
                                             "left join cat_cats c on c.id = p.id_cat "
                                             "left join cat_group1 g1 on g1.id = p.id_group1 "
                                             "left join cat_group2 g2 on g2.id = p.id_group2 "
                                             "left join cat_provs prv on prv.id = p.id_prov where ") +
                                  SourceProducts + QStringLiteral(" order by p.id"));
    QSet<QString> sourceCodes;
    std::vector<std::pair<int, int>> kits; // source kit, local kit
    int position = 0;
    while (q.next()) {
        const Row r{q};
        const QString code = r.text("code");
        // Filled before the `onlyNew` test, so that products left alone still count as present at
        // the source in the scan at the end.
        sourceCodes.insert(code.trimmed());
        // Looked up afresh for each source row. If two source rows share a trimmed code, the
        // second therefore meets the product created by the first, and updates it or, with
        // `onlyNew`, leaves it.
        const int local = scalarInt(main, QStringLiteral("select first 1 p.id from products p where trim(p.code) = "
                                                         "trim(cast(? as varchar(250))) order by p.id"),
                                    {code});
        int id = 0;
        if (local > 0 && onlyNew) {
            // Left as it is, details too.
        } else if (local > 0) {
            // Brand, category, groups, unit, supplier and tax are not among these columns, so an
            // existing product keeps its local ones; only a new product gets them from the source.
            QString sql = QStringLiteral(
                "update products set barcode = ?, desc_short = ?, desc_long = ?, code_ex = ?, f_custom_prices = ?, "
                "f_price_volatile = ?, f_desc_volatile = ?, B_PRICE_VENTA_FIJO = ?, clv_productosat = ?, "
                "price_cost = ?, inv_min = ?, inv_max = ?, f_virtual = ?");
            QVariantList values{r.text("barcode"), r.text("desc_short"), r.text("desc_long"), r.text("code_ex"),
                                r.integer("f_custom_prices"), r.integer("f_price_volatile"),
                                r.integer("f_desc_volatile"), r.integer("B_PRICE_VENTA_FIJO"),
                                r.text("clv_productosat"), Currency::fromVariant(r["price_cost"]).toSql(),
                                whole(r["inv_min"]), whole(r["inv_max"]), r.integer("f_virtual")};
            // The stock column and its value are added together, ahead of the where clause and its
            // id, so the bound values stay in the order of the question marks.
            if (copyStock) {
                sql += QStringLiteral(", inv_qty = ?");
                values << r["inv_qty"].toDouble();
            }
            sql += QStringLiteral(" where id = ?");
            values << local;
            if (dm.executeScript({{sql, values}})) {
                id = local;
                ++result.updated;
                result.FBUpdatePrices = true;
            }
        } else {
            // Names are resolved before the product's transaction opens, so undoing a failed
            // insert does not take the new catalogue rows with it.
            const int brand = noted(validate_marca(main, r.text("marca")), notice);
            const int category = noted(validate_categoria(main, r.text("categoria")), notice);
            const int group1 = noted(validate_grupo1(main, r.text("grupo1")), notice);
            const int group2 = noted(validate_grupo2(main, r.text("grupo2")), notice);
            const int unit = validate_unidad(main, r.text("unidad"));
            const int supplier = noted(validate_proveedor(main, r.text("rfc_proveedor"), r.text("proveedor")), notice);
            QString columns = QStringLiteral(
                "id_class, id_brand, id_cat, id_group1, id_group2, id_unit, id_prov, code, barcode, desc_short, "
                "desc_long, price_cost, inv_min, inv_max, f_virtual, expiration, f_is_kit, f_is_weighted, code_ex, "
                "f_custom_prices, f_price_volatile, f_desc_volatile, com_perc, com_ends, id_tax, id_moneda, "
                "clv_productosat, b_tallas_colores, B_SENDONLINE, b_online, B_PRICE_VENTA_FIJO, pic_big, "
                "f_update_prices");
            // Same order as `columns`. Brand, category, groups, unit and supplier are the local
            // ids just resolved, whereas id_class, id_tax and id_moneda carry the source's numbers
            // over unchanged. The two zeros fill B_SENDONLINE and b_online and the closing 1 fills
            // f_update_prices, whatever the source holds.
            QVariantList values{r.integer("id_class"), brand, category, group1, group2, unit, supplier, code,
                                r.text("barcode"), r.text("desc_short"), r.text("desc_long"),
                                Currency::fromVariant(r["price_cost"]).toSql(), whole(r["inv_min"]),
                                whole(r["inv_max"]), r.integer("f_virtual"), r["expiration"], r.integer("f_is_kit"),
                                r.integer("f_is_weighted"), r.text("code_ex"), r.integer("f_custom_prices"),
                                r.integer("f_price_volatile"), r.integer("f_desc_volatile"),
                                Currency::fromVariant(r["com_perc"]).toSql(), r["com_ends"], r.integer("id_tax"),
                                r.integer("id_moneda"), r.text("clv_productosat"), r.integer("b_tallas_colores"), 0,
                                0, r.integer("B_PRICE_VENTA_FIJO"), r["pic_big"], 1};
            if (copyStock) {
                columns += QStringLiteral(", inv_qty");
                values << r["inv_qty"].toDouble();
            }
            QStringList marks;
            // Counted after the optional stock value: 33 values give 33 marks, and 34 with
            // inv_qty.
            for (int i = 0; i < values.size(); ++i)
                marks << QStringLiteral("?");
            ScriptTransaction tx(dm);
            try {
                if (tx.active()) {
                    const int created = tx.insertReturning(QStringLiteral("insert into products (%1) values (%2)")
                                                               .arg(columns, marks.join(QLatin1Char(','))),
                                                           values, QStringLiteral("ID"))
                                            .toInt();
                    // `id` is set only after the commit. Set earlier, a failed commit would let
                    // the price rows below name a product that does not exist.
                    if (tx.commit()) {
                        id = created;
                        ++result.created;
                        result.FBUpdatePrices = true;
                    }
                }
            } catch (const DbError &) {
                // The product's details are skipped; the run goes on.
            }
        }
        if (id > 0) {
            const int sourceId = r.integer("id");
            // The source's flags decide. When neither is set, the price rows of the local product
            // are not touched at all.
            if (r.integer("B_PRICE_VENTA_FIJO") == 1 || r.integer("f_custom_prices") == 1) {
                SqlScript prices{{QStringLiteral("delete from products_prices where id_product = ?"), {id}}};
                QSqlQuery p = run(source, QStringLiteral("select * from products_prices where id_product = ? order by id"),
                                  {sourceId});
                while (p.next()) {
                    const Row pr{p};
                    // id_pdef and id_cat are taken over as the source's numbers, without a look-up
                    // by name.
                    prices.append({QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, "
                                                  "percent, price, is_main, is_wholesale, id_cat, b_proveedor) values "
                                                  "(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                   {id, pr.integer("id_pdef"), pr.text("price_name"), pr["percent"].toDouble(),
                                    pr["price"].toString(), pr.integer("is_main"), pr.integer("is_wholesale"),
                                    pr.integer("id_cat"), pr.integer("b_proveedor")}});
                }
                dm.executeScript(prices);
            }
            if (r.integer("B_TALLAS_COLORES") == 1) {
                SqlScript sizes{{QStringLiteral("delete from PRODUCTS_TALLASCOLORES where ID_PRODUCTO = ?"), {id}}};
                QSqlQuery t = run(source,
                                  QStringLiteral("select * from PRODUCTS_TALLASCOLORES where ID_PRODUCTO = ? order by id"),
                                  {sourceId});
                while (t.next()) {
                    const Row tr{t};
                    sizes.append({QStringLiteral("insert into PRODUCTS_TALLASCOLORES (ID_PRODUCTO, clv_color, "
                                                 "code_color, b_existe, desc_, precio_venta, precio_mayoreo, "
                                                 "existencia, tallas) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                  {id, tr.text("clv_color"), tr.text("code_color"), tr.integer("b_existe"),
                                   tr.text("desc_"), Currency::fromVariant(tr["precio_venta"]).toSql(),
                                   Currency::fromVariant(tr["precio_mayoreo"]).toSql(), tr["existencia"].toDouble(),
                                   tr.text("tallas")}});
                }
                dm.executeScript(sizes);
            }
            // Only the pair of ids is kept here. A kit that `onlyNew` left alone is not noted,
            // because its `id` stayed 0.
            if (r.integer("f_is_kit") == 1)
                kits.emplace_back(sourceId, id);
        }
        // Counted for skipped and failed products too, so the position still reaches `maximum`.
        ++position;
        if (progress)
            progress(position, maximum, QStringLiteral("Procesando : ") + r.text("desc_short"));
    }
    // Kits last, so parts that arrived after their kit are there.
    for (const auto &[sourceKit, localKit] : kits)
        copyKit(dm, source, sourceKit, localKit);

    // Runs after the walk, so it sees the products just created, whose codes are in sourceCodes.
    // The comparison is made on QString and heeds case: a local "ab1" is listed as missing when
    // the source has only "AB1".
    QSqlQuery l = run(main, QStringLiteral("select p.id, p.desc_short, p.code from products p where ") + SourceProducts +
                                QStringLiteral(" order by p.id"));
    while (l.next())
        if (!sourceCodes.contains(dbText(l.value(2)).trimmed()))
            result.missing.push_back({l.value(0).toInt(), dbText(l.value(1)), dbText(l.value(2)), true});
    return result;
}

// Inserts the source clients that validate_cliente lets through. The check runs against the main
// database before each insert, so two source clients with the same RFC give one local row, from
// the one with the lower id.
ClientTransfer transferClients(TdmData &dm, const QSqlDatabase &source, const TransferProgress &progress,
                               const TransferNotice &notice)
{
    ClientTransfer result;
    const QSqlDatabase main = dm.dbQXV2();
    const int maximum = scalarInt(source, QStringLiteral("select count(id) from cat_clients"));
    QSqlQuery q = run(source, QStringLiteral("select c.*, p.name pais, s.name estado, cc.name ciudad, l.name localidad "
                                             "from cat_clients c left join cat_countries p on p.id = c.id_country "
                                             "left join cat_states s on s.id = c.id_state "
                                             "left join cat_cities cc on cc.id = c.id_city "
                                             "left join cat_locs l on l.id = c.id_loc order by c.id"));
    int position = 0;
    while (q.next()) {
        const Row r{q};
        if (validate_cliente(main, r.text("rfc"))) {
            const int country = noted(validate_pais(main, r.text("pais")), notice);
            const int state = noted(validate_edo(main, country, r.text("estado")), notice);
            const int city = noted(validate_mun(main, country, state, r.text("ciudad")), notice);
            const int locality = noted(validate_loc(main, country, state, city, r.text("localidad")), notice);
            // The four place ids stand here from locality up to country, the reverse of the order
            // in which they were resolved. LIMIT_CREDITO is cut to a whole number, so 1500.90 is
            // stored as 1500, while the flags are rounded.
            const SqlStatement insert{
                QStringLiteral("insert into CAT_CLIENTS (NAME, ADDRESS, COLONIA, ADDRESS_ADDITIONAL, NAME_DEP, "
                               "NAME_POSITION, NAME_CONTACT_POSITION, NAME_CONTACT, PHONE_1, PHONE_2, PHONE_3, EMAIL, "
                               "RFC, CURP, ID_LOC, ID_CITY, ID_STATE, ID_COUNTRY, ID_CLASS, FAX, CODEPOST, NO_INT, "
                               "NO_EXT, B_MAIN, NO_CUENTA, B_TIPO, F_USE_PREF_PRICE, ID_PREF_PRICE_CLASS, "
                               "LIMIT_CREDITO) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?, ?, ?, ?, ?, ?)"),
                {r.text("name"), r.text("address"), r.text("colonia"), r.text("address_additional"),
                 r.text("name_dep"), r.text("name_position"), r.text("name_contact_position"), r.text("name_contact"),
                 r.text("phone_1"), r.text("phone_2"), r.text("phone_3"), r.text("email"), r.text("rfc"),
                 r.text("curp"), locality, city, state, country, r.integer("id_class"), r.text("fax"),
                 r.text("codepost"), r.text("no_int"), r.text("no_ext"), whole(r["b_main"]), r.text("no_cuenta"),
                 whole(r["b_tipo"]), whole(r["f_use_pref_price"]), whole(r["id_pref_price_class"]),
                 qint64(std::trunc(r["limit_credito"].toDouble()))}};
            // The first insert that fails ends the run. `created` still tells how many went in
            // before it, and on a later run those are skipped by their RFC.
            if (!dm.executeScript({insert})) {
                result.error = dm.lastScriptError();
                return result;
            }
            ++result.created;
        }
        ++position;
        if (progress)
            progress(position, maximum, QStringLiteral("Procesando : ") + r.text("name"));
    }
    return result;
}

MissingRemoval removeMissingProducts(TdmData &dm, const std::vector<MissingProduct> &rows)
{
    MissingRemoval result;
    const QSqlDatabase main = dm.dbQXV2();
    for (const MissingProduct &m : rows) {
        if (!m.marked)
            continue;
        // Adds four counts into one number, so 2 document parts and 1 lot give 3. It selects from
        // rdb$database, Firebird's system table with a single row, to get exactly one result. The
        // id is bound four times, once for each sub-select.
        const int uses = scalarInt(
            main,
            QStringLiteral("select (select count(*) from documents_parts where id_prod = ?) + "
                           "(select count(*) from depot_in_items where id_product = ?) + "
                           "(select count(*) from depot_out_items where id_product = ?) + "
                           "(select count(*) from products_lote where id_producto = ?) from rdb$database"),
            {m.id, m.id, m.id, m.id});
        // A single use is enough to keep the row, because the records counted would otherwise name
        // a product that is gone. Either counter goes up only when its script succeeded.
        if (uses > 0) {
            if (dm.executeScript({{QStringLiteral("update products set B_ACTIVATE = 0 where id = ?"), {m.id}}}))
                ++result.deactivated;
            continue;
        }
        // The dependent rows go before the product they name, all in one script. The kit rows are
        // matched by ID_PRODMAIN, the side of the kit itself.
        if (dm.executeScript({{QStringLiteral("delete from PRODUCTS_KITS where ID_PRODMAIN = ?"), {m.id}},
                              {QStringLiteral("delete from PRODUCTS_PRICES where ID_PRODUCT = ?"), {m.id}},
                              {QStringLiteral("delete from PRODUCTS_SERIALS where ID_PROD = ?"), {m.id}},
                              {QStringLiteral("delete from PRODUCTS_TALLASCOLORES where ID_PRODUCTO = ?"), {m.id}},
                              {QStringLiteral("delete from PRODUCTS where id = ?"), {m.id}}}))
            ++result.deleted;
    }
    return result;
}

} // namespace qv::inventory
