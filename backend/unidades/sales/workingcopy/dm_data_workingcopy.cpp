// The main data module's members over the sale's working copy: emptying it,
// loading a saved document's lines into it, copying a kit's parts and a product's
// prices into the embedded tables the editors use, and the stock checks of a
// document line, which count what the working copy already holds.

#include "core/modules/dm_data.h"

#include "core/db/Columns.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/ProductStockSql.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"

#include <QSqlQuery>
#include <vector>

namespace {

const QString kNotFound = QStringLiteral("No se pudo encontrar el producto indicado.\r\n\r\nPor favor intente con otro código.");

} // namespace

// Lines, their tax rows and their component rows go together, so no row in parts_impuestos or
// parts_parts outlives the line it belongs to.
void TdmData::ClearTempParts()
{
    executeScriptLocal({{QStringLiteral("delete from parts"), {}},
                        {QStringLiteral("delete from parts_impuestos"), {}},
                        {QStringLiteral("delete from parts_parts"), {}}});
}

// Decides whether nQty more of a product fits a document. The checks run from the broadest
// exemption to the plain stock comparison, and their order matters. Only an unknown product shows
// a message; a shortage just returns false.
bool TdmData::validateExistencia(int nTipoDoc, int nIdProd, double nQty, int nIDLote)
{
    // The columns are read by position below: 0 inv_qty, 1 kit flag, 2 virtual flag, 3 net stock.
    QSqlQuery p = qv::run(dbQXV2(),
                          QStringLiteral("select p.inv_qty, p.f_is_kit, p.f_virtual, ") + qv::netStockSql()
                              + QStringLiteral(" qty_real from products p where p.id = ?"),
                          {nIdProd});
    if (!p.next()) {
        TSpanishDialog::MessageDlg(kNotFound, mtInformation, mbOK);
        return false;
    }
    // Stands after the lookup, so an unknown product is refused even when stock does not count.
    // Types 2 and 3 are the quote and order types that validateExistenciaTallas exempts too.
    if (FBDescCNEG || nTipoDoc == 3 || nTipoDoc == 2)
        return true;
    double available = activate_mesas() ? p.value(3).toDouble() : p.value(0).toDouble();
    const bool isKit = p.value(1).toInt() == 1;
    const bool isVirtual = p.value(2).toInt() == 1;
    // A lot's own quantity replaces the product's figure. It matters only for a product that is
    // neither kit nor virtual, since those return before the figure is compared.
    if (nIDLote > 0)
        available = qv::scalar(dbQXV2(), QStringLiteral("select qty from products_lote where id = ?"), {nIDLote})
                        .toDouble();
    // Tested before the virtual flag, so a kit marked virtual still has its components checked.
    if (isKit)
        return IsKitAvailable(nIdProd, nQty);
    if (isVirtual)
        return true;
    // The working copy's quantity counts as already taken. With 5 available and 3 in the working
    // copy, 2 more pass (5 >= 5) and 3 more do not (5 < 6). The first test refuses a product
    // without stock even when nQty is 0.
    return available > 0 && available >= nQty + dmDatalocal->suma_partes_producto(nIdProd);
}

// The stock check for one size of a product, held against that size's own existencia. Unlike
// validateExistencia, each refusal here tells the user why.
bool TdmData::validateExistenciaTallas(int nIdTalla, double nQty, int nTipoDoc)
{
    // The inner join makes a size whose product row is gone count as not found. The coalesce calls
    // matter because one null operand of || would turn the whole label null.
    QSqlQuery q = qv::run(dbQXV2(),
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
    // Separates having nothing from having too little: 0 in stock stops here, while 2 in stock for
    // a request of 3 reaches the last message.
    if (existencia <= 0 && !isKit && !isVirtual && !quoteOrOrder) {
        TSpanishDialog::MessageDlg(QStringLiteral("El producto ") + text + QStringLiteral(" no tiene existencias."),
                                   mtInformation, mbOK);
        return false;
    }
    // The size's own stock plays no part for a kit; the answer comes from the components of the
    // product it belongs to.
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

// A kit is available when each of its ntipo 0 components covers its share; a kit without such rows
// therefore passes. Choices and other component types are not examined.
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
        // The left join keeps a component whose product row is gone. Its null f_virtual reads as
        // 0, so it is not exempted from the stock test.
        QSqlQuery q = qv::run(dbQXV2(),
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
        // The kit's need is added to what the working copy already takes of the component: 2 per
        // kit, 3 kits and 4 already held need 10.
        const double needed = part.qty * nQty + dmDatalocal->suma_productos_parts(part.id);
        if (part.isVirtual)
            continue;
        // The stock figure follows the same setting as in validateExistencia. On the LocateProduct
        // side, a component that cannot be located counts as unavailable.
        if (mesas) {
            answer = needed <= part.net;
        } else {
            TProductInfoBlock info;
            answer = LocateProduct(part.id, info) && info.nQty >= needed;
        }
    }
    return answer;
}

// Reads the saved lines from the main database and gathers the deletes and inserts into one local
// script, which runs only after the last line has been read.
void TdmData::Load_parts(int nId)
{
    using namespace qv::columns;
    QSqlQuery q = qv::run(dbQXV2(),
                          QStringLiteral("select ") + selectList(DocumentLineToWorkingCopy)
                              + QStringLiteral(" from documents_parts dp left join products p on p.id = dp.id_prod "
                                               "where dp.id_doc = ? order by dp.seq"),
                          {nId});
    // The copy replaces the whole working copy, components and tax rows included,
    // so nothing of the previous sale attaches to the loaded lines.
    qv::SqlScript script = {{QStringLiteral("delete from parts"), {}},
                            {QStringLiteral("delete from parts_parts"), {}},
                            {QStringLiteral("delete from parts_impuestos"), {}}};
    // One column list drives the select, the insert and the values, which keeps them aligned. The
    // extra id column comes last, so its value must be appended last.
    const QString insert = insertSql(QStringLiteral("parts"), DocumentLineToWorkingCopy, {QStringLiteral("id")});
    int lineId = 0;
    while (q.next()) {
        // Ids follow the order of seq, not its values: lines with seq 10, 20 and 35 get ids 1, 2
        // and 3.
        ++lineId; // every line gets its own id, the key its tax rows hang on
        script.append({insert, values(q, DocumentLineToWorkingCopy) << lineId});
    }
    executeScriptLocal(script);
}

// Returns the number of rows copied. A result of 0 means either a product without kit rows or a
// script that failed.
int TdmData::CopyKitPartsToLocal(int AID)
{
    using namespace qv::columns;
    QSqlQuery q = qv::run(dbQXV2(),
                          QStringLiteral("select ") + selectList(KitPartToEditor)
                              + QStringLiteral(" from products_kits where id_prodmain = ? order by id"),
                          {AID});
    // The delete is queued before any row is read, so a product without kit parts still clears the
    // previous one's rows from the editor table.
    qv::SqlScript script = {{QStringLiteral("delete from kit_parts;"), {}}};
    const QString insert = insertSql(QStringLiteral("kit_parts"), KitPartToEditor);
    int count = 0;
    while (q.next()) {
        script.append({insert, values(q, KitPartToEditor)});
        ++count;
    }
    if (!executeScriptLocal(script))
        return 0;
    return count;
}

// Works like CopyKitPartsToLocal, but numbers the rows afresh: prices with ids 12, 15 and 40
// become 1, 2 and 3, so a shadow id is not the id in products_prices.
int TdmData::CopyPricesToLocal(int AID)
{
    using namespace qv::columns;
    QSqlQuery q = qv::run(dbQXV2(),
                          QStringLiteral("select ") + selectList(PriceToShadow)
                              + QStringLiteral(" from products_prices where id_product = ? order by id"),
                          {AID});
    qv::SqlScript script = {{QStringLiteral("delete from prices_shadow"), {}}};
    const QString insert = insertSql(QStringLiteral("prices_shadow"), PriceToShadow, {QStringLiteral("id")});
    int count = 0;
    while (q.next()) {
        ++count; // the shadow table starts empty: its highest id + 1 is the running count
        script.append({insert, values(q, PriceToShadow) << count});
    }
    if (!executeScriptLocal(script))
        return 0;
    return count;
}
