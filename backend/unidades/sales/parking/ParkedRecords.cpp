/*
 * Moves sale lines from a till's local working copy (parts, parts_parts, parts_impuestos) into a
 * parked record on the server (tbl_espera with its item, kit and tax rows), and keeps the edit
 * lock that says which connection may change that record. readWorkingCopy loads the local rows
 * into memory; appendRound or park then hands them to insertWorkingLines, which numbers and writes
 * them inside the caller's transaction. Adding to or rewriting a record needs the lock first: it
 * is committed on its own, then confirmed by claimEditLock inside the writing transaction. The
 * other functions compare, flag or look up parked records, move them between tables and keep the
 * account PDF with its document.
 */
#include "sales/parking/ParkedRecords.h"

#include "core/db/Columns.h"
#include "core/db/DbValues.h"
#include "core/db/PreparedStatements.h"
#include "core/db/Query.h"
#include "core/money/MoneyText.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <map>

namespace qv::parking {

namespace {

using qv::columns::Column;
using qv::columns::Kind;

// A working-copy line (parts) into TBL_ESPERA_ITEMS, by name. The lot, price
// level, delivery and order-check columns go with the line whoever parks it,
// so a parked line is charged with the lot it was sold from.
constexpr Column WorkingLineToParked[] = {
    {"id_prod", "id_prod", Kind::Int}, {"code", "code", Kind::Text}, {"code_ex", "code_ex", Kind::Text},
    {"barcode", "barcode", Kind::Text}, {"qty", "qty", Kind::Double}, {"qty_Return", "qty_return", Kind::Double},
    {"qty_Real", "qty_real", Kind::Double}, {"desc_short", "desc_short", Kind::Text},
    {"desc_long", "desc_long", Kind::Text}, {"price", "price", Kind::Money}, {"total", "total", Kind::Money},
    {"tax", "tax", Kind::Money}, {"precio_real", "precio_real", Kind::Money}, {"price_ex", "price_ex", Kind::Money},
    {"com_perc", "com_perc", Kind::Double}, {"id_doc", "id_doc", Kind::Int}, {"is_kit", "is_kit", Kind::Flag},
    {"unid", "unid", Kind::Text}, {"typeprod", "typeprod", Kind::Int}, {"is_serial", "is_serial", Kind::Int},
    {"marca", "marca", Kind::Text}, {"modelo_", "modelo_", Kind::Text}, {"id_status", "id_status", Kind::Int},
    {"id_prom", "id_prom", Kind::Int}, {"qty_prom", "qty_prom", Kind::Double}, {"desc_prom", "desc_prom", Kind::Text},
    {"b_prom", "b_prom", Kind::Int}, {"perc_desc", "perc_desc", Kind::Double},
    {"cDescIndividual", "cdescindividual", Kind::Money}, {"b_new", "b_new", Kind::Double},
    {"qty_entregado", "qty_entregado", Kind::Double}, {"clv_unidad", "clv_unidad", Kind::Text},
    {"clv_producto", "clv_producto", Kind::Text}, {"f_virtual", "f_virtual", Kind::Int},
    {"id_moneda", "id_moneda", Kind::Int}, {"cambio", "cambio", Kind::Money}, {"moneda", "moneda", Kind::Text},
    {"clv_iva", "clv_iva", Kind::Text}, {"tasa_cuota_iva", "tasa_cuota_iva", Kind::Text},
    {"factor_iva", "factor_iva", Kind::Text}, {"unitario_neto", "unitario_neto", Kind::Money},
    {"importe_neto", "importe_neto", Kind::Money}, {"monto_desc", "monto_desc", Kind::Money},
    {"b_talla", "b_talla", Kind::Int}, {"id_talla", "id_talla", Kind::Int}, {"obs_", "obs_", Kind::Text},
    {"qty_inv", "qty_inv", Kind::Double}, {"id_type_inv", "id_type_inv", Kind::Int},
    {"b_print", "b_print", Kind::Int}, {"B_ESTATUS_COCINA", "b_estatus_cocina", Kind::Int},
    {"peso_individual", "peso_individual", Kind::Double}, {"peso_total", "peso_total", Kind::Double},
    {"id_tax", "id_tax", Kind::Int}, {"b_caducidad", "b_caducidad", Kind::Int},
    {"case when b_caducidad = 1 then dt_caducidad end", "dt_caducidad", Kind::Date},
    {"case when b_caducidad = 1 then strdt_caducidad end", "strdt_caducidad", Kind::Text},
    {"B_CUENTA_PREDIAL", "b_cuenta_predial", Kind::Int}, {"NO_CUENTA_PREDIAL", "no_cuenta_predial", Kind::Text},
    {"NO_LOTE", "no_lote", Kind::Text}, {"id_lote", "id_lote", Kind::Int}, {"id_proveedor", "id_proveedor", Kind::Int},
    {"id_precio", "id_precio", Kind::Int}, {"str_precio", "str_precio", Kind::Text},
    {"AREA_ENTREGA", "area_entrega", Kind::Text}, {"B_ESTATUS_EXISTENCIA", "b_estatus_existencia", Kind::Int},
    {"QTY_COMPRA", "qty_compra", Kind::Double}, {"DESC_SUSTITUIDO", "desc_sustituido", Kind::Text},
    {"QTY_SUSTITUIDO", "qty_sustituido", Kind::Double}, {"B_NO_SE_CUBRIO_QTY", "b_no_se_cubrio_qty", Kind::Int},
    {"QTY_NO_CUBIERTO", "qty_no_cubierto", Kind::Double}, {"B_TARIFARENTA", "b_tarifarenta", Kind::Int},
};
constexpr int LineColumns = int(std::size(WorkingLineToParked));

// The values of a record read with the select of `columns`, by position.
QVariantList recordValues(const QSqlRecord &r, qv::columns::ColumnList columns)
{
    QVariantList out;
    // Values are matched by position, so the record must come from a select that begins with these
    // columns in this order. Columns selected after them are simply not read.
    int i = 0;
    for (const Column &c : columns) {
        const QVariant v = r.value(i++);
        switch (c.kind) {
        case Kind::Int: out << v.toInt(); break;
        // A flag may arrive as a number, a boolean or the text "true"; anything else, null
        // included, is stored as 0.
        case Kind::Flag: out << (v.toInt() == 1 || v.toString() == QLatin1String("true") ? 1 : 0); break;
        case Kind::Double: out << v.toDouble(); break;
        case Kind::Money: out << Currency::fromVariant(v).toSql(); break;
        case Kind::Text: out << dbText(v); break;
        // A null or unreadable date is bound as NULL. That is the normal case for dt_caducidad,
        // which the select leaves null unless b_caducidad is 1.
        case Kind::Date: out << (v.isNull() || !v.toDate().isValid() ? QVariant() : QVariant(v.toDate())); break;
        }
    }
    return out;
}

// Copies the whole result into memory, so the records stay usable after the query is gone and
// while other statements run.
std::vector<QSqlRecord> rows(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    std::vector<QSqlRecord> out;
    QSqlQuery q = qv::run(db, sql, values);
    while (q.next())
        out.push_back(q.record());
    return out;
}

// A round's date and time as the working copy keeps them (a date, a text);
// NULL when the line carries none.
QVariant storedDate(const QVariant &v)
{
    const QDate d = v.toDate();
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}
QVariant storedTime(const QVariant &v)
{
    // A value that QVariant cannot turn into a time itself gets a second reading as ISO text with
    // milliseconds; if that fails too, a null of type QTime is stored.
    QTime t = v.toTime();
    if (!t.isValid())
        t = QTime::fromString(dbText(v), Qt::ISODateWithMs);
    return t.isValid() ? QVariant(t) : QVariant(QMetaType(QMetaType::QTime));
}

} // namespace

// Writes the lines first, because tax and kit rows are stored under the number their line
// receives. It opens no transaction, so the caller must, or a failure halfway would leave a
// partial copy. With round > 0 every line and kit row gets that round number, and the lines get
// `when`; with round 0 they keep their own and `when` is not read.
LineNumbers insertWorkingLines(const QSqlDatabase &db, int idEspera, const WorkingCopy &wc, int renumberFrom, int round,
                               const QDateTime &when)
{
    LineNumbers n;
    // Each text goes to the server once for the whole copy, not once per line.
    PreparedStatements ps(db);
    // These columns come after the ones of WorkingLineToParked in the insert, so the values
    // appended for each line below must keep exactly this order.
    const QStringList extra{QStringLiteral("id_espera"), QStringLiteral("seq"), QStringLiteral("no_comanda"),
                            QStringLiteral("date_comanda"), QStringLiteral("time_comanda")};
    const QString insert = qv::columns::insertSql(QStringLiteral("tbl_espera_items"), WorkingLineToParked, extra);
    int next = renumberFrom;
    // The working copy's own columns by position, found once: a record's look-up by name walks every column.
    int seqAt = -1, idAt = -1, roundAt = -1, dateAt = -1, timeAt = -1;
    // All lines come from one select, so the positions found in the first record hold for the
    // rest. An empty copy leaves them at -1, which is harmless because the loop does not run.
    if (!wc.lines.empty()) {
        const QSqlRecord &first = wc.lines.front();
        seqAt = first.indexOf(QStringLiteral("seq_"));
        idAt = first.indexOf(QStringLiteral("id_"));
        roundAt = first.indexOf(QStringLiteral("no_comanda_"));
        dateAt = first.indexOf(QStringLiteral("date_comanda_"));
        timeAt = first.indexOf(QStringLiteral("time_comanda_"));
    }
    for (const QSqlRecord &l : wc.lines) {
        const int workSeq = l.value(seqAt).toInt();
        const int stored = renumberFrom > 0 ? next++ : workSeq;
        n.bySeq[workSeq] = stored;
        n.byId[l.value(idAt).toInt()] = stored;
        QVariantList values = recordValues(l, WorkingLineToParked);
        values << idEspera << stored;
        if (round > 0)
            values << round << when.date() << when.time();
        else
            values << l.value(roundAt).toInt() << storedDate(l.value(dateAt)) << storedTime(l.value(timeAt));
        ps.run(insert, values);
    }
    for (const QSqlRecord &t : wc.taxes) {
        // A tax row points to its line by the line's local id, not by its seq, hence the second
        // map. Tax rows without a line in this copy are skipped.
        const auto line = n.byId.find(t.value(QStringLiteral("id_parts")).toInt());
        if (line == n.byId.end())
            continue;
        // In this table id_master takes the stored line number and id_parts the record's id. The
        // delete in park's Rewrite relies on that when it filters on id_parts.
        ps.run(QStringLiteral("insert into tbl_espera_items_imp (id_master, id_parts, importe, tasaocuota, tipofactor, "
                              "impuesto, base, importe_individual, order_) values (?,?,?,?,?,?,?,?,?)"),
               {line->second, idEspera, t.value(QStringLiteral("importe")).toDouble(),
                dbText(t.value(QStringLiteral("tasaocuota"))), dbText(t.value(QStringLiteral("tipofactor"))),
                dbText(t.value(QStringLiteral("impuesto"))), t.value(QStringLiteral("base")).toDouble(),
                t.value(QStringLiteral("importe_individual")).toDouble(), t.value(QStringLiteral("order_")).toInt()});
    }
    for (const QSqlRecord &k : wc.kits) {
        // Kit rows refer to their line by the working seq, so they must be translated to the
        // stored number or they would hang on another line after renumbering.
        const auto line = n.bySeq.find(k.value(QStringLiteral("seq")).toInt());
        if (line == n.bySeq.end())
            continue;
        // The local column tipo is stored as ntipo. The kit row takes the same round as its line
        // when a round is given, and otherwise keeps its own.
        ps.run(
            QStringLiteral("insert into tbl_espera_items_kit (id_espera, seq, qty, desc_, id_producto, ntipo, b_print, "
                           "unitario, precio, no_frac_unidad, no_comanda, notas_) values (?,?,?,?,?,?,?,?,?,?,?,?)"),
            {idEspera, line->second, k.value(QStringLiteral("qty")).toDouble(),
             dbText(k.value(QStringLiteral("desc_"))), k.value(QStringLiteral("id_producto")).toInt(),
             k.value(QStringLiteral("tipo")).toInt(), k.value(QStringLiteral("b_print")).toInt(),
             Currency::fromVariant(k.value(QStringLiteral("unitario"))).toSql(),
             Currency::fromVariant(k.value(QStringLiteral("precio"))).toSql(),
             k.value(QStringLiteral("no_frac_unidad")).toInt(),
             round > 0 ? round : k.value(QStringLiteral("no_comanda")).toInt(),
             dbText(k.value(QStringLiteral("notas_")))});
    }
    return n;
}

namespace {

QString money(const QVariant &v) { return formatMaskMoney(Currency::fromVariant(v)); }

QString number(double v) { return QString::number(v, 'g', 15); }

} // namespace

QString tipoOperCaption(int tipoOper)
{
    // A value outside these cases gives an empty caption instead of an error.
    switch (tipoOper) {
    case Temporal: return QStringLiteral("Temporal");
    case ParaComedor: return QStringLiteral("Para Comedor");
    case PorEnviar: return QStringLiteral("Por Enviar");
    case Enviado: return QStringLiteral("Enviado a domicilio");
    case VentaRapida: return QStringLiteral("Venta rápida");
    default: return {};
    }
}

WorkingCopy readWorkingCopy(const QSqlDatabase &local)
{
    WorkingCopy wc;
    // The columns of WorkingLineToParked must stay first, since recordValues reads them by
    // position. The five added after them are the ones insertWorkingLines looks up by their
    // underscore names.
    static const QString linesSql = QStringLiteral("select ") + qv::columns::selectList(WorkingLineToParked)
        + QStringLiteral(", seq as seq_, id as id_, no_comanda as no_comanda_, date_comanda as date_comanda_, "
                         "time_comanda as time_comanda_ from parts order by seq");
    // The select's order by seq matters beyond display: when lines are renumbered, this is the
    // order in which they get their new numbers.
    wc.lines = rows(local, linesSql);
    wc.kits = rows(local, QStringLiteral("select id, seq, qty, tipo, desc_, id_producto, unitario, precio, no_frac_unidad, "
                                         "b_print, notas_, no_comanda from parts_parts order by seq, id"));
    wc.taxes = rows(local, QStringLiteral("select id_parts, importe, tasaocuota, tipofactor, impuesto, base, "
                                          "importe_individual, order_ from parts_impuestos order by id"));
    return wc;
}

// ---- Edit lock ---------------------------------------------------------------------------

namespace {
// The terminal named in a lock it holds, for whoever finds the record taken.
QString terminalName()
{
    // Longer host names are cut to 100 characters before they go into terminal_edit.
    return QSysInfo::machineHostName().left(100);
}
} // namespace

// Tests and sets the lock in one conditional update, so of two terminals trying at once only one
// sees a changed row. It commits in its own transaction, which makes the lock visible to others
// and keeps it after the call. A record this same connection has already locked also answers Busy,
// so a caller that holds the lock must not ask again.
Lock takeEditLock(QSqlDatabase db, int idEspera)
{
    int changed = -1;
    QString error;
    const bool ok = inTransaction(db, &error, [&] {
        changed = qv::run(db, QStringLiteral("update tbl_espera set b_edit_mode = 1, id_conex_edit = current_connection, "
                                             "terminal_edit = ? where id = ? and coalesce(b_edit_mode, 0) = 0"),
                          {terminalName(), idEspera})
                      .numRowsAffected();
    });
    // No changed row can mean that the record is locked or that it does not exist; the read below
    // tells the two apart.
    if (ok && changed == 1)
        return Lock::Won;
    // A concurrent taker makes this update fail on the row it holds.
    bool exists = false;
    // This read can fail as well. Then `exists` stays false and the caller gets Missing instead of
    // an exception.
    try {
        exists = qv::scalar(db, QStringLiteral("select id from tbl_espera where id = ?"), {idEspera}).isValid();
    } catch (const qv::DbError &) {
    }
    return exists ? Lock::Busy : Lock::Missing;
}

// Takes the lock whoever holds it, as the update has no condition on b_edit_mode. The former
// holder is not told: its next claimEditLock no longer matches the connection id and its release
// changes nothing. False means that the record is missing or the transaction failed.
bool takeOverEditLock(QSqlDatabase db, int idEspera)
{
    int changed = 0;
    return inTransaction(db, nullptr, [&] {
               changed = qv::run(db, QStringLiteral("update tbl_espera set b_edit_mode = 1, "
                                                    "id_conex_edit = current_connection, terminal_edit = ? where id = ?"),
                                 {terminalName(), idEspera})
                             .numRowsAffected();
           })
        && changed == 1;
}

namespace {
// Only this attachment's lock: one taken over by another terminal stays theirs.
void runRelease(const QSqlDatabase &db, int idEspera)
{
    // Matching no row is not an error, so releasing twice or after a takeover does no harm.
    qv::run(db, QStringLiteral("update tbl_espera set b_edit_mode = 0, id_conex_edit = 0, terminal_edit = null "
                               "where id = ? and b_edit_mode = 1 and coalesce(id_conex_edit, 0) = current_connection"),
            {idEspera});
}
} // namespace

bool releaseEditLock(QSqlDatabase db, int idEspera)
{
    // True says only that the transaction went through, not that a lock was actually held and
    // released.
    return inTransaction(db, nullptr, [&] { runRelease(db, idEspera); });
}

// Confirms that this connection still holds the lock, and must run inside the transaction that
// does the writing. The update sets b_edit_mode to the value it already has; its purpose is to
// hold the row and to count it.
Lock claimEditLock(const QSqlDatabase &db, int idEspera)
{
    // The update holds the row until the caller's transaction ends, so no takeover slips in between.
    const int changed = qv::run(db, QStringLiteral("update tbl_espera set b_edit_mode = 1 where id = ? and b_edit_mode = 1 "
                                                   "and coalesce(id_conex_edit, 0) = current_connection"),
                                {idEspera})
                            .numRowsAffected();
    if (changed == 1)
        return Lock::Won;
    // Busy covers both a record locked by another connection and one that nobody has locked.
    // Either way the caller may not write.
    return qv::scalar(db, QStringLiteral("select id from tbl_espera where id = ?"), {idEspera}).isValid() ? Lock::Busy
                                                                                                      : Lock::Missing;
}

bool isBeingEdited(const QSqlDatabase &db, int idEspera)
{
    // This does not tell whose lock it is, so it is also true for the caller's own. The answer can
    // be out of date at once; before writing, use takeEditLock or claimEditLock.
    return qv::scalarInt(db, QStringLiteral("select b_edit_mode from tbl_espera where id = ?"), {idEspera}) == 1;
}

// ---- Headers -------------------------------------------------------------------------------

QString newToken()
{
    // 32 characters without I, O, 0 and 1, which are easily misread on a printed ticket. Six of
    // them give 32^6, about 1.07 billion tokens.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString t;
    // sizeof counts the closing zero byte, so 1 is taken off and the index runs from 0 to 31.
    // Uniqueness is not checked; recordForTicketCode looks the record up by id and only compares
    // the token.
    for (int i = 0; i < 6; ++i)
        t += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return t;
}

int recordForTicketCode(const QSqlDatabase &db, const QString &code)
{
    // A ticket code is the record's id and its token joined by '#': "152#K7MQ2X" asks for record
    // 152 and matches only if its token is K7MQ2X. Zero is returned for anything malformed,
    // unknown or not matching.
    const QStringList parts = code.trimmed().split(QLatin1Char('#'));
    if (parts.size() != 2)
        return 0;
    bool ok = false;
    const int id = parts[0].trimmed().toInt(&ok);
    const QString token = parts[1].trimmed();
    // An empty token is refused here, so that an id alone can never match a record stored without
    // a token.
    if (!ok || id <= 0 || token.isEmpty())
        return 0;
    const QVariant stored = qv::scalar(db, QStringLiteral("select token from tbl_espera where id = ?"), {id});
    // The comparison is case-sensitive; only surrounding blanks are ignored.
    return stored.isValid() && dbText(stored).trimmed() == token ? id : 0;
}

int insertQuickSale(QSqlDatabase db, int idCliente, int idUser)
{
    int id = 0;
    inTransaction(db, nullptr, [&] {
        // The insert itself returns the new id, so no second query has to find the record. If the
        // insert fails, id stays 0.
        id = qv::insertReturning(db,
                                 QStringLiteral("insert into tbl_espera (id_cliente, name, tipo, id_user, b_online, date_, "
                                                "id_online, notas_, tipo_oper, no_sub_cuenta, cuenta_origen, id_mesa, "
                                                "id_sub_cancha, token) values (?, ?, 0, ?, 0, current_date, 0, '', ?, 0, 0, "
                                                "0, 0, ?)"),
                                 {idCliente, QStringLiteral("VENTA RÁPIDA"), idUser, int(VentaRapida), newToken()},
                                 QStringLiteral("id"))
                 .toInt();
    });
    return id;
}

// ---- Rounds -------------------------------------------------------------------------------

Round appendRound(QSqlDatabase db, int idEspera, const WorkingCopy &wc, const QDateTime &when, bool lockHeld,
                  const SqlScript &alsoRun)
{
    Round r;
    // An empty copy takes no lock and uses up no round number.
    if (wc.empty())
        return r;
    // The lock is committed before the round's transaction starts, so other terminals are turned
    // away at once instead of running into a row conflict.
    if (!lockHeld) {
        const Lock l = takeEditLock(db, idEspera);
        if (l != Lock::Won) {
            r.busy = l == Lock::Busy;
            return r;
        }
    }
    const bool ok = inTransaction(db, &r.error, [&] {
        // Claimed in the round's own transaction: a till that took the record over since draws the numbers.
        const Lock held = claimEditLock(db, idEspera);
        // The reason is noted before the throw, since the throw only serves to roll the
        // transaction back.
        if (held != Lock::Won) {
            r.busy = held == Lock::Busy;
            throw qv::DbError("the record's edit lock is not this till's");
        }
        // Read after the claim, while the record's row is held, so two tills that follow this path
        // cannot draw the same numbers. If the highest seq is 7 and the last round 2, three new
        // lines become 8 to 10 in round 3. A record without lines starts at 1 and 1.
        QSqlQuery q = qv::run(db, QStringLiteral("select coalesce(max(seq), 0), coalesce(max(no_comanda), 0) "
                                                 "from tbl_espera_items where id_espera = ?"),
                              {idEspera});
        q.next();
        r.firstSeq = q.value(0).toInt() + 1;
        r.noComanda = q.value(1).toInt() + 1;
        insertWorkingLines(db, idEspera, wc, r.firstSeq, r.noComanda, when);
        r.lastSeq = r.firstSeq + int(wc.lines.size()) - 1;
        // These statements share the round's transaction: if one fails, the lines are rolled back
        // with it.
        for (const SqlStatement &s : alsoRun)
            qv::run(db, s.sql, s.values);
        // A lock taken for the round goes with its commit: one write to the disk fewer.
        if (!lockHeld)
            runRelease(db, idEspera);
    });
    // takeEditLock committed separately, so rolling back the round does not undo the lock. Without
    // this the record would stay locked after a failed round.
    if (!lockHeld && !ok)
        releaseEditLock(db, idEspera);
    // The numbers may have been drawn before the failure; clearing them keeps the caller from
    // using a round that was never stored.
    if (ok)
        r.idEspera = idEspera;
    else
        r.noComanda = r.firstSeq = r.lastSeq = 0;
    return r;
}

// ---- The editor's parking -------------------------------------------------------------------

ParkResult park(QSqlDatabase db, const ParkRequest &p, const WorkingCopy &wc)
{
    ParkResult result;
    int id = p.idEspera;
    const bool ok = inTransaction(db, &result.error, [&] {
        switch (p.mode) {
        case ParkMode::New:
            // No lock is needed for a new record, since other connections cannot see it before the
            // commit.
            id = qv::insertReturning(
                     db,
                     QStringLiteral("insert into tbl_espera (id_cliente, name, tipo, id_user, b_online, date_, id_online, "
                                    "notas_, tipo_oper, id_mesa, date_e, time_e, b_pagado, token) "
                                    "values (?,?,?,?,?,?,?,?,?,0,?,?,?,?)"),
                     {p.idCliente, p.name, p.tipo, p.idUser, p.bOnline, p.date, p.idOnline, p.notas, p.tipoOper, p.dateE,
                      p.timeE, p.advance ? 1 : 0, newToken()},
                     QStringLiteral("id"))
                     .toInt();
            // Renumbering and round are both 0 here: the lines keep the numbers, rounds and times
            // of the working copy.
            insertWorkingLines(db, id, wc, 0, 0, {});
            // The advance is booked in the same transaction as the record it refers to, so neither
            // can exist without the other.
            if (p.advance)
                qv::run(db,
                        QStringLiteral("insert into saldos (id_cliente, id_doc_generate, fecha, monto, id_tipo, "
                                       "id_user_generate, f_aplicate, id_espera, id_formapago) values (?,0,?,?,2,?,0,?,?)"),
                        {p.idCliente, p.today, p.advanceAmount.toSql(), p.idUser, id, p.advanceForm});
            break;
        // The lock is claimed before the content is compared, so the record's row is already held
        // during the check. A lost lock and changed content are both reported as changedMeanwhile,
        // and nothing is deleted in either case.
        case ParkMode::Rewrite:
            // The lines are replaced whole: a round another till added since must not go with them.
            if (claimEditLock(db, id) != Lock::Won || !p.read.holds(db)) {
                result.changedMeanwhile = true;
                throw qv::DbError("parked record changed meanwhile");
            }
            qv::run(db, QStringLiteral("update tbl_espera set notas_ = ? where id = ?"), {p.notas, id});
            qv::run(db, QStringLiteral("delete from tbl_espera_items where id_espera = ?"), {id});
            qv::run(db, QStringLiteral("delete from tbl_espera_items_kit where id_espera = ?"), {id});
            // Tax rows carry the record's id in id_parts, unlike the two tables above.
            qv::run(db, QStringLiteral("delete from tbl_espera_items_imp where id_parts = ?"), {id});
            insertWorkingLines(db, id, wc, 0, 0, {});
            break;
        case ParkMode::Append: {
            if (const Lock held = claimEditLock(db, id); held != Lock::Won) {
                result.busy = held == Lock::Busy;
                throw qv::DbError("the record's edit lock is not this till's");
            }
            // New lines follow the highest stored number: after 4 the first becomes 5. Unlike
            // appendRound, no round is drawn and the lines keep the round number and time they
            // already carry.
            const int last = qv::scalarInt(db, QStringLiteral("select coalesce(max(seq), 0) from tbl_espera_items "
                                                              "where id_espera = ?"),
                                           {id});
            insertWorkingLines(db, id, wc, last + 1, 0, {});
            break;
        }
        }
    });
    // A new record's id may already be known when the transaction fails, but that row is rolled
    // back, so the caller gets 0.
    result.idEspera = ok ? id : 0;
    // A line another till wrote after the check read it meets the delete as a conflict.
    if (!ok && p.mode == ParkMode::Rewrite && qv::engineFault(result.error) == qv::EngineFault::Conflict)
        result.changedMeanwhile = true;
    return result;
}

// Notes down what the record looked like when it was loaded, for the check park makes before a
// rewrite. It has to be taken at loading time, not just before saving. Only the columns named here
// count: a line whose b_print changed since is not seen as different.
qv::ReadCheck recordAsRead(const QSqlDatabase &db, int idEspera)
{
    qv::ReadCheck read;
    read.readRow(db, QStringLiteral("tbl_espera"), idEspera, {QStringLiteral("notas_")});
    read.readQuery(db,
                   QStringLiteral("select seq, no_comanda, id_prod, qty, precio_real, desc_short, b_estatus_cocina, "
                                  "b_estatus_existencia from tbl_espera_items where id_espera = ? order by seq"),
                   {idEspera});
    return read;
}

bool pendingKitchen(const QSqlDatabase &db, int idEspera)
{
    // A line already printed can still have an unprinted kit component, so both tables are
    // counted. Only b_print = 0 counts as pending; NULL does not.
    return qv::scalarInt(db, QStringLiteral("select count(*) from tbl_espera_items where b_print = 0 and id_espera = ?"),
                         {idEspera})
               + qv::scalarInt(db,
                               QStringLiteral("select count(*) from tbl_espera_items_kit where b_print = 0 and id_espera = ?"),
                               {idEspera})
        > 0;
}

bool markPrinted(QSqlDatabase db, int idEspera, int value)
{
    // Sets lines and kit rows together, so pendingKitchen never sees one table updated without the
    // other. Value 1 leaves nothing pending, and 0 makes the whole record pending again.
    return inTransaction(db, nullptr, [&] {
        qv::run(db, QStringLiteral("update tbl_espera_items set b_print = ? where id_espera = ?"), {value, idEspera});
        qv::run(db, QStringLiteral("update tbl_espera_items_kit set b_print = ? where id_espera = ?"), {value, idEspera});
    });
}

// ---- Line texts -----------------------------------------------------------------------------

QString lineText(const QSqlRecord &l, const QString &marker)
{
    // The fields are product, quantity, description with marker, price, tax, total and
    // precio_real, split by '|'. The markers of changeText end in a '|' of their own, so a marked
    // line has one empty field before its price.
    return QString::number(l.value(QStringLiteral("id_prod")).toInt()) + QLatin1Char('|')
        + number(l.value(QStringLiteral("qty")).toDouble()) + QLatin1Char('|') + dbText(l.value(QStringLiteral("desc_short")))
        + marker + QLatin1Char('|') + money(l.value(QStringLiteral("price"))) + QLatin1Char('|')
        + money(l.value(QStringLiteral("tax"))) + QLatin1Char('|') + money(l.value(QStringLiteral("total")))
        + QLatin1Char('|') + money(l.value(QStringLiteral("precio_real")));
}

namespace {

// seq must stay first: changeText reads it as value(0).
const QString kTextColumns = QStringLiteral("seq, id_prod, qty, desc_short, price, tax, total, precio_real");

std::vector<QSqlRecord> recordLines(const QSqlDatabase &db, int idEspera)
{
    return rows(db, QStringLiteral("select ") + kTextColumns + QStringLiteral(" from tbl_espera_items where id_espera = ?"),
                {idEspera});
}

std::vector<QSqlRecord> workingLines(const QSqlDatabase &local)
{
    return rows(local, QStringLiteral("select ") + kTextColumns + QStringLiteral(" from parts order by seq"));
}

QString joined(const std::vector<QSqlRecord> &lines)
{
    QStringList out;
    for (const QSqlRecord &l : lines)
        out << lineText(l);
    return out.join(QLatin1Char('\n'));
}

} // namespace

QString recordLinesText(const QSqlDatabase &db, int idEspera) { return joined(recordLines(db, idEspera)); }

QString workingCopyText(const QSqlDatabase &local) { return joined(workingLines(local)); }

QString changeText(const QSqlDatabase &db, const QSqlDatabase &local, int idEspera)
{
    // Lines are paired by seq, so the result makes sense only while the working copy keeps the
    // record's own numbers. The maps point into these two vectors, which must not change while the
    // maps are in use.
    const std::vector<QSqlRecord> server = recordLines(db, idEspera);
    const std::vector<QSqlRecord> work = workingLines(local);
    std::map<int, const QSqlRecord *> serverBySeq, workBySeq;
    for (const QSqlRecord &r : server)
        serverBySeq[r.value(0).toInt()] = &r;
    for (const QSqlRecord &r : work)
        workBySeq[r.value(0).toInt()] = &r;
    QStringList out;
    // Added lines come first, in working order; removed and modified ones follow in the order the
    // server returned them.
    for (const QSqlRecord &w : work)
        if (!serverBySeq.count(w.value(0).toInt()))
            out << lineText(w, QStringLiteral(" (SE AGREGÓ A LA CUENTA)|"));
    for (const QSqlRecord &s : server) {
        const auto w = workBySeq.find(s.value(0).toInt());
        if (w == workBySeq.end()) {
            out << lineText(s, QStringLiteral(" (SE ELIMINO DE LA CUENTA)|"));
            continue;
        }
        const QSqlRecord &l = *w->second;
        // Only description, quantity and precio_real decide whether a line was modified; a
        // different tax or total alone goes unreported. If the quantity went from 2 to 3, the text
        // shows 3, because the working copy's line is written.
        const bool changed = dbText(l.value(QStringLiteral("desc_short"))).trimmed()
                != dbText(s.value(QStringLiteral("desc_short"))).trimmed()
            || l.value(QStringLiteral("qty")).toDouble() != s.value(QStringLiteral("qty")).toDouble()
            || Currency::fromVariant(l.value(QStringLiteral("precio_real")))
                != Currency::fromVariant(s.value(QStringLiteral("precio_real")));
        if (changed)
            out << lineText(l, QStringLiteral(" (SE MODIFICÓ EL REGISTRO)|"));
    }
    return out.join(QLatin1Char('\n'));
}

// ---- Small readers ---------------------------------------------------------------------------

bool anyParked(const QSqlDatabase &db, int userFrom, int userTo)
{
    // Both user limits are inclusive, so passing the same id twice asks about one user.
    return qv::scalarInt(db, QStringLiteral("select count(*) from tbl_espera where tipo_oper between 0 and 1000 "
                                            "and id_user between ? and ?"),
                         {userFrom, userTo})
        > 0;
}

int refreshMinutes(const QSqlDatabase &db)
{
    return qv::scalarInt(db, QStringLiteral("select first 1 time_refresh_doc_espera from config order by id"));
}

int driverOf(const QSqlDatabase &db, int idEspera)
{
    return qv::scalarInt(db, QStringLiteral("select coalesce(id_repartiror, 0) from tbl_espera where id = ?"), {idEspera});
}

int highestBagLabel(const QSqlDatabase &db, int idEspera)
{
    return qv::scalarInt(db, QStringLiteral("select max(no_etiqueta) from tbl_espera_items where id_espera = ?"), {idEspera});
}

bool hasKitRows(const QSqlDatabase &db, int idEspera)
{
    return qv::scalarInt(db, QStringLiteral("select count(*) from tbl_espera_items_kit where id_espera = ?"), {idEspera}) > 0;
}

int noteOfOnlineOrder(const QSqlDatabase &db, int idOnline)
{
    // Records that did not come from an online order carry 0, as insertQuickSale writes it.
    // Without this check they would match any note whose id_online is 0 as well.
    if (idOnline < 1)
        return 0;
    return qv::scalarInt(db, QStringLiteral("select first 1 doc_no from documents where id_online = ? order by id"),
                         {idOnline});
}

TableMove transferTable(QSqlDatabase db, int idEspera, int mesa, const QString &name)
{
    bool taken = false;
    const bool ok = inTransaction(db, nullptr, [&] {
        // Taken first: a table another till took since the picker listed it stops the move here.
        if (qv::run(db, QStringLiteral("update cat_mesas set estatus = 1 where id = ? and coalesce(estatus, 0) = 0"),
                    {mesa})
                .numRowsAffected() != 1) {
            // Returning without a throw commits a transaction that changed nothing; `taken` is
            // what tells this case from a real move.
            taken = true;
            return;
        }
        const int old = qv::scalarInt(db, QStringLiteral("select id_mesa from tbl_espera where id = ?"), {idEspera});
        // Counted before the move, so this record is still included: 1 means it was alone at the
        // old table, 2 that another account remains there.
        const int onOld = qv::scalarInt(db, QStringLiteral("select count(id) from tbl_espera where id_mesa = ?"), {old});
        qv::run(db, QStringLiteral("update tbl_espera set id_mesa = ?, name = ? where id = ?"), {mesa, name, idEspera});
        // The old table gets estatus 3 only when no other record uses it. Comparing with mesa
        // keeps the table taken above from losing its new estatus.
        if (onOld <= 1 && old != mesa)
            qv::run(db, QStringLiteral("update cat_mesas set estatus = 3 where id = ?"), {old});
    });
    return !ok ? TableMove::Failed : taken ? TableMove::TableTaken : TableMove::Moved;
}

bool markSent(QSqlDatabase db, int idEspera)
{
    // Header and lines change together, whatever kitchen status each line had before.
    return inTransaction(db, nullptr, [&] {
        qv::run(db, QStringLiteral("update tbl_espera set tipo_oper = 3 where id = ?"), {idEspera});
        qv::run(db, QStringLiteral("update tbl_espera_items set b_estatus_cocina = 3 where id_espera = ?"), {idEspera});
    });
}

// ---- Account PDF ------------------------------------------------------------------------------

bool savePdfBlob(QSqlDatabase db, int idEspera, int idDoc, const QString &path, const QString &cuenta)
{
    if (path.trimmed().isEmpty())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    return inTransaction(db, nullptr, [&] {
        // folio_tmp receives the record's id, and writeStoredPdf takes a value above 0 there as
        // the sign that a PDF was stored.
        qv::run(db, QStringLiteral("update documents set folio_tmp = ?, strcuenta = ?, pdf_temporal = ? where id = ?"),
                {idEspera, cuenta, bytes, idDoc});
    });
}

bool writeStoredPdf(const QSqlDatabase &db, int idDoc, const QString &target)
{
    QSqlQuery q = qv::run(db, QStringLiteral("select pdf_temporal, folio_tmp from documents where id = ?"), {idDoc});
    if (!q.next() || q.value(1).toInt() <= 0)
        return false;
    // The old file goes first, so a failure below leaves no earlier account's PDF at the target to
    // be taken for this one.
    QFile::remove(target);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(q.value(0).toByteArray());
    // QSaveFile writes to a temporary file and puts it in place only here. An earlier write error
    // makes commit return false, so the result of write needs no check of its own.
    return out.commit();
}

} // namespace qv::parking
