/*
 * Reads and replaces the list of products agreed with a client, with their prices. The editor
 * loads the rows and takes a ReadCheck of the same table, may add products through
 * agreedProductFor(), and hands the full list back to saveAgreedProducts() with that check. Saving
 * deletes and reinserts the client's rows, so the list passed in must be complete.
 */
#include "accounts/clients/AgreedProducts.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>

namespace qv::acct {

std::vector<AgreedProduct> loadAgreedProducts(const QSqlDatabase &db, int idCliente)
{
    std::vector<AgreedProduct> rows;
    // The left join keeps an agreed row whose product no longer exists, with a null description.
    // Rows with equal seq fall back to id, which keeps their order stable.
    QSqlQuery q = run(db,
                      QStringLiteral("select p.id_cliente,p.id_unidad,p.id_producto,p.precio_neto,p.qty_sugerido,"
                                     "p.precio_costo,prd.desc_short,p.SEQ,p.B_ACTIVATE from cat_clients_prods p "
                                     "left join products prd on prd.id = p.id_producto where p.id_cliente = ? "
                                     "order by p.seq, p.id"),
                      {idCliente});
    while (q.next()) {
        AgreedProduct r;
        r.idCliente = q.value(0).toInt();
        r.idUnidad = q.value(1).toInt();
        r.idProducto = q.value(2).toInt();
        r.precioNeto = Currency::fromVariant(q.value(3));
        r.qtySugerido = q.value(4).toDouble();
        r.precioCosto = Currency::fromVariant(q.value(5));
        r.descShort = dbText(q.value(6));
        r.seq = q.value(7).toInt();
        r.bActivate = q.value(8).toInt();
        rows.push_back(std::move(r));
    }
    return rows;
}

std::optional<AgreedProduct> agreedProductFor(const QSqlDatabase &db, int idCliente, int idProducto,
                                              const QString &desc)
{
    // Prices are returned with tax, rounded to two decimals. When the config flag says tax is
    // included, the stored figure is just rounded; otherwise the rate is added, so 100 at 16
    // percent gives 116.00. Cost and sale price have separate flags, and a product without a tax
    // row counts as 0 percent.
    QSqlQuery q = run(
        db,
        QStringLiteral(
            "select pr.ID_UNIT, iif((select first 1 c.tax_included_compra from config c) = 1, "
            "round(coalesce(pr.price_cost,0),2), round(pr.price_cost + (pr.price_cost * "
            "(cast(coalesce(t.perc,0) as float)/100)),2)) precio_costo, "
            "iif((select first 1 c.tax_included from config c) = 1, round(coalesce(p.price,0),2), "
            "round(p.price + (p.price * (cast(coalesce(t.perc,0) as float)/100)),2)) precio_venta "
            "from PRODUCTS_PRICES p left join products pr on pr.id = p.id_product left join cat_taxes t on "
            "t.id = pr.id_tax where p.id_product = ? and p.is_main = 1"),
        {idProducto});
    // A product without a main price row (is_main = 1) gives no proposal at all, not one with
    // price 0.
    if (!q.next())
        return std::nullopt;
    AgreedProduct r;
    r.idCliente = idCliente;
    r.idUnidad = q.value(0).toInt();
    r.idProducto = idProducto;
    r.precioCosto = Currency::fromVariant(q.value(1));
    r.precioNeto = Currency::fromVariant(q.value(2));
    // The proposal starts active, with quantity 1 and seq 0; nothing is written until the list is
    // saved.
    r.qtySugerido = 1;
    r.descShort = desc;
    r.seq = 0;
    r.bActivate = 1;
    return r;
}

ReadCheck agreedProductsAsLoaded(const QSqlDatabase &db, int idCliente)
{
    // Covers the columns that saving rewrites, in a fixed order by id, so that an unchanged table
    // reads the same the second time.
    ReadCheck read;
    read.readQuery(db,
                   QStringLiteral("select id, id_producto, id_unidad, precio_neto, qty_sugerido, precio_costo, seq, "
                                  "b_activate from cat_clients_prods where id_cliente = ? order by id"),
                   {idCliente});
    return read;
}

CheckedSave saveAgreedProducts(TdmData &dm, int idCliente, const std::vector<AgreedProduct> &rows, bool cloudModule,
                               const ReadCheck &loaded)
{
    // The delete comes first so the inserts do not add to the old rows; an empty list therefore
    // removes all the client's agreed products.
    SqlScript script{{QStringLiteral("delete from CAT_CLIENTS_PRODS where ID_CLIENTE = ?"), {idCliente}}};
    for (const AgreedProduct &r : rows) {
        script << SqlStatement{QStringLiteral("insert into CAT_CLIENTS_PRODS(ID_CLIENTE,id_unidad,ID_PRODUCTO,"
                                              "PRECIO_NETO,QTY_SUGERIDO,PRECIO_COSTO,SEQ,B_ACTIVATE) "
                                              "values (?,?,?,?,?,?,?,?)"),
                               {idCliente, r.idUnidad, r.idProducto, r.precioNeto.toSql(), r.qtySugerido,
                                r.precioCosto.toSql(), r.seq, r.bActivate}};
        // Moves a product's B_SENDONLINE from 1 to 2 and leaves other values alone: 0 stays 0 and
        // 2 stays 2, so saving twice changes nothing more.
        if (cloudModule)
            script << SqlStatement{
                QStringLiteral("update products set B_SENDONLINE = iif(B_SENDONLINE = 1, 2, B_SENDONLINE) where id = ?"),
                {r.idProducto}};
    }
    // The delete, inserts and product updates go as one script together with the check taken at
    // load time, not as separate writes.
    return executeChecked(dm, loaded, script);
}

} // namespace qv::acct
