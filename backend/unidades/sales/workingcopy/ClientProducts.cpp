// Client product lists: a client's agreed products and prices become lines of
// the working copy when the client is chosen in the document editor.

#include "core/modules/dm_datalocal.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "sales/workingcopy/LineDialogs.h"
#include "sales/workingcopy/SaleLine.h"

#include <QSqlQuery>

// Counts the client's rows whether active or not, while load_productos_clientes takes those with
// b_activate = 1.
bool TdmDatalocal::validate_productos_from_clientes(int nIDC)
{
    return qv::scalarInt(dmData->dbQXV2(),
                         QStringLiteral("select count(p.id) registros from cat_clients_prods p where p.id_cliente = ?"),
                         {nIDC})
        > 0;
}

// Turns each active row of the client's list into one line, in the order of p.seq. The agreed
// price and suggested quantity come from the list, the rest of the product from its own record.
void TdmDatalocal::load_productos_clientes(int nIDC, int nTipoDoc)
{
    using qv::Currency;
    const bool multi = dmData->multi_impuesto_activado();
    // Both numbers are asked for once and counted up in the loop: starting at seq 7 and id 12, the
    // second line gets 8 and 13. Nothing else may add lines while the loop runs, or numbers could
    // repeat.
    int seq = seq_partslocal();
    int id = id_partslocal();
    QSqlDatabase local = dmData->dbLocal();
    // The loop reads these columns by position, so a new column belongs at the end or every later
    // index shifts. The inner join drops rows whose product no longer exists; the left joins keep
    // products without currency, unit, tax or brand.
    QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral(
        "select p.id_producto, p.precio_neto, p.qty_sugerido, p.precio_costo, prd.desc_short, prd.code, prd.code_ex, "
        "prd.barcode, prd.clv_productosat, prd.id_tax, prd.f_is_kit, prd.pic_big, prd.id_moneda, prd.c_peso_individual, "
        "prd.b_tallas_colores, prd.f_virtual, prd.inv_qty, prd.b_seriealize, prd.b_lote, prd.f_is_weighted, "
        "prd.desc_long, coalesce(s.cambio,1) cambio, s.desc_ moneda_, u.clave clave_unidad, u.name nombre_unidad, "
        "t.clave clave_tax, t.valor_tasa, t.factor, t.name2, m.name marca "
        "from cat_clients_prods p join products prd on prd.id = p.id_producto "
        "left join cat_stmoneda s on s.id = prd.id_moneda left join cat_units u on u.id = p.id_unidad "
        "left join cat_taxes t on t.id = prd.id_tax left join cat_brands m on m.id = prd.id_brand "
        "where p.b_activate = 1 and p.id_cliente = ? order by p.seq"),
        {nIDC});
    const auto &dlg = qv::sales::lineDialogs();
    while (q.next()) {
        qv::sales::SaleProduct p;
        p.id = q.value(0).toInt();
        p.descShort = qv::dbText(q.value(4));
        p.code = qv::dbText(q.value(5));
        p.codeEx = qv::dbText(q.value(6));
        p.barcode = qv::dbText(q.value(7));
        p.claveSat = qv::dbText(q.value(8));
        p.idTax = q.value(9).toInt();
        p.isKit = q.value(10).toInt() == 1;
        p.picture = q.value(11);
        p.idMoneda = q.value(12).toInt();
        p.pesoIndividual = q.value(13).toDouble();
        p.sizes = q.value(14).toInt() == 1;
        p.isVirtual = q.value(15).toInt() != 0;
        p.invQty = q.value(16).toDouble();
        p.serial = q.value(17).toInt();
        p.lot = q.value(18).toInt() == 1;
        p.isWeighted = q.value(19).toInt() == 1;
        p.descLong = qv::dbText(q.value(20));
        p.cambio = Currency::fromVariant(q.value(21));
        p.moneda = qv::dbText(q.value(22));
        p.claveUnidad = qv::dbText(q.value(23));
        p.nombreUnidad = qv::dbText(q.value(24));
        p.claveTax = qv::dbText(q.value(25));
        p.valorTasa = qv::dbText(q.value(26));
        p.factor = qv::dbText(q.value(27));
        p.name2 = qv::dbText(q.value(28));
        const double qty = q.value(2).toDouble();
        const double rate = dmData->GetTaxPerc(p.idTax);
        // precio_neto is split as a price with tax included: with a single tax of 16 percent, 116
        // becomes a price of 100 and a tax of 16.
        const qv::sales::UnitPrice unit
            = qv::sales::splitPrice(p.id, Currency::fromVariant(q.value(1)), true, multi, rate);

        qv::sales::NewLine line;
        // Document types 2 and 3 take a lot product without asking for its lot.
        if (p.lot && nTipoDoc != 2 && nTipoDoc != 3) {
            qv::sales::LotChoice lot;
            lot.productId = p.id;
            lot.qty = qty;
            lot.title = p.descShort;
            // A cancelled or unset lot list ends the whole load, not just this product; lines
            // appended before it stay in the working copy.
            if (!dlg.pickLot || !dlg.pickLot(lot))
                break;
            line.dtCaducidad = lot.date;
            line.noLote = lot.lote;
            line.idLote = lot.idLote;
            line.strDtCaducidad = lot.dateText;
        }
        // The line only points at p, which lives until the end of this iteration, so appendLine
        // has to run before then.
        line.product = &p;
        line.id = id++;
        line.seq = seq++;
        line.qty = qty;
        line.descShort = p.descShort;
        line.descLong = p.descLong;
        line.marca = qv::dbText(q.value(29));
        line.unit = unit;
        // These lines carry no discount, so the net unit price equals the charged price.
        line.unitarioNeto = unit.price;
        line.precioReal = unit.price + unit.tax;
        // appendLine stores precioReal when this is not positive, so it takes the update after the
        // insert to bring the column to 0.
        line.comparativo = Currency();
        line.priceEx = Currency::fromVariant(q.value(3));
        line.ratePercent = rate;
        line.idMoneda = p.idMoneda;
        line.cambio = p.cambio;
        line.moneda = p.moneda;
        line.qtyInv = p.invQty;
        line.lot = p.lot;
        line.strPrecio = QStringLiteral("PERSONALIZADO");
        line.impuestos = qv::sales::untrimmedTaxLabel(p);
        line.noDigits = dmData->FNO_DIGITS;
        qv::sales::appendLine(local, line);
        // No comparison price on these lines.
        qv::run(local, QStringLiteral("update parts set precio_comparativo = 0 where id = ?"), {line.id});
        // The tax rows hang on line.id and are based on quantity times price before tax: 3 units
        // at 100 give a base of 300.
        if (multi)
            save_localimpuestos(line.id, p.id, qty, (Currency::fromDouble(qty) * unit.price).toDouble());
    }
}
