// A table's account moved to another table from the sales editor: the free
// tables its picker listed on this till, one of them chosen while another till
// takes that table, frees another or takes another, then the move made here.
// The move goes only onto a table still free; the floor's tables and accounts
// are the step's own and go when it ends.
#pragma once

#include "stale_floor_commands.h"

namespace qvsim {

// Builds a small floor of four tables with one open account, reads the picker's list, lets a
// second database attachment change the floor, then moves the account using the list that is now
// stale. The expected result depends on which change was made: only the chosen table being taken
// refuses the move, and a refusal must leave the rows as they were. Setup, snapshot, counts and
// cleanup all select tables by the id range 711 to 714, so a table added here also needs those
// ranges widened.
constexpr int MoveFrom = 711, MoveFree[] = {712, 713}, MoveDirty = 714;

// Flattens tables and accounts into one string, so two calls can be compared for equality: table
// 711 in state s holding account 9 contributes 711:s before the bar and 9:711:MESA 711 after it.
// The coalesce is needed because list over no accounts is null, and a null operand would make the
// whole concatenation null.
inline QString moveFloorRows()
{
    return floorText("select (select list(id || ':' || estatus, ',') from cat_mesas where id between 711 and 714) || "
                     "'|' || coalesce((select list(id || ':' || id_mesa || ':' || name, ',') from tbl_espera where "
                     "id_mesa between 711 and 714), '') from rdb$database");
}

inline void clearMoveFloor()
{
    QSqlDatabase db = dmData->dbQXV2();
    // Lines go first because they are found through their account; once the accounts were deleted
    // this subquery would match nothing and the lines would be left orphaned.
    qvtest::exec(db, QStringLiteral("delete from tbl_espera_items where id_espera in (select id from tbl_espera where "
                                    "id_mesa between 711 and 714)"));
    qvtest::exec(db, QStringLiteral("delete from tbl_espera where id_mesa between 711 and 714"));
    qvtest::exec(db, QStringLiteral("delete from cat_mesas where id between 711 and 714"));
}

inline const char *const MoveMeanwhile[] = {"nothing", "another till takes the chosen table",
                                            "another till frees a dirty table", "another till takes the other free table"};

struct StaleTableMove : Command {
    int pick = choice(2);
    int meanwhile = choice(4);
    bool shared = *rc::gen::arbitrary<bool>(); // a sub-account stays on the old table
    StaleTableMove() = default;
    // A fixed case: the given values replace the member initializers, so nothing is drawn from the
    // generator.
    StaleTableMove(int p, int w, bool s) : pick(p), meanwhile(w), shared(s) {}
    // The model stays unchanged because the step removes everything it adds to the floor.
    void apply(Model &) const override {}
    static double state(int mesa) { return number("select estatus from cat_mesas where id = ?", {mesa}); }
    void run(const Model &m, Shop &s) const override
    {
        QSqlDatabase db = dmData->dbQXV2();
        // A failed assertion leaves run before its closing clear, so rows may still be here when
        // the case is run again.
        clearMoveFloor(); // what a refused step of a replayed case left
        floorTable(MoveFrom, fl::Disponible);
        for (int t : MoveFree)
            floorTable(t, fl::Disponible);
        floorTable(MoveDirty, fl::Sucio);
        const fl::PlanSave opened =
            fl::saveAccount({0, QStringLiteral("MESA 711"), 0, {}, 1, MoveFrom}, fl::tableAvailable(MoveFrom));
        RC_ASSERT(opened.saved());
        const int id = opened.id;
        qvtest::exec(db,
                     QStringLiteral("insert into tbl_espera_items (id_espera, seq, qty, desc_short, total) values (?, "
                                    "1, 2, 'SOPA', 100)"),
                     {id});
        if (shared)
            qvtest::exec(db,
                         QStringLiteral("insert into tbl_espera (name, tipo_oper, id_mesa, date_e, cuenta_origen) "
                                        "values ('MESA 711-2', 2, ?, current_date, ?)"),
                         {MoveFrom, id});
        // The picker's list: the free tables, the old one and the dirty one left out.
        std::vector<fl::Table> listed;
        for (const fl::Table &t : fl::pickerTables(db, 2))
            if (t.id >= MoveFrom && t.id <= MoveDirty)
                listed.push_back(t);
        RC_ASSERT(listed.size() == 2u);
        RC_ASSERT(listed[0].id == MoveFree[0] && listed[1].id == MoveFree[1]);
        // With two entries, 1 - pick is the one not chosen: pick 0 moves to 712 and leaves 713 as
        // the other.
        const fl::Table chosen = listed[size_t(pick)], other = listed[size_t(1 - pick)];
        if (meanwhile > 0) {
            // The second attachment lives only in this block, so it is gone before the move
            // starts.
            OtherAttachment till;
            if (meanwhile == 1)
                otherOpens(till, chosen.id);
            else if (meanwhile == 2)
                RC_ASSERT(fl::setTableState(till.db(), MoveDirty, fl::Disponible).saved());
            else
                otherOpens(till, other.id);
        }
        // Taken after the other till's change, so a refused move is compared with the floor that
        // till left, not with the opening one.
        const QString before = moveFloorRows();
        const double accounts = number("select count(*) from tbl_espera where id_mesa between 711 and 714");
        pk::TableMove moved;
        {
            QMutexLocker lock(&dmData->scriptLock());
            moved = pk::transferTable(db, id, chosen.id, chosen.name);
        }
        // Freeing 714 or taking the other table does not touch the chosen one, so the move must
        // still succeed in those cases.
        const bool taken = meanwhile == 1;
        RC_ASSERT(moved == (taken ? pk::TableMove::TableTaken : pk::TableMove::Moved));
        if (taken) {
            RC_ASSERT(moveFloorRows() == before);
        } else {
            RC_ASSERT(number("select id_mesa from tbl_espera where id = ?", {id}) == chosen.id);
            RC_ASSERT(floorText("select name from tbl_espera where id = ?", {id}) == chosen.name);
            RC_ASSERT(state(chosen.id) == fl::Ocupado);
            // The old table stays occupied while the sub-account sits on it; otherwise it is left
            // dirty, not free.
            RC_ASSERT(state(MoveFrom) == (shared ? fl::Ocupado : fl::Sucio));
        }
        invariant(number("select count(*) from tbl_espera where id_mesa between 711 and 714") == accounts &&
                      number("select count(*) from tbl_espera_items where id_espera = ?", {id}) == 1,
                  "a table move loses no account and no line");
        // Sub-accounts carry their parent's id in cuenta_origen and are left out, since they may
        // share a table with another account.
        invariant(number("select count(*) from (select id_mesa from tbl_espera where id_mesa between 711 and 714 and "
                         "coalesce(cuenta_origen, 0) = 0 group by id_mesa having count(*) > 1)") == 0,
                  "no table is held by two accounts");
        invariant(number("select count(*) from cat_mesas t where t.id between 711 and 714 and t.estatus <> 1 and "
                         "exists (select 1 from tbl_espera e where e.id_mesa = t.id)") == 0,
                  "a table with an account is occupied");
        clearMoveFloor();
        checkLedger(m, s);
    }
    void show(std::ostream &os) const override
    {
        os << "StaleTableMove(to the " << (pick == 0 ? "first" : "second") << " free table"
           << (shared ? ", a sub-account left on the old one" : "") << ", while " << MoveMeanwhile[meanwhile] << ")";
    }
};

} // namespace qvsim
