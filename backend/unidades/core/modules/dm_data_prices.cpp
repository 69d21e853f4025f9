// Prices and time modifiers, supplier price lists, payment rows, removal of a
// parked record and small client questions of the main data module.

#include "core/modules/dm_data.h"

#include "core/money/AmountInWords.h"
#include "core/db/DbValues.h"
#include "core/money/MoneyText.h"
#include "core/db/Query.h"
#include "core/modules/PriceModifierSql.h"
#include "core/modules/dm_datalocal.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlQuery>
#include <QTime>

namespace {

// Asks the database for its clock, so price modifiers are judged by the server's day and hour and
// not by the workstation's. rdb$database holds a single row, which makes the select return one
// value.
QDateTime serverNow()
{
    return qv::scalar(dmData->dbQXV2(), QStringLiteral("select current_timestamp from rdb$database")).toDateTime();
}

// Product prices round to the given digit with halves away from zero.
qv::Currency productPrice(double value, int digit)
{
    return qv::Currency::fromDouble(TdmData::FnRound(value, digit));
}

// Steps the query forward itself, so it must get one that has been run but not yet read. No
// matching row gives a zero amount, which callers can add without a test, and rows after the first
// are ignored.
qv::Currency modifierOf(QSqlQuery &q)
{
    return q.next() ? productPrice(q.value(0).toDouble(), -6) : qv::Currency();
}

} // namespace

// The server's day and time are read in the statement itself (weekday 0 is Sunday).
qv::Currency TdmData::selectAmountIncremento(int nIDP, int nIDDP)
{
    // The same placeholder text serves both ids. Weekday and time come in as SQL expressions, so
    // just the two ids are bound, in this order.
    const QString p = QStringLiteral("?");
    QSqlQuery q = qv::run(dbQXV2(), qv::priceModifierSql(p, p, qv::serverWeekdayFlagSql(), qv::serverTimeSql()),
                          {nIDP, nIDDP});
    return modifierOf(q);
}

// Judges the modifier at a moment the caller supplies, so several prices can be worked out against
// one instant. Inside this method serverNow is the parameter, which hides the file's function of
// that name.
qv::Currency TdmData::selectAmountIncremento(int nIDP, int nIDDP, const QDateTime &serverNow)
{
    // The order of the names matters. Qt numbers Monday 1 to Sunday 7, so the remainder by 7 turns
    // Sunday into 0 (f_sun) and leaves Saturday at 6 (f_sat).
    static const char *const dayFlags[] = {"f_sun", "f_mon", "f_tue", "f_wed", "f_thu", "f_fri", "f_sat"};
    // A column name can't be bound as a parameter, so the weekday flag goes into the text, always
    // from the fixed list above. The time is bound twice after the two ids, and the values must
    // keep that order.
    QSqlQuery q = qv::run(dbQXV2(),
                          qv::priceModifierSql(QStringLiteral("?"), QStringLiteral("?"),
                                               QLatin1String(dayFlags[serverNow.date().dayOfWeek() % 7]),
                                               QStringLiteral("?")),
                          {nIDP, nIDDP, serverNow.time(), serverNow.time()});
    return modifierOf(q);
}

// Costs one extra query for the clock. When pricing many products, read the time once and call the
// other overload with it.
qv::Currency TdmData::noPreciounicoproducto(int nIDP)
{
    return noPreciounicoproducto(nIDP, serverNow());
}

// Takes the product's lowest-id price that is not a comparative one, a null b_comparativo counting
// as not comparative, and adds the modifier found for that row's id_pdef. The base price is
// rounded before the addition and the sum is not rounded again. A product without such a price
// gives zero and no modifier is looked up.
qv::Currency TdmData::noPreciounicoproducto(int nIDP, const QDateTime &serverNow)
{
    QSqlQuery q = qv::run(dbQXV2(),
                          QStringLiteral("select first 1 price, id_pdef from products_prices "
                                         "where id_product = ? and coalesce(b_comparativo,0) = 0 order by id"),
                          {nIDP});
    if (!q.next())
        return {};
    return productPrice(q.value(0).toDouble(), -2) + selectAmountIncremento(nIDP, q.value(1).toInt(), serverNow);
}

// Uses the same filter as noPreciounicoproducto, so a result of 1 means the price picked there is
// the product's only ordinary one.
int TdmData::noPreciosporproducto(int nIDP)
{
    return qv::scalar(dbQXV2(),
                      QStringLiteral("select count(*) from products_prices where id_product = ? "
                                     "and coalesce(b_comparativo,0) = 0"),
                      {nIDP})
        .toInt();
}

// Returns the lowest-id comparative price with tax in it, or zero when the product has none. Time
// modifiers are not applied here, unlike in noPreciounicoproducto.
qv::Currency TdmData::noPreciocomparativoproducto(int nIDP)
{
    const QVariant price = qv::scalar(dbQXV2(),
                                      QStringLiteral("select first 1 price from products_prices "
                                                     "where id_product = ? and b_comparativo = 1 order by id"),
                                      {nIDP});
    if (!price.isValid())
        return {};
    const double p = price.toDouble();
    // Without a config row the value converts to 0, so the price is treated as excluding tax and
    // tax is added below.
    const bool taxIncluded =
        qv::scalar(dbQXV2(), QStringLiteral("select first 1 tax_included from config order by id")).toInt() == 1;
    if (taxIncluded)
        return productPrice(p, -2);
    // The inner join gives no row for a product without a matching tax. The rate is then 0 and the
    // price stays as stored.
    const double perc = qv::scalar(dbQXV2(),
                                   QStringLiteral("select t.perc from products p join cat_taxes t on t.id = p.id_tax "
                                                  "where p.id = ?"),
                                   {nIDP})
                            .toDouble();
    // perc is a percentage, not a fraction: a price of 50 with perc 16 gives 50 + 50 * 16 / 100 =
    // 58. Rounding comes last, on the taxed amount.
    return productPrice(p + p * perc / 100.0, -2);
}

// Turns the rows edited in the local table into one script for the main database. Despite its
// name, nIDP is written to ID_PROVEDOR, so it must be a supplier's id.
bool TdmData::save_precios_x_proveedor(int nIDP)
{
    QSqlQuery rows = qv::run(dbLocal(),
                             QStringLiteral("select ID, NAME, PERCENT, IS_MAIN, F_AUTOCREATE, CAN_DEL, B_NEW "
                                            "from PRICE_FORPROVEEDOR order by rowid"));
    qv::SqlScript script;
    while (rows.next()) {
        const int id = rows.value(0).toInt();
        const QString name = qv::dbText(rows.value(1)).trimmed();
        const double percent = rows.value(2).toDouble();
        const int isMain = rows.value(3).toInt();
        const int autoCreate = rows.value(4).toInt();
        // CAN_DEL set to 1 marks the row for removal here; it takes precedence over any edits in
        // the same row.
        const bool deleted = rows.value(5).toInt() == 1;
        const bool isNew = rows.value(6).toInt() == 1;
        if (deleted) {
            // A row both added and removed in the local table has nothing stored under its id in
            // the main database, so it needs no statement.
            if (!isNew)
                script.append({QStringLiteral("delete from price_forproveedor where id = ?"), {id}});
            continue;
        }
        // There is no flag for changed rows, so each existing row that stays is updated, edited or
        // not. New rows are inserted without their local ID.
        if (!isNew) {
            script.append({QStringLiteral("UPDATE PRICE_FORPROVEEDOR SET ID_PROVEDOR = ?,NAME = ?,PERCENT = ?,"
                                          "IS_MAIN = ?,F_AUTOCREATE = ? WHERE (ID = ?)"),
                           {nIDP, name, percent, isMain, autoCreate, id}});
        } else {
            script.append({QStringLiteral("INSERT INTO PRICE_FORPROVEEDOR (ID_PROVEDOR, NAME, PERCENT, IS_MAIN, "
                                          "F_AUTOCREATE) VALUES(?,?,?,?,?)"),
                           {nIDP, name, percent, isMain, autoCreate}});
        }
    }
    // Nothing edited is nothing to store, not a failure.
    if (script.isEmpty())
        return true;
    return executeScript(script);
}

bool TdmData::validate_priceasignadoProv(int nIDProv)
{
    return qv::scalar(dbQXV2(), QStringLiteral("select count(*) from price_forproveedor where id_provedor = ?"),
                      {nIDProv})
               .toInt()
        > 0;
}

// Stores one payment and returns its new id. A result of 0 means nothing was stored, either
// because the total was not above zero or because the database refused the row, so callers must
// test for it.
int TdmData::insertPayment(int nID, qv::Currency cTotal, qv::Currency cTax, qv::Currency cSubTotal, int idPmtMtd,
                           qv::Currency cRecibido, qv::Currency cCambio, bool bFacturado, int nTipoPago, int nIDBill,
                           int nIDComplemento, const QString &strUUID, const QDate &dtPago, const QTime &tmTime,
                           qv::Currency saldoAnterior, qv::Currency saldoInsoluto, const QString &strCuenta,
                           int nLetra, const QString &strCliente)
{
    if (cTotal <= qv::Currency())
        return 0;
    int id = 0;
    try {
        // The values are matched by position. dt_captura is filled by current_date in the SQL, so
        // 22 columns take 21 bound values, while fecha and hora hold the payment date and time
        // given by the caller. Subtotal goes before tax here, the reverse of the parameter order.
        id = insertReturning(
                 QStringLiteral("insert into DOCUMENTS_CRED_PAYMENT (id_doc, monto, fecha, hora, amount_words, id_user, "
                                "subtotal, iva, ID_FORMAPAGO, B_FACTURADO, RECIBIDO, CAMBIO, ST_PAGO, id_bill, "
                                "id_complemento, uuid, dt_captura, saldo_anterior, saldo_insoluto, no_cuenta, "
                                "no_letra, ID_TURNO) "
                                "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,current_date,?,?,?,?,?)"),
                 {nID, cTotal.toSql(), dtPago, tmTime, AmountInWords(1, cTotal.toDouble()), FIdUser, cSubTotal.toSql(),
                  cTax.toSql(), idPmtMtd, bFacturado ? 1 : 0, cRecibido.toSql(), cCambio.toSql(), nTipoPago, nIDBill,
                  nIDComplemento, strUUID, saldoAnterior.toSql(), saldoInsoluto.toSql(), strCuenta, nLetra, FIDTurno},
                 QStringLiteral("ID"))
                 .toInt();
    } catch (const qv::DbError &e) {
        Bitacora(QStringLiteral("insertPayment: ") + QString::fromStdString(e.what()));
        return 0;
    }
    // Reached only after the insert succeeded, so a failed payment leaves a log line but no
    // history entry. strCliente is used just for this text and is not stored with the payment.
    const QLocale locale = QLocale::system();
    dmDatalocal->insert_historial(QStringLiteral("SE AGREGÓ EL PAGO DE ") + qv::formatMaskMoney(cTotal)
                                      + QStringLiteral("CON FECHA AL ") + locale.toString(dtPago, QLocale::ShortFormat)
                                      + QStringLiteral(" EN EL HORARIO DE ")
                                      + locale.toString(tmTime, QLocale::LongFormat)
                                      + QStringLiteral(" PARA EL CLIENTE : ") + strCliente,
                                  9, QString(), 0);
    return id;
}

// Removes a parked record with its item rows. The lookups run first and all changes go into one
// script at the end; if the record no longer exists, the table's status is left alone but the
// deletes still run.
bool TdmData::delete_dataespera(int nID)
{
    qv::SqlScript script;
    QSqlQuery rec = qv::run(dbQXV2(), QStringLiteral("select id_mesa from tbl_espera where id = ?"), {nID});
    if (rec.next()) {
        const int mesa = rec.value(0).toInt();
        const int sharing = qv::scalar(dbQXV2(), QStringLiteral("select count(*) from tbl_espera where id_mesa = ?"),
                                       {mesa})
                                .toInt();
        // The count is taken before the delete and so includes this record. With two records on
        // table 7 it is 2 and CAT_MESAS stays untouched; removing the second one later finds 1 and
        // sets the status.
        if (sharing <= 1)
            script.append({QStringLiteral("update CAT_MESAS set ESTATUS = 3 where id = ?"), {mesa}});
    }
    script.append({QStringLiteral("delete from tbl_espera where id = ?"), {nID}});
    script.append({QStringLiteral("delete from tbl_espera_items where id_espera = ?"), {nID}});
    script.append({QStringLiteral("delete from tbl_espera_items_kit where id_espera = ?"), {nID}});
    script.append({QStringLiteral("delete from TBL_ESPERA_ITEMS_IMP where ID_PARTS = ?"), {nID}});
    return executeScript(script);
}

// Gives just the stored limit; what the client already owes comes from adeudos_cliente, and
// neither method compares the two.
qv::Currency TdmData::limite_creditocliente(int nID)
{
    return qv::Currency::fromVariant(
        qv::scalar(dbQXV2(), QStringLiteral("select limit_credito from cat_clients where id = ?"), {nID}));
}

// A sum over no rows is null in SQL, so coalesce turns a client without matching documents into a
// zero debt.
qv::Currency TdmData::adeudos_cliente(int nID)
{
    return qv::Currency::fromVariant(qv::scalar(dbQXV2(),
                                                QStringLiteral("select coalesce(sum(amount_saldo),0) from documents "
                                                               "where id_client = ? and id_class in (0,1) "
                                                               "and id_status = 0"),
                                                {nID}));
}

// Any document counts, whatever its class or status. The query selects a constant and stops at the
// first row, so the presence of a value is the answer, not the value itself.
bool TdmData::validateUseCliente(int idClient)
{
    return qv::scalar(dbQXV2(), QStringLiteral("select first 1 1 from documents where id_client = ?"), {idClient})
        .isValid();
}

void TdmData::updateDefaultcliente(int nID)
{
    executeScript({{QStringLiteral("update cat_clients set b_main = 0 where id <> ?"), {nID}}});
}

// Finds the employee linked to nIDOnline, or creates one, and returns the id. Despite the name it
// works on cat_employees, not on clients. An existing employee's name is not updated from strName,
// and a failed insert is logged and returns 0.
int TdmData::id_clienteonline(const QString &strName, int nIDOnline)
{
    const QVariant found = qv::scalar(dbQXV2(), QStringLiteral("select first 1 id from cat_employees where id_online = ?"),
                                      {nIDOnline});
    if (found.isValid())
        return found.toInt();

    // USERNAME is unique and 20 characters wide: the name, cut to fit, with a
    // number appended when another employee already has it.
    constexpr int userNameWidth = 20;
    const QString base = strName.trimmed().left(userNameWidth);
    QString userName = base;
    // Numbering starts at 2 because the bare name counts as the first: "Ana", then "Ana 2", then
    // "Ana 3".
    for (int n = 2;; ++n) {
        // Both sides are upper-cased, so names differing only in case count as taken.
        const int taken = qv::scalar(dbQXV2(),
                                     QStringLiteral("select count(*) from cat_employees where upper(username) = ?"),
                                     {userName.toUpper()})
                              .toInt();
        if (taken == 0)
            break;
        const QString suffix = QStringLiteral(" %1").arg(n);
        // Each try starts again from base, so suffixes don't pile up. A 20-character base is cut
        // to 18 for " 2" and to 17 for " 10", which keeps the result within the column.
        userName = base.left(userNameWidth - int(suffix.size())) + suffix;
    }
    try {
        // No rights and a password column that no typed password verifies against.
        return insertReturning(QStringLiteral("insert into cat_employees (name, username, id_online, uprivs, passwrd) "
                                              "values (?,?,?,0,'')"),
                               {strName.left(120), userName, nIDOnline}, QStringLiteral("ID"))
            .toInt();
    } catch (const qv::DbError &e) {
        Bitacora(QStringLiteral("id_clienteonline: ") + QString::fromStdString(e.what()));
        return 0;
    }
}
