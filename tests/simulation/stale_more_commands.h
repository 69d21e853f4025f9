// More windows opened on one till, their rows changed on another, committed on
// the first: an expense, a price list, a vehicle and a vehicle-part association,
// the mail account, the main list's cancel of a note and a batch of payments.
// Each reads as its window does, lets another till change the rows it writes
// (or something else, or nothing) and commits; a commit over a change writes
// nothing and says so in the program's words.
#pragma once

#include "stale_commands.h"
#include "accounts/expenses/ExpenseDocument.h"
#include "accounts/payments/BatchPayments.h"
#include "cloud/mail/MailAccount.h"
#include "main/documents/DocumentCancel.h"
#include "products/workshop/Associations.h"
#include "products/workshop/Vehicles.h"

#include <functional>

namespace qvsim {

// Each command inserts its own row under these ids when it is missing and reuses it afterwards.
// The vehicle command's SQL spells 65 and 66 out as literals, so a new value for VehicleClient or
// OtherVehicleClient must be carried into that text too.
constexpr int CancelledProduct = 82, BatchClient = 63, EditedPriceList = 2, VehicleClient = 65, OtherVehicleClient = 66;

// A save that refuses with its message, as the check's outcome.
inline qv::CheckedSave outcomeOf(bool saved, const QString &error)
{
    // A change made meanwhile is told from other refusals only by comparing the error with
    // ChangedMeanwhileMessage, so a save that words it differently comes out as Failed. When saved
    // is true the error text does not affect the outcome, but it is still passed along.
    return {saved ? qv::SaveOutcome::Saved
                  : error == qv::ChangedMeanwhileMessage ? qv::SaveOutcome::ChangedMeanwhile : qv::SaveOutcome::Failed,
            error};
}

// Printed by show with meanwhile as the index, so the order here must match the statements in run.
// The same holds for the other name lists below.
inline const char *const ExpenseMeanwhile[] = {"nothing", "bill number changed", "a line's amount changed"};

// "Gastos": an expense of two lines open in its editor while another till
// changes its bill number or a line; the save changes its notes. It is dated a
// month back, out of the day's cash cut.
struct StaleExpenseEdit : Command {
    // Picks both the name in ExpenseMeanwhile and the statement in run. Adding a case means
    // extending the draw and both arrays together.
    int meanwhile = choice(3);
    // The upper bound is exclusive, so the draw is 0 to 999. The notes text is built from it and
    // compared with the stored one after a save.
    int note = *rc::gen::inRange(0, 1000);
    // Neither the save nor the other till's change alters the model here, so run hands checkLedger
    // the same model it was given.
    void apply(Model &) const override {}
    // Sets up the expense if there is none, reads it as the editor would, then passes the other
    // till's statement and the save to commitAfter. The header and the read check must both be
    // taken before that call, or the save would start from the changed row and there would be
    // nothing stale to detect.
    void run(const Model &m, Shop &s) const override
    {
        namespace ex = qv::acct::expenses;
        // Takes the newest expense, so later runs edit the one an earlier run left. The coalesce
        // turns an empty table into 0, which is the signal to create one.
        int id = value("select coalesce(max(id), 0) from documents_out").toInt();
        if (id == 0) {
            // The lines are put before their expense has an id, and saveExpense with id 0 then
            // creates the expense. Clearing first keeps lines left from before out of the two
            // added here.
            RC_ASSERT(ex::clearLines(*dmData));
            for (const char *amount : {"100", "49.50"}) {
                ex::ExpenseLine l;
                l.idType = 1;
                l.amount = qvtest::money(amount);
                l.pmtDate = QDate::currentDate().addMonths(-1);
                RC_ASSERT(ex::putLine(*dmData, l) > 0);
            }
            ex::ExpenseHeader h;
            h.idProv = 1;
            h.idPmtMtd = 1;
            h.billNo = QStringLiteral("A-77");
            h.docDate = QDate::currentDate().addMonths(-1);
            id = ex::saveExpense(*dmData, 0, h).id;
            RC_ASSERT(id > 0);
        }
        std::optional<ex::ExpenseHeader> h = ex::loadExpense(*dmData, id);
        RC_ASSERT(h.has_value());
        // The check stands for the expense as it was read and goes into saveExpense next to the
        // edited header. Only the notes of that header differ from what was loaded.
        const qv::ReadCheck loaded = ex::expenseAsLoaded(dmData->dbQXV2(), id);
        h->notes = QStringLiteral("REVISADO %1").arg(note);
        // The bill number alternates so that each run really changes it: A-77 becomes B-1, then
        // B-2, then B-1 again. A fixed value would be no change the second time. The amount update
        // reaches every line of the expense, so 100 and 49.50 become 101 and 50.50 and the sum
        // moves from 149.50 to 151.50.
        const char *other[] = {"", "update documents_out set bill_no = iif(bill_no = 'B-1', 'B-2', 'B-1') where id = ?",
                               "update documents_out_detail set amount = amount + 1 where id_doc = ?"};
        // One text covers what the other till may change and what the save writes. The coalesce is
        // needed because in SQL a null joined to a string makes the whole result null, and an
        // expense without notes would then hide every other column.
        const QString row = QStringLiteral("select o.bill_no || '/' || coalesce(o.notes, '') || '/' || (select "
                                           "count(*) || '/' || sum(d.amount) from documents_out_detail d where "
                                           "d.id_doc = o.id) from documents_out o where o.id = ?");
        const qv::CheckedSave saved = commitAfter(*this, other[meanwhile], {id}, row, [&] {
            // saveExpense reports its result in its own type, so it is turned into a CheckedSave
            // by its error text before commitAfter sees it.
            const ex::SaveResult r = ex::saveExpense(*dmData, id, *h, loaded);
            return outcomeOf(r.saved(), r.error);
        });
        if (saved.saved())
            RC_ASSERT(value("select notes from documents_out where id = ?", {id}).toString() == h->notes);
        checkLedger(m, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override { os << "StaleExpenseEdit(while " << ExpenseMeanwhile[meanwhile] << ")"; }
};

inline const char *const PriceListMeanwhile[] = {"nothing", "its percent changed", "renamed"};

// "Precios generales": a second price list, one no product's prices are made
// from, open in its editor while another till changes its percent or renames
// it; the save renames it.
struct StalePriceList : Command {
    // Index into PriceListMeanwhile and into the statements in run, which must stay in the same
    // order.
    int meanwhile = choice(3);
    int name = *rc::gen::inRange(0, 1000);
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        using namespace qv::config;
        // The list is inserted once with is_main 0 and kept for later runs, which find it with
        // whatever name and percent the last run left.
        if (value("select count(*) from price_definitions where id = ?", {EditedPriceList}).toInt() == 0)
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into price_definitions (id, name, percent, is_main, f_autocreate, "
                                        "b_comparativo) values (?, 'MAYOREO', 10, 0, 0, 0)"),
                         {EditedPriceList});
        PriceDefinitionRow r;
        RC_ASSERT(readPriceDefinition(dmData->dbQXV2(), EditedPriceList, &r));
        // Taken from the same state as the row in r and before the other till acts. Reading it
        // later would accept the other till's percent or name as the one the editor had shown.
        const qv::ReadCheck read = priceDefinitionAsLoaded(dmData->dbQXV2(), EditedPriceList);
        r.name = QStringLiteral("LISTA %1").arg(name);
        // Each update picks a value the row does not hold: a percent of 10 becomes 25 and 25
        // becomes 10. A list saved earlier as LISTA 7 becomes MEDIO MAYOREO, and if that name is
        // still there on the next run it becomes MAYOREO.
        const char *other[] = {"", "update price_definitions set percent = iif(percent = 25, 10, 25) where id = ?",
                               "update price_definitions set name = iif(name = 'MEDIO MAYOREO', 'MAYOREO', "
                               "'MEDIO MAYOREO') where id = ?"};
        const QString row = QStringLiteral("select name || '/' || percent || '/' || is_main || '/' || f_autocreate "
                                           "from price_definitions where id = ?");
        // The script is built from the whole row as read, with only the name replaced, so r still
        // carries the old percent when the other till has changed it. The read check passed with
        // it is what lets the save be refused.
        const qv::CheckedSave saved = commitAfter(*this, other[meanwhile], {EditedPriceList}, row, [&] {
            return qv::executeChecked(*dmData, read, priceDefinitionChangeScript(r));
        });
        if (saved.saved())
            RC_ASSERT(value("select name from price_definitions where id = ?", {EditedPriceList}).toString() == r.name);
        checkLedger(m, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override { os << "StalePriceList(while " << PriceListMeanwhile[meanwhile] << ")"; }
};

inline const char *const VehicleMeanwhile[] = {"nothing", "mileage recorded", "moved to another client"};

// The workshop's vehicle editor open while another till records its mileage or
// moves it to another client; the save changes its serial.
struct StaleVehicleEdit : Command {
    int meanwhile = choice(3);
    int serial = *rc::gen::inRange(0, 1000);
    // Has to be declared because the constructor below suppresses the implicit one. It leaves both
    // members to their random draws.
    StaleVehicleEdit() = default;
    // Fixes the case and the serial. The initialisers given here replace the members' default
    // ones, so neither value is drawn.
    StaleVehicleEdit(int during, int s) : meanwhile(during), serial(s) {}
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        namespace pq = qv::products;
        const QString plate = QStringLiteral("SIM100");
        // Clients no sale of the day is made to: a client with a vehicle is asked for the workshop's data at every sale.
        for (const int client : {VehicleClient, OtherVehicleClient})
            if (value("select count(*) from cat_clients where id = ?", {client}).toInt() == 0)
                qvtest::exec(dmData->dbQXV2(),
                             QStringLiteral("insert into cat_clients (id, name, b_main) values (?, 'CLIENTE DEL TALLER', 0)"),
                             {client});
        // The plate identifies the vehicle between runs. It starts with VehicleClient, but an
        // earlier run may have left it with the other client, so its owner is not assumed
        // afterwards.
        if (value("select count(*) from vehiculos where placa = ?", {plate}).toInt() == 0)
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into vehiculos (id_cliente, id_marca, id_modelo, id_color, year_, "
                                        "placa, kilometraje, serie) values (?, 0, 0, 0, '2012', ?, '1000', 'S-0')"),
                         {VehicleClient, plate});
        const int id = value("select id from vehiculos where placa = ?", {plate}).toInt();
        pq::VehicleData v;
        RC_ASSERT(pq::loadVehicle(dmData->dbQXV2(), id, v));
        // Must describe the vehicle as loaded into v, ahead of the other till's update. The save
        // then sends v with its old client and mileage and only a new serial.
        const qv::ReadCheck loaded = pq::vehicleAsLoaded(dmData->dbQXV2(), id);
        v.serie = QStringLiteral("S-%1").arg(serial);
        // The mileage is kept as text and goes from 1000 to 52000, then 53000, then 52000 again.
        // The client swaps between 65 and 66, so both updates change the row however often the
        // command runs.
        const char *other[] = {"", "update vehiculos set kilometraje = iif(kilometraje = '52000', '53000', '52000') "
                                   "where id = ?",
                               "update vehiculos set id_cliente = iif(id_cliente = 65, 66, 65) where id = ?"};
        const QString row = QStringLiteral("select id_cliente || '/' || coalesce(kilometraje, '') || '/' || "
                                           "coalesce(serie, '') from vehiculos where id = ?");
        const qv::CheckedSave saved = commitAfter(*this, other[meanwhile], {id}, row, [&] {
            // The vehicle's own validation runs inside the commit and must pass in all three
            // cases. A failure here ends the property, so it is not mistaken for a refusal over a
            // change.
            RC_ASSERT(pq::checkVehicle(dmData->dbQXV2(), 1, id, v).ok());
            return qv::executeChecked(*dmData, loaded, {pq::vehicleSaveSql(1, id, v)});
        });
        if (saved.saved())
            RC_ASSERT(value("select serie from vehiculos where id = ?", {id}).toString() == v.serie);
        checkLedger(m, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override { os << "StaleVehicleEdit(while " << VehicleMeanwhile[meanwhile] << ")"; }
};

inline const char *const AssociationMeanwhile[] = {"nothing", "years widened", "another OEM"};

// The editor of a vehicle-part association open while another till widens its
// years or gives it another OEM number; the save changes its original part.
struct StaleAssociationEdit : Command {
    int meanwhile = choice(3);
    int part = *rc::gen::inRange(0, 1000);
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        namespace pq = qv::products;
        // The association is found again by its product, which works only while PlainProduct has
        // exactly one. That is why the insert is conditional and the count is checked at the end.
        if (value("select count(*) from asociaciones where id_producto = ?", {PlainProduct}).toInt() == 0)
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into asociaciones (id_producto, id_brand, id_model, year1, year2, oem) "
                                        "values (?, 71, 81, 2012, 2014, 'OEM-1')"),
                         {PlainProduct});
        const int id = value("select id from asociaciones where id_producto = ?", {PlainProduct}).toInt();
        pq::AssocData d;
        pq::AssocProduct product;
        // Loads the product along with the association because associationScript needs both to
        // build the save.
        RC_ASSERT(pq::loadAssociation(dmData->dbQXV2(), id, d, product));
        const qv::ReadCheck loaded = pq::associationAsLoaded(dmData->dbQXV2(), id);
        d.original = QStringLiteral("PARTE-%1").arg(part);
        // The last year alternates between 2014 and 2016 while the first stays as it was, so every
        // second run narrows the range instead of widening it. Either way the row differs from the
        // one the editor read.
        const char *other[] = {"", "update asociaciones set year2 = iif(year2 = 2016, 2014, 2016) where id = ?",
                               "update asociaciones set oem = iif(oem = 'OEM-9', 'OEM-1', 'OEM-9') where id = ?"};
        const QString row = QStringLiteral("select year2 || '/' || coalesce(oem, '') || '/' || coalesce(original_part, "
                                           "'') from asociaciones where id = ?");
        const qv::CheckedSave saved = commitAfter(*this, other[meanwhile], {id}, row, [&] {
            // Building the script also looks for duplicates. It must report none and give at least
            // one statement, since with an empty script the commit would have nothing to write and
            // the case would prove nothing.
            const pq::AssocSave save = pq::associationScript(dmData->dbQXV2(), 1, id, d, {product});
            RC_ASSERT(save.duplicates.isEmpty() && !save.script.isEmpty());
            return qv::executeChecked(*dmData, loaded, save.script);
        });
        if (saved.saved())
            RC_ASSERT(value("select original_part from asociaciones where id = ?", {id}).toString() == d.original);
        // Saved or refused, the edit must leave one association for the product. A second row
        // would mean the save had inserted instead of updating, and the lookup by product would
        // become ambiguous for later runs.
        RC_ASSERT(number("select count(*) from asociaciones where id_producto = ?", {PlainProduct}) == 1);
        checkLedger(m, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        os << "StaleAssociationEdit(while " << AssociationMeanwhile[meanwhile] << ")";
    }
};

inline const char *const MailMeanwhile[] = {"nothing", "another port", "an account authorised"};

// The mail settings open while another till changes the port or authorises an
// account of the mail API; the save changes the server.
struct StaleMailSettings : Command {
    int meanwhile = choice(3);
    int server = *rc::gen::inRange(0, 1000);
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        namespace mail = qv::cloud::mail;
        if (value("select count(*) from config_databills where id = 1").toInt() == 0)
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into config_databills (id, tipo, str_usuario, email, str_server, "
                                        "no_puerto) values (1, 0, 'ventas@ejemplo.mx', 'ventas@ejemplo.mx', "
                                        "'smtp.ejemplo.mx', 587)"));
        // No separate read check is taken here: the form loaded now is all that saveMailAccount is
        // given, so it has to be loaded before the other till's change.
        mail::MailAccountForm f = mail::loadMailAccount(*dmData);
        f.server = QStringLiteral("correo%1.ejemplo.mx").arg(server);
        // The port swaps between 587 and 465. For the authorised account, tipo may already be 1
        // from an earlier run, so the user name alternates as well to make sure something changes.
        const char *other[] = {"", "update config_databills set no_puerto = iif(no_puerto = 465, 587, 465) where id = ?",
                               "update config_databills set tipo = 1, str_usuario = iif(str_usuario = "
                               "'yo@ejemplo.mx', 'tu@ejemplo.mx', 'yo@ejemplo.mx') where id = ?"};
        const QString row = QStringLiteral("select tipo || '/' || str_usuario || '/' || str_server || '/' || no_puerto "
                                           "from config_databills where id = ?");
        const qv::CheckedSave saved = commitAfter(*this, other[meanwhile], {1}, row, [&] {
            // saveMailAccount answers with a bool and a text, and outcomeOf needs both to tell a
            // change made meanwhile from another failure.
            QString error;
            const bool ok = mail::saveMailAccount(*dmData, f, &error);
            return outcomeOf(ok, error);
        });
        if (saved.saved())
            RC_ASSERT(value("select str_server from config_databills where id = 1").toString() == f.server);
        checkLedger(m, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override { os << "StaleMailSettings(while " << MailMeanwhile[meanwhile] << ")"; }
};

inline const char *const CancelMeanwhile[] = {"nothing", "cancelled there with its goods", "its invoice stamped"};

// The main list's "Cancelar" of a credit note of 2 units, offered on a note
// neither cancelled nor stamped, while another till cancels it (giving the goods
// back) or stamps its invoice.
struct StaleNoteCancel : Command {
    // Here the value also decides the expected stock, status, audit count and outcome, so a new
    // case needs an answer in each of those checks.
    int meanwhile = choice(3);
    void apply(Model &) const override {}
    void run(const Model &m, Shop &s) const override
    {
        namespace docs = qv::mainwin::docs;
        if (value("select count(*) from products where id = ?", {CancelledProduct}).toInt() == 0)
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into products (id, code, barcode, desc_short, inv_qty, b_activate, "
                                        "id_unit) values (?, 'C82', 'B82', 'CANCELABLE', ?, 1, 1)"),
                         {CancelledProduct, 1000});
        const QString stock = QStringLiteral("select inv_qty from products where id = ?");
        // Read before the sale and not assumed to be 1000, because every run whose note gets
        // stamped leaves 2 units sold for good.
        const double before = number(stock, {CancelledProduct});
        // Each run makes a fresh note, unlike the editors above that reuse a row, since a note
        // that is cancelled or stamped cannot serve again.
        const int note = otherDocument(0, 0, "100");
        qvtest::exec(dmData->dbQXV2(),
                     QStringLiteral("insert into documents_parts (id_doc, seq, id_prod, qty, price, total, precio_real, "
                                    "desc_short) values (?, 1, ?, 2, 50, 100, 50, 'CANCELABLE')"),
                     {note, CancelledProduct});
        // The note and its line are inserted directly, so the 2 units are taken from stock by
        // hand. Without this a correct cancel would leave the stock 2 above the starting figure.
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update products set inv_qty = inv_qty - 2 where id = ?"),
                     {CancelledProduct});
        // Counted just before the cancel. The other till's statements add no audit row, so any
        // increase comes from the cancel made here.
        const double audits = number("select count(*) from bitacora where use_tipo = 3");
        if (meanwhile == 1) {
            // Both halves of a cancel are imitated, the status and the goods. With the status
            // alone, the stock check below would fail even though this till had correctly refused.
            qvtest::otherTill(QStringLiteral("update documents set id_status = 2 where id = ?"), {note});
            qvtest::otherTill(QStringLiteral("update products set inv_qty = inv_qty + 2 where id = ?"),
                              {CancelledProduct});
        } else if (meanwhile == 2) {
            qvtest::otherTill(QStringLiteral("update documents set b_timbrado = 1 where id = ?"), {note});
        }
        // Starting from 1000, the sale leaves 998. Cancelling here brings back 1000; cancelled
        // there it is 1000 already, and a second return would show as 1002; stamped, it must stay
        // at 998.
        const docs::CancelOutcome r =
            docs::cancelSalesDocumentChecked(*dmData, note, 0, QString::number(-note), true);
        // Cancelled here or there, its goods came back once; a stamped note keeps them sold.
        invariant(number(stock, {CancelledProduct}) == before - (meanwhile == 2 ? 2 : 0),
                  "a cancelled note gives its goods back once");
        // The status is 2 whichever till cancelled, so it cannot show who did it. The audit count
        // and the returned outcome tell the two cases apart.
        RC_ASSERT(value("select id_status from documents where id = ?", {note}).toInt() == (meanwhile == 2 ? 0 : 2));
        RC_ASSERT(number("select count(*) from bitacora where use_tipo = 3") == audits + (meanwhile == 0 ? 1 : 0));
        RC_ASSERT(r == (meanwhile == 0 ? docs::CancelOutcome::Cancelled : docs::CancelOutcome::ChangedMeanwhile));
        checkLedger(m, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override { os << "StaleNoteCancel(while " << CancelMeanwhile[meanwhile] << ")"; }
};

inline const char *const BatchMeanwhile[] = {"nothing", "30 paid on a listed note", "a listed note's payment cancelled"};

// "Pagos en lote" of a client's two credit notes of 100, one of them paid 40 in
// cash, listed and ticked while another till pays 30 more on that note or
// cancels its payment; the batch pays each ticked note its listed balance, in
// cash. Notes an earlier batch left are listed too, unticked.
struct StaleBatchPayment : Command {
    int meanwhile = choice(3);
    // The expected result, not the actual one: any change to the listed note must refuse the whole
    // batch. apply counts the money by it and run compares it with what saveBatch returned.
    bool saved() const { return meanwhile == 0; }
    // The till keeps the 40 unless cancelled, the other till's 30 and the batch's 160.
    void apply(Model &m) const override
    {
        // With nothing changed the till gains 40 + 160 = 200. With 30 paid meanwhile it gains 40 +
        // 30 = 70, and with the payment cancelled it gains 0, as the batch is refused in both
        // cases.
        m.otherMoney += Currency::fromUnits(meanwhile == 2 ? 0 : 40) + Currency::fromUnits(meanwhile == 1 ? 30 : 0) +
                        Currency::fromUnits(saved() ? 160 : 0);
    }
    void run(const Model &m, Shop &s) const override
    {
        namespace pay = qv::acct::pay;
        if (value("select count(*) from cat_clients where id = ?", {BatchClient}).toInt() == 0)
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into cat_clients (id, name) values (?, 'CLIENTE DE LOTE')"),
                         {BatchClient});
        const int whole = otherDocument(0, 0, "100"), paid = otherDocument(0, 0, "100");
        // Moves both new notes to the batch client, since batchDocuments lists by client and would
        // not find them otherwise.
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update documents set id_client = ? where id in (?, ?)"),
                     {BatchClient, whole, paid});
        const QString payCash = QStringLiteral("insert into documents_cred_payment (id_doc, monto, fecha, id_user, "
                                               "status, st_pago, id_formapago) values (?, ?, current_date, 1, 1, 1, 1)");
        // The payment row and the note's totals are written together to keep them in step: 40 paid
        // and 60 owed on a note of 100.
        qvtest::exec(dmData->dbQXV2(), payCash, {paid, 40});
        qvtest::exec(dmData->dbQXV2(),
                     QStringLiteral("update documents set amount_payment = 40, amount_saldo = 60 where id = ?"), {paid});
        std::vector<pay::OpenDocument> rows = pay::batchDocuments(dmData->dbQXV2(), BatchClient);
        // Every row gets an explicit 0 or 1, so notes left owing by an earlier refused batch stay
        // out of the total. The two ticked ones come to 100 + 60 = 160.
        for (pay::OpenDocument &r : rows)
            r.b_marcar = r.id == whole || r.id == paid ? 1 : 0;
        RC_ASSERT(pay::tickedTotal(rows) == Currency::fromUnits(160));
        // The rows are already listed at this point, so they keep a balance of 60 while the note
        // really owes 30 in the first case and 100 in the second. Paying the listed 60 would
        // overpay the one by 30 and leave 40 owing on the other.
        if (meanwhile == 1) {
            qvtest::otherTill(payCash, {paid, 30});
            qvtest::otherTill(QStringLiteral("update documents set amount_payment = amount_payment + 30, amount_saldo "
                                             "= amount_saldo - 30 where id = ?"),
                              {paid});
        } else if (meanwhile == 2) {
            qvtest::otherTill(QStringLiteral("update documents_cred_payment set status = 2 where id_doc = ?"), {paid});
            qvtest::otherTill(QStringLiteral("update documents set amount_payment = 0, amount_saldo = 100 where id = ?"),
                              {paid});
        }
        // The number of payments is part of the text so that a payment row written without moving
        // the balance is noticed too.
        const QString row = QStringLiteral("select d.amount_saldo || '/' || d.id_status || '/' || (select count(*) "
                                           "from documents_cred_payment p where p.id_doc = d.id) from documents d "
                                           "where d.id = ?");
        // Read after the other till's change, so a later difference can only come from the batch.
        // Both notes are included: a refusal over one must leave the untouched one unpaid as well.
        const QString left = value(row, {whole}).toString() + value(row, {paid}).toString();
        pay::BatchInput in;
        in.client = BatchClient;
        in.clientName = QStringLiteral("CLIENTE DE LOTE");
        in.tender = 1;
        in.tenderKey = QStringLiteral("01");
        in.date = QDate::currentDate();
        in.time = QTime(11, 0);
        in.rows = rows;
        const pay::SaveResult r = pay::saveBatch(*dmData, in);
        if (r.saved())
            // Each ticked note was paid exactly what it owed: none is left owing.
            RC_ASSERT(number("select count(*) from documents where id in (?, ?) and (amount_saldo <> 0 or id_status "
                             "<> 1)",
                             {whole, paid}) == 0);
        else
            RC_ASSERT(value(row, {whole}).toString() + value(row, {paid}).toString() == left);
        RC_ASSERT(r.saved() == saved());
        // A saved batch gives one payment id for each of the two ticked notes. A refusal must
        // carry the BalanceMoved text, which is the batch's own and not the
        // ChangedMeanwhileMessage that outcomeOf looks for.
        if (r.saved())
            RC_ASSERT(r.paymentIds.size() == 2u);
        else
            RC_ASSERT(r.error == QString::fromUtf8(pay::BalanceMoved));
        // run receives the model as it stood before this command, so the command's money is added
        // to a copy. Checking the ledger against m itself would miss the 200 or 70 the till has
        // just taken.
        Model after = m;
        apply(after);
        checkLedger(after, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override { os << "StaleBatchPayment(while " << BatchMeanwhile[meanwhile] << ")"; }
};

} // namespace qvsim
