// What goes out on loan and comes back, the cash cut and a few set-up editors,
// opened on one till while another till changes the same rows: container
// deposits refunded or marked replaced, rented goods picked up and rental stock
// put back, jugs filled and their settings saved, the cut's grouping saved, the
// cut read and its mark stored, a print-area printer, a client's agreed
// products and a label template saved. Each command reads as its window does, lets another till
// (a connection of its own) do one of the things it may do meanwhile, or
// nothing, and then commits: on rows changed meanwhile nothing is written and
// the window says so; on rows as read it goes through.
#pragma once

#include "OtherTill.h"
#include "shop_model.h"
#include "stale_commands.h"
#include "accounts/clients/AgreedProducts.h"
#include "accounts/rentals/RentalCalendar.h"
#include "cashier/accounts/PrintAreas.h"
#include "cashier/cashcut/CashCut.h"
#include "cashier/containers/Containers.h"
#include "cashier/jugs/Jugs.h"
#include "core/settings/CashCutGrouping.h"
#include "inventory/labels/Labels.h"
#include "inventory/rentals/RentalPickup.h"

namespace qvsim {

// Each command works on goods of its own, so stock moved by one cannot upset the counts another
// takes. The id also makes the code and barcode: 95 becomes "L95".
constexpr int ContainerProduct = 95, EmptyJug = 96, FullJug = 97, RentedProduct = 98, CutUser = 63,
              AgreedClient = 64;

// A product of its own kind, none of the model's goods, in the state each command starts from.
inline void loanProduct(int id, const char *desc)
{
    // The row is inserted just once per database, with 20 in stock. Later runs find whatever stock
    // earlier ones left, which is why the commands compare against a stock read beforehand and not
    // against 20.
    if (value("select count(*) from products where id = ?", {id}).toInt() == 0)
        qvtest::exec(dmData->dbQXV2(),
                     QStringLiteral("insert into products (id, code, barcode, desc_short, inv_qty, b_activate, id_unit, "
                                    "id_prov, f_virtual) values (?, ?, ?, ?, 20, 1, 1, 1, 0)"),
                     {id, QStringLiteral("L%1").arg(id), QStringLiteral("L%1").arg(id), QString::fromLatin1(desc)});
}

// A document of another till's own with no money on it: a note with container
// deposits, or a rental note (class 1, outside the notes the ledger weighs).
inline int loanDocument(int docClass, const QDate &date)
{
    // All three amounts are zero, so the document itself adds nothing to the ledger that
    // checkLedger weighs at the end of each command. The date given goes to doc_date, while the
    // pick-up date is today in both uses.
    const int id = qv::insertReturning(dmData->dbQXV2(),
                                       QStringLiteral("insert into documents (id_class, id_status, id_client, "
                                                      "id_company, amount_total, amount_saldo, amount_payment, "
                                                      "b_withtarifa, doc_date, date_recoger, time_recoger) values (?, "
                                                      "1, 1, ?, 0, 0, 0, 1, ?, current_date, '10:00:00')"),
                                       {docClass, dmData->FIDCompany, date}, QStringLiteral("id"))
                       .toInt();
    // The number comes from the id, so it is unique and cannot meet a positive document number: id
    // 412 gets number -412. The row must exist first, because the id is known only after the
    // insert.
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("update documents set doc_no = -id where id = ?"), {id});
    return id;
}

// Reads the row again on each call, so the same function gives the figure before a commit and the
// one after it.
inline double stockOf(int product) { return number("select inv_qty from products where id = ?", {product}); }

// Indexed by StaleContainer::meanwhile. The order must stay in step with change[] in run and with
// the cases named in saved(), or show would describe a different case from the one that ran.
inline const char *const ContainerMeanwhile[] = {"nothing", "refunded there", "deposit raised", "container sold"};

// "Devolución de envase" finds a note's deposit of 60 (or "Lista de envase"
// lists an overdue one) while another till refunds or replaces it, raises it,
// or sells the same container; then pays it back (or marks it replaced).
struct StaleContainer : Command {
    int meanwhile = choice(4);
    bool replace = *rc::gen::arbitrary<bool>();
    // Cases 1 and 2 alter the deposit line that was read, so the commit must be refused. Case 3
    // alters just the product's stock, which is no part of what the window showed, so the commit
    // still goes through.
    bool saved() const { return meanwhile == 0 || meanwhile == 3; }
    void apply(Model &m) const override
    {
        // A refund that goes through hands 60 back from the till. Marking a container replaced
        // pays nothing out, and a refused commit leaves the model as it was.
        if (!replace && saved())
            m.cashOut += Currency::fromUnits(60);
    }
    void run(const Model &m, Shop &s) const override
    {
        loanProduct(ContainerProduct, "ENVASE");
        // The overdue case dates its note 60 days back to agree with the state Vencido stored on
        // its line; a plain refund uses a note of today.
        const int doc = loanDocument(0, QDate::currentDate().addDays(replace ? -60 : 0));
        // One container at 60, with b_tarifa_prestamo holding the state of the deposit. This is
        // the column both the other till and the commit under test change.
        qvtest::exec(dmData->dbQXV2(),
                     QStringLiteral("insert into documents_parts (id_doc, seq, id_prod, qty, desc_short, precio_real, "
                                    "total, b_prestamo_p, b_tarifa_prestamo, qty_pagado) values (?, 1, ?, 1, 'ENVASE', "
                                    "60, 60, 1, ?, 0)"),
                     {doc, ContainerProduct, replace ? qv::cashier::Vencido : qv::cashier::Pendiente});
        std::vector<qv::cashier::ContainerLine> shown;
        if (replace) {
            // The list covers overdue deposits of other notes too. A run refused after the deposit
            // was raised leaves its line overdue, so the line is picked out by its own note.
            for (const qv::cashier::ContainerLine &l :
                 qv::cashier::containersInState(dmData->dbQXV2(), qv::cashier::Vencido))
                if (l.idDoc == doc)
                    shown.push_back(l);
        } else {
            shown = qv::cashier::pendingContainers(dmData->dbQXV2(), dmData->FIDCompany,
                                                   value("select doc_no from documents where id = ?", {doc}).toInt());
        }
        // The line is read before the other till acts, and this same copy is handed to the commit
        // later. Reading it again in between would leave nothing stale to test.
        RC_ASSERT(shown.size() == 1u);
        // Every statement takes the note's id as its one value, even the sale, which finds the
        // product through the note's line. Entry 0 is a filler that is not run. The state written
        // in entry 1 follows the path: 2 when replacing, 1 when refunding.
        const char *change[] = {"",
                                replace ? "update documents_parts set b_tarifa_prestamo = 2 where id_doc = ?"
                                        : "update documents_parts set b_tarifa_prestamo = 1 where id_doc = ?",
                                "update documents_parts set total = 90, precio_real = 90 where id_doc = ?",
                                "update products set inv_qty = inv_qty - 1 where id = (select first 1 id_prod from "
                                "documents_parts where id_doc = ?)"};
        if (meanwhile > 0)
            qvtest::otherTill(QString::fromLatin1(change[meanwhile]), {doc});
        // The starting figures are taken after the other till has acted, so its own change is not
        // counted as ours. With 20 in stock and one sold there, this reads 19 and a refund must
        // give 20.
        const double stockLeft = stockOf(ContainerProduct);
        const int movesLeft = value("select count(*) from tbl_fondocaja").toInt();
        // State and total are joined into one text, so a single comparison shows that a refused
        // commit touched neither of them.
        const QString lineLeft =
            value("select b_tarifa_prestamo || '/' || total from documents_parts where id_doc = ?", {doc}).toString();
        if (replace) {
            const qv::SaveOutcome r = qv::cashier::markReplaced(*dmData, shown[0]);
            RC_ASSERT(r == (saved() ? qv::SaveOutcome::Saved : qv::SaveOutcome::ChangedMeanwhile));
        } else {
            const qv::cashier::Refund r = qv::cashier::refundContainers(*dmData, doc, shown);
            RC_ASSERT(r.ok == saved());
            // A refusal must be reported as a change made meanwhile, not as some other failure, so
            // the two flags have to be opposites.
            RC_ASSERT(r.changedMeanwhile == !saved());
            if (r.ok)
                RC_ASSERT(r.amount == Currency::fromUnits(60));
        }
        if (saved()) {
            // The container comes back into stock on both paths, whether its deposit was refunded
            // or it was marked replaced.
            RC_ASSERT(stockOf(ContainerProduct) == stockLeft + 1);
            RC_ASSERT(value("select b_tarifa_prestamo from documents_parts where id_doc = ?", {doc}).toInt() ==
                      (replace ? qv::cashier::Repuesto : qv::cashier::Devuelto));
        } else {
            // After a refusal the other till's work must stand as it left it: a deposit raised to
            // 90 stays at 90, and no container is added to stock.
            RC_ASSERT(stockOf(ContainerProduct) == stockLeft);
            RC_ASSERT(value("select b_tarifa_prestamo || '/' || total from documents_parts where id_doc = ?", {doc})
                          .toString() == lineLeft);
        }
        // Just a completed refund adds a cash movement, and exactly one. A replacement or a
        // refusal must leave the count alone.
        RC_ASSERT(value("select count(*) from tbl_fondocaja").toInt() == movesLeft + (saved() && !replace ? 1 : 0));
        // The model passed in is the state before the command and is const, so the expected effect
        // is applied to a copy and the ledger is checked against that.
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override
    {
        os << "StaleContainer(" << (replace ? "marked replaced" : "refunded") << " while "
           << ContainerMeanwhile[meanwhile] << ")";
    }
};

// Indexed by StaleRental::meanwhile. Entry 3 has a meaning on the pick-up path alone, since a row
// of pending stock belongs to no note here.
inline const char *const RentalMeanwhile[] = {"nothing", "taken there", "quantity changed", "note cancelled",
                                              "product sold"};

// "Pendientes para pasar a recoger" lists 2 rented units (or "Inventario
// pendiente" lists 2 units left pending) while another till takes them back
// first, changes the quantity, cancels the note or sells the product; then
// marks them back in stock.
struct StaleRental : Command {
    int meanwhile = choice(5);
    // Chooses between two separate routes back into stock: a row of tbl_inventario_x_actualizar
    // when true, a rented line on a note when false.
    bool pendingStock = *rc::gen::arbitrary<bool>();
    // Selling the product changes its stock but not the listed row, so case 4 goes through. Case 3
    // cancels a note; with pending stock nothing is run for it, so the commit is expected to
    // succeed there and to be refused for a pick-up.
    bool saved() const { return meanwhile == 0 || meanwhile == 4 || (pendingStock && meanwhile == 3); }
    // Putting rented goods back moves no money, so the model stays as it is and run checks the
    // ledger against m directly.
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        loanProduct(RentedProduct, "ANDAMIO");
        const char *sold = "update products set inv_qty = inv_qty - 1 where id = ?";
        // Filled in by both branches after the other till has acted, then used by the one stock
        // check they share at the end, as both put back 2 units.
        double stockLeft = 0;
        if (pendingStock) {
            const int row = qv::insertReturning(dmData->dbQXV2(),
                                                QStringLiteral("insert into tbl_inventario_x_actualizar (id_producto, "
                                                               "qty, desc_, b_finalizado) values (?, 2, 'ANDAMIO', 0)"),
                                                {RentedProduct}, QStringLiteral("id"))
                                .toInt();
            qv::acct::PendingStock listed;
            // The list is per product, and a run refused over a changed quantity leaves its row
            // open, so older rows can appear here. If ours is missing, listed keeps its default id
            // and the assertion below fails.
            for (const qv::acct::PendingStock &p : qv::acct::pendingStock(dmData->dbQXV2(), RentedProduct))
                if (p.id == row)
                    listed = p;
            RC_ASSERT(listed.id == row);
            const char *change[] = {"", "update tbl_inventario_x_actualizar set b_finalizado = 1 where id = ?",
                                    "update tbl_inventario_x_actualizar set qty = 3 where id = ?", "", sold};
            // The sale is handled apart because its value is the product's id, while the other
            // statements take the id of the pending row.
            if (meanwhile == 4)
                qvtest::otherTill(QString::fromLatin1(sold), {RentedProduct});
            else if (meanwhile > 0 && meanwhile != 3)
                qvtest::otherTill(QString::fromLatin1(change[meanwhile]), {row});
            stockLeft = stockOf(RentedProduct);
            const qv::acct::ApplyOutcome r = qv::acct::applyPendingStock(*dmData, RentedProduct, listed, 1);
            RC_ASSERT(r == (saved() ? qv::acct::ApplyOutcome::Applied : qv::acct::ApplyOutcome::ChangedMeanwhile));
            // The row ends up closed if either till closed it. After a changed quantity it must
            // still be open, so that the 3 units can be added later from a fresh list.
            RC_ASSERT(value("select b_finalizado from tbl_inventario_x_actualizar where id = ?", {row}).toInt() ==
                      (saved() || meanwhile == 1 ? 1 : 0));
        } else {
            const int doc = loanDocument(1, QDate::currentDate());
            const int part = qv::insertReturning(dmData->dbQXV2(),
                                                 QStringLiteral("insert into documents_parts (id_doc, seq, id_prod, "
                                                                "qty, desc_short, b_renta_activa, qty_pagado) values "
                                                                "(?, 1, ?, 2, 'ANDAMIO', 1, 0)"),
                                                 {doc, RentedProduct}, QStringLiteral("id"))
                                 .toInt();
            qv::inventory::PickupLine listed;
            // Lines still out from earlier refused runs may be listed as well, so the one just
            // inserted is found by its id.
            for (const qv::inventory::PickupLine &l : qv::inventory::pickupLines(dmData->dbQXV2(), std::nullopt))
                if (l.id == part)
                    listed = l;
            RC_ASSERT(listed.id == part);
            switch (meanwhile) {
            // The other till's return is done in full, both the flag and the stock. From 20 units
            // the stock becomes 22 and must stay there; a second return accepted here would make
            // it 24.
            case 1:
                qvtest::otherTill(QStringLiteral("update documents_parts set b_renta_activa = 0 where id = ?"), {part});
                qvtest::otherTill(QStringLiteral("update products set inv_qty = inv_qty + 2 where id = ?"),
                                  {RentedProduct});
                break;
            // The window listed 2 units and the line now says 3, so the pick-up is refused and
            // neither quantity is put back.
            case 2:
                qvtest::otherTill(QStringLiteral("update documents_parts set qty = 3 where id = ?"), {part});
                break;
            // The change is on the note and the line keeps its values, so comparing the line alone
            // would not reveal it; the pick-up has to take account of the note's status as well.
            case 3:
                qvtest::otherTill(QStringLiteral("update documents set id_status = 2 where id = ?"), {doc});
                break;
            // Adding to stock has to build on the current figure, not on an earlier one: 20 less
            // the one sold is 19, and the pick-up must give 21.
            case 4:
                qvtest::otherTill(QString::fromLatin1(sold), {RentedProduct});
                break;
            }
            stockLeft = stockOf(RentedProduct);
            const int returnsLeft = value("select count(*) from documents_devueltos").toInt();
            const qv::inventory::PickupOutcome r = qv::inventory::markPickedUp(*dmData, listed, 1);
            RC_ASSERT(r == (saved() ? qv::inventory::PickupOutcome::Marked
                                    : qv::inventory::PickupOutcome::ChangedMeanwhile));
            // A pick-up that goes through records one return in documents_devueltos, and a refused
            // one records none.
            RC_ASSERT(value("select count(*) from documents_devueltos").toInt() == returnsLeft + (saved() ? 1 : 0));
            // The rental flag is cleared if either till took the goods back. After a changed
            // quantity or a cancelled note it must still be set.
            RC_ASSERT(value("select b_renta_activa from documents_parts where id = ?", {part}).toInt() ==
                      (saved() || meanwhile == 1 ? 0 : 1));
        }
        RC_ASSERT(stockOf(RentedProduct) == stockLeft + (saved() ? 2 : 0));
        checkLedger(m, s);
    }
    void show(std::ostream &os) const override
    {
        // Case 3 runs nothing on the pending stock path, so it is printed as "nothing" to keep a
        // failing case's description true.
        os << "StaleRental(" << (pendingStock ? "pending stock added" : "picked up") << " while "
           << (pendingStock && meanwhile == 3 ? "nothing" : RentalMeanwhile[meanwhile]) << ")";
    }
};

// Indexed by StaleJugs::meanwhile, in the same order as change[] in run.
inline const char *const JugMeanwhile[] = {"nothing", "commission changed", "taken out of the module",
                                           "an empty sold"};

// "Configurar botellones" lists an empty jug (or its settings editor is open)
// while another till changes its commission, takes it out of the module or
// sells one; then fills 2 jugs (or saves a commission of 4).
struct StaleJugs : Command {
    int meanwhile = choice(4);
    bool settings = *rc::gen::arbitrary<bool>();
    // Filling does not depend on the commission, so a new one does not stop it, but a settings
    // save would overwrite it and is refused. Taking the jug out of the module stops both; selling
    // an empty stops neither.
    bool saved() const { return meanwhile == 0 || meanwhile == 3 || (!settings && meanwhile == 1); }
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        loanProduct(EmptyJug, "GARRAFON VACIO");
        loanProduct(FullJug, "GARRAFON LLENO");
        // These columns are set again on every run, because an earlier one may have left the
        // commission at 2 or 4 or taken the jug out of the module. id_botella_llena ties the empty
        // jug to the full one whose stock a fill raises.
        qvtest::exec(dmData->dbQXV2(),
                     QStringLiteral("update products set b_favoritos = 1, b_tipo_botellones = 0, id_botella_llena = ?, "
                                    "comision_botellon = 1 where id = ?"),
                     {FullJug, EmptyJug});
        qvtest::exec(dmData->dbQXV2(),
                     QStringLiteral("update products set b_favoritos = 1, b_tipo_botellones = 1 where id = ?"), {FullJug});
        qv::MemoryTable empties;
        RC_ASSERT(qv::cashier::loadEmptyJugs(*dmData, empties));
        // Both reads are made before the other till writes, whichever window is going to commit.
        // This one goes back to saveJugSettings as the state its editor started from.
        const auto read = qv::cashier::readJugSettings(*dmData, EmptyJug);
        RC_ASSERT(read.has_value());
        const char *change[] = {"", "update products set comision_botellon = 2 where id = ?",
                                "update products set b_favoritos = 0 where id = ?",
                                "update products set inv_qty = inv_qty - 1 where id = ?"};
        if (meanwhile > 0)
            qvtest::otherTill(QString::fromLatin1(change[meanwhile]), {EmptyJug});
        const double emptiesLeft = stockOf(EmptyJug), fullsLeft = stockOf(FullJug);
        // The commission is read after the other till's change, so a refused save is held to what
        // that till left: 2 if it changed the commission, 1 if it took the jug out.
        const Currency commissionLeft = amount("select comision_botellon from products where id = ?", {EmptyJug});
        if (settings) {
            // The other values repeat what was stored above, which leaves the commission, going
            // from 1 to 4, as the one real edit.
            const qv::CheckedSave r =
                qv::cashier::saveJugSettings(*dmData, EmptyJug, *read, {1, 0, FullJug, Currency::fromUnits(4)});
            RC_ASSERT(r.saved() == saved());
            RC_ASSERT(r.changedMeanwhile() == !saved());
            RC_ASSERT(amount("select comision_botellon from products where id = ?", {EmptyJug}) ==
                      (saved() ? Currency::fromUnits(4) : commissionLeft));
            RC_ASSERT(stockOf(EmptyJug) == emptiesLeft);
        } else {
            const qv::cashier::JugFill r = qv::cashier::fillJugs(*dmData, EmptyJug, 2);
            RC_ASSERT(r.done == saved());
            RC_ASSERT(r.changedMeanwhile == !saved());
            // A fill moves jugs from one product to the other, so both stocks must change by the
            // same 2 or not at all. After an empty is sold from 20, the empties go from 19 to 17.
            RC_ASSERT(stockOf(EmptyJug) == emptiesLeft - (saved() ? 2 : 0));
            RC_ASSERT(stockOf(FullJug) == fullsLeft + (saved() ? 2 : 0));
        }
        // Another day's fill finds empties again.
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update products set inv_qty = 20 where id = ?"), {EmptyJug});
        checkLedger(m, s);
    }
    void show(std::ostream &os) const override
    {
        os << "StaleJugs(" << (settings ? "settings saved" : "2 filled") << " while " << JugMeanwhile[meanwhile] << ")";
    }
};

// Indexed by StaleCut::meanwhile and matched by the case labels of the switch in run.
inline const char *const CutMeanwhile[] = {"nothing", "a cash sale of 40", "a grouping switched",
                                           "the user's cut mark stored"};

// The cash cut of the day read while another till sells for cash, switches
// the cut's grouping the settings window has open, or stores the user's cut
// mark: the cut read in one snapshot agrees with itself and, once read again,
// with the ledger; the grouping and the mark are saved only over rows as read.
struct StaleCut : Command {
    int meanwhile = choice(4);
    void apply(Model &m) const override
    {
        // The other till's sale stands whatever happens to the saves here, so its 40 belongs in
        // the model whenever case 1 is drawn.
        if (meanwhile == 1)
            m.otherMoney += Currency::fromUnits(40);
    }
    void run(const Model &m, Shop &s) const override
    {
        if (value("select count(*) from cat_employees where id = ?", {CutUser}).toInt() == 0)
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into cat_employees (id, name, username) values (?, 'CORTE', 'corte')"),
                         {CutUser});
        const QDate today = QDate::currentDate();
        qv::cashcut::Filter day = qv::cashcut::periodOf(today, today, false, {}, {});
        // Runs the query again on each call and adds up the results, starting from zero. Calling
        // it twice inside the snapshot and once after it is what shows whether the reading moved.
        const auto cutOf = [&] {
            Currency cut;
            for (const qv::cashcut::ResumenRow &r : qv::cashcut::resumenRows(dmData->dbQXV2(), day, false))
                cut += r.resultado();
            return cut;
        };
        // The detail rows are counted by walking them, since QSqlQuery::size() returns -1 with
        // drivers that cannot report a size.
        const auto detailOf = [&] {
            const qv::SqlStatement cuts = qv::cashcut::cutsSql(day, {});
            QSqlQuery q = qv::run(dmData->dbQXV2(), cuts.sql, cuts.values);
            int n = 0;
            while (q.next())
                ++n;
            return n;
        };
        std::vector<qv::config::CutGroupingRow> grouping = qv::config::listCutGroupings(dmData->dbQXV2());
        RC_ASSERT(!grouping.empty());
        // Switches the first grouping, 1 to 0 or 0 to 1, in memory alone. It is not saved until
        // the other till has had its turn.
        grouping[0].activo = grouping[0].activo == 1 ? 0 : 1;
        grouping[0].changed = true;
        // Taken before the other till can store a mark. storeCutMark gets this earlier reading,
        // which is how it can tell that a mark has appeared since.
        const qv::ReadCheck marks = qv::cashcut::cutMarksRead(dmData->dbQXV2(), today, CutUser);
        Currency cut;
        int detail = 0;
        {
            // The snapshot lasts until the end of this block. The other till commits inside it,
            // and the saves come after it, so they are made against the rows as they stand by
            // then.
            const qv::cashcut::CutSnapshot snapshot(*dmData);
            RC_ASSERT(snapshot.active());
            cut = cutOf();
            detail = detailOf();
            switch (meanwhile) {
            // The note and its payment go in through one statement, so no reading can find one
            // without the other. Both carry 40 and nothing is left owing.
            case 1:
                // The other till's sale, whole: its note and its cash payment.
                qvtest::otherTill(QStringLiteral(
                    "execute block as declare doc integer; begin "
                    "insert into documents (id_class, id_status, id_client, id_metodopago, amount_total, amount_saldo, "
                    "amount_payment, doc_date, id_user) values (0, 1, 1, 1, 40, 0, 40, current_date, 1) "
                    "returning id into :doc; "
                    "update documents set doc_no = -:doc where id = :doc; "
                    "insert into documents_cred_payment (id_doc, monto, fecha, hora, id_user, id_formapago, st_pago, "
                    "status) values (:doc, 40, current_date, current_time, 1, 0, 0, 1); end"));
                break;
            // The other till flips the same grouping, so it arrives at the very value this window
            // is about to save. The save must still be refused, because the row is no longer as it
            // was read.
            case 2:
                qvtest::otherTill(QStringLiteral("update tbl_agrupacion_corte set activo = 1 - activo where id = ?"),
                                  {grouping[0].loadedId});
                break;
            // A mark for the same user and day, which is what the reading held in marks has to
            // notice.
            case 3:
                qvtest::otherTill(QStringLiteral("insert into tbl_cutcash (date_, last_cut, id_user) values "
                                                 "(current_date, '06:00:00', ?)"),
                                  {CutUser});
                break;
            }
            // The total and the detail must repeat exactly, although the other till has committed
            // by now: a cut of 500 stays 500 here even with a new sale of 40.
            RC_ASSERT(cutOf() == cut);
            RC_ASSERT(detailOf() == detail);
        }
        const int activeLeft = value("select activo from tbl_agrupacion_corte where id = ?", {grouping[0].loadedId}).toInt();
        const qv::CheckedSave grouped = qv::config::saveCutGroupings(*dmData, grouping, {});
        RC_ASSERT(grouped.saved() == (meanwhile != 2));
        RC_ASSERT(grouped.changedMeanwhile() == (meanwhile == 2));
        RC_ASSERT(value("select activo from tbl_agrupacion_corte where id = ?", {grouping[0].loadedId}).toInt() ==
                  (meanwhile == 2 ? activeLeft : grouping[0].activo));
        // Counts the user's marks of all days, including one just stored by the other till, so the
        // check below looks at the difference and not at a fixed number.
        const int marksLeft = value("select count(*) from tbl_cutcash where id_user = ?", {CutUser}).toInt();
        const qv::CheckedSave marked = qv::cashcut::storeCutMark(*dmData, marks, today, QTime(23, 0), CutUser);
        RC_ASSERT(marked.saved() == (meanwhile != 3));
        RC_ASSERT(value("select count(*) from tbl_cutcash where id_user = ?", {CutUser}).toInt() ==
                  marksLeft + (meanwhile == 3 ? 0 : 1));
        // With the snapshot closed, the same reading must now include the other till's 40, and be
        // unchanged in the other cases.
        RC_ASSERT(cutOf() == cut + (meanwhile == 1 ? Currency::fromUnits(40) : Currency()));
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override { os << "StaleCut(while " << CutMeanwhile[meanwhile] << ")"; }
};

inline const char *const SetupMeanwhile[] = {"nothing", "the same row saved there", "another row saved there"};

// Three editors of a business's set-up open while another till saves the same
// row, or another one: a user's print-area printer, a client's agreed
// products, a label template in its designer. Each saves only over what it read.
struct StaleSetup : Command {
    int meanwhile = choice(3);
    int editor = choice(3); // 0 print area, 1 agreed products, 2 label template
    // This holds for all three editors: a change to the same row refuses the save, while a change
    // to a neighbouring row of the same table must not.
    bool saved() const { return meanwhile != 1; }
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        // The same values are bound to the count and to the insert, so both statements must take
        // the id as their one parameter.
        const auto ensure = [](const QString &count, const QString &insert, const QVariantList &v) {
            if (value(count, v).toInt() == 0)
                qvtest::exec(dmData->dbQXV2(), insert, v);
        };
        if (editor == 0) {
            ensure(QStringLiteral("select count(*) from cat_employees where id = ?"),
                   QStringLiteral("insert into cat_employees (id, name, username) values (?, 'CORTE', 'corte')"),
                   {CutUser});
            ensure(QStringLiteral("select count(*) from cat_print_area where id = ?"),
                   QStringLiteral("insert into cat_print_area (id, name, print_name, print_name2) values (?, "
                                  "'COCINA', 'cocina', 'cocina2')"),
                   {1});
            ensure(QStringLiteral("select count(*) from cat_print_area where id = ?"),
                   QStringLiteral("insert into cat_print_area (id, name, print_name, print_name2) values (?, "
                                  "'BARRA', 'barra', 'barra2')"),
                   {2});
            // The table is emptied so that each area has exactly one assignment, which lets the
            // row be looked up below by its area alone.
            qvtest::exec(dmData->dbQXV2(), QStringLiteral("delete from tbl_app_pinteruser"));
            // Area 1 goes to CutUser and is the row being edited. Area 2 goes to user 1 and is
            // there for the other till to change in case 2.
            for (int area : {1, 2})
                RC_ASSERT(qv::accounts::saveAssignment(*dmData, 0, {area, area == 1 ? CutUser : 1, 0}).outcome ==
                          qv::accounts::SaveOutcome::Saved);
            const int id = value("select id from tbl_app_pinteruser where id_area = 1").toInt();
            // The row as the window loaded it. It is passed to the save as the state to compare
            // with, so it has to be read before the other till writes.
            const qv::accounts::AssignmentRow loaded = qv::accounts::readAssignment(dmData->dbQXV2(), id);
            const char *change[] = {"", "update tbl_app_pinteruser set no_printer = 1 where id_area = 1",
                                    "update tbl_app_pinteruser set no_printer = 1 where id_area = 2"};
            if (meanwhile > 0)
                qvtest::otherTill(QString::fromLatin1(change[meanwhile]));
            const qv::accounts::AssignmentSave r = qv::accounts::saveAssignment(*dmData, id, {1, CutUser, 1}, loaded);
            RC_ASSERT(r.outcome == (saved() ? qv::accounts::SaveOutcome::Saved
                                            : qv::accounts::SaveOutcome::ChangedMeanwhile));
        } else if (editor == 1) {
            ensure(QStringLiteral("select count(*) from cat_clients where id = ?"),
                   QStringLiteral("insert into cat_clients (id, name, b_main) values (?, 'CLIENTE CON LISTA', 0)"),
                   {AgreedClient});
            qvtest::exec(dmData->dbQXV2(), QStringLiteral("delete from cat_clients_prods"));
            // Two clients get the same product at 10. The second client's row gives the other till
            // something to change that this window did not read.
            for (int client : {AgreedClient, 1})
                qvtest::exec(dmData->dbQXV2(),
                             QStringLiteral("insert into cat_clients_prods (id_cliente, id_producto, precio_neto, seq) "
                                            "values (?, ?, 10, 0)"),
                             {client, PlainProduct});
            // The check is taken before the rows are loaded, so a write falling between the two
            // would show up as a change at the save and not slip by unnoticed.
            const qv::ReadCheck loaded = qv::acct::agreedProductsAsLoaded(dmData->dbQXV2(), AgreedClient);
            std::vector<qv::acct::AgreedProduct> rows =
                qv::acct::loadAgreedProducts(dmData->dbQXV2(), AgreedClient);
            RC_ASSERT(rows.size() == 1u);
            rows[0].precioNeto = Currency::fromUnits(9);
            // Both statements bind the same client. With the table emptied beforehand, "<>"
            // reaches just the row of client 1.
            const char *change[] = {"", "update cat_clients_prods set precio_neto = 12 where id_cliente = ?",
                                    "update cat_clients_prods set precio_neto = 12 where id_cliente <> ?"};
            if (meanwhile > 0)
                qvtest::otherTill(QString::fromLatin1(change[meanwhile]), {AgreedClient});
            const qv::CheckedSave r = qv::acct::saveAgreedProducts(*dmData, AgreedClient, rows, false, loaded);
            RC_ASSERT(r.saved() == saved());
            RC_ASSERT(r.changedMeanwhile() == !saved());
            // The price ends at 9 if the save went through, or at the other till's 12 if it was
            // refused; the original 10 in either case would mean a write was lost.
            RC_ASSERT(amount("select precio_neto from cat_clients_prods where id_cliente = ?", {AgreedClient}) ==
                      (saved() ? Currency::fromUnits(9) : Currency::fromUnits(12)));
        } else {
            const std::vector<qv::inventory::TemplateRow> templates = qv::inventory::templatesOfTag(dmData->dbQXV2(), 2);
            // Two templates are needed: the first is edited here, and the second is the one the
            // other till changes in case 2.
            RC_ASSERT(templates.size() >= 2u);
            QByteArray asRead = qv::inventory::templateXml(dmData->dbQXV2(), templates[0].id);
            // Case 2 aims at the second template. Case 1 aims at the first; for case 0 the id is
            // worked out but not used.
            const int changed = meanwhile == 2 ? templates[1].id : templates[0].id;
            // Another design each time: writing again what the template already holds changes nothing.
            static int designs = 0;
            const QByteArray theirs = "<report name=\"otra\" n=\"" + QByteArray::number(++designs) + "\"/>";
            if (meanwhile > 0)
                qvtest::otherTill(QStringLiteral("update reports set report = ? where id = ?"),
                                  {QString::fromUtf8(theirs), changed});
            QString error;
            // This design is the same on every run, so the template may hold it already from an
            // earlier save. Storing it must then still count as a success.
            const QByteArray mine("<report name=\"mio\"/>");
            RC_ASSERT(qv::inventory::storeDesignedTemplate(*dmData, templates[0].id, mine, asRead, &error) == saved());
            // A refused save must leave the other till's design in place. In case 2 that design
            // went into the second template, so the first one must hold ours.
            RC_ASSERT(qv::inventory::templateXml(dmData->dbQXV2(), templates[0].id) ==
                      (saved() ? mine : theirs));
            if (!saved())
                RC_ASSERT(error == qv::ChangedMeanwhileMessage);
        }
        checkLedger(m, s);
    }
    void show(std::ostream &os) const override
    {
        // In the order of the values of editor, the same order as the branches in run.
        const char *editors[] = {"print-area printer", "agreed products", "label template"};
        os << "StaleSetup(" << editors[editor] << " while " << SetupMeanwhile[meanwhile] << ")";
    }
};

} // namespace qvsim
