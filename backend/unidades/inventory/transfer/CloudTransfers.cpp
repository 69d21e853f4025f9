#include "inventory/transfer/CloudTransfers.h"

#include "cloud/CloudRequest.h"
#include "cloud/calls/OtherCalls.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/money/PlainDecimal.h"
#include "core/session/Config.h"
#include "inventory/catalogue/CatalogueLookups.h"
#include "inventory/entries/EntryCosts.h"
#include "inventory/entries/EntryLines.h"
#include "inventory/outputs/OutputLines.h"

#include <QSqlQuery>

#include <cmath>

namespace qv::inventory {

namespace {

using cloud::member;
using cloud::memberInt;

std::optional<std::vector<QStringList>> post(TdmData &dm, const cloud::CloudForm &fields, QString &failure)
{
    return cloudList(dm, fields, failure, QString::fromUtf8(CloudUnreachable));
}

// An amount of a line: missing is 0; nullopt when it is no plain decimal a till holds.
std::optional<Currency> moneyAt(const QStringList &row, int position)
{
    const QString text = member(row, position);
    return text.trimmed().isEmpty() ? std::optional<Currency>(Currency()) : plainDecimal(text);
}

QDate dateOf(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *format : {"yyyy-MM-dd", "dd/MM/yyyy", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(format));
        if (d.isValid())
            return d.date();
    }
    return QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
}

// A tax takes nothing below 0, and a price divides by 1 + percentage / 100.
constexpr int MaxTaxPercent = 999;

// The line at `r`, every value it prices with checked; the position of the first
// value that is none, so that no line stops the download half way.
std::optional<int> readTransferLine(const QStringList &r, TransferLine &l)
{
    const std::optional<double> qty = member(r, 4).trimmed().isEmpty() ? 0.0 : readQuantity(member(r, 4));
    if (!qty || !std::isfinite(*qty))
        return 4;
    l.qty = *qty;
    const std::pair<int, Currency *> amounts[] = {{5, &l.cost}, {13, &l.publicPrice}, {21, &l.lotCost}, {22, &l.lotSale}};
    for (const auto &[position, amount] : amounts) {
        const std::optional<Currency> read = moneyAt(r, position);
        if (!read)
            return position;
        *amount = *read;
    }
    const std::optional<Currency> percent = moneyAt(r, 14);
    if (!percent || *percent < Currency() || *percent > Currency::fromUnits(MaxTaxPercent))
        return 14;
    l.taxPercent = int(memberInt(r, 14));
    try {
        // The line's total and lot amount, as the entry will compute them.
        (void)timesQty(l.qty, l.cost + l.cost);
        (void)timesQty(l.qty, l.lotCost);
    } catch (const std::exception &) {
        return 4;
    }
    l.code = member(r, 1);
    l.barcode = member(r, 2);
    l.desc = member(r, 3);
    l.brand = member(r, 7);
    l.category = member(r, 8);
    l.group1 = member(r, 9);
    l.group2 = member(r, 10);
    l.unitKey = member(r, 11);
    l.satKey = member(r, 12);
    l.taxKey = member(r, 15);
    l.hasLot = int(memberInt(r, 16));
    l.lotNumber = member(r, 18);
    l.lotExpires = int(memberInt(r, 19));
    if (l.lotExpires == 1) {
        l.expiryText = member(r, 17);
        l.expiry = dateOf(l.expiryText);
    }
    return std::nullopt;
}

} // namespace

CloudList<WaitingTransfer> waitingTransfers(TdmData &dm)
{
    cloud::CloudForm fields;
    fields.field("tipoLista", 14);
    CloudList<WaitingTransfer> list;
    if (const auto rows = post(dm, fields, list.failure))
        for (const QStringList &r : *rows)
            list.rows.push_back({int(memberInt(r, 0)), int(memberInt(r, 1)), int(memberInt(r, 3)), member(r, 2),
                                 member(r, 4), member(r, 5), member(r, 6), member(r, 7)});
    return list;
}

CloudList<TransferLine> transferLines(TdmData &dm, int transfer, int branch)
{
    cloud::CloudForm fields;
    fields.field("tipoLista", 15).field("id_out", transfer).field("id_sucursal_o", branch);
    CloudList<TransferLine> list;
    if (const auto rows = post(dm, fields, list.failure))
        for (const QStringList &r : *rows) {
            TransferLine l;
            if (const std::optional<int> bad = readTransferLine(r, l)) {
                // Half a transfer would leave the stock of both branches wrong: none of it is taken.
                list.rows.clear();
                list.failure = QStringLiteral("El traspaso %1 trae un valor no válido en el producto %2 (posición %3: "
                                              "\"%4\"); no se descargó. Pida a la sucursal de origen que lo revise.")
                                   .arg(transfer)
                                   .arg(member(r, 1).left(40))
                                   .arg(*bad)
                                   .arg(member(r, *bad).left(40));
                break;
            }
            list.rows.push_back(l);
        }
    return list;
}

int buscar_producto_codigo(const QSqlDatabase &main, const QString &code, const QString &barcode)
{
    // A blank value would match every product kept here without one.
    const int byCode = code.trimmed().isEmpty() ? 0 : scalarInt(main,
                                 QStringLiteral("select first 1 p.id from products p where upper(trim(p.code)) = "
                                                "upper(trim(cast(? as varchar(250)))) order by p.id"),
                                 {code});
    if (byCode > 0 || barcode.trimmed().isEmpty())
        return byCode;
    return scalarInt(main,
                     QStringLiteral("select first 1 p.id from products p where upper(trim(p.barcode)) = "
                                    "upper(trim(cast(? as varchar(250)))) order by p.id"),
                     {barcode});
}

int createTransferProduct(TdmData &dm, const TransferLine &l, bool costsIncludeTax, bool salePricesIncludeTax,
                          const std::function<void(const QString &)> &notify)
{
    const QSqlDatabase main = dm.dbQXV2();
    const auto catalogue = [&](NamedTable t, const QString &name) {
        const FindOrCreate r = idByName(main, t, name);
        if (!r.failure.isEmpty() && notify)
            notify(r.failure);
        return r.id;
    };
    const int brand = catalogue(NamedTable::Brands, l.brand);
    const int category = catalogue(NamedTable::Categories, l.category);
    const int group1 = catalogue(NamedTable::Group1, l.group1);
    const int group2 = catalogue(NamedTable::Group2, l.group2);
    const int supplier = catalogue(NamedTable::Suppliers, QStringLiteral("S/D"));
    const Currency divisor = Currency::fromUnits(1) + rateOfPercent(l.taxPercent);
    const Currency cost = costsIncludeTax ? l.cost : l.cost / divisor;
    const Currency sale = salePricesIncludeTax ? l.publicPrice : l.publicPrice / divisor;
    try {
        const int unit = id_unidad(main, l.unitKey);
        const int tax = id_Tax(main, l.taxPercent, l.taxKey);
        ScriptTransaction tx(dm);
        if (!tx.active())
            return 0;
        const int product =
            tx.insertReturning(
                  QStringLiteral("insert into products (id_class, id_brand, id_cat, id_group1, id_group2, id_unit, "
                                 "id_prov, code, barcode, desc_short, price_cost, inv_min, inv_max, f_virtual, "
                                 "expiration, f_is_kit, f_is_weighted, code_ex, f_custom_prices, f_price_volatile, "
                                 "f_desc_volatile, com_perc, com_ends, id_tax, id_moneda, clv_productosat, "
                                 "b_tallas_colores, B_SENDONLINE, b_online, B_PRICE_VENTA_FIJO, PRICE_COSTO_PREVIO, "
                                 "DATE_UPDATE_COSTO, B_SERIEALIZE, B_RELATION, B_TARIFA_PRESTAMO) values (0, ?, ?, ?, "
                                 "?, ?, ?, ?, ?, ?, ?, 1, 500, 0, current_date, 0, 0, ?, 1, 0, 0, 0, current_date, ?, "
                                 "1, ?, 0, 0, 1, 1, ?, current_date, 0, 0, 0)"),
                  {brand, category, group1, group2, unit, supplier, l.code, l.barcode, l.desc, cost.toSql(), l.code,
                   tax, l.satKey, cost.toSql()},
                  QStringLiteral("ID"))
                .toInt();
        if (!tx.exec({QStringLiteral("insert into PRODUCTS_PRICES (ID_PRODUCT, ID_PDEF, PRICE_NAME, PERCENT, PRICE, "
                                     "IS_MAIN, IS_WHOLESALE, ID_CAT, B_PROVEEDOR, B_CONCAT, VALUE_INC, VALIDATE_QTY, "
                                     "B_COMPARATIVO) values (?, 1, ?, 0, ?, 1, 0, 0, 0, 0, 0, 0, 0)"),
                      {product, QStringLiteral("PRECIO PÚBLICO"), sale.toSql()}}) ||
            !tx.commit())
            return 0;
        return product;
    } catch (const DbError &) {
        return 0;
    }
}

std::function<bool()> transferFinishMark(TdmData &dm, int transfer, int branch)
{
    if (transfer <= 0)
        return {};
    return [&dm, transfer, branch] { return cloud::updateestatusonline(dm, transfer, branch); };
}

TransferDownload downloadTransferLines(TdmData &dm, const std::vector<TransferLine> &lines, const SizePicker &pickSize,
                                       const std::function<void(const QString &)> &notify)
{
    TransferDownload result;
    const QSqlDatabase main = dm.dbQXV2(), local = dm.dbLocal();
    for (const TransferLine &t : lines) {
        int product = buscar_producto_codigo(main, t.code, t.barcode);
        if (product < 1)
            product = createTransferProduct(dm, t, Config::TaxIncludedCosto(), Config::TaxIncluded(), notify);
        if (product < 1) {
            ++result.missing;
            if (notify)
                notify(QStringLiteral("El producto ") + t.desc + QStringLiteral(" no está capturado \n") +
                       QStringLiteral("1. Captúrelo deste la plataforma online\n") +
                       QStringLiteral("2. Sincronice sus sistemas\n") +
                       QStringLiteral("3. Intente nuevamente el traspaso "));
            continue;
        }
        QSqlQuery p = run(main,
                          QStringLiteral("select p.inv_qty, coalesce(t.perc, 0), p.b_tallas_colores, p.code, p.code_ex, "
                                         "p.barcode, p.desc_short, p.clv_productosat from products p "
                                         "left join cat_taxes t on t.id = p.id_tax where p.id = ?"),
                          {product});
        if (!p.next())
            continue;
        InItem l;
        l.id_prod = product;
        l.qty_previo = p.value(0).toDouble();
        l.qty_last = l.qty_previo + t.qty;
        const Currency rate = rateOfPercent(p.value(1).toDouble());
        // The transfer's cost always includes its tax, whatever the purchase setting.
        l.price = t.cost / (Currency::fromUnits(1) + rate);
        l.tax = l.price * rate;
        QString sizeText;
        l.b_talla = p.value(2).toInt();
        if (l.b_talla == 1) {
            const std::optional<std::pair<int, QString>> size = pickSize ? pickSize(product) : std::nullopt;
            if (!size) {
                result.sizeCancelled = true;
                return result;
            }
            l.id_talla = size->first;
            sizeText = QStringLiteral("(") + size->second + QStringLiteral(")");
        }
        l.id = maxIDEntradas(local);
        l.qty = t.qty;
        l.code = dbText(p.value(3));
        l.code_ex = dbText(p.value(4));
        l.barcode = dbText(p.value(5));
        l.price_orig = l.price + l.tax;
        l.total = timesQty(t.qty, l.price_orig);
        l.desc_short = dbText(p.value(6)) + QLatin1Char(' ') + sizeText;
        l.ClaveProdServ = dbText(p.value(7));
        l.B_RECIBIDO = 1;
        l.b_caducidad = t.hasLot;
        l.dt_caducidad = t.lotExpires == 1 && t.expiry.isValid() ? t.expiry : QDate(1899, 12, 29);
        l.NO_LOTE = t.lotNumber;
        l.strdt_caducidad = t.lotExpires == 1 ? t.expiryText : QString();
        l.b_fechacad = t.lotExpires;
        l.b_preciolote = 1;
        l.precio_costo = t.lotCost;
        l.precio_venta = t.lotSale;
        insertLine(local, l);
        ++result.added;
    }
    return result;
}

} // namespace qv::inventory
