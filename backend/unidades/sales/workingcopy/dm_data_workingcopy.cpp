// The main data module's members over the sale's working copy: emptying it,
// loading a saved document's lines into it, copying a kit's parts and a product's
// prices into the embedded tables the editors use, and the stock checks of a
// document line, which count what the working copy already holds.

#include "core/modules/dm_data.h"

#include "core/db/DbValues.h"
#include "core/db/SqlValue.h"
#include "core/modules/ProductStockSql.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"

#include <QSqlQuery>
#include <vector>

namespace {

const QString kNotFound = QStringLiteral("No se pudo encontrar el producto indicado.\r\n\r\nPor favor intente con otro código.");

} // namespace

void TdmData::ClearTempParts()
{
    executeScriptLocal({{QStringLiteral("delete from parts"), {}},
                        {QStringLiteral("delete from parts_impuestos"), {}},
                        {QStringLiteral("delete from parts_parts"), {}}});
}

bool TdmData::validateExistencia(int nTipoDoc, int nIdProd, double nQty, int nIDLote)
{
    QSqlQuery p = qv::runQuery(dbQXV2(),
                               QStringLiteral("select p.inv_qty, p.f_is_kit, p.f_virtual, ") + qv::netStockSql()
                                   + QStringLiteral(" qty_real from products p where p.id = ?"),
                               {nIdProd});
    if (!p.next()) {
        TSpanishDialog::MessageDlg(kNotFound, mtInformation, mbOK);
        return false;
    }
    if (FBDescCNEG || nTipoDoc == 3 || nTipoDoc == 2)
        return true;
    double available = activate_mesas() ? p.value(3).toDouble() : p.value(0).toDouble();
    const bool isKit = p.value(1).toInt() == 1;
    const bool isVirtual = p.value(2).toInt() == 1;
    if (nIDLote > 0)
        available = qv::scalar(dbQXV2(), QStringLiteral("select qty from products_lote where id = ?"), {nIDLote})
                        .toDouble();
    if (isKit)
        return IsKitAvailable(nIdProd, nQty);
    if (isVirtual)
        return true;
    return available > 0 && available >= nQty + dmDatalocal->suma_partes_producto(nIdProd);
}

bool TdmData::validateExistenciaTallas(int nIdTalla, double nQty, int nTipoDoc)
{
    QSqlQuery q = qv::runQuery(dbQXV2(),
                               QStringLiteral("select t.existencia, p.f_virtual, p.f_is_kit, p.id, "
                                              "coalesce(p.desc_short,'') || ' (Talla : ' || coalesce(t.tallas,'') || ')' "
                                              "from products_tallascolores t join products p on p.id = t.id_producto "
                                              "where t.id = ?"),
                               {nIdTalla});
    if (!q.next()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo encontrar el producto  indicado.\r\n\r\n"
                                                  "Por favor intente con otro código."),
                                   mtInformation, mbOK);
        return false;
    }
    const double existencia = q.value(0).toDouble();
    const bool isVirtual = q.value(1).toInt() == 1;
    const bool isKit = q.value(2).toInt() == 1;
    const int productId = q.value(3).toInt();
    const QString text = qv::dbText(q.value(4));
    const bool quoteOrOrder = nTipoDoc == 3 || nTipoDoc == 2;
    if (existencia <= 0 && !isKit && !isVirtual && !quoteOrOrder) {
        TSpanishDialog::MessageDlg(QStringLiteral("El producto ") + text + QStringLiteral(" no tiene existencias."),
                                   mtInformation, mbOK);
        return false;
    }
    if (isKit) {
        if (quoteOrOrder || IsKitAvailable(productId, nQty))
            return true;
        TSpanishDialog::MessageDlg(QStringLiteral("Algunos productos del kit ") + text
                                       + QStringLiteral(" no tienen existencia."),
                                   mtInformation, mbOK);
        return false;
    }
    if (existencia >= nQty || isVirtual || quoteOrOrder)
        return true;
    TSpanishDialog::MessageDlg(QStringLiteral("El producto ") + text + QStringLiteral(" no cuenta con stock suficiente."),
                               mtInformation, mbOK);
    return false;
}

bool TdmData::IsKitAvailable(int nKID, double nQty)
{
    if (FBDescCNEG)
        return true;
    struct Part {
        int id;
        double qty;
        bool isVirtual;
        double net;
    };
    std::vector<Part> parts;
    {
        QSqlQuery q = qv::runQuery(dbQXV2(),
                                   QStringLiteral("select k.id_prod, k.qty, p.f_virtual, ") + qv::netStockSql()
                                       + QStringLiteral(" qty_real from products_kits k "
                                                        "left join products p on p.id = k.id_prod "
                                                        "where k.id_prodmain = ? and k.ntipo = 0"),
                                   {nKID});
        while (q.next())
            parts.push_back({q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toInt() == 1, q.value(3).toDouble()});
    }
    const bool mesas = activate_mesas();
    bool answer = true;
    for (const Part &part : parts) {
        if (!answer)
            break;
        const double needed = part.qty * nQty + dmDatalocal->suma_productos_parts(part.id);
        if (part.isVirtual)
            continue;
        if (mesas) {
            answer = needed <= part.net;
        } else {
            TProductInfoBlock info;
            answer = LocateProduct(part.id, info) && info.nQty >= needed;
        }
    }
    return answer;
}

void TdmData::Load_parts(int nId)
{
    QSqlQuery q = qv::runQuery(dbQXV2(),
                               QStringLiteral("select dp.id_prod, dp.seq, dp.code, dp.code_ex, dp.barcode, dp.qty, "
                                              "dp.qty_sfavor, dp.qty_return, dp.qty_real, dp.desc_short, dp.price, "
                                              "dp.tax, dp.total, dp.id_status, dp.com_perc, dp.b_talla, dp.id_talla, "
                                              "dp.unid, p.f_is_kit, p.f_virtual, dp.b_lote, dp.dt_caducidad, "
                                              "dp.no_lote, dp.id_lote, dp.b_renta_activa "
                                              "from documents_parts dp left join products p on p.id = dp.id_prod "
                                              "where dp.id_doc = ? order by dp.seq"),
                               {nId});
    // The copy replaces the whole working copy, components and tax rows included,
    // so nothing of the previous sale attaches to the loaded lines.
    qv::SqlScript script = {{QStringLiteral("delete from parts"), {}},
                            {QStringLiteral("delete from parts_parts"), {}},
                            {QStringLiteral("delete from parts_impuestos"), {}}};
    int lineId = 0;
    while (q.next()) {
        ++lineId; // every line gets its own id, the key its tax rows hang on
        script.append({QStringLiteral("insert into parts (id_prod, seq, code, code_ex, barcode, qty, qty_sfavor, "
                                      "qty_Return, qty_Real, desc_short, price, tax, total, id_status, com_perc, "
                                      "b_talla, id_talla, unid, is_kit, f_virtual, b_caducidad, dt_caducidad, "
                                      "NO_LOTE, id_lote, B_TARIFARENTA, id) "
                                      "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                       {q.value(0).toInt(), q.value(1).toInt(), qv::dbText(q.value(2)), qv::dbText(q.value(3)),
                        qv::dbText(q.value(4)), q.value(5).toDouble(), q.value(6).toDouble(), q.value(7).toDouble(),
                        q.value(8).toDouble(), qv::dbText(q.value(9)), qv::Currency::fromVariant(q.value(10)).toSql(),
                        qv::Currency::fromVariant(q.value(11)).toSql(), qv::Currency::fromVariant(q.value(12)).toSql(),
                        q.value(13).toInt(), q.value(14).toDouble(), q.value(15).toInt(), q.value(16).toInt(),
                        qv::dbText(q.value(17)), q.value(18).toInt() == 1 ? 1 : 0, q.value(19).toInt(),
                        q.value(20).toInt(), q.value(21).isNull() ? QVariant() : QVariant(q.value(21).toDate()),
                        qv::dbText(q.value(22)), q.value(23).toInt(), q.value(24).toInt(), lineId}});
    }
    executeScriptLocal(script);
}

int TdmData::CopyKitPartsToLocal(int AID)
{
    QSqlQuery q = qv::runQuery(dbQXV2(),
                               QStringLiteral("select id_prod, qty, name_desc, ntipo, b_custom, unitario, precio, "
                                              "NO_FRAC_UNIDAD, qty_agranel, qty_presentacion, unidad "
                                              "from products_kits where id_prodmain = ? order by id"),
                               {AID});
    qv::SqlScript script = {{QStringLiteral("delete from kit_parts;"), {}}};
    int count = 0;
    while (q.next()) {
        script.append({QStringLiteral("insert into kit_parts (id_prod, qty, name_desc, nTipo, b_custom, unitario, "
                                      "precio, NO_FRAC_UNIDAD, qty_agranel, qty_presentacion, unidad) "
                                      "values (?,?,?,?,?,?,?,?,?,?,?)"),
                       {q.value(0).toInt(), q.value(1).toDouble(), qv::dbText(q.value(2)), q.value(3).toInt(),
                        q.value(4).toInt(), qv::Currency::fromVariant(q.value(5)).toSql(),
                        qv::Currency::fromVariant(q.value(6)).toSql(), q.value(7).toInt(), q.value(8).toDouble(),
                        q.value(9).toDouble(), qv::dbText(q.value(10))}});
        ++count;
    }
    if (!executeScriptLocal(script))
        return 0;
    return count;
}

int TdmData::CopyPricesToLocal(int AID)
{
    QSqlQuery q = qv::runQuery(dbQXV2(),
                               QStringLiteral("select id_product, id_pdef, price_name, percent, price, is_main, id_cat, "
                                              "b_concat, VALUE_INC, VALIDATE_QTY, b_comparativo, b_tarifarenta "
                                              "from products_prices where id_product = ? order by id"),
                               {AID});
    qv::SqlScript script = {{QStringLiteral("delete from prices_shadow"), {}}};
    int count = 0;
    while (q.next()) {
        ++count; // the shadow table starts empty: its highest id + 1 is the running count
        script.append({QStringLiteral("insert into prices_shadow (id, id_product, id_pdef, price_name, percent, price, "
                                      "is_main, id_cat, b_concat, value_inc, validate_qty, b_comparativo, "
                                      "b_tarifarenta) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                       {count, q.value(0).toInt(), q.value(1).toInt(), qv::dbText(q.value(2)), q.value(3).toDouble(),
                        q.value(4).toDouble(), q.value(5).toInt(), q.value(6).toInt(), q.value(7).toInt(),
                        qv::Currency::fromVariant(q.value(8)).toSql(), q.value(9).toInt(), q.value(10).toInt(),
                        q.value(11).toInt()}});
    }
    if (!executeScriptLocal(script))
        return 0;
    return count;
}
