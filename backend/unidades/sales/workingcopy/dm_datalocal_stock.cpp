// Checks of the working copy before a sale is saved: stock of every line and
// kit component, lots and sizes, supplier receipts, SAT keys, characters the
// invoice cannot carry, currencies; and a few single-value checks.

#include "core/modules/dm_datalocal.h"

#include "core/db/DbValues.h"
#include "core/modules/ProductStockSql.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>
#include <vector>

namespace {

// Decides whether the captured sale may be saved, comparing the local lines with stock and
// catalogue data in the main database. The checks read the lines into plain structs, then walk
// them and stop at the first problem, in several cases after telling the user. Their results do
// not share one meaning: validate_existencia_Local and validar_prods_prov_QVTE return true when
// the sale passes, while validate_lotes and validar_codigos_productos return true when something
// is wrong. Check the sense of a result before combining it with another.
struct PartLine {
    int seq = 0;
    int idProd = 0;
    bool isKit = false;
    int idTypeInv = 0;
};

} // namespace

// Returns true when stock covers the sale, or at once when FBDescCNEG is set. As a side effect
// FSeqParts holds the seq of the last line examined, which after a failure is the line that
// failed.
bool TdmDatalocal::validate_existencia_Local()
{
    if (dmData->FBDescCNEG)
        return true;
    const bool mesas = dmData->activate_mesas();

    std::vector<PartLine> lines;
    {
        QSqlQuery q = qv::run(dmData->dbLocal(),
                              QStringLiteral("select seq, id_prod, is_kit, id_type_inv from parts order by seq"));
        while (q.next())
            lines.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt() != 0, q.value(3).toInt()});
    }

    // Column 0 is the plain stock and column 3 the same stock less the quantity from parkedQtySql;
    // productPasses reads them by position, so the column order matters.
    const QString productSql = QStringLiteral("select p.inv_qty, p.f_virtual, p.desc_short, p.inv_qty - ")
        + qv::parkedQtySql(QStringLiteral("p.id"), false) + QStringLiteral(" qty_real from products p where p.id = ?");

    auto productPasses = [&](int productId) {
        // The need is the product's total over the whole sale, not the current line's share. Two
        // lines of 2 units plus 3 kits holding 1 unit each need 7, so a stock of 6 fails at the
        // first line that reaches this product.
        const double need = suma_productos_parts(productId) + suma_partes_producto(productId);
        QSqlQuery p = qv::run(dmData->dbQXV2(), productSql, {productId});
        // A product with no row in the main database, or marked virtual, has no stock to compare
        // and passes.
        if (!p.next() || p.value(1).toInt() == 1)
            return true;
        // With tables active, the parked quantity is no longer available: a stock of 10 with 4
        // parked leaves 6.
        const double stock = mesas ? p.value(3).toDouble() : p.value(0).toDouble();
        if (need <= stock)
            return true;
        TSpanishDialog::MessageDlg(QStringLiteral("El producto ") + qv::dbText(p.value(2))
                                       + QStringLiteral(" no cuenta con stock suficiente."),
                                   mtInformation, mbOK);
        return false;
    };

    bool ok = true;
    for (const PartLine &line : lines) {
        dmData->FSeqParts = line.seq;
        // These lines draw on a supplier's receipts, which validar_prods_prov_QVTE checks instead.
        if (line.idTypeInv >= 1)
            continue;
        // A line that is flagged as a kit or has component quantities is judged by its components,
        // and its own id_prod is not checked. Other lines are judged by their product.
        if (!line.isKit && contar_partes_regSeq(line.seq) <= 0) {
            ok = productPasses(line.idProd);
        } else {
            std::vector<int> components;
            QSqlQuery c = qv::run(dmData->dbLocal(),
                                  QStringLiteral("select id_producto from parts_parts "
                                                 "where (id_producto > 0) and (seq = ?)"),
                                  {line.seq});
            while (c.next())
                components.push_back(c.value(0).toInt());
            for (int component : components) {
                ok = productPasses(component);
                if (!ok)
                    break;
            }
        }
        if (!ok)
            break;
    }
    return ok;
}

// Returns true when a line blocks the sale. Expiry lots, sizes and plain stock are tested in that
// order for each group of lines; virtual products and lines without a positive id_prod are left
// out.
bool TdmDatalocal::validate_lotes(int nTipoDoc)
{
    struct Group {
        int idProd;
        QString desc;
        int bCaducidad;
        int idLote;
        int bTalla;
        int idTalla;
        double suma;
    };
    std::vector<Group> groups;
    {
        // Lines that agree on all the grouped columns are summed before the comparison. Two lines
        // of 3 and 4 units from one lot are tested as 7, so a lot of 5 is refused although either
        // line alone would fit.
        QSqlQuery q = qv::run(dmData->dbLocal(),
                              QStringLiteral("select id_prod,desc_short,b_caducidad,id_lote,b_talla,id_talla,"
                                             "coalesce(sum(qty),0) suma from parts "
                                             "where f_virtual = 0 and id_prod > 0 "
                                             "group by id_prod,desc_short,b_caducidad,id_lote,b_talla,id_talla"));
        while (q.next())
            groups.push_back({q.value(0).toInt(), qv::dbText(q.value(1)), q.value(2).toInt(), q.value(3).toInt(),
                              q.value(4).toInt(), q.value(5).toInt(), q.value(6).toDouble()});
    }
    for (const Group &g : groups) {
        // This comes before the size test, so a sized product that expires still needs its lot.
        if (g.bCaducidad == 1 && g.idLote <= 0) {
            TSpanishDialog::MessageDlg(QStringLiteral("El producto ") + g.desc + QStringLiteral("\r\n")
                                           + QStringLiteral("no cuenta con un lote asignado."),
                                       mtInformation, mbOK);
            return true;
        }
        // Stock of a sized product is judged by validateExistenciaTallas alone; the continue keeps
        // the group away from the lot and product comparison below. No message is shown here when
        // it refuses.
        if (g.bTalla == 1) {
            if (!dmData->validateExistenciaTallas(g.idTalla, g.suma, nTipoDoc))
                return true;
            continue;
        }
        // A product that expires is measured against its lot, any other against the product's
        // whole stock.
        const double available = g.bCaducidad == 1 ? cantidad_productos(g.idLote, true)
                                                   : cantidad_productos(g.idProd, false);
        if (g.suma > available) {
            TSpanishDialog::MessageDlg(QStringLiteral("El producto ") + g.desc + QStringLiteral("\r\n")
                                           + QStringLiteral("no cuenta con productos suficientes."),
                                       mtInformation, mbOK);
            return true;
        }
    }
    return false;
}

// In these lines id_type_inv is passed on as the supplier. The first refusal ends the loop, and a
// sale with no such lines returns true.
bool TdmDatalocal::validar_prods_prov_QVTE()
{
    struct Drawn {
        int idProd;
        int idProv;
        double qty;
    };
    std::vector<Drawn> drawn;
    {
        QSqlQuery q = qv::run(dmData->dbLocal(),
                              QStringLiteral("select id_prod,id_type_inv,qty from parts where id_type_inv > 0"));
        while (q.next())
            drawn.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble()});
    }
    bool result = true;
    for (const Drawn &d : drawn) {
        result = dmData->validate_prod_pendientes_prov(d.idProd, d.idProv, d.qty);
        if (!result)
            break;
    }
    return result;
}

// Returns true when a key is missing. The product key is tested first, so a sale lacking both
// kinds shows one message at a time.
bool TdmDatalocal::validar_codigos_productos()
{
    // A key never filled in is as missing as a blank one.
    const int noProduct = qv::scalar(dmData->dbLocal(),
                                     QStringLiteral("select count(*) from parts where coalesce(trim(clv_producto),'') = ''"))
                              .toInt();
    if (noProduct > 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("Algunos productos no tienen clave SAT."), mtError, mbOK);
        return true;
    }
    const int noUnit = qv::scalar(dmData->dbLocal(),
                                  QStringLiteral("select count(*) from parts where coalesce(trim(clv_unidad),'') = ''"))
                           .toInt();
    if (noUnit > 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("Algunos productos no tienen clave Unidad."), mtError, mbOK);
        return true;
    }
    return false;
}

// Returns how many lines have a description containing a vertical bar or the closing curly quote
// U+201D. A line with both counts once, and 0 means none was found.
int TdmDatalocal::validate_chars()
{
    return qv::scalar(dmData->dbLocal(),
                      QStringLiteral("select count(*) from parts where instr(desc_short, ?) > 0 or instr(desc_short, ?) > 0"),
                      {QStringLiteral("|"), QString(QChar(0x201D))})
        .toInt();
}

// Counting over a distinct subquery makes NULL a currency of its own, which count(distinct) would
// ignore: lines with 1, 1 and NULL give 2. An empty sale gives 0.
int TdmDatalocal::numero_monedas_tmp()
{
    return qv::scalar(dmData->dbLocal(), QStringLiteral("select count(*) from (select distinct id_moneda from parts)"))
        .toInt();
}

// Counts the active products a typed text could mean. An exact barcode match wins and the
// descriptions are then not searched; otherwise the text may appear anywhere in either
// description. The search text is put in upper case to match the upper() applied to the columns.
int TdmDatalocal::numero_registrosrepetidos(const QString &strSearch)
{
    const QString text = strSearch.trimmed().toUpper();
    // The text is cast wider than the columns: a search longer than a column finds nothing, and is no engine error.
    const int byBarcode = qv::scalar(dmData->dbQXV2(),
                                     QStringLiteral("select count(*) from products where b_activate = 1 "
                                                    "and upper(trim(barcode)) = cast(? as varchar(8191))"),
                                     {text})
                              .toInt();
    if (byBarcode > 0)
        return byBarcode;
    const QString pattern = QStringLiteral("%") + text + QStringLiteral("%");
    return qv::scalar(dmData->dbQXV2(),
                      QStringLiteral("select count(*) from products where b_activate = 1 "
                                     "and (upper(trim(desc_short)) like cast(? as varchar(8191)) "
                                     "or upper(desc_long) like cast(? as varchar(8191)))"),
                      {pattern, pattern})
        .toInt();
}

// An id with no row converts to 0 and so reads as not paid.
bool TdmDatalocal::validar_pagado(int nID)
{
    return qv::scalar(dmData->dbQXV2(), QStringLiteral("select b_pagado from tbl_espera where id = ?"), {nID}).toInt()
        == 1;
}

// Only estatus 1 forbids the deletion; a NULL estatus or an id with no row allows it.
bool TdmDatalocal::validate_delete(int nID)
{
    return qv::scalar(dmData->dbQXV2(), QStringLiteral("select estatus from cat_mesas where id = ?"), {nID}).toInt()
        != 1;
}
