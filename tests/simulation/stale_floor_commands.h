// The restaurant's and the orders' windows opened on one till while another
// till changes what they show, then committed on the first: the floor plan's
// state dialog, its account menu and comment box, the kitchen state of an
// order's lines, the split and transfer of an account's lines, the tracking
// board's send and delivery, and a sale taking an order over. A commit on rows as read goes through; on rows changed meanwhile
// it writes nothing and says so. The floor's tables and orders are the step's
// own and go when it ends.
#pragma once

#include "account_commands.h"
#include "stale_commands.h"
#include "cashier/accounts/AccountDialogs.h"
#include "cashier/accounts/AccountReshape.h"
#include "cashier/board/Board.h"
#include "cashier/floor/FloorPlan.h"
#include "cloud/board/OrderBoard.h"

#include <QMutexLocker>

namespace qvsim {

namespace fl = qv::plan;
// The ids 701 and 702 are also written out in the SQL of floorRows, checkFloor and clearFloor, so
// changing a constant means changing those texts too. OtherWaiter is the user on accounts opened
// by otherOpens, which lets id_user_open tell them apart in a floorRows snapshot.
constexpr int FloorTable = 701, OtherTable = 702, OtherWaiter = 8;

inline QString floorText(const char *sql, const QVariantList &v = {}) { return value(QString::fromUtf8(sql), v).toString(); }

// What the floor holds: its tables' states, their accounts and their lines.
inline QString floorRows()
{
    // Three parts joined by "|": table:state:user, then account:table:edit mode:comment, then the
    // number of lines. The coalesce calls matter because in Firebird one null operand makes a
    // whole concatenation null. Lines are only counted, so a changed quantity does not show here;
    // StaleSplit adds its own sum for that.
    return floorText("select (select list(id || ':' || estatus || ':' || coalesce(id_user_open, 0), ',') from cat_mesas "
                     "where id in (701, 702)) || '|' || coalesce((select list(id || ':' || id_mesa || ':' || "
                     "coalesce(b_edit_mode, 0) || ':' || coalesce(notas_, ''), ',') from tbl_espera where id_mesa in "
                     "(701, 702)), '') || '|' || (select count(*) from tbl_espera_items i join tbl_espera t on t.id = "
                     "i.id_espera where t.id_mesa in (701, 702)) from rdb$database");
}

// A table with an account is occupied, and no table was taken by two openings.
inline void checkFloor()
{
    // State 1 is the occupied one. This looks at the whole of cat_mesas, not just the step's two
    // tables, so an account left on a table in another state by an earlier step also fails here.
    invariant(number("select count(*) from cat_mesas m where m.estatus <> 1 and exists (select 1 from tbl_espera t "
                     "where t.id_mesa = m.id)") == 0,
              "a table with an account is occupied");
    // Accounts with a nonzero cuenta_origen are left out of the count, so only accounts that were
    // opened on the table directly count as taking it. Null and 0 are treated alike.
    invariant(number("select count(*) from (select id_mesa from tbl_espera where id_mesa in (701, 702) and "
                     "coalesce(cuenta_origen, 0) = 0 group by id_mesa having count(*) > 1)") == 0,
              "no table was taken twice");
}

// The order matters: lines are found through their account, so deleting the accounts first would
// leave the lines behind with nothing to find them by. The tables go as well because the next step
// inserts the same fixed ids again.
inline void clearFloor()
{
    for (const char *sql : {"delete from tbl_espera_items where id_espera in (select id from tbl_espera where id_mesa "
                            "in (701, 702))",
                            "delete from tbl_espera where id_mesa in (701, 702)",
                            "delete from cat_mesas where id in (701, 702)"})
        qvtest::exec(dmData->dbQXV2(), QString::fromLatin1(sql));
}

// The id doubles as the table number and goes into the name, so 701 becomes "MESA 701", the name
// the later steps spell out when they open or move an account.
inline void floorTable(int id, int state)
{
    qvtest::exec(dmData->dbQXV2(),
                 QStringLiteral("insert into cat_mesas (id, no_mesa, name, estatus) values (?, ?, ?, ?)"),
                 {id, id, QStringLiteral("MESA %1").arg(id), state});
}

// The other till opens an account on an available table, as its state dialog does.
inline void otherOpens(OtherAttachment &other, int mesa)
{
    // It uses the same tableAvailable condition as the first till, so both compete under one rule.
    // The save is asserted because a setup that failed quietly would leave the floor unchanged and
    // make the first till's commit look wrongly accepted.
    fl::NewAccount a;
    a.name = QStringLiteral("MESA %1").arg(mesa);
    a.idUser = OtherWaiter;
    a.mesa = mesa;
    RC_ASSERT(fl::openAccount(other.db(), a, fl::tableAvailable(mesa)).saved());
}

// Indexed by StaleTableState::meanwhile. The last entry has two meanings: an available table is
// taken by the other till, a dirty one is marked available.
inline const char *const TableMeanwhile[] = {"nothing", "another till reserves it",
                                             "another till takes it (or marks it available)"};

// The state dialog of a table read available or dirty: "Asignar mesa" or a
// state button pressed after another till reserved it, took it or cleaned it.
struct StaleTableState : Command {
    // The members are drawn when the command is built, so run and show work from the same values
    // and a failing step can be repeated as printed.
    bool dirty = *rc::gen::arbitrary<bool>();
    int meanwhile = choice(3);
    int button = *rc::gen::element(-1, 0, 2, 3, 4); // -1 "Asignar mesa", only on an available table
    // An account can only be assigned on a table read as available, so a dirty table with button
    // -1 falls back to state 0. For example, dirty with -1 gives 0, available with -1 stays -1 and
    // opens an account, and dirty with 3 stays 3.
    int pressed() const { return dirty && button == -1 ? 0 : button; }
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        floorTable(FloorTable, dirty ? fl::Sucio : fl::Disponible);
        const fl::TableInfo info = fl::tableInfo(dmData->dbQXV2(), FloorTable);
        // The check has to be taken before the other till acts. Taken afterwards it would describe
        // the changed row, and the commit below would go through in each case.
        const qv::ReadCheck seen = fl::tableAsRead(dmData->dbQXV2(), FloorTable);
        // Both changes leave the table in a state other than the one just read, so either must
        // stop the commit. The other attachment is destroyed at the end of this block, before the
        // first till commits.
        if (meanwhile > 0) {
            OtherAttachment other;
            if (meanwhile == 1)
                RC_ASSERT(fl::setTableState(other.db(), FloorTable, fl::Reservado).saved());
            else if (dirty)
                RC_ASSERT(fl::setTableState(other.db(), FloorTable, fl::Disponible).saved());
            else
                otherOpens(other, FloorTable);
        }
        // Taken after the other till's change, so an equal snapshot later proves two things: the
        // refused commit wrote nothing, and the other till's work is still there.
        const QString before = floorRows();
        // As the window does: an account only on the table it read available, a state on the state it read.
        const qv::CheckedSave r = pressed() == -1
                                      ? qv::CheckedSave(fl::saveAccount({0, info.name, 0, {}, 1, FloorTable},
                                                                        fl::tableAvailable(FloorTable)))
                                      : fl::changeTableState(FloorTable, info.name, pressed(), seen);
        // Both flags are asserted so that a refusal for some other reason, such as a database
        // error, fails the step instead of passing as a detected change.
        RC_ASSERT(r.saved() == (meanwhile == 0));
        RC_ASSERT(r.changedMeanwhile() == (meanwhile != 0));
        if (r.saved())
            RC_ASSERT(number("select estatus from cat_mesas where id = ?", {FloorTable}) ==
                      (pressed() == -1 ? fl::Ocupado : pressed()));
        else
            RC_ASSERT(floorRows() == before);
        // The check must come before clearFloor, since with the tables and accounts deleted there
        // would be nothing left for it to find.
        checkFloor();
        clearFloor();
        // apply is empty, so the ledger is compared with the model as it stood before the step:
        // floor changes must move no money.
        checkLedger(m, s);
    }
    void show(std::ostream &os) const override
    {
        os << "StaleTableState(" << (dirty ? "dirty" : "available") << " table, "
           << (pressed() == -1 ? std::string("assigned") : "state " + std::to_string(pressed())) << " while "
           << TableMeanwhile[meanwhile] << ")";
    }
};

inline const char *const MenuMeanwhile[] = {"nothing", "another till adds a round", "another till opens it to charge",
                                            "another till takes the other table", "another till writes a comment"};
inline const char *const MenuAction[] = {"cancel", "move", "comment"};

// The account menu of a table's account (or its comment box) open while
// another till adds to it, opens it to charge, takes the table it is moved to
// or writes its comment; then the account is cancelled, moved or commented.
struct StaleAccountMenu : Command {
    // Indexes MenuMeanwhile and the change array in run, so a new case has to be added to both and
    // to saved().
    int meanwhile = choice(5);
    int action = choice(3);
    bool saved() const
    {
        // The expected outcome for each pair. A cancel is stopped by an added round (1) or by the
        // account being opened to charge (2), but not by a comment. A move is stopped by those and
        // also by the target table being taken (3). A comment is stopped only by another comment
        // (4), so commenting while a round is added still saves.
        switch (action) {
        case 0: return meanwhile == 0 || meanwhile == 3 || meanwhile == 4;
        case 1: return meanwhile == 0 || meanwhile == 4;
        default: return meanwhile != 4;
        }
    }
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        // Both tables are needed whatever the action: 702 is where a move goes and also what the
        // other till takes in case 3.
        floorTable(FloorTable, fl::Disponible);
        floorTable(OtherTable, fl::Disponible);
        const fl::PlanSave opened = fl::saveAccount({0, QStringLiteral("MESA 701"), 0, {}, 1, FloorTable},
                                                    fl::tableAvailable(FloorTable));
        RC_ASSERT(opened.saved());
        const int id = opened.id;
        // The line gets seq 1, which leaves seq 2 free for the round the other till may add.
        qvtest::exec(dmData->dbQXV2(),
                     QStringLiteral("insert into tbl_espera_items (id_espera, seq, qty, desc_short, total) values (?, "
                                    "1, 1, 'SOPA', 50)"),
                     {id});
        // The comment box remembers only what it edits, while cancel and move remember the
        // account. This difference is why the same change by the other till can stop one action
        // and not another.
        const qv::ReadCheck seen = action == 2 ? fl::notesAsRead(dmData->dbQXV2(), id, nullptr)
                                               : fl::accountAsRead(dmData->dbQXV2(), id);
        if (meanwhile > 0) {
            OtherAttachment other;
            // Entries 0 and 3 are placeholders that are not executed: 0 does not enter this block
            // and 3 goes through otherOpens. The remaining statements each take the account's id
            // as their one parameter.
            const char *change[] = {"",
                                    "insert into tbl_espera_items (id_espera, seq, qty, desc_short, total) values (?, 2, "
                                    "1, 'AGUA', 20)",
                                    "update tbl_espera set b_edit_mode = 1 where id = ?", "",
                                    "update tbl_espera set notas_ = 'SIN SAL' where id = ?"};
            if (meanwhile == 3)
                otherOpens(other, OtherTable);
            else
                qvtest::exec(other.db(), QString::fromLatin1(change[meanwhile]), {id});
        }
        const QString before = floorRows();
        qv::CheckedSave r;
        if (action == 0) {
            r = fl::cancelOnPlan(id, FloorTable, std::nullopt, seen);
        } else if (action == 1) {
            // The target's availability is added to a copy of what was read of the account, so one
            // commit judges both. In case 3 the account itself is unchanged, and only this added
            // condition can refuse the move.
            r = fl::moveToTable(id, QStringLiteral("MESA 701"), OtherTable, QStringLiteral("MESA 702"),
                                qv::ReadCheck(seen).add(fl::tableAvailable(OtherTable)));
        } else {
            // This call works directly on the database handle, so the script lock is taken around
            // it here. The lock ends with the branch, before the queries that verify the result.
            QMutexLocker lock(&dmData->scriptLock());
            r = fl::setAccountNotes(dmData->dbQXV2(), id, QStringLiteral("PARA LLEVAR"), seen);
        }
        RC_ASSERT(r.saved() == saved());
        RC_ASSERT(r.changedMeanwhile() == !saved());
        if (!saved()) {
            RC_ASSERT(floorRows() == before);
        } else if (action == 0) {
            // Cancelling removes the account but does not free the table for the next guests: it
            // is left dirty, to be marked available separately.
            RC_ASSERT(number("select count(*) from tbl_espera where id = ?", {id}) == 0);
            RC_ASSERT(number("select estatus from cat_mesas where id = ?", {FloorTable}) == fl::Sucio);
        } else if (action == 1) {
            // A move keeps the account's id and changes only its table, leaving 701 dirty. That
            // 702 became occupied is verified by checkFloor below.
            RC_ASSERT(number("select id_mesa from tbl_espera where id = ?", {id}) == OtherTable);
            RC_ASSERT(number("select estatus from cat_mesas where id = ?", {FloorTable}) == fl::Sucio);
        } else {
            RC_ASSERT(floorText("select notas_ from tbl_espera where id = ?", {id}) == QStringLiteral("PARA LLEVAR"));
        }
        checkFloor();
        clearFloor();
        checkLedger(m, s);
    }
    void show(std::ostream &os) const override
    {
        os << "StaleAccountMenu(" << MenuAction[action] << " while " << MenuMeanwhile[meanwhile] << ")";
    }
};

inline const char *const SplitMeanwhile[] = {"nothing", "another till cancels one of the line",
                                             "another till adds a round"};

// The equal split, or the transfer of its line to another table's account,
// of a table's account of one line of 3, after another till changed its lines.
struct StaleSplit : Command {
    // Indexes SplitMeanwhile and the change array in run. Both kinds of change must stop both the
    // split and the transfer.
    int meanwhile = choice(3);
    bool transfer = *rc::gen::arbitrary<bool>();
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        floorTable(FloorTable, fl::Disponible);
        floorTable(OtherTable, fl::Disponible);
        const int id = fl::saveAccount({0, QStringLiteral("MESA 701"), 0, {}, 1, FloorTable},
                                       fl::tableAvailable(FloorTable))
                           .id;
        // The second account is opened even for an equal split, which does not use it, so both
        // variants start from the same floor.
        const int target = fl::saveAccount({0, QStringLiteral("MESA 702"), 0, {}, 1, OtherTable},
                                           fl::tableAvailable(OtherTable))
                               .id;
        RC_ASSERT(id > 0 && target > 0);
        // Three units divided between two accounts do not come out in whole units, so the split
        // has to handle a remainder. The check further down asks only that the shares still add up
        // to 3.
        qvtest::exec(dmData->dbQXV2(),
                     QStringLiteral("insert into tbl_espera_items (id_espera, seq, qty, price, tax, total) values (?, "
                                    "1, 3, 10, 0, 30)"),
                     {id});
        const qv::ReadCheck shown = qv::accounts::linesAsRead(dmData->dbQXV2(), id);
        const char *change[] = {"", "update tbl_espera_items set qty = 2, total = 20 where id_espera = ?",
                                "insert into tbl_espera_items (id_espera, seq, qty, price, tax, total) values (?, 2, 1, "
                                "5, 0, 5)"};
        if (meanwhile > 0)
            qvtest::otherTill(QString::fromLatin1(change[meanwhile]), {id});
        // Adds the count of all accounts and the sum of all quantities to floorRows. Those totals
        // reveal a refused split that left an extra account or altered a quantity, such as a line
        // going from 2 to 1, which the line count alone would not show.
        const auto rows = [] {
            return floorRows() + floorText("select '|' || (select count(*) from tbl_espera) || ':' || (select "
                                           "coalesce(sum(qty), 0) from tbl_espera_items) from rdb$database");
        };
        const QString before = rows();
        qv::accounts::Reshape r;
        {
            // Both calls receive the raw database handle, so the script lock is held around them.
            // The inner block releases it before the results are checked.
            QMutexLocker lock(&dmData->scriptLock());
            r = transfer ? qv::accounts::moveLines(dmData->dbQXV2(), id, target, {1}, shown)
                         : qv::accounts::splitEqually(dmData->dbQXV2(), id, 2, QStringLiteral("MESA 701"), -2, shown);
        }
        RC_ASSERT(r.ok == (meanwhile == 0));
        RC_ASSERT(r.changedMeanwhile == (meanwhile != 0));
        if (!r.ok)
            RC_ASSERT(rows() == before);
        else if (transfer)
            RC_ASSERT(number("select count(*) from tbl_espera where id = ?", {id}) == 0 &&
                      number("select estatus from cat_mesas where id = ?", {FloorTable}) == fl::Sucio);
        else
            RC_ASSERT(number("select sum(i.qty) from tbl_espera_items i join tbl_espera t on t.id = i.id_espera where "
                             "t.id_mesa = ?",
                             {FloorTable}) == 3);
        // Checked after refusals too: an account whose edit mark stayed at 1 would look as if a
        // till still had it open. Nothing in this step's setup sets the mark, so one found here
        // comes from the reshape.
        invariant(number("select count(*) from tbl_espera where b_edit_mode = 1 and id_mesa in (701, 702)") == 0,
                  "a split leaves no account held");
        checkFloor();
        clearFloor();
        checkLedger(m, s);
    }
    void show(std::ostream &os) const override
    {
        os << "StaleSplit(" << (transfer ? "transfer" : "equal split") << " while " << SplitMeanwhile[meanwhile] << ")";
    }
};

// A kitchen state chosen for line 1 of an order (or, on the board, for all its
// lines) as they were listed, while another till delivered line 1 or line 2.
struct StaleKitchenState : Command {
    // The value is also bound directly as the seq of the line to deliver, so 1 and 2 must match
    // the lines inserted in run.
    int meanwhile = choice(3); // the line another till delivers, 0 none
    bool board = *rc::gen::arbitrary<bool>(); // the board, else the account's status dialog
    bool all = *rc::gen::arbitrary<bool>();   // the board's "apply to all"
    // Ranges over 0 to 3, and 3 is also what the other till writes. Choosing 3 for a line already
    // delivered elsewhere must still be refused, although the row would end up the same.
    int state = choice(4);
    bool everyLine() const { return board && all; }
    bool saved() const { return meanwhile == 0 || (meanwhile == 2 && !everyLine()); }
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        QSqlDatabase db = dmData->dbQXV2();
        const int id = qv::insertReturning(db,
                                           QStringLiteral("insert into tbl_espera (name, tipo_oper, id_mesa, date_e) "
                                                          "values ('PEDIDO', 0, 0, current_date)"),
                                           {}, QStringLiteral("id"))
                           .toInt();
        // The lines start in states 1 and 0, both different from the delivered state 3, so the
        // other till's update is a real change whichever line it hits.
        for (int seq : {1, 2})
            qvtest::exec(db,
                         QStringLiteral("insert into tbl_espera_items (id_espera, seq, qty, desc_short, total, "
                                        "b_estatus_cocina, b_estatus_existencia) values (?, ?, 1, 'PLATO', 10, ?, 0)"),
                         {id, seq, seq == 1 ? 1 : 0});
        std::vector<std::pair<int, int>> shown;
        if (board) {
            for (const qv::board::BoardLine &l : qv::board::boardLines(db, id, 0, 10))
                if (all || l.seq == 1)
                    shown.emplace_back(l.seq, l.kitchen);
        } else {
            for (const qv::accounts::KitchenLine &l : qv::accounts::kitchenLines(db, id))
                if (l.seq == 1)
                    shown.emplace_back(l.seq, l.state);
        }
        if (meanwhile > 0)
            qvtest::otherTill(QStringLiteral("update tbl_espera_items set b_estatus_cocina = 3 where id_espera = ? and "
                                             "seq = ?"),
                              {id, meanwhile});
        // A null state is shown as -1 so that it cannot be mistaken for state 0, and a line whose
        // state became null would not drop out of the list.
        const auto states = [&] {
            return floorText("select list(s, ',') from (select coalesce(b_estatus_cocina, -1) s from tbl_espera_items "
                             "where id_espera = ? order by seq)",
                             {id});
        };
        const QString before = states();
        qv::CheckedSave r;
        // The board's function takes the database handle and is called under the script lock,
        // whereas the dialog's takes the data module and is called without the lock held here.
        if (board) {
            QMutexLocker lock(&dmData->scriptLock());
            r = qv::board::setKitchenState(db, id, 1, state, all, qv::accounts::kitchenAsShown(id, shown, 0));
        } else {
            r = qv::accounts::setKitchenState(*dmData, id, 1, state, qv::accounts::kitchenAsShown(id, shown));
        }
        RC_ASSERT(r.saved() == saved());
        RC_ASSERT(r.changedMeanwhile() == !saved());
        if (!saved())
            RC_ASSERT(states() == before);
        else
            RC_ASSERT(number("select b_estatus_cocina from tbl_espera_items where id_espera = ? and seq = 1", {id}) ==
                      state);
        if (meanwhile > 0)
            invariant(number("select b_estatus_cocina from tbl_espera_items where id_espera = ? and seq = ?",
                             {id, meanwhile}) == 3,
                      "a line another till delivered stays delivered");
        // The order belongs to no table of the floor (id_mesa 0), so clearFloor would not find it;
        // it is deleted by id, with its lines first.
        qvtest::exec(db, QStringLiteral("delete from tbl_espera_items where id_espera = ?"), {id});
        qvtest::exec(db, QStringLiteral("delete from tbl_espera where id = ?"), {id});
        checkLedger(m, s);
    }
    void show(std::ostream &os) const override
    {
        os << "StaleKitchenState(" << (board ? (all ? "board, all lines" : "board") : "status dialog") << " to "
           << state << " while " << (meanwhile ? "another till delivers line " + std::to_string(meanwhile) : "nothing")
           << ")";
    }
};

inline const char *const BoardMeanwhile[] = {"nothing", "another till moves it on", "another till charges it"};

// A card of the tracking board, sent from "LISTO" or delivered from "ENVIADO",
// after another till moved it on or charged it.
struct StaleBoardMove : Command {
    bool deliver = *rc::gen::arbitrary<bool>();
    int meanwhile = choice(3);
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        QSqlDatabase db = dmData->dbQXV2();
        // The status the card is shown in, and success means exactly one more: sending takes 3 to
        // 4, delivering takes 4 to 5.
        const int shown = deliver ? 4 : 3;
        const int id = qv::insertReturning(db,
                                           QStringLiteral("insert into tbl_espera (name, tipo_oper, id_mesa, "
                                                          "id_estatus_venta) values ('PEDIDO', 0, 0, ?)"),
                                           {shown}, QStringLiteral("id"))
                           .toInt();
        // The first change moves the card to the very status this till is about to write. A send
        // finding 4 instead of 3 must therefore be refused, not reported as its own success.
        // Charging is represented by deleting the order.
        const char *change[] = {"", "update tbl_espera set id_estatus_venta = id_estatus_venta + 1 where id = ?",
                                "delete from tbl_espera where id = ?"};
        if (meanwhile > 0)
            qvtest::otherTill(QString::fromLatin1(change[meanwhile]), {id});
        // The max makes the query return one row even when the order was deleted, which then reads
        // "-". An existing card reads as status and id_repartiror, for example "3:0", with null
        // taken as 0.
        const QString before = floorText("select coalesce(max(id_estatus_venta || ':' || coalesce(id_repartiror, 0)), "
                                         "'-') from tbl_espera where id = ?",
                                         {id});
        // No earlier read is passed in, unlike the other steps, so these functions must themselves
        // tell from the row's status, or its absence, that the card has moved on.
        const qv::CheckedSave r =
            deliver ? qv::cloud::markDelivered(*dmData, id) : qv::cloud::markSent(*dmData, id, 0);
        RC_ASSERT(r.saved() == (meanwhile == 0));
        RC_ASSERT(r.changedMeanwhile() == (meanwhile != 0));
        const QString after = floorText("select coalesce(max(id_estatus_venta || ':' || coalesce(id_repartiror, 0)), "
                                        "'-') from tbl_espera where id = ?",
                                        {id});
        // The colon is part of the comparison so that an expected 4 does not also match a status
        // such as 40. After a refusal the whole text must be equal, including "-" for a deleted
        // order.
        const bool asExpected = r.saved() ? after.startsWith(QString::number(shown + 1) + QLatin1Char(':')) : after == before;
        RC_ASSERT(asExpected);
        qvtest::exec(db, QStringLiteral("delete from tbl_espera where id = ?"), {id});
        checkLedger(m, s);
    }
    void show(std::ostream &os) const override
    {
        os << "StaleBoardMove(" << (deliver ? "delivered" : "sent") << " while " << BoardMeanwhile[meanwhile] << ")";
    }
};

inline const char *const OrderMeanwhile[] = {"nothing", "another till's sale takes it over", "it is cancelled"};

// "Pedidos" loaded into a cash sale, which is charged after another till's
// sale took the same order over, or after it was cancelled.
struct StaleOrderTakeover : Command {
    int meanwhile = choice(3);
    // The upper bounds are exclusive: one or two lines, 1 to 3 units each, priced in steps of 25
    // cents from 0.25 to 99.75.
    std::vector<SoldLine> lines = *rc::gen::container<std::vector<SoldLine>>(
        std::size_t(*rc::gen::inRange(1, 3)),
        rc::gen::build<SoldLine>(rc::gen::set(&SoldLine::qty, rc::gen::inRange(1, 4)),
                                 rc::gen::set(&SoldLine::cents,
                                              rc::gen::map(rc::gen::inRange(1, 400), [](int n) { return 25 * n; }))));
    Sell sale() const { return Sell(false, lines); }
    void apply(Model &m) const override
    {
        // The model gains the sale only when it is expected to be stored; a refused takeover must
        // leave the ledger as it was.
        if (meanwhile == 0)
            sale().apply(m);
    }
    void run(const Model &m, Shop &s) const override
    {
        const int order = otherDocument(2, 0, "116");
        const qv::ReadCheck loaded = qv::checkout::takenAsLoaded(dmData->dbQXV2(), order);
        // The relation -1 cannot be confused with the id of the sale written below. The
        // cancellation changes only id_status and leaves the takeover mark alone, so the check has
        // to cover both columns.
        const char *change[] = {"", "update documents set b_orderprocess = 1, id_docrelacion = -1 where id = ?",
                                "update documents set id_status = 2 where id = ?"};
        if (meanwhile > 0)
            qvtest::otherTill(QString::fromLatin1(change[meanwhile]), {order});
        // Reads as mark/relation/status. If this till's sale is stored with id 55, the order must
        // read "1/55/0".
        const auto mark = [order] {
            return floorText("select coalesce(b_orderprocess, 0) || '/' || coalesce(id_docrelacion, 0) || '/' || "
                             "id_status from documents where id = ?",
                             {order});
        };
        const QString before = mark();
        // The order is attached together with the check taken when it was loaded. Reading it again
        // at this point would hide the other till's change.
        qv::checkout::DocumentInput in = sale().input();
        in.takenOrders = {order};
        in.takenAsLoaded = loaded;
        const qv::checkout::DocumentResult r = qv::checkout::writeDocument(*dmData, in);
        RC_ASSERT(r.ok() == (meanwhile == 0));
        RC_ASSERT(r.changedMeanwhile == (meanwhile != 0));
        if (r.ok()) {
            // Only a stored sale is recorded in the shop; after a refusal there is no document to
            // record.
            Sell::record(s, r.id);
            RC_ASSERT(mark() == QStringLiteral("1/%1/0").arg(r.id));
        } else {
            RC_ASSERT(mark() == before);
        }
        // run receives the model as it was before this command, so the expected ledger comes from
        // applying the command to a copy.
        Model after = m;
        apply(after);
        checkLedger(after, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        os << "StaleOrderTakeover(" << OrderMeanwhile[meanwhile];
        for (const SoldLine &l : lines)
            os << ", x" << l.qty << " at " << l.cents << "c";
        os << ")";
    }
};

// One of the floor plan's windows (a step of its own costs the other areas
// their share of the day).
struct StaleFloor : Command {
    // All three windows' draws are made when the step is built, but only the chosen one runs. The
    // numbering is repeated in run and show, which must agree or a failure would be reported under
    // the wrong window.
    int window = choice(3);
    StaleTableState table;
    StaleAccountMenu menu;
    StaleSplit split;
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        // The casts give the branches one common type: the conditional operator does not convert
        // sibling classes to their shared base by itself.
        const Command &c = window == 0 ? static_cast<const Command &>(table)
                           : window == 1 ? static_cast<const Command &>(menu)
                                         : static_cast<const Command &>(split);
        c.run(m, s);
    }
    void show(std::ostream &os) const override
    {
        window == 0 ? table.show(os) : window == 1 ? menu.show(os) : split.show(os);
    }
};

// The kitchen state of an order's lines, or a card of the tracking board.
struct StaleOrderLines : Command {
    bool kitchen = *rc::gen::arbitrary<bool>();
    StaleKitchenState lines;
    StaleBoardMove card;
    void apply(Model &) const override {}
    // The same flag picks the command here and in show, so the printed step is the one that ran.
    // The command not chosen is drawn but touches nothing.
    void run(const Model &m, Shop &s) const override { kitchen ? lines.run(m, s) : card.run(m, s); }
    void show(std::ostream &os) const override { kitchen ? lines.show(os) : card.show(os); }
};

} // namespace qvsim
