/*
 * Reads, validates, saves and deletes suppliers together with their price lists. Edits to the
 * lists are staged: resetStaging copies them from the main database into the local
 * PRICE_FORPROVEEDOR table, the stage functions change that copy, and saveSupplier stores the
 * supplier and then the lists in one transaction. The staging table has no supplier column, so it
 * serves one supplier at a time and must be reset before another is edited. kColumns sets the
 * column order shared by reading, inserting, updating and the check for concurrent changes.
 */
#include "products/suppliers/Suppliers.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

namespace qv::products {

namespace {

// The separator must stay exactly a comma and one space: supplierAsLoaded splits on it and
// saveSupplier replaces it. The 14 names must also keep step with rowValues, the reads in
// loadSupplier and the 14 placeholders of the insert.
const QString kColumns = QStringLiteral(
    "NAME, RFC, CURP, ADDRESS, ADDRESS_ADDITIONAL, NAME_CONTACT, NAME_CONTACT_POSITION, PHONE_1, PHONE_2, PHONE_3, "
    "EMAIL, ID_COUNTRY, ID_STATE, ID_CITY");

// Values in kColumns order. Texts are stored in upper case except the email. Nothing is trimmed,
// although supplierRefusal ignores surrounding blanks in its tests.
QVariantList rowValues(const SupplierRow &r)
{
    return {r.name.toUpper(),        r.rfc.toUpper(),         r.curp.toUpper(),     r.address.toUpper(),
            r.addressAdditional.toUpper(), r.nameContact.toUpper(), r.nameContactPosition.toUpper(),
            r.phone1.toUpper(),      r.phone2.toUpper(),      r.phone3.toUpper(),   r.email,
            r.idCountry,             r.idState,               r.idCity};
}

} // namespace

// The left joins keep suppliers whose city, state or country has no match. Fields are filled by
// position, so the select list and SupplierListRow must change together.
std::vector<SupplierListRow> supplierList(TdmData &dm)
{
    std::vector<SupplierListRow> rows;
    QSqlQuery q = run(dm.dbQXV2(),
                      QStringLiteral("select p.id, p.name, p.phone_1, p.phone_2, p.rfc, p.curp, p.email, c.name, "
                                     "s.name, co.name from cat_provs p "
                                     "left join cat_cities c on c.id = p.id_city "
                                     "left join cat_states s on s.id = p.id_state "
                                     "left join cat_countries co on co.id = p.id_country order by p.id"));
    while (q.next())
        rows.push_back({q.value(0).toInt(), dbText(q.value(1)), dbText(q.value(2)), dbText(q.value(3)),
                        dbText(q.value(4)), dbText(q.value(5)), dbText(q.value(6)), dbText(q.value(7)),
                        dbText(q.value(8)), dbText(q.value(9))});
    return rows;
}

// Returns false before touching r when the id does not exist.
bool loadSupplier(TdmData &dm, int id, SupplierRow &r)
{
    QSqlQuery q = run(dm.dbQXV2(), QStringLiteral("select %1 from cat_provs where id = ?").arg(kColumns), {id});
    if (!q.next())
        return false;
    r.id = id;
    // Text targets in kColumns order. After these 11 the counter stands at 11, so country, state
    // and city come from columns 11, 12 and 13.
    QString *texts[] = {&r.name,   &r.rfc,    &r.curp,   &r.address, &r.addressAdditional, &r.nameContact,
                        &r.nameContactPosition, &r.phone1, &r.phone2, &r.phone3, &r.email};
    int c = 0;
    for (QString *t : texts)
        *t = dbText(q.value(c++));
    r.idCountry = q.value(c++).toInt();
    r.idState = q.value(c++).toInt();
    r.idCity = q.value(c).toInt();
    return true;
}

// Returns the highest list id copied, or 0 if there was none. stageNewPrice takes its id from the
// caller, and the later updates match on ID alone, so a new list needs an id not yet in use.
int resetStaging(TdmData &dm, int supplierId)
{
    const QSqlDatabase local = dm.dbLocal();
    run(local, QStringLiteral("delete from PRICE_FORPROVEEDOR"));
    int maxId = 0;
    // A new supplier has id 0. The table was emptied first, so its staging starts clean of the
    // previous supplier's lists.
    if (supplierId == 0)
        return maxId;
    QSqlQuery q = run(dm.dbQXV2(), QStringLiteral("select p.id, p.name, p.percent, p.is_main, p.f_autocreate "
                                                  "from price_forproveedor p where p.id_provedor = ? order by p.id"),
                      {supplierId});
    while (q.next()) {
        // Rows arrive ordered by id, so the last one assigned is the highest.
        maxId = q.value(0).toInt();
        run(local,
            QStringLiteral("insert into PRICE_FORPROVEEDOR (ID, NAME, PERCENT, IS_MAIN, F_AUTOCREATE, CAN_DEL, B_NEW) "
                           "values (?, ?, ?, ?, ?, 0, 0)"),
            {maxId, dbText(q.value(1)), q.value(2).toDouble(), q.value(3).toInt(), q.value(4).toInt()});
    }
    return maxId;
}

std::vector<StagedPrice> stagedPrices(TdmData &dm, bool withRemoved)
{
    std::vector<StagedPrice> rows;
    QSqlQuery q = run(dm.dbLocal(), QStringLiteral("select ID, NAME, PERCENT, IS_MAIN, F_AUTOCREATE, CAN_DEL, B_NEW "
                                                   "from PRICE_FORPROVEEDOR %1 order by rowid")
                                        .arg(withRemoved ? QString() : QStringLiteral("where CAN_DEL <= 0")));
    while (q.next())
        rows.push_back({q.value(0).toInt(), dbText(q.value(1)), q.value(2).toDouble(), q.value(3).toInt(),
                        q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt()});
    return rows;
}

// Inserts with B_NEW = 1, which tells the row apart from those resetStaging copied with 0. The
// insert precedes the reassignment, which clears the main mark on the other rows.
void stageNewPrice(TdmData &dm, const StagedPrice &p)
{
    run(dm.dbLocal(),
        QStringLiteral("insert into PRICE_FORPROVEEDOR (ID, NAME, PERCENT, IS_MAIN, F_AUTOCREATE, CAN_DEL, B_NEW) "
                       "values (?, ?, ?, ?, ?, 0, 1)"),
        {p.id, p.name.toUpper(), p.percent, p.isMain ? 1 : 0, p.autoCreate ? 1 : 0});
    if (p.isMain)
        reasignedPriceventa(dm, p.id);
}

void stageChangedPrice(TdmData &dm, const StagedPrice &p)
{
    run(dm.dbLocal(),
        QStringLiteral("update PRICE_FORPROVEEDOR set NAME = ?, PERCENT = ?, IS_MAIN = ?, F_AUTOCREATE = ? where ID = ?"),
        {p.name.toUpper(), p.percent, p.isMain ? 1 : 0, p.autoCreate ? 1 : 0, p.id});
    // Only setting the mark affects other rows. Removing it from the main list promotes no other,
    // so the staging can end up with no main list.
    if (p.isMain)
        reasignedPriceventa(dm, p.id);
}

// Marks the row instead of deleting it, so the removal stays visible to stagedPrices with
// withRemoved set.
void stageRemovedPrice(TdmData &dm, int id)
{
    run(dm.dbLocal(), QStringLiteral("update PRICE_FORPROVEEDOR set CAN_DEL = 1 where ID = ?"), {id});
}

// Clears the mark on the other lists but does not set it on this one; the caller must already have
// written IS_MAIN = 1 for the id.
void reasignedPriceventa(TdmData &dm, int id)
{
    run(dm.dbLocal(), QStringLiteral("update PRICE_FORPROVEEDOR set IS_MAIN = 0 where ID <> ?"), {id});
}

QString supplierRefusal(const SupplierRow &row)
{
    if (row.rfc.trimmed().isEmpty())
        return QStringLiteral("El Registro Federal de Causantes es un dato requerido.");
    if (row.name.trimmed().isEmpty())
        return QStringLiteral("El nombre del proveedor es un dato requerido.");
    return {};
}

QString priceRefusal(const StagedPrice &price)
{
    return price.name.trimmed().isEmpty() ? QStringLiteral("La descripción es obligatorio.") : QString();
}

// Snapshot of the stored columns, to be taken when the editor loads the supplier and given back to
// saveSupplier as loaded.
ReadCheck::Columns supplierAsLoaded(const QSqlDatabase &db, int id)
{
    return ReadCheck::columnsNow(db, QStringLiteral("cat_provs"), id, kColumns.split(QStringLiteral(", ")));
}

SupplierOutcome saveSupplier(TdmData &dm, const SupplierRow &row, const ReadCheck::Columns &loaded)
{
    if (const QString refusal = supplierRefusal(row); !refusal.isEmpty())
        return {false, refusal};
    // The returns between here and the commit leave the transaction uncommitted, so a failure at
    // any step keeps none of the changes.
    ScriptTransaction tx(dm);
    int id = row.id;
    try {
        // Applies to existing suppliers with a snapshot. An empty one skips the comparison, and
        // the update then overwrites whatever is stored.
        if (id != 0 && !loaded.empty() && !ReadCheck().row(QStringLiteral("cat_provs"), id, loaded).holds(dm.dbQXV2()))
            return {false, ChangedMeanwhileMessage};
        QVariantList values = rowValues(row);
        // The generated id is needed at once, because the price lists are saved under it below.
        if (id == 0) {
            id = tx.insertReturning(
                       QStringLiteral("insert into cat_provs (%1) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                           .arg(kColumns),
                       values, QStringLiteral("ID"))
                     .toInt();
        } else {
            values << id;
            QString set = kColumns;
            // "NAME, RFC, CURP" becomes "NAME = ?, RFC = ?, CURP"; the last name gets its " = ?"
            // from the update text. The id appended to values binds to the where clause.
            set.replace(QStringLiteral(", "), QStringLiteral(" = ?, "));
            if (!tx.exec({QStringLiteral("update cat_provs set %1 = ? where id = ?").arg(set), values}))
                return {false, tx.error()};
        }
    } catch (const DbError &e) {
        return {false, QString::fromUtf8(e.what())};
    }
    // The lists join this transaction: a refused list undoes the supplier too.
    if (!dm.save_precios_x_proveedor(id))
        return {false, dm.lastScriptError()};
    if (!tx.commit())
        return {false, tx.error()};
    // Hands back the id, which the caller of an insert does not know yet.
    return {true, {}, id};
}

SupplierOutcome deleteSupplier(TdmData &dm, int id)
{
    // Refuses 0 and negative ids before a transaction is opened.
    if (id <= 0)
        return {false, QStringLiteral("El proveedor seleccionado no puede ser eliminado de la base de datos, puesto "
                                      "que es\nnecesario para el funcionamiento del sistema.")};
    ScriptTransaction tx(dm);
    // The supplier and its price lists go together. The commit is attempted only if both deletes
    // succeeded, and a failure of either step is reported through tx.error().
    if (!tx.exec(SqlScript{{QStringLiteral("delete from cat_provs where id = ?"), {id}},
                           {QStringLiteral("delete from price_forproveedor where id_provedor = ?"), {id}}})
        || !tx.commit())
        return {false, tx.error()};
    return {true, {}, id};
}

} // namespace qv::products
