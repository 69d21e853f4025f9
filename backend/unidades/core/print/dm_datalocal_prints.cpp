/*
 * Queries the database for workshop orders, payments, delivery orders and product prices, and
 * prints the first three through report templates. A print method passes a row ID to one or more
 * of the sql methods, gives the resulting pipelines to dmData together with a template number, and
 * prints only if a report comes back. Ticket prints share one helper, while the delivery order
 * sets its own target. The price list is only built here, by joining several result sets in memory
 * and computing tax and profit for each product.
 */
#include "core/modules/dm_datalocal.h"

#include "core/session/Config.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/print/TemplatePrint.h"
#include "core/modules/dm_data.h"
#include "report.h"

#include <QSqlError>

#include <map>

namespace {

// The terminal's copy or the REPORTS template of a number, with its data, on
// the ticket printer and by the ticket preview switch.
void printTicketTemplate(int nIDReport, bool consultTerminal, std::initializer_list<QvReport::Pipeline> data)
{
    // The local row for this report number goes in first and the caller's pipelines follow in the
    // order given.
    std::vector<QvReport::Pipeline> all{dmData->reportLocalRow(nIDReport)};
    all.insert(all.end(), data.begin(), data.end());
    // A null report ends the call without printing and without telling the caller, since every
    // print method here returns void.
    if (QvReport::Report *report = dmData->prepareTemplate({nIDReport, consultTerminal, {}, true, std::move(all)}))
        dmData->printOnTarget(*report, qv::ticketTarget(AppConfig), true);
}

// This is a select list with no "from", so that sqlPagosG can append its own column before
// kPaymentJoins. In ESTATUS the cancelled test comes first: a payment with STATUS 2 and a balance
// of 50 reads 'Cancelado', not 'Con saldo pendiente'. A balance of zero or null falls through to
// 'Pagado'. The trim drops blanks left by padding the shorter literals to the longest.
const char *kPaymentColumns =
    "select p.ID, d.DOC_NO as FOLIO, p.MONTO as AMOUNT, p.AMOUNT_WORDS, p.FECHA as DATE_, p.HORA as TIME_,"
    " coalesce(m.NAME, '') as FORMA_PAGO, c.NAME as CLIENTE, p.SALDO_ANTERIOR, p.SALDO_INSOLUTO as SALDO_ACTUAL,"
    // The state is the document's after this payment, read from the balance it left.
    " trim(case when p.STATUS = 2 then 'Cancelado' when p.SALDO_INSOLUTO > 0 then 'Con saldo pendiente'"
    "   else 'Pagado' end) as ESTATUS";

// The aliases p, d, m and c are the ones kPaymentColumns reads, so both constants must change
// together. The document is an inner join, so a payment without one gives no row; a missing
// payment method or client still leaves the payment in place.
const char *kPaymentJoins =
    " from DOCUMENTS_CRED_PAYMENT p join DOCUMENTS d on d.ID = p.ID_DOC"
    " left join CAT_PMTMTD m on m.ID = p.ID_FORMAPAGO left join CAT_CLIENTS c on c.ID = d.ID_CLIENT";

} // namespace

QvReport::Report &TdmDatalocal::ReportLocal()
{
    return dmData->terminalReport();
}

int TdmDatalocal::count_partes_kit(int nID)
{
    return qv::kitPartCount(dmData->dbQXV2(), nID);
}

bool TdmDatalocal::print_partskitsnote()
{
    return qv::showsKitPartsNote(dmData->dbQXV2());
}

void TdmDatalocal::printHoja_de_endrada(int nID)
{
    printTicketTemplate(1016, true, {sqlInTaller(nID)});
}

void TdmDatalocal::printFicha_tecnica(int nID)
{
    printTicketTemplate(1017, true, {sqlInTaller(nID), sqlOrdServprod(nID)});
}

// The caller chooses the template; the data is the same single payment whichever number is passed.
void TdmDatalocal::printPagos(int nID, int nIDReport)
{
    printTicketTemplate(nIDReport, true, {sqlPagos(nID)});
}

// nID is the ID of the global payment, not of one payment: it is matched against ID_PAGO_GLOBAL.
void TdmDatalocal::printPagosGenerales(int nID)
{
    printTicketTemplate(1028, false, {sqlPagosG(nID)});
}

// Does not go through printTicketTemplate: no local row is added and the target is built here with
// an empty name instead of coming from the configured ticket printer. Both pipelines take the same
// nID, so header and lines belong to one delivery.
void TdmDatalocal::print_ordentrabajo(int nID)
{
    if (QvReport::Report *report =
            dmData->prepareTemplate({1018, false, {}, false, {sqlMainOrden(nID), sqlDetailOrden(nID)}}))
        dmData->printOnTarget(*report, {QString(), true}, false);
}

// Gives one row, or none if the ID is unknown. Client, vehicle and catalogue names are left joins,
// so an order lacking any of them still prints, with those columns null.
QvReport::Pipeline TdmDatalocal::sqlInTaller(int nID)
{
    const QvReport::Pipeline order = qv::queryPipeline(dmData->dbQXV2(), QStringLiteral("InTaller"),
        QStringLiteral("select t.ID, c.NAME as CLIENTE, c.ADDRESS as CALLE, c.NO_EXT, c.NO_INT, c.COLONIA,"
                       " c.CODEPOST as CP, c.PHONE_1 as TELEFONO,"
                       " c.EMAIL, b.NAME as MARCA, mo.NAME as MODELO, co.NAME as COLOR, v.PLACA as PLACAS, v.SERIE,"
                       " v.YEAR_ as ANIO, extract(year from t.DATE_) as ANIO_ENTRADA,"
                       " (select STR_MES from PROCEDURE_NAME_MES(extract(month from t.DATE_))) as MES_ENTRADA,"
                       " extract(day from t.DATE_) as DIA_ENTRADA, t.SERVICIO, t.NOTAS_ as NOTAS,"
                       " t.GASOLINA_ as COMBUSTIBLE, t.KM_ as KILOMETRAJE, t.DATE_OUT as FECHA_SALIDA,"
                       " t.TIME_OUT as HORA_SALIDA, t.NOTAS_OUT as NOTAS_SALIDA,"
                       " trim(case when t.ESTATUS = 1 then 'Salió de taller' else 'En el taller' end) as ESTADO"
                       " from DOCUMENTS_IN_TALLER t left join CAT_CLIENTS c on c.ID = t.ID_CLIENTE"
                       " left join VEHICULOS v on v.ID = t.ID_VEHICULO left join CAT_BRANDS b on b.ID = v.ID_MARCA"
                       " left join CAT_MODELO mo on mo.ID = v.ID_MODELO left join CAT_COLOR co on co.ID = v.ID_COLOR"
                       " where t.ID = ?"),
        {nID});
    // The address is composed from columns of the row just read, so these names must match the
    // aliases in the query.
    return qv::withAddress(order, QStringLiteral("DIRECCION"), {"CALLE", "NO_EXT", "NO_INT", "COLONIA", "CP"});
}

// Gives one row per part line, with the document's folio, date, time and type repeated on each:
// two documents with 2 and 3 parts give 5 rows. Ordering by document and then SEQ keeps each
// document's lines together. A document without parts does not appear, because the join is an
// inner one.
QvReport::Pipeline TdmDatalocal::sqlOrdServprod(int nID)
{
    return qv::queryPipeline(dmData->dbQXV2(), QStringLiteral("OrdServprod"),
        QStringLiteral("select d.DOC_NO as FOLIO, d.DOC_DATE, d.DOC_TIME, p.CODE, p.QTY, p.DESC_SHORT, p.PRICE, p.TAX,"
                       " p.TOTAL, trim(case when d.B_TIMBRADO = 1 then 'Factura' else 'Nota simple' end) as TIPO"
                       " from DOCUMENTS d join DOCUMENTS_PARTS p on p.ID_DOC = d.ID"
                       " where d.ID_ORDER_IN_T = ? and d.ID_STATUS in (0, 1) and d.ID_CLASS in (0, 1)"
                       " order by d.ID, p.SEQ"),
        {nID});
}

// There is no filter on STATUS, so a cancelled payment can be printed again and shows 'Cancelado'.
QvReport::Pipeline TdmDatalocal::sqlPagos(int nID)
{
    return qv::withPrintedWords(qv::queryPipeline(dmData->dbQXV2(), QStringLiteral("Pagos"),
        QLatin1String(kPaymentColumns) + QLatin1String(kPaymentJoins) + QStringLiteral(" where p.ID = ?"), {nID}));
}

// Lists the payments that make up one global payment, leaving out those with STATUS 2, so
// 'Cancelado' cannot appear here. MONTO_GLOBAL is slipped in between the shared columns and joins,
// and repeats on every row.
QvReport::Pipeline TdmDatalocal::sqlPagosG(int nIDGlobal)
{
    return qv::withPrintedWords(qv::queryPipeline(dmData->dbQXV2(), QStringLiteral("PagosG"),
        QLatin1String(kPaymentColumns) + QStringLiteral(", g.AMOUNT as MONTO_GLOBAL") + QLatin1String(kPaymentJoins)
            + QStringLiteral(" join TBL_PAGOS_GLOBALES g on g.ID = p.ID_PAGO_GLOBAL"
                             " where p.ID_PAGO_GLOBAL = ? and p.STATUS < 2 order by p.ID"),
        {nIDGlobal}));
}

// Company and client both have street, number and postcode columns, so the aliases carry a prefix
// to keep the two sets apart in one row. The coalesce to 'S/D' covers both a delivery with no
// driver or truck and a truck whose own field is null.
QvReport::Pipeline TdmDatalocal::sqlMainOrden(int nID)
{
    const QvReport::Pipeline order = qv::queryPipeline(dmData->dbQXV2(), QStringLiteral("MainOrden"),
        QStringLiteral("select e.ID, co.NOMBRE as EMPRESA, co.RFC as EMPRESA_RFC, co.DIRECCION as EMPRESA_CALLE,"
                       " co.NO_EXT as EMPRESA_NO_EXT, co.NO_INT as EMPRESA_NO_INT, co.COLONIA as EMPRESA_COLONIA,"
                       " co.CP as EMPRESA_CP, c.NAME as CLIENTE, c.ADDRESS as CLIENTE_CALLE, c.NO_EXT as CLIENTE_NO_EXT,"
                       " c.NO_INT as CLIENTE_NO_INT, c.COLONIA as CLIENTE_COLONIA, c.CODEPOST as CLIENTE_CP,"
                       " c.PHONE_1 as CLIENTE_TELEFONO,"
                       " e.DATE_DOC as FECHA, e.TIME_DOC as HORA, coalesce(ch.NAME, 'S/D') as CHOFER,"
                       " coalesce(ca.PLACA, 'S/D') as PLACAS, coalesce(ca.YEAR_, 'S/D') as ANIO,"
                       " coalesce(b.NAME, 'S/D') as MARCA, coalesce(mo.NAME, 'S/D') as MODELO,"
                       " d.DOC_NO as FOLIO_NOTA, d.DOC_DATE as FECHA_NOTA, d.DOC_TIME as HORA_NOTA, u.NAME as USUARIO"
                       " from DOCUMENTS_ENTREGA e left join CAT_COMPANY co on co.ID = e.ID_EMPRESA"
                       " left join CAT_CLIENTS c on c.ID = e.ID_CLIENTE left join CAT_CHOFERES ch on ch.ID = e.ID_CHOFER"
                       " left join CAT_CAMIONES ca on ca.ID = e.ID_CAMION left join CAT_BRANDS b on b.ID = ca.ID_MARCA"
                       " left join CAT_MODELO mo on mo.ID = ca.ID_MODELO left join DOCUMENTS d on d.ID = e.ID_DOC"
                       " left join CAT_EMPLOYEES u on u.ID = e.ID_USER where e.ID = ?"),
        {nID});
    // The calls are chained: the second address is added to the pipeline that already holds the
    // first, so the result carries both.
    const QvReport::Pipeline company = qv::withAddress(order, QStringLiteral("EMPRESA_DIRECCION"),
        {"EMPRESA_CALLE", "EMPRESA_NO_EXT", "EMPRESA_NO_INT", "EMPRESA_COLONIA", "EMPRESA_CP"});
    return qv::withAddress(company, QStringLiteral("CLIENTE_DIRECCION"),
                           {"CLIENTE_CALLE", "CLIENTE_NO_EXT", "CLIENTE_NO_INT", "CLIENTE_COLONIA", "CLIENTE_CP"});
}

// PESO is the line's weight: 2.5 per unit with QTY 4 gives 10. A line whose product is missing or
// has no weight counts as 0 instead of turning the product null.
QvReport::Pipeline TdmDatalocal::sqlDetailOrden(int nID)
{
    return qv::queryPipeline(dmData->dbQXV2(), QStringLiteral("DetailOrden"),
        QStringLiteral("select i.CODE, i.QTY, i.DESC_SHORT, i.UNIDAD,"
                       " coalesce(pr.C_PESO_INDIVIDUAL, 0) as PESO_UNITARIO,"
                       " coalesce(pr.C_PESO_INDIVIDUAL, 0) * i.QTY as PESO"
                       " from DOCUMENTS_ENTREGA_ITEMS i left join PRODUCTS pr on pr.ID = i.ID_PROD"
                       " where i.ID_DOC_OUT = ?"),
        {nID});
}

// Gives one row per active product with four prices, tax included, and the profit on each. Prices
// and sizes are read whole into maps keyed by product ID first, so the loop over products runs no
// further queries.
QvReport::Pipeline TdmDatalocal::sqlPricesVenta1()
{
    QSqlDatabase db = dmData->dbQXV2();
    const bool taxIncluded = qv::scalarInt(db, QStringLiteral("select TAX_INCLUDED from CONFIG where ID = 1")) == 1;
    // Main price first, then the others by price definition.
    std::map<int, std::vector<QVariant>> prices;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The order decides the columns: rows are appended as read, so the main price takes slot 0
        // and the rest follow by ID_PDEF, with ID settling ties.
        if (!q.exec(QStringLiteral("select ID_PRODUCT, PRICE from PRODUCTS_PRICES"
                                   " order by ID_PRODUCT, IS_MAIN desc, ID_PDEF, ID")))
            throw qv::DbError(q.lastError().text().toStdString());
        while (q.next())
            prices[q.value(0).toInt()].push_back(q.value(1));
    }
    std::map<int, std::vector<std::pair<QVariant, QVariant>>> sizes;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Ordering by ID fixes which size comes first, and only that one is used below.
        if (!q.exec(QStringLiteral("select ID_PRODUCTO, PRECIO_VENTA, PRECIO_MAYOREO from PRODUCTS_TALLASCOLORES"
                                   " order by ID_PRODUCTO, ID")))
            throw qv::DbError(q.lastError().text().toStdString());
        while (q.next())
            sizes[q.value(0).toInt()].push_back({q.value(1), q.value(2)});
    }
    const QvReport::Pipeline products = qv::queryPipeline(db, QStringLiteral("PricesVenta1"),
        QStringLiteral("select p.ID, p.CODE, p.BARCODE, p.CODE_EX, p.CLV_PRODUCTOSAT, p.DESC_SHORT, p.INV_QTY,"
                       " p.PRICE_COST as PRECIO_COSTO, p.B_TALLAS_COLORES, b.NAME as MARCA, pv.NAME as PROVEEDOR,"
                       " g1.NAME as GRUPO1, g2.NAME as GRUPO2, c.NAME as CATEGORIA, t.NAME as IMPUESTO,"
                       " coalesce(t.PERC, 0) as PERC_IMPUESTO"
                       " from PRODUCTS p left join CAT_BRANDS b on b.ID = p.ID_BRAND"
                       " left join CAT_PROVS pv on pv.ID = p.ID_PROV left join CAT_GROUP1 g1 on g1.ID = p.ID_GROUP1"
                       " left join CAT_GROUP2 g2 on g2.ID = p.ID_GROUP2 left join CAT_CATS c on c.ID = p.ID_CAT"
                       " left join CAT_TAXES t on t.ID = p.ID_TAX where p.B_ACTIVATE = 1 order by p.DESC_SHORT, p.ID"),
        {});

    // The two arrays run in parallel: index i names a price and its profit, and is also the slot
    // in `four`.
    static const char *priceFields[] = {"PRECIO_PUBLICO", "PRECIO2", "PRECIO3", "PRECIO4"};
    static const char *profitFields[] = {"u_precio_publico", "u_precio2", "u_precio3", "u_precio4"};
    // A new pipeline under the same name is filled, copying the query's fields and adding the
    // eight computed ones before any row goes in.
    QvReport::Pipeline out(products.name());
    for (const QString &f : products.fields())
        out.addField(f);
    for (const char *f : priceFields)
        out.addField(QLatin1String(f));
    for (const char *f : profitFields)
        out.addField(QLatin1String(f));

    for (int r = 0; r < products.rowCount(); ++r) {
        QVariantMap row;
        for (int f = 0; f < products.fields().size(); ++f)
            row.insert(products.fields().at(f), products.value(r, f));
        const int id = row.value(QStringLiteral("ID")).toInt();
        // Slots with no stored price stay at 0, so a product without prices still gets a row.
        std::vector<QVariant> four(4, QVariant(0));
        // A product sold by size and colour ignores PRODUCTS_PRICES: its first size gives the sale
        // price in slot 0 and the wholesale price in slot 1, and slots 2 and 3 stay 0.
        if (row.value(QStringLiteral("B_TALLAS_COLORES")).toInt() == 1) {
            if (auto it = sizes.find(id); it != sizes.end() && !it->second.empty()) {
                four[0] = it->second.front().first;
                four[1] = it->second.front().second;
            }
        } else if (auto it = prices.find(id); it != prices.end()) {
            // A fifth price and beyond are dropped, since there are only four columns.
            for (size_t i = 0; i < it->second.size() && i < 4; ++i)
                four[i] = it->second[i];
        }
        // A tax of 16 gives 1 + 16/100 = 1.16; a product with no tax gives 1, which leaves the
        // price unchanged.
        const qv::Currency rate =
            qv::Currency::fromUnits(1) + qv::Currency::fromVariant(row.value(QStringLiteral("PERC_IMPUESTO")))
                                             / qv::Currency::fromUnits(100);
        const QVariant cost = row.value(QStringLiteral("PRECIO_COSTO"));
        for (int i = 0; i < 4; ++i) {
            qv::Currency amount = qv::Currency::fromVariant(four[size_t(i)]);
            if (!taxIncluded)
                amount = amount * rate;
            // Rounding comes after the tax and before the profit, so the profit is worked out from
            // the price shown. With tax added, 19.99 at 16 % is 23.1884 and becomes 23.19.
            amount = amount.roundTo(-2);
            row.insert(QLatin1String(priceFields[i]), amount.toString(4));
            const std::optional<qv::Currency> profit = qv::priceProfit(amount.toString(4), cost);
            // When no profit can be given the field is null, which keeps it distinct from a profit
            // of zero.
            row.insert(QLatin1String(profitFields[i]), profit ? QVariant(profit->toString(4)) : QVariant());
        }
        out.appendRow(row);
    }
    return out;
}
