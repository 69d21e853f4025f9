// The sale working copy: keys, counts and sums over the embedded tables
// `parts`, `parts_parts` and `parts_impuestos`, and the settings the sale
// screens read while they capture.

#include "core/modules/dm_datalocal.h"

#include "core/db/DbValues.h"
#include "core/money/MoneyText.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>
#include <cmath>

namespace {

// Answers small questions about the open sale by running one SQL statement and converting its
// single value. This helper asks the local database, where the sale's lines live, and mainValue
// asks the main one for products, clients, employees and settings. A line is tied to its
// components by seq and to its tax rows by its id, so both keys must stay unique within parts. The
// next keys are read, not reserved, so a caller has to insert its row before asking for another.
QVariant localValue(const QString &sql, const QVariantList &values = {})
{
    return qv::scalar(dmData->dbLocal(), sql, values);
}

QVariant mainValue(const QString &sql, const QVariantList &values = {})
{
    return qv::scalar(dmData->dbQXV2(), sql, values);
}

// A quantity read "as a whole number" rounds like the dataset's integer read: halves to even.
double wholeNumber(const QVariant &v)
{
    // With the default rounding mode, 2.5 gives 2 and 3.5 gives 4, where std::round would give 3
    // and 4.
    return std::nearbyint(v.toDouble());
}

// NULL, a missing value and any number other than 1 read as "not set".
bool isOne(const QVariant &v)
{
    return v.isValid() && !v.isNull() && v.toInt() == 1;
}

} // namespace

// An empty table starts at 1. Gaps are not refilled, but removing the last line frees its number:
// after 1, 2, 3 with 3 deleted, the next is 3 again.
int TdmDatalocal::seq_partslocal()
{
    return localValue(QStringLiteral("select coalesce(max(seq),0) + 1 maxid from parts")).toInt();
}

int TdmDatalocal::id_partslocal()
{
    return localValue(QStringLiteral("select coalesce(max(id),0) + 1 maxid from parts")).toInt();
}

// Finds the lowest seq holding this product from this nIDProv, where a NULL id_type_inv matches 0.
// The size narrows the search only when nIDT is positive; otherwise a line of any size matches.
// With no match the empty value converts to 0, below the first number seq_partslocal hands out.
int TdmDatalocal::selectSEQParts(int nIDP, int nIDT, int nIDProv)
{
    QString sql = QStringLiteral("select seq from parts where id_prod = ? and coalesce(id_type_inv,0) = ?");
    QVariantList values{nIDP, nIDProv};
    if (nIDT > 0) {
        sql += QStringLiteral(" and id_talla = ?");
        values << nIDT;
    }
    sql += QStringLiteral(" order by seq limit 1");
    return localValue(sql, values).toInt();
}

// Gives the next free negative id_prod, counting downwards: -1 when no line has one, and -4 when
// the lowest is -3. Real products keep positive ids, which is what the id_prod > 0 filter in
// validate_lotes relies on.
int TdmDatalocal::minIDLocalParts()
{
    const QVariant v = localValue(QStringLiteral("select min(id_prod) from parts where id_prod < 0"));
    if (!v.isValid() || v.isNull())
        return -1;
    return v.toInt() - 1;
}

// The tax rows must go first, because their subquery finds the line's id through parts and would
// match nothing once that row is deleted. A standard exception from the script is reported as
// false.
bool TdmDatalocal::delete_tmpdatos(int nSeq)
{
    try {
        // The line's tax rows go with it: its id is reused by the next line
        // added, which must not inherit them.
        dmData->executeScriptLocal({
            {QStringLiteral("delete from parts_impuestos where id_parts in (select id from parts where seq = ?)"), {nSeq}},
            {QStringLiteral("delete from parts where seq = ?"), {nSeq}},
            {QStringLiteral("delete from parts_parts where seq = ?"), {nSeq}},
        });
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

double TdmDatalocal::UpdateAmounts()
{
    // Totals carry four decimals; the rounding drops what binary addition adds.
    return qv::RoundTo(localValue(QStringLiteral("select coalesce(sum(total),0) from parts")).toDouble(), -4);
}

// Counts the lines whose qty is not NULL; it does not add the quantities up.
double TdmDatalocal::count_regpartes()
{
    return qv::RoundTo(localValue(QStringLiteral("select count(qty) from parts")).toDouble(), dmData->FNO_DIGITS);
}

int TdmDatalocal::contar_total_partes(int nSeq)
{
    return localValue(QStringLiteral("select count(*) from parts_parts where seq = ?"), {nSeq}).toInt();
}

// Adds up component quantities for one unit of the line, skipping rows without a positive
// id_producto. contar_total_partes counts those rows too.
double TdmDatalocal::contar_partes_regSeq(int nSeq)
{
    return wholeNumber(localValue(
        QStringLiteral("select coalesce(sum(qty),0) from parts_parts where id_producto > 0 and seq = ?"), {nSeq}));
}

double TdmDatalocal::suma_productos_parts(int nID)
{
    return localValue(QStringLiteral("select coalesce(sum(qty),0) from parts where id_prod = ?"), {nID}).toDouble();
}

// Units of a product consumed as a component: the quantity per kit times the quantity of the line
// that owns it. A line of 3 kits with 2 of the product in each gives 6. Units sold directly are
// left to suma_productos_parts.
double TdmDatalocal::suma_partes_producto(int nID)
{
    return localValue(QStringLiteral("select coalesce(sum(pp.qty * p.qty),0) from parts_parts pp "
                                     "join parts p on p.seq = pp.seq where pp.id_producto = ?"),
                      {nID})
        .toDouble();
}

double TdmDatalocal::suma_productos_parts_tallas(int nID)
{
    return localValue(QStringLiteral("select coalesce(sum(qty),0) from parts where id_talla = ?"), {nID}).toDouble();
}

double TdmDatalocal::qty_lote(int nID)
{
    return wholeNumber(localValue(QStringLiteral("select coalesce(sum(qty),0) from parts where id_lote = ?"), {nID}));
}

bool TdmDatalocal::count_withtarifas()
{
    return localValue(QStringLiteral("select count(*) from parts where B_PRESTAMO_P = 1")).toInt() > 0;
}

bool TdmDatalocal::isMostradorBill()
{
    return localValue(QStringLiteral("select count(*) from parts where typeprod = 100")).toInt() > 0;
}

// The flag decides what nID means: a products_lote id when bLote is true, a products id otherwise.
// A missing row converts to 0, so validate_lotes then finds any positive quantity too large.
double TdmDatalocal::cantidad_productos(int nID, bool bLote)
{
    const QString sql = bLote ? QStringLiteral("select qty inv_qty from products_lote where id = ?")
                              : QStringLiteral("select inv_qty from products where id = ?");
    return mainValue(sql, {nID}).toDouble();
}

int TdmDatalocal::selectCliente_main()
{
    return mainValue(QStringLiteral("select first 1 id from cat_clients where b_main = 1")).toInt();
}

bool TdmDatalocal::View_listapagos()
{
    return isOne(mainValue(QStringLiteral("select B_VIEW_DOC_ESPERA from cat_employees where id = ?"),
                           {dmData->FIdUser}));
}

bool TdmDatalocal::print_cancelaciones_res()
{
    return isOne(mainValue(QStringLiteral("select B_PRINT_CANCELADOS_R from config where id = 1")));
}

bool TdmDatalocal::registros_separados()
{
    return isOne(mainValue(QStringLiteral("select b_reg_1_x_1 from config where id = 1")));
}

// Reads the local config row chosen by FID_BD, unlike the settings above, which come from row 1 of
// the main database.
QString TdmDatalocal::ruta_plano()
{
    return qv::dbText(localValue(QStringLiteral("select img_croquis from config where id = ?"), {dmData->FID_BD}));
}

// Builds the summary of the current user's latest class 0 document of today, taking the highest id
// as the latest and the day from the database server.
QString TdmDatalocal::last_datosfolio()
{
    QString result = QStringLiteral("No se encontró datos");
    const int id = mainValue(QStringLiteral("select max(id) from documents where doc_date = current_date "
                                            "and id_class in (0) and id_user = ?"),
                             {dmData->FIdUser})
                       .toInt();
    // max(id) over no rows is NULL, which converts to 0 and leaves the "not found" text as the
    // answer.
    if (id <= 0)
        return result;
    QSqlQuery doc = qv::run(dmData->dbQXV2(),
                            QStringLiteral("select doc_no, amount_total from documents where id = ?"), {id});
    if (!doc.next())
        return result;
    const QString docNo = qv::dbText(doc.value(0));
    const qv::Currency total = qv::Currency::fromVariant(doc.value(1));
    // An aggregate without grouping returns one row even when nothing matches, so a sale with no
    // such payment shows zero received and zero change.
    QSqlQuery pay = qv::run(dmData->dbQXV2(),
                            QStringLiteral("select coalesce(sum(recibido),0), coalesce(sum(cambio),0) "
                                           "from documents_cred_payment where id_doc = ? and st_pago = 0 "
                                           "and ID_FORMAPAGO = 0"),
                            {id});
    qv::Currency received, change;
    if (pay.next()) {
        received = qv::Currency::fromVariant(pay.value(0));
        change = qv::Currency::fromVariant(pay.value(1));
    }
    // Amounts below one peso keep their 0 before the point ("$0.50", not "$.50").
    result = QStringLiteral("ÚLTIMA VENTA REALIZADA\n\rFolio  : ") + docNo + QStringLiteral("\n\r")
        + QStringLiteral("Total  : ") + qv::formatMoney(total) + QStringLiteral("\n\r")
        + QStringLiteral("Pagó   : ") + qv::formatMoney(received) + QStringLiteral("\n\r")
        + QStringLiteral("Cambio : ") + qv::formatMoney(change);
    return result;
}

void TdmDatalocal::clearmemDetalles()
{
    // The field names are copied out before clear() and set again after it, so the table ends up
    // empty with the same columns.
    const QStringList fields = memDetalles.fields();
    memDetalles.clear();
    memDetalles.setFields(fields);
}
