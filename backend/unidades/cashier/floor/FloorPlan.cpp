/*
 * Reads and writes the restaurant's tables and open accounts for the floor plan. The first part
 * works on whatever connection it is given: plain reads fill the tiles, account lists and menus,
 * and each `...AsRead` function turns what a window saw into a ReadCheck that a later write hands
 * to checkedTransaction. The second part wraps four of those writes for the main connection: it
 * takes the script lock around the transaction alone, and does its logging, audit rows and kitchen
 * printing after the lock is released. Table state and its accounts live in separate rows, so
 * writes touching both do so in one transaction.
 */
#include "cashier/floor/FloorPlan.h"

#include "cashier/accounts/AccountReshape.h"
#include "cashier/floor/CheckedTransaction.h"

#include "core/admin/AuditLog.h"
#include "core/db/CommittedReads.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/money/MoneyText.h"
#include "sales/parking/ParkedRecords.h"

#include <QMutexLocker>
#include <QSqlQuery>

namespace pk = qv::parking;

namespace qv::plan {

namespace {

// The sum of the lines of every account on table m.
const char *const TableSum = "coalesce((select sum(i.total) from tbl_espera_items i join tbl_espera t on "
                             "t.id = i.id_espera where t.id_mesa = m.id), 0)";

// Reads by position: the select must give id, no_mesa, name, estatus and the sum in this order.
// TableSum refers to the alias m, so a query using it has to name cat_mesas m.
Table tableOf(const QVariantList &r)
{
    return {r[0].toInt(), r[1].toInt(), dbText(r[2]), r[3].toInt(), Currency::fromVariant(r[4])};
}

// Bit 0 passes whatever the mask asks; otherwise every bit of the mask must be set. With mask 1 <<
// 22 (4194304), privileges 1 and 4194304 both pass, while 2 does not.
bool privileged(int privileges, int mask)
{
    return (privileges & 1) != 0 || (privileges & mask) == mask;
}

// Walks the query from before its first row to the end, so it must come straight from run(). The
// columns are read by position: id, name, tipo_oper, id_user. A null number becomes 0.
std::vector<AccountRef> refs(QSqlQuery q)
{
    std::vector<AccountRef> out;
    while (q.next())
        out.push_back({q.value(0).toInt(), dbText(q.value(1)), q.value(2).toInt(), q.value(3).toInt()});
    return out;
}

} // namespace

// Red sits in the lowest byte, the reverse of the usual RGB integer. 57600 is 0x00E100, giving red
// 0, green 225, blue 0; 16557419 is 0xFCA56B, giving red 107, green 165, blue 252.
QColor bgrColor(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Only state 5 yields nullopt; a value outside 0 to 5 still gets colours, so a caller testing for
// nullopt leaves out hidden tables and nothing else.
std::optional<TileColours> tileColours(int state)
{
    switch (state) {
    case Disponible: return TileColours{bgrColor(57600), bgrColor(20992)};
    case Ocupado: return TileColours{bgrColor(255), QColor()};
    case Reservado: return TileColours{bgrColor(11272364), bgrColor(16777215)};
    case Sucio: return TileColours{bgrColor(751271), bgrColor(16777215)};
    case FueraDeServicio: return TileColours{bgrColor(16557419), bgrColor(5505024)};
    case Oculta: return std::nullopt;
    default: return TileColours{bgrColor(0), bgrColor(0)};
    }
}

// The backgrounds match tileColours state by state, but the text colours differ, so a changed
// background has to be changed in both. Here unknown states yield nullopt as well as the hidden
// one.
std::optional<TileColours> cardColours(int state)
{
    const QColor white = bgrColor(16777215), black = bgrColor(0);
    switch (state) {
    case Disponible: return TileColours{bgrColor(57600), white};
    case Ocupado: return TileColours{bgrColor(255), white};
    case Reservado: return TileColours{bgrColor(11272364), white};
    case Sucio: return TileColours{bgrColor(751271), black};
    case FueraDeServicio: return TileColours{bgrColor(16557419), black};
    default: return std::nullopt;
    }
}

// changeTableState writes this text into the audit row, so a changed word also changes what later
// history entries say.
QString stateName(int state)
{
    switch (state) {
    case Disponible: return QStringLiteral("DISPONIBLE");
    case Ocupado: return QStringLiteral("OCUPADO");
    case Reservado: return QStringLiteral("RESERVADO");
    case Sucio: return QStringLiteral("SUCIO");
    case FueraDeServicio: return QStringLiteral("FUERA DE SERVICIO");
    default: return {};
    }
}

QString accountKindName(int tipoOper)
{
    switch (tipoOper) {
    case 0: return QStringLiteral("Temporal");
    case 1: return QStringLiteral("Comedor");
    case 2: return QStringLiteral("Domicilio");
    case 3: return QStringLiteral("Enviado a domicilio");
    case 4: return QStringLiteral("Venta rápida");
    default: return {};
    }
}

// The plan reads every few seconds and once per tile as it opens, and changes
// nothing: a read-only transaction spares each read the forced writes of one
// of the driver's own.
std::vector<Table> readTables(const QSqlDatabase &db)
{
    // The sums and the states come from one statement, so a tile never pairs a state with a sum
    // fetched by a separate query.
    CommittedReads reads(db);
    std::vector<Table> out;
    for (const QVariantList &r :
         reads.rows(QStringLiteral("select m.id, m.no_mesa, m.name, m.estatus, %1 from cat_mesas m "
                                   "where m.estatus <> 5 order by m.id")
                        .arg(QLatin1String(TableSum))))
        out.push_back(tableOf(r));
    return out;
}

// Unlike readTables this does not filter on state, so a hidden table is returned too; nullopt
// means that the row itself is missing.
std::optional<Table> readTable(const QSqlDatabase &db, int id)
{
    CommittedReads reads(db);
    const auto rows =
        reads.rows(QStringLiteral("select m.id, m.no_mesa, m.name, m.estatus, %1 from cat_mesas m where m.id = ?")
                       .arg(QLatin1String(TableSum)),
                   {id});
    if (rows.empty())
        return std::nullopt;
    return tableOf(rows.front());
}

QString tileText(const QString &name, Currency suma)
{
    return name + QStringLiteral("\n\r") + formatMaskMoney(suma);
}

// Everything after the first underscore must be a number: "x_12" gives 12, while "x_1_2" leaves
// "1_2", which does not convert, and gives 0. 0 therefore stands for no table.
int idFromName(const QString &componentName)
{
    const qsizetype i = componentName.indexOf(QLatin1Char('_'));
    if (i < 0)
        return 0;
    bool ok = false;
    const int id = componentName.mid(i + 1).toInt(&ok);
    return ok ? id : 0;
}

// The defaults returned for a missing row equal Disponible with no name, so the caller can't tell
// a deleted table from a free one by the state alone.
TableInfo tableInfo(const QSqlDatabase &db, int mesa)
{
    QSqlQuery q = run(db, QStringLiteral("select estatus, name, id_user_open from cat_mesas where id = ?"), {mesa});
    if (!q.next())
        return {};
    return {q.value(0).toInt(), dbText(q.value(1)), q.value(2).toInt()};
}

// Both ranges include their ends, so one user is asked for by passing the same id twice, and a
// range whose first value is above its second finds nothing.
std::vector<AccountRow> openAccounts(const QSqlDatabase &db, int user1, int user2, int tipo1, int tipo2)
{
    // Reread with the tiles on every refresh: read-only, as readTables.
    CommittedReads reads(db);
    // A null b_pagado counts as unpaid and a null id_mesa as off the tables. The left join keeps
    // an account whose employee row is gone, with an empty user name. Lines whose b_estatus_cocina
    // is null are not counted as pending, because the comparison with 3 is then not true.
    const auto rows =
        reads.rows(QStringLiteral("select t.id, t.name, coalesce((select sum(i.total) from tbl_espera_items i "
                                  "where i.id_espera = t.id), 0), t.tipo_oper, e.name, t.notas_, t.id_cliente, "
                                  "t.date_, (select count(*) from tbl_espera_items i where i.id_espera = t.id "
                                  "and i.b_estatus_cocina < 3) from tbl_espera t "
                                  "left join cat_employees e on e.id = t.id_user "
                                  "where coalesce(t.b_pagado, 0) = 0 and coalesce(t.id_mesa, 0) = 0 "
                                  "and t.id_user between ? and ? and t.tipo_oper between ? and ? order by t.id"),
                   {user1, user2, tipo1, tipo2});
    std::vector<AccountRow> out;
    for (const QVariantList &v : rows) {
        AccountRow r;
        r.id = v[0].toInt();
        r.name = dbText(v[1]);
        r.total = Currency::fromVariant(v[2]);
        r.tipoOper = v[3].toInt();
        r.cuenta = accountKindName(r.tipoOper);
        r.usuario = dbText(v[4]);
        r.notas = dbText(v[5]);
        r.idCliente = v[6].toInt();
        r.date = v[7].toDate();
        r.pendientes = v[8].toInt();
        out.push_back(std::move(r));
    }
    return out;
}

// There is no filter on b_pagado, unlike in openAccounts: every account row that still names the
// table is returned.
std::vector<AccountRef> accountsOnTable(const QSqlDatabase &db, int mesa)
{
    return refs(run(db, QStringLiteral("select id, name, tipo_oper, id_user from tbl_espera where id_mesa = ? order by id"),
                    {mesa}));
}

std::vector<AccountRef> accountsOfOrigin(const QSqlDatabase &db, int origin)
{
    return refs(run(db,
                    QStringLiteral("select id, name, tipo_oper, id_user from tbl_espera where cuenta_origen = ? "
                                   "order by id"),
                    {origin}));
}

std::optional<AccountRef> account(const QSqlDatabase &db, int id)
{
    auto r = refs(run(db, QStringLiteral("select id, name, tipo_oper, id_user from tbl_espera where id = ?"), {id}));
    if (r.empty())
        return std::nullopt;
    return r.front();
}

// Only the state is recorded, so another till renaming the table does not void the check, while a
// changed state does.
ReadCheck tableAsRead(const QSqlDatabase &db, int mesa)
{
    return ReadCheck().readRow(db, QStringLiteral("cat_mesas"), mesa, {QStringLiteral("estatus")});
}

// Reads nothing: it states the value the row must have when the write runs. If another till has
// occupied the table since the picker was filled, its state is 1 instead of 0 and the write is
// refused.
ReadCheck tableAvailable(int mesa)
{
    return ReadCheck().row(QStringLiteral("cat_mesas"), mesa, {{QStringLiteral("estatus"), int(Disponible)}});
}

// Taking in the lines means that a product added or changed at another till also voids the check,
// so a cancellation or move can't act on lines that the menu never showed.
ReadCheck accountAsRead(const QSqlDatabase &db, int idEspera)
{
    ReadCheck read;
    read.readRow(db, QStringLiteral("tbl_espera"), idEspera, {QStringLiteral("id_mesa"), QStringLiteral("b_edit_mode")});
    return read.add(accounts::linesAsRead(db, idEspera));
}

// The text handed to the window and the value checked later come from the same read. Reading them
// separately would let a change slip in between and then be overwritten unnoticed. A missing
// account gives an empty text and a check that it is still missing.
ReadCheck notesAsRead(const QSqlDatabase &db, int idEspera, QString *notas)
{
    const QString table = QStringLiteral("tbl_espera");
    const ReadCheck::Columns seen = ReadCheck::columnsNow(db, table, idEspera, {QStringLiteral("notas_")});
    if (notas)
        *notas = seen.empty() ? QString() : dbText(seen.front().second);
    ReadCheck read;
    return seen.empty() ? read.rowMissing(table, idEspera) : read.row(table, idEspera, seen);
}

// Taking the table and inserting the account share one transaction, so a failure leaves neither an
// occupied table without its account nor the reverse.
PlanSave openAccount(QSqlDatabase db, const NewAccount &a, const ReadCheck &read)
{
    PlanSave out;
    int id = -1;
    checkedTransaction(db, read, out, [&] {
        // The update does not look at the table's present state; `read` is what guards against
        // taking one that is already in use. With mesa 0 no table is touched and the account is
        // stored with id_mesa 0, which is what openAccounts lists.
        if (a.mesa > 0)
            run(db, QStringLiteral("update cat_mesas set estatus = 1, id_user_open = ? where id = ?"), {a.idUser, a.mesa});
        id = insertReturning(db,
                             QStringLiteral("insert into tbl_espera (id_cliente, name, tipo, id_user, b_online, date_, "
                                            "id_online, notas_, tipo_oper, no_sub_cuenta, cuenta_origen, id_mesa, "
                                            "id_sub_cancha, token) values (?, ?, 0, ?, 0, current_date, 0, ?, ?, 0, 0, "
                                            "?, 0, ?)"),
                             {a.idCliente, a.name, a.idUser, a.notas, a.tipoOper, a.mesa, pk::newToken()},
                             QStringLiteral("id"))
                 .toInt();
    });
    // The key may already be filled in when the commit fails, so it is passed on only after a
    // save; otherwise out.id stays -1.
    if (out.saved())
        out.id = id;
    return out;
}

CheckedSave moveAccount(QSqlDatabase db, int idEspera, int mesa, const QString &mesaName, int user,
                        const ReadCheck &read)
{
    CheckedSave out;
    checkedTransaction(db, read, out, [&] {
        // The old table is read here and not taken from the caller, and the count must come before
        // the update, while the account still counts as being on it.
        const int old = scalarInt(db, QStringLiteral("select id_mesa from tbl_espera where id = ?"), {idEspera});
        const int onOld = scalarInt(db, QStringLiteral("select count(*) from tbl_espera where id_mesa = ?"), {old});
        run(db, QStringLiteral("update tbl_espera set id_mesa = ?, name = ? where id = ?"), {mesa, mesaName, idEspera});
        run(db, QStringLiteral("update cat_mesas set estatus = 1, id_user_open = ? where id = ?"), {user, mesa});
        // onOld includes the moving account: 1 means that it was alone and the table turns dirty,
        // 2 means that another account stays and the table remains occupied. Without the test old
        // != mesa, a move onto the same table would mark dirty the table just occupied; old 0
        // means that there was no table to leave.
        if (old > 0 && old != mesa && onOld <= 1)
            run(db, QStringLiteral("update cat_mesas set estatus = 3 where id = ?"), {old});
    });
    return out;
}

// The order inside the transaction matters: name and table are read first, then the lines are
// marked, the tickets read from the marked lines, and only then are the rows deleted.
Cancelled cancelAccount(QSqlDatabase db, int idEspera, int mesa, bool kitchenTickets, bool kitParts,
                        const ReadCheck &read)
{
    Cancelled c;
    checkedTransaction(db, read, c, [&] {
        QSqlQuery h = run(db, QStringLiteral("select id_mesa, name from tbl_espera where id = ?"), {idEspera});
        int table = 0;
        if (h.next()) {
            c.existed = true;
            c.name = dbText(h.value(1));
            const int onTable = h.value(0).toInt();
            // The account itself is still in this count, so 1 or less means that nobody else is on
            // the table. For an account off the tables onTable is 0, and the test table > 0
            // further down keeps cat_mesas untouched.
            if (scalarInt(db, QStringLiteral("select count(*) from tbl_espera where id_mesa = ?"), {onTable}) <= 1)
                table = onTable;
        } else if (mesa > 0) {
            // The account is already gone, so its row can't name the table; the caller's number is
            // used, without counting other accounts there. The cancellation can still end as
            // saved, with `existed` false.
            table = mesa;
        }
        // The mark exists only for the tickets, since the lines are deleted in this same
        // transaction. The cast gives the bound text a definite type for the concatenation; its 12
        // characters fit the 20 allowed.
        run(db, QStringLiteral("update tbl_espera_items set desc_short = cast(? as varchar(20)) || desc_short "
                               "where id_espera = ?"),
            {QStringLiteral("CANCELAR -> "), idEspera});
        if (kitchenTickets) {
            QList<int> seqs;
            QSqlQuery s = run(db, QStringLiteral("select seq from tbl_espera_items where id_espera = ? order by seq"),
                              {idEspera});
            // The numbers are gathered before roundTickets is called, and an account without lines
            // skips that call and leaves the tickets empty.
            while (s.next())
                seqs << s.value(0).toInt();
            if (!seqs.isEmpty())
                c.tickets = pk::roundTickets(db, idEspera, -100, seqs, kitParts);
        }
        // The account's key ties the four tables together, but in tbl_espera_items_imp the column
        // that holds it is id_parts.
        run(db, QStringLiteral("delete from tbl_espera where id = ?"), {idEspera});
        run(db, QStringLiteral("delete from tbl_espera_items where id_espera = ?"), {idEspera});
        run(db, QStringLiteral("delete from tbl_espera_items_kit where id_espera = ?"), {idEspera});
        run(db, QStringLiteral("delete from tbl_espera_items_imp where id_parts = ?"), {idEspera});
        if (table > 0)
            run(db, QStringLiteral("update cat_mesas set estatus = 3 where id = ?"), {table});
    });
    // After a rollback the lines still exist, so tickets announcing their cancellation must not
    // reach the printer. `existed` and `name` may stay filled, so callers must test saved() first.
    if (!c.saved())
        c.tickets.clear();
    return c;
}

// Changes estatus alone: id_user_open keeps the user who last took the table, and accounts on it
// are not touched.
CheckedSave setTableState(QSqlDatabase db, int mesa, int state, const ReadCheck &read)
{
    CheckedSave out;
    checkedTransaction(db, read, out, [&] {
        run(db, QStringLiteral("update cat_mesas set estatus = ? where id = ?"), {state, mesa});
    });
    return out;
}

// The two names change together or not at all. Only true or false comes back, as no place for the
// engine's text is passed.
bool renameTable(QSqlDatabase db, int mesa, int idEspera, const QString &name)
{
    return pk::inTransaction(db, nullptr, [&] {
        run(db, QStringLiteral("update cat_mesas set name = ? where id = ?"), {name, mesa});
        if (idEspera > 0)
            run(db, QStringLiteral("update tbl_espera set name = ? where id = ?"), {name, idEspera});
    });
}

// The state is read in the same transaction as the deletion. Returning early for an occupied table
// ends the transaction normally, so `ok` is true and only `deleted` tells the caller that nothing
// was removed.
bool deleteTable(QSqlDatabase db, int mesa)
{
    bool deleted = false;
    const bool ok = pk::inTransaction(db, nullptr, [&] {
        if (scalarInt(db, QStringLiteral("select estatus from cat_mesas where id = ?"), {mesa}) == Ocupado)
            return;
        run(db, QStringLiteral("delete from cat_mesas where id = ?"), {mesa});
        deleted = true;
    });
    // `deleted` is set before the commit, so `ok` is needed as well: a failing commit would
    // otherwise be reported as a deletion.
    return ok && deleted;
}

// Replaces the whole comment rather than adding to it. Passing the check from notesAsRead keeps a
// comment written meanwhile at another till from being lost.
CheckedSave setAccountNotes(QSqlDatabase db, int idEspera, const QString &notas, const ReadCheck &read)
{
    CheckedSave out;
    checkedTransaction(db, read, out, [&] {
        run(db, QStringLiteral("update tbl_espera set notas_ = ? where id = ?"), {notas, idEspera});
    });
    return out;
}

// Several lines share a round, hence the distinct: lines with rounds 1, 1, 2 and null give 1 and
// 2. An unknown account gives an empty list.
QList<int> rounds(const QSqlDatabase &db, int idEspera)
{
    QSqlQuery q = run(db,
                      QStringLiteral("select distinct no_comanda from tbl_espera_items where id_espera = ? "
                                     "and no_comanda is not null order by no_comanda"),
                      {idEspera});
    QList<int> out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

// The values are read by position, so the select list and the assignments must change together.
// Null becomes 0, and only exactly 1 switches something on.
EmployeeSwitches employeeSwitches(const QSqlDatabase &db, int user)
{
    EmployeeSwitches s;
    QSqlQuery q = run(db,
                      QStringLiteral("select coalesce(b_comandero_caja, 0), coalesce(b_comandero_corte, 0), "
                                     "coalesce(b_comandero_pedidos, 0), coalesce(b_comandero_config, 0), "
                                     "coalesce(b_transfer_comanda, 0), coalesce(b_div_partes_iguales_com, 0), "
                                     "coalesce(b_unir_comandas, 0), coalesce(b_comandero_cobrar, 0) "
                                     "from cat_employees where id = ?"),
                      {user});
    if (!q.next())
        return s;
    s.found = true;
    s.caja = q.value(0).toInt() == 1;
    s.corte = q.value(1).toInt() == 1;
    s.pedidos = q.value(2).toInt() == 1;
    s.config = q.value(3).toInt() == 1;
    s.transfer = q.value(4).toInt() == 1;
    s.dividir = q.value(5).toInt() == 1;
    s.unir = q.value(6).toInt() == 1;
    s.cobrar = q.value(7).toInt() == 1;
    return s;
}

// The cancel button follows `mayCancel` alone; not even the administrator bit enables it here.
MenuState menuState(const EmployeeSwitches &s, bool mayCancel, int privileges, int mesa)
{
    MenuState m;
    m.renameVisible = mesa > 0;
    m.cancelEnabled = mayCancel;
    m.cancelProductVisible = m.editAccountVisible = privileged(privileges, 1 << 22);
    // Without an employee row these four keep the defaults of MenuState, which are true; copying
    // the switches anyway would disable them all.
    if (s.found) {
        m.transferEnabled = s.transfer;
        m.divideEnabled = s.dividir;
        m.mergeEnabled = s.unir;
        m.payEnabled = s.cobrar;
    }
    // Only bit 0 counts here. Privileges 4194304 (bit 22) show the cancel-product and edit-account
    // entries but not this one, while 1 shows all three.
    m.reprintVisible = (privileges & 1) != 0;
    return m;
}

std::vector<Table> pickerTables(const QSqlDatabase &db, int tag)
{
    // The upper bound of the state range, whose lower bound is fixed at 0. Tag 1 offers free and
    // occupied tables, tag 2 only free ones; the 10 lies above every named state, so it lets them
    // all in, the hidden one included.
    const int to = tag == 1 ? 1 : tag == 2 ? 0 : 10;
    CommittedReads reads(db);
    std::vector<Table> out;
    for (const QVariantList &r :
         reads.rows(QStringLiteral("select m.id, m.no_mesa, m.name, m.estatus, %1 from cat_mesas m "
                                   "where m.estatus between ? and ? order by m.id")
                        .arg(QLatin1String(TableSum)),
                    {0, to}))
        out.push_back(tableOf(r));
    return out;
}

} // namespace qv::plan

// ---- On the main data modules ---------------------------------------------------------------


namespace qv::plan {

PlanSave saveAccount(NewAccount a, const ReadCheck &read)
{
    // Any user set by the caller is replaced, so the account and the table it takes carry the
    // logged user.
    a.idUser = dmData->FIdUser;
    PlanSave out;
    {
        QMutexLocker lock(&dmData->scriptLock());
        out = openAccount(dmData->dbQXV2(), a, read);
    }
    // Only a real failure is logged. ChangedMeanwhile is an expected outcome when tills compete
    // for a table, and the caller learns of it from the result.
    if (out.outcome == SaveOutcome::Failed)
        TdmData::Bitacora(QStringLiteral("Cuenta no abierta: ") + out.error);
    return out;
}

CheckedSave changeTableState(int mesa, const QString &tableName, int state, const ReadCheck &read)
{
    CheckedSave out;
    {
        QMutexLocker lock(&dmData->scriptLock());
        out = setTableState(dmData->dbQXV2(), mesa, state, read);
    }
    // The history row is written after the commit, so a refused or failed change leaves no trace
    // of a state that the table never had. It is not part of the transaction.
    if (out.saved())
        dmDatalocal->insert_historial(QString::fromUtf8(audit::text::EstatusMesa) + stateName(state)
                                          + QString::fromUtf8(audit::text::DeLaMesa) + tableName,
                                      audit::EstatusMesa, QString(), 0);
    return out;
}

// `mesaName` serves twice, as the account's new name and as the destination in the audit text;
// `shownName` is used only for the audit text.
CheckedSave moveToTable(int idEspera, const QString &shownName, int mesa, const QString &mesaName,
                        const ReadCheck &read)
{
    QString detail;
    // The lines' description is taken before the move, ahead of the lock and outside the
    // transaction.
    dmDatalocal->load_detalletemporal(idEspera, detail);
    CheckedSave out;
    {
        QMutexLocker lock(&dmData->scriptLock());
        out = moveAccount(dmData->dbQXV2(), idEspera, mesa, mesaName, dmData->FIdUser, read);
    }
    if (!out.saved()) {
        if (out.outcome == SaveOutcome::Failed)
            TdmData::Bitacora(QStringLiteral("Cuenta %1 no transferida: %2").arg(idEspera).arg(out.error));
        return out;
    }
    dmDatalocal->insert_historial(QString::fromUtf8(audit::text::TransferenciaMesa) + shownName
                                      + QString::fromUtf8(audit::text::AMesa) + mesaName,
                                  audit::TransferenciaMesa, detail, idEspera);
    return out;
}

// Whether tickets are wanted is settled before the transaction, because they can only be built
// while the lines exist; printing waits until the cancellation is committed and the lock released.
Cancelled cancelOnPlan(int idEspera, int mesa, const std::optional<QString> &reason, const ReadCheck &read)
{
    QString detail;
    // This has to come before the cancellation: afterwards the lines are deleted and the audit row
    // could no longer describe them.
    dmDatalocal->load_detalletemporal(idEspera, detail);
    const bool print = dmDatalocal->print_cancelaciones_res();
    const bool kitParts = dmDatalocal->print_partskitsnote();
    Cancelled c;
    {
        QMutexLocker lock(&dmData->scriptLock());
        c = cancelAccount(dmData->dbQXV2(), idEspera, mesa, print, kitParts, read);
    }
    if (!c.saved()) {
        if (c.outcome == SaveOutcome::Failed)
            TdmData::Bitacora(QStringLiteral("Cuenta %1 no cancelada: %2").arg(idEspera).arg(c.error));
        return c;
    }
    // The same kitParts value is used for building the tickets and for printing them. The list is
    // empty when the setting is off or the account had no lines.
    if (!c.tickets.empty())
        parking::printKitchenBatch(idEspera, {parking::Lock::Won, c.tickets}, kitParts, true);
    QString name = c.name;
    // A reason that is present but empty still adds the " MOTIVO : " label; only nullopt leaves
    // the name alone. If the account was already missing, c.name is empty and the audit text has
    // no name in it.
    if (reason)
        name += QStringLiteral("\n\r") + QStringLiteral(" MOTIVO : ") + *reason;
    dmDatalocal->insert_historial(QString::fromUtf8(audit::text::CuentaEliminada) + name, audit::CuentaEliminada,
                                  detail, idEspera);
    return c;
}

} // namespace qv::plan
