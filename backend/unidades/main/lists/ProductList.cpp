/*
 * Builds the SQL behind the main window's product list and carries out the deletion of products.
 * The functions for status, virtual flag, bulk edit and price list only return text and values;
 * running them is left to the caller. The delete does its own work: it asks the user, checks for
 * kits, goes through the functions held in ProductCloud and only then runs the local script. Those
 * functions keep a reference to the data module, which must therefore outlive them. The row
 * colours depend on nothing but the two dates passed in.
 */
#include "main/lists/ProductList.h"
#include "core/db/EngineError.h"

#include "cloud/CloudRequest.h"
#include "cloud/upload/Uploads.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"
#include "products/list/ListTools.h"

#include <QDateTime>

namespace qv::mainwin {

ProductListQuery ProductListQuery::search(bool active, const QString &text)
{
    // The same trimmed text goes into description, code and barcode, so \" 750 \" searches for
    // \"750\" in all three. Supplier and category stay 0 and the notes stay empty.
    ProductListQuery q;
    q.active = active;
    q.panel = true;
    q.desc = q.code = q.barcode = text.trimmed();
    return q;
}

void ProductListQuery::open(TdmData &dm) const
{
    // Several neighbouring arguments share a type, so swapped ones would still compile. Code and
    // barcode come after the fixed true, not next to the other texts.
    dm.load_viewproductos(active, idProv, idCat, desc, notes, true, code, barcode, panel);
}

qv::SqlScript statusScript(const QList<ProductRow> &rows, int mode)
{
    QList<int> ids;
    for (const ProductRow &r : rows)
        ids << r.id;
    // Any mode other than 1 activates the products.
    return qv::products::activationScript(ids, mode == 1 ? 0 : 1);
}

qv::SqlScript virtualScript(const QList<ProductRow> &rows, int value)
{
    // One update per row, because the upload state to write differs from row to row.
    qv::SqlScript script;
    for (const ProductRow &r : rows) {
        QString sql = QStringLiteral("update products set F_VIRTUAL = ?");
        QVariantList values{value};
        // Only online rows in state 0 or 1 get a second column. A row with online 1 and state 1
        // binds value, 2 and its id; a row already in state 2, or not online, binds just value and
        // id and keeps its state.
        if (r.online == 1 && (r.sendOnline == 0 || r.sendOnline == 1)) {
            sql += QStringLiteral(", B_SENDONLINE = ?");
            values << (r.sendOnline == 0 ? 0 : 2);
        }
        sql += QStringLiteral(" where id = ?");
        values << r.id;
        script.append({sql, values});
    }
    return script;
}

// Tests whether fields are present, not what they hold, so a field set to 0 counts as a change.
// Callers need this check before bulkEditStatement, which with no field would produce an update
// with nothing after \"set\". A field added to BulkEdit has to be added here too.
bool BulkEdit::empty() const
{
    return !prov && !brand && !cat && !group1 && !group2 && !unit && !tax && !moneda && !claveSat && !online
        && !customPrices && !fixedPrice;
}

qv::SqlStatement bulkEditStatement(const BulkEdit &edit, int productId)
{
    QStringList sets;
    QVariantList values;
    // Adds the column and its value together, so placeholders and values stay in step. With cat 7,
    // online 0 and product 15 the result is \"update products set ID_CAT = ?, B_ONLINE = ? where
    // id = ?\" with 7, 0 and 15. The column name is put into the text itself and must be a
    // literal.
    const auto add = [&](const char *column, const auto &field) {
        if (field) {
            sets << QLatin1String(column) + QStringLiteral(" = ?");
            values << QVariant::fromValue(*field);
        }
    };
    add("ID_PROV", edit.prov);
    add("ID_BRAND", edit.brand);
    add("ID_CAT", edit.cat);
    add("ID_GROUP1", edit.group1);
    add("ID_GROUP2", edit.group2);
    add("ID_UNIT", edit.unit);
    add("ID_TAX", edit.tax);
    add("ID_MONEDA", edit.moneda);
    if (edit.claveSat) {
        sets << QStringLiteral("CLV_PRODUCTOSAT = ?");
        values << edit.claveSat->trimmed();
    }
    add("B_ONLINE", edit.online);
    add("F_CUSTOM_PRICES", edit.customPrices);
    add("B_PRICE_VENTA_FIJO", edit.fixedPrice);
    // Last, because the placeholder of the where clause comes after all the others.
    values << productId;
    return {QStringLiteral("update products set ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" where id = ?"),
            values};
}

bool isKitComponent(TdmData &dm, int productId)
{
    // The join leaves out kits whose main product no longer exists, and the last condition leaves
    // out a product listed as a part of itself. Only membership in another existing kit counts.
    return qv::scalarInt(dm.dbQXV2(),
                         QStringLiteral("select count(*) from products_kits k join products p on p.id = k.id_prodmain "
                                        "where k.id_prod = ? and k.id_prodmain <> k.id_prod"),
                         {productId})
        > 0;
}

ProductCloud productCloud(TdmData &dm)
{
    ProductCloud c;
    // The switch is copied now, so a later change of the setting is not seen by this object. The
    // wait function is left empty for the caller to fill.
    c.moduleOn = dm.FBNubeOrvalisTools;
    c.reachable = [] { return qv::cloud::verificarconexion(); };
    c.deleteProduct = [&dm](int id) { return qv::cloud::delete_registro_online(dm, id, 1); };
    c.uploadProduct = [&dm](int id) { return qv::cloud::insertProductos_online(dm, id); };
    return c;
}

namespace {

bool published(const ProductRow &r)
{
    return r.online == 1 && (r.sendOnline == 1 || r.sendOnline == 2);
}

void waitText(const ProductCloud &cloud, const QString &text)
{
    // The wait function is optional, and calling an empty std::function would throw.
    if (cloud.wait)
        cloud.wait(text);
}

const QString KitComponentRefusal = QStringLiteral("El producto forma parte de un kit y no puede ser eliminado. "
                                                   "Quítelo primero del kit.");

// The delete of one product in one transaction; the audit row only after its commit.
bool deleteOne(TdmData &dm, const ProductRow &r, const QString &reason)
{
    // A failure is not reported here; the single delete reads dm.lastScriptError() right
    // afterwards to build its message.
    if (!dm.executeScript(qv::products::deleteProductScript(r.id)))
        return false;
    dmDatalocal->insert_historial(reason, 13);
    return true;
}

} // namespace

int deleteProducts(TdmData &dm, const QList<ProductRow> &rows, const ProductCloud &cloud)
{
    if (rows.isEmpty())
        return 0;
    const auto cloudDelete = [&cloud](int id) {
        waitText(cloud, QStringLiteral("Eliminando producto en línea..."));
        // A missing delete function gives false, the same as a refusal by the service. The wait
        // window is hidden after either answer.
        const bool done = cloud.deleteProduct && cloud.deleteProduct(id);
        waitText(cloud, {});
        return done;
    };
    if (rows.size() == 1) {
        const ProductRow &r = rows.first();
        if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de eliminar al producto seleccionado?"),
                                       mtConfirmation, mbYes | mbNo)
            != mrYes)
            return 0;
        // Checked before the cloud is touched, so a refused kit part is not removed there while it
        // stays here.
        if (isKitComponent(dm, r.id)) {
            TSpanishDialog::MessageDlg(KitComponentRefusal, mtError, mbOK);
            return 0;
        }
        // The tests run from left to right and the cloud is asked to delete only when all the
        // earlier ones hold. With the module off, an unpublished product or no connection, the
        // code falls through to the local delete; only a false from the service stops it.
        if (cloud.moduleOn && published(r) && cloud.reachable && cloud.reachable() && !cloudDelete(r.id)) {
            TSpanishDialog::MessageDlg(QStringLiteral("El producto en línea no pudo ser eliminado."), mtInformation,
                                       mbOK);
            return 0;
        }
        if (!deleteOne(dm, r, QStringLiteral("Se eliminó el producto : [") + r.desc + QStringLiteral("] del catalogo"))) {
            TSpanishDialog::MessageDlg(QStringLiteral("El producto no pudo ser eliminado: ") +
                                           qv::shownText(dm.lastScriptError(), QStringLiteral("Eliminar producto")),
                                       mtError, mbOK);
            return 0;
        }
        TSpanishDialog::MessageDlg(QStringLiteral("El producto fue eliminado de la base de datos."), mtInformation, mbOK);
        return 1;
    }
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de eliminar los productos seleccionados?"),
                                   mtConfirmation, mbYes | mbNo)
        != mrYes)
        return 0;
    // Tested once for the whole selection, even when none of its rows is published.
    if (cloud.moduleOn && !(cloud.reachable && cloud.reachable())) {
        TSpanishDialog::MessageDlg(QStringLiteral("Los productos no pueden eliminarse por que no cuenta con conexión a "
                                                  "la nube.\nEs necesaria la conexión ya que los productos se "
                                                  "sincronizan en la nube."),
                                   mtInformation, mbOK);
        return 0;
    }
    int deleted = 0;
    QStringList kitParts;
    for (const ProductRow &r : rows) {
        if (isKitComponent(dm, r.id)) {
            // Collected so that one message after the loop names all the kit parts; the other rows
            // are still handled.
            kitParts << r.desc;
            continue;
        }
        if (cloud.moduleOn && published(r) && !cloudDelete(r.id))
            continue;
        // Each row has its own transaction, so a failure leaves earlier deletions in place. Of
        // five rows with one kit part and one refused by the cloud, the result is 3 if the rest
        // succeed.
        if (deleteOne(dm, r, r.desc))
            ++deleted;
    }
    if (!kitParts.isEmpty())
        TSpanishDialog::MessageDlg(KitComponentRefusal + QStringLiteral("\n") + kitParts.join(QStringLiteral("\n")),
                                   mtError, mbOK);
    return deleted;
}

qv::SqlStatement priceListQuery()
{
    // The value list is empty, so the caller has to bind the product id. A price of 100 with a tax
    // of 16 gives 116.00, or 100.00 when the first config row says that tax is included. The left
    // join and coalesce keep a product without a tax, at 0 percent.
    return {QStringLiteral("select pp.id_product, pp.percent porcentaje, pp.price_name, "
                           "round(iif((select first 1 c.tax_included from config c order by c.id) = 1, pp.price, "
                           "pp.price + pp.price * coalesce(t.perc, 0) / 100), 2) precio_final, pp.is_main "
                           "from products_prices pp join products p on p.id = pp.id_product "
                           "left join cat_taxes t on t.id = p.id_tax where pp.id_product = ? order by pp.id"),
            {}};
}

std::optional<RowColours> expiryColours(const QVariant &expiry, const QVariant &today)
{
    // No expiry date means no special colours, so the row keeps its normal look.
    if (expiry.isNull() || !expiry.isValid())
        return std::nullopt;
    // A value that cannot be read as a date and time is tried as a plain date, and failing that
    // counts as the start of the current day.
    const auto read = [](const QVariant &v) {
        QDateTime t = v.toDateTime();
        if (!t.isValid()) {
            const QDate d = v.toDate();
            t = d.isValid() ? d.startOfDay() : QDate::currentDate().startOfDay();
        }
        return t;
    };
    const QDateTime e = read(expiry);
    const QDateTime t = read(today);
    // Whole days, rounded down, without sign: 36 hours give 1, and 3 days and 23 hours give 3.
    const qint64 days = qAbs(e.msecsTo(t)) / 86400000;
    // Must come before the day limits. A lot that expired yesterday also has a distance of 1 and
    // would otherwise get the colour of one about to expire.
    if (e < t)
        return RowColours{QColor(204, 0, 0), Qt::white};
    if (days <= 1)
        return RowColours{QColor(241, 127, 99), Qt::white};
    if (days <= 3)
        return RowColours{QColor(245, 222, 15), Qt::black};
    return RowColours{QColor(0, 179, 89), Qt::white};
}

} // namespace qv::mainwin
