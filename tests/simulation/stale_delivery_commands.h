// Deliveries committed on rows another till changed since the window read
// them: the conversion of a layaway's pending exits into a note, opened on this
// till while another till converts the same exits or some of them, delivers
// more of the layaway or cancels it; and the warehouse hand-over of a sale,
// while another till hands over the same lines or returns on the sale. Each
// goes through only on what is still owed; a refused one says so in the
// program's words, writes nothing and stays refused on a second press.
#pragma once

#include "layaway_commands.h"
#include "return_window.h"
#include "stale_commands.h"
#include "window_commands.h"
#include "accounts/layaway/frm_Editoroutapartado.h"
#include "accounts/layaway/ui/NotePanel.h"
#include "accounts/returns/ReturnLines.h"
#include "accounts/returns/ReturnSave.h"
#include "accounts/warehouse/WarehouseDelivery.h"
#include "accounts/warehouse/frm_EditorEntregaAlmacen.h"
#include "main/documents/DocumentCancel.h"

#include <QComboBox>
#include <algorithm>
#include <array>
#include <exception>
#include <tuple>

namespace qvsim {

// A pending exit's goods gathered into a note of their own, paid at once in cash or owed.
inline void convertInModel(Model &m, int layaway, const std::vector<int> &exits, bool paid)
{
    // Works on the layaway inside the model, not a copy, so the converted marks set below stay.
    // The exits given must be valid positions in l.exits: nothing is checked here,
    // checkPreconditions has done it.
    MLayaway &l = m.layaways[size_t(layaway)];
    MDoc d;
    d.credit = !paid;
    for (const int e : exits) {
        MExit &x = l.exits[size_t(e)];
        x.converted = true;
        // The note's lists run in parallel, one entry per exit and not per layaway line: two exits
        // of the same line become two lines of the note. Each push here needs its counterpart in
        // the others, or the lists stop matching.
        d.qty.push_back(x.units);
        d.paid.push_back(paid ? x.units : 0);
        d.goods.push_back(l.goods[size_t(x.line)]);
        d.unitCents.push_back(l.unitCents[size_t(x.line)]);
        d.returned.push_back(0);
        d.inFavour.push_back(0);
        // The price comes from the layaway's line, not from the exit. A unitCents of 1250 with 3
        // units adds 12.50 * 3 = 37.50.
        d.total += Currency::fromUnits(l.unitCents[size_t(x.line)]) / Currency::fromUnits(100) *
                   Currency::fromDouble(x.units);
    }
    // The total lands whole on one side: a paid note owes nothing and an owed one has nothing paid
    // at the sale. There is no part payment here.
    d.saldo = paid ? Currency() : d.total;
    d.paidAtSale = paid ? d.total : Currency();
    ++l.conversions;
    // Notes are appended in the order they are made. The run records its real notes in that same
    // order, the other till's before this one's, so both sides have to keep it.
    m.docs.push_back(d);
}

// Returns positions in l.exits, not database ids, in ascending order. The same positions index the
// list exitIds returns.
inline std::vector<int> pendingExitsOf(const MLayaway &l)
{
    std::vector<int> out;
    for (size_t e = 0; e < l.exits.size(); ++e)
        if (l.exits[e].pending())
            out.push_back(int(e));
    return out;
}

// The layaway's exits as the database numbered them, in the order they were written.
inline std::vector<int> exitIds(int layaway)
{
    // Takes the database id of the layaway, not its position in the model. Exits already converted
    // are not filtered out, because position e here has to be exit e of the model; dropping one
    // would shift all that follow.
    std::vector<int> ids;
    QSqlQuery q = qv::run(dmData->dbQXV2(),
                          QStringLiteral("select id from documents where id_class = 7 and no_order = ? order by id"),
                          {layaway});
    while (q.next())
        ids.push_back(q.value(0).toInt());
    return ids;
}

// Indexed by StaleExitConversion::Meanwhile, so the texts follow the order of that enum.
inline const char *const ConversionMeanwhile[] = {"nothing", "the same exits converted", "some listed exits converted",
                                                  "more of the layaway delivered", "the layaway cancelled"};

// "Convertir a nota" on a layaway: the conversion window lists its pending
// exits, some are ticked (Space on their "Seleccionar"), the state left on
// "Pagado" (charged in cash) or changed to "Pendiente", and "&Finalizar" is
// pressed once another till had its turn.
struct StaleExitConversion : Command {
    // The values index ConversionMeanwhile when the command is shown; a new one needs its text in
    // the same place.
    enum Meanwhile { Nothing, SameConverted, SomeConverted, Delivered, Cancelled };
    // Stays -1 when no layaway has a pending exit to convert; checkPreconditions then discards the
    // command before anything indexes with it.
    int layaway = -1;
    // Positions in the model's exits, ascending and without repeats. The run turns them into
    // database ids through exitIds.
    std::vector<int> mine, theirs; // the layaway's exits, by their order
    bool paid = false, theirsPaid = false;
    int meanwhile = Nothing;
    int line = 0, units = 0; // what the other till delivers
    // Spells a case out instead of drawing it. StaleExitConversion(0, {0, 1}, true, SomeConverted,
    // {1}) ticks two exits to be paid while the other till converts the second as owed: they share
    // exit 1, so this till is refused.
    StaleExitConversion(int l, std::vector<int> ticked, bool pay, int what, std::vector<int> other = {},
                        bool otherPaid = false, int deliveredLine = 0, int deliveredUnits = 0)
        : layaway(l), mine(std::move(ticked)), theirs(std::move(other)), paid(pay), theirsPaid(otherPaid),
          meanwhile(what), line(deliveredLine), units(deliveredUnits)
    {
    }
    // Draws a case from the model as it stands: a layaway with pending exits, the exits to tick,
    // and then a turn for the other till that the layaway still allows, so that few draws are
    // thrown away by the preconditions.
    explicit StaleExitConversion(const Model &m)
    {
        std::vector<int> open;
        for (size_t i = 0; i < m.layaways.size(); ++i)
            if (!pendingExitsOf(m.layaways[i]).empty())
                open.push_back(int(i));
        if (open.empty())
            return;
        layaway = *rc::gen::elementOf(open);
        const MLayaway &l = m.layaways[size_t(layaway)];
        const std::vector<int> listed = pendingExitsOf(l);
        for (const int e : listed)
            if (choice(2) == 0)
                mine.push_back(e);
        // The draw above may tick nothing. One exit is then picked, since a conversion without
        // exits fails the preconditions.
        if (mine.empty())
            mine.push_back(listed[size_t(choice(int(listed.size())))]);
        paid = choice(2) == 0;
        theirsPaid = choice(2) == 0;
        std::vector<std::pair<int, int>> owed;
        for (size_t n = 0; n < l.qty.size(); ++n)
            if (l.pending(int(n)) > 0)
                owed.emplace_back(int(n), int(l.pending(int(n))));
        // Only what the other till can do on this day, each as likely.
        std::vector<int> can{Nothing, SameConverted};
        // With a single exit listed, the only non-empty choice equals mine, and the loop that
        // draws a different one would never end.
        if (listed.size() > 1)
            can.push_back(SomeConverted);
        if (!owed.empty())
            can.push_back(Delivered);
        if (!l.cancelled)
            can.push_back(Cancelled);
        meanwhile = can[size_t(choice(int(can.size())))];
        if (meanwhile == SameConverted)
            theirs = mine;
        else if (meanwhile == SomeConverted) {
            // Drawn again until it is neither empty nor the same as mine. It may still share exits
            // with mine or share none: with 0 and 1 listed and mine holding 0, drawing 1 lets both
            // conversions through, while drawing 0 and 1 refuses this one.
            while (theirs.empty() || theirs == mine) {
                theirs.clear();
                for (const int e : listed)
                    if (choice(2) == 0)
                        theirs.push_back(e);
            }
        } else if (meanwhile == Delivered) {
            // Takes a line with units still undelivered, then between 1 and all of them: with 3
            // pending, 1 + choice(3) gives 1, 2 or 3.
            const auto [n, most] = owed[size_t(choice(int(owed.size())))];
            line = n;
            units = 1 + choice(most);
        }
    }
    // The preconditions, the model, the run and the shown text all build the other till's delivery
    // here, so they speak of the same one. It shares theirsPaid with the conversions.
    Deliver delivery() const { return Deliver(layaway, line, units, 0, theirsPaid); }
    bool overlaps() const
    {
        return std::any_of(theirs.begin(), theirs.end(),
                           [this](int e) { return std::find(mine.begin(), mine.end(), e) != mine.end(); });
    }
    // Only a conversion that shares an exit stands in the way; delivering more or cancelling the
    // layaway leaves the ticked exits pending. One shared exit refuses the whole conversion: with
    // mine 0 and 2 and theirs 2 and 3, exit 0 is not converted either.
    bool saved() const
    {
        return !((meanwhile == SameConverted || meanwhile == SomeConverted) && overlaps());
    }
    void checkPreconditions(const Model &m) const override
    {
        // The working copy is this window's: no other window holds it.
        RC_PRE(!m.windowOpen());
        // Comes before the layaway is looked up, because the lines below index with it.
        RC_PRE(layaway >= 0 && layaway < int(m.layaways.size()) && !mine.empty());
        const MLayaway &l = m.layaways[size_t(layaway)];
        // Ascending, without repeats, in range and still pending. The range is tested before the
        // exit is read. An empty list passes, which theirs needs when the other till converts
        // nothing.
        const auto pending = [&l](const std::vector<int> &exits) {
            return std::is_sorted(exits.begin(), exits.end()) &&
                   std::adjacent_find(exits.begin(), exits.end()) == exits.end() &&
                   std::all_of(exits.begin(), exits.end(), [&l](int e) {
                       return e >= 0 && e < int(l.exits.size()) && l.exits[size_t(e)].pending();
                   });
        };
        // The other till's step changes something: a conversion of nothing is none.
        const bool converts = meanwhile == SameConverted || meanwhile == SomeConverted;
        // The lists must agree with the turn chosen: theirs is filled exactly when the other till
        // converts, and equals mine for SameConverted. That comparison goes by order too, which is
        // one reason the lists must be sorted.
        const bool valid = pending(mine) && pending(theirs) && converts == !theirs.empty() &&
                           (meanwhile != SameConverted || theirs == mine) &&
                           (meanwhile != Cancelled || !l.cancelled);
        RC_PRE(valid);
        // Asked only for a delivery: in the other cases line and units keep their zeros and
        // describe no delivery.
        if (meanwhile == Delivered)
            delivery().checkPreconditions(m);
    }
    void applyOther(Model &m) const
    {
        if (meanwhile == SameConverted || meanwhile == SomeConverted)
            convertInModel(m, layaway, theirs, theirsPaid);
        else if (meanwhile == Delivered)
            delivery().apply(m);
        else if (meanwhile == Cancelled)
            m.layaways[size_t(layaway)].cancelled = true;
    }
    void apply(Model &m) const override
    {
        // The other till goes first, as it does in the run, so its note comes before this one's in
        // the model. When this conversion is refused, the other till's change is all that remains.
        applyOther(m);
        if (saved())
            convertInModel(m, layaway, mine, paid);
    }
    // The other till's turn, in a terminal of its own.
    void runOther(const Model &m, Shop &s, int id, int client, const std::vector<int> &ids) const
    {
        if (meanwhile == Nothing)
            return;
        // Lives until the function returns, so each kind of turn below happens wholly inside it.
        OtherTerminal held;
        if (meanwhile == Delivered)
            return delivery().run(m, s);
        if (meanwhile == Cancelled) {
            // Its goods kept out: the cashier answers no to giving them back.
            RC_ASSERT(qv::mainwin::docs::cancelSalesDocumentChecked(
                          *dmData, id, 5, value("select doc_no from documents where id = ?", {id}).toString(),
                          false) == qv::mainwin::docs::CancelOutcome::Cancelled);
            return;
        }
        // The working lines are emptied before the exits are loaded one by one, so that what is
        // saved holds the goods of these exits and nothing left from earlier work.
        dmData->ClearTempParts();
        for (const int e : theirs)
            lay::loadExit(*dmData, ids[size_t(e)]);
        // Starts from the same input a delivery's note uses, then gets the client of the layaway
        // and the database ids of the exits being converted.
        lay::NoteInput in = Deliver::note(id, theirsPaid);
        in.client = client;
        for (const int e : theirs)
            in.exits.push_back(ids[size_t(e)]);
        const lay::NoteResult r = lay::saveConversion(*dmData, in);
        RC_ASSERT(r.ok());
        // Recorded at once, before this till saves its own note, to keep the order in which apply
        // adds them to the model.
        Sell::record(s, r.note);
    }
    // The window's state box changed to "Pendiente" as a cashier does: its list opened and Up, Enter.
    static bool choosePending(qv::acct::layaway::ui::NotePanel *panel)
    {
        QComboBox *box = panel->cbStatus;
        QTest::mouseClick(box, Qt::LeftButton);
        QWidget *list = QApplication::activePopupWidget();
        // The keys go to whatever has the focus inside the opened list, and to the box itself when
        // no list or focus is found.
        QWidget *keys = list && list->focusWidget() ? list->focusWidget() : box;
        QTest::keyClick(keys, Qt::Key_Up);
        QTest::keyClick(keys, Qt::Key_Return);
        // The box showing another entry is not enough: the panel must report both the state and
        // the form that goes with it, or the run stops with a failure.
        return panel->state() == lay::Pendiente && panel->form() == 7;
    }
    // The exit's "Seleccionar" ticked: its row clicked, the cell reached with the arrows and Space.
    static void tick(TfrmEditoroutapartado &w, int row)
    {
        // Needs the Folio column to stand left of Seleccionar, since the cell is reached with
        // Right alone. The click on the folio only makes the row current and ticks nothing.
        QTableView *view = w.tvSalidas;
        const QModelIndex folio = view->model()->index(row, int(TfrmEditoroutapartado::Column::Folio));
        view->scrollTo(folio);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(folio).center());
        while (view->currentIndex().column() < int(TfrmEditoroutapartado::Column::Seleccionar))
            QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Space);
    }
    void run(const Model &m, Shop &s) const override
    {
        const int id = s.layaways[size_t(layaway)];
        const int client = value("select id_client from documents where id = ?", {id}).toInt();
        const std::vector<int> ids = exitIds(id);
        // Everything below finds a database id by the exit's position in the model, which holds
        // only while both sides count the same exits.
        RC_ASSERT(ids.size() == m.layaways[size_t(layaway)].exits.size());
        // Taken from the model before the other till's turn, which is what the window must list
        // when it opens.
        const std::vector<int> listed = pendingExitsOf(m.layaways[size_t(layaway)]);
        const QString expected = QStringLiteral("No se pudo convertir las salidas; no se guardó nada.\r\n\r\n") +
                                 qv::ChangedMeanwhileMessage;
        // A fingerprint of the documents in both classes, such as 5/9 for five documents whose
        // statuses add up to 9. A new document changes the first number, and a status changed
        // alone changes the second.
        const QString written = QStringLiteral("select count(*) || '/' || coalesce(sum(id_status), 0) from documents "
                                               "where id_class in (0, 7)");
        // Checks made while the window is open only note their reason here. The failure is raised
        // once the windows are gone.
        std::string failure;
        // Qt does not support exceptions passing through its event loop, so one from the other
        // till is carried out of the window's handler in here.
        std::exception_ptr thrown;
        int note = 0;
        bool accepted = false;
        {
            ProgramWindows program;
            // Set up before the window is opened below, and does all the cashier's work while it
            // is open. Each way out of it must leave the window closed, or the call that opened it
            // does not come back.
            WindowAnswer converting("frmEditoroutapartado", [&](QWidget *d) {
                auto &w = *static_cast<TfrmEditoroutapartado *>(d);
                // Keeps the reason together with what the program said, and rejects the window so
                // that the opening call returns. It does not leave the handler by itself, hence
                // the return at each use.
                const auto fail = [&](const std::string &why) {
                    failure = why + " (\"" + program.said() + "\")";
                    w.reject();
                };
                if (w.exitModel()->rowCount() != int(listed.size()))
                    return fail("the window lists " + std::to_string(w.exitModel()->rowCount()) +
                                " exits, not the " + std::to_string(listed.size()) + " pending");
                for (size_t r = 0; r < listed.size(); ++r)
                    if (w.exitModel()->row(int(r)).exit.id != ids[size_t(listed[r])])
                        return fail("the window does not list the pending exits in their order");
                for (const int e : mine) {
                    // The row is the place among the pending exits, not the exit's position: with
                    // exits 1 and 3 listed, exit 3 is on row 1.
                    const int row = int(std::find(listed.begin(), listed.end(), e) - listed.begin());
                    tick(w, row);
                    if (!w.exitModel()->row(row).checked)
                        return fail("Space did not tick exit " + std::to_string(e));
                }
                // Ticking an exit must bring its goods into the working copy, one line for each
                // exit. It is checked before the other till's turn, so a wrong count can only come
                // from the ticking.
                if (w.partsModel()->rowCount() != int(mine.size()))
                    return fail("the working copy holds " + std::to_string(w.partsModel()->rowCount()) +
                                " lines for " + std::to_string(mine.size()) + " exits ticked");
                if (!paid && !choosePending(w.pnNota))
                    return fail("the state box did not take \"Pendiente\" with its form 7");
                // What the other till's turn threw is thrown again once the windows are closed.
                try {
                    // Placed after the ticks and the state box and before the button: the window
                    // now holds exits it read before the other till changed them.
                    runOther(m, s, id, client, ids);
                } catch (...) {
                    thrown = std::current_exception();
                    return w.reject();
                }
                // Read after the other till's turn, so that its own documents are not taken for
                // something the refused conversion wrote.
                const QString before = value(written).toString();
                // One press of the button with all that it must bring. It is used for both presses
                // and returns false once a failure has been noted, so the caller stops there.
                const auto press = [&] {
                    // "Pagado" in cash: the charge screen's cash holds the total, Enter charges it.
                    WindowAnswer charge("frmCharge", [](QWidget *c) {
                        auto *cash = c->findChild<QLineEdit *>(QStringLiteral("edEfectivo"));
                        QTest::mouseClick(cash, Qt::LeftButton);
                        pressKey(c, Qt::Key_Return);
                    });
                    // Counted before the click: a window that stays open without a new message
                    // would be a silent refusal.
                    const int said = program.count();
                    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
                    // Holds for a refused conversion too: with "Pagado" the charge screen has to
                    // come up on each press, before the answer is known. The false after the comma
                    // is the value returned, as fail gives none.
                    if (paid && !charge.answered())
                        return fail("\"Pagado\" in cash opened no charge screen"), false;
                    if (w.isVisible() && program.count() == said)
                        return fail("a refused conversion said nothing"), false;
                    return true;
                };
                if (!press())
                    return;
                // A closed window means the conversion went through. The note's number is read
                // here, while the window still exists.
                if (!w.isVisible()) {
                    note = w.FIDNote;
                    return;
                }
                // The window is still open, so the conversion was refused; that is right only when
                // the other till took one of the ticked exits.
                if (saved())
                    return fail("the conversion was refused");
                if (QString::fromStdString(program.said()) != expected)
                    return fail("the refusal is not the program's words");
                if (!press())
                    return;
                if (!w.isVisible())
                    return fail("a second press converted what the first refused");
                if (value(written).toString() != before)
                    return fail("a refused conversion wrote documents");
                // After both refusals the window is left as a cashier would leave it, which lets
                // the opening call return without a conversion.
                QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
            });
            int focus = 0;
            const auto &open = qv::mainwin::documentWindows().layawayOutput;
            RC_ASSERT(bool(open));
            // Opened through the program's own hook for this window. The handler above runs during
            // this call, so note, failure and thrown are settled when it returns.
            accepted = open(nullptr, id, client, focus);
            // Looked at first: an exception from the other till also rejects the window, and the
            // checks below would then report a symptom in place of the cause.
            if (thrown)
                std::rethrow_exception(thrown);
            if (!converting.answered())
                RC_FAIL("\"Convertir a nota\" opened no conversion window: " + program.said());
            if (!failure.empty())
                RC_FAIL(shownAs(*this) + ": " + failure);
            if (!program.stuck().empty())
                RC_FAIL("a window was left open: " + program.stuck() + " (" + program.said() + ")");
            if (accepted && focus != id)
                RC_FAIL("the caller is not given the layaway to focus again");
        }
        // The handler returns without complaint as soon as the window closes, so a conversion that
        // should have been refused is caught here.
        if (accepted != saved())
            RC_FAIL(shownAs(*this) + (accepted ? ": converted exits another till had converted"
                                               : ": the conversion did not go through"));
        // Each ticked exit must point to this note and not to one the other till made.
        if (accepted) {
            Sell::record(s, note);
            for (const int e : mine)
                invariant(value("select id_comprobante from documents where id = ?", {ids[size_t(e)]}).toInt() == note,
                          "a converted exit names the note that converted it");
        }
        // The expected state is built from the model as it was before the run, with the other
        // till's turn included, whether or not this conversion went through.
        Model after = m;
        apply(after);
        checkLedger(after, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        const auto list = [&os](const std::vector<int> &exits) {
            for (size_t i = 0; i < exits.size(); ++i)
                os << (i ? ", " : "") << exits[i];
        };
        // Reads, for example: StaleExitConversion(layaway 0, exits 0, 1 paid while some listed
        // exits converted: 1 owed).
        os << "StaleExitConversion(layaway " << layaway << ", exits ";
        list(mine);
        os << (paid ? " paid" : " owed") << " while " << ConversionMeanwhile[meanwhile];
        if (!theirs.empty()) {
            os << ": ";
            list(theirs);
            os << (theirsPaid ? " paid" : " owed");
        } else if (meanwhile == Delivered) {
            os << ": ";
            delivery().show(os);
        }
        os << ")";
    }
};

namespace wh = qv::acct::warehouse;

// Added on first use and then shared by later runs, so its stock keeps moving; the run compares it
// with a reading of its own and not with the 1000 it starts from.
constexpr int WarehouseProduct = 86;
// A note of this till's own, outside the model's sales, owed on credit and
// marked for the warehouse: "ENTREGA A" sold 4 (some of them handed over
// already) and "ENTREGA B" sold 3, at 50 each, the goods taken from stock at
// the sale or left for the hand-over to take.
inline int warehouseNote(int handedA, bool descontado)
{
    if (number("select count(*) from products where id = ?", {WarehouseProduct}) == 0)
        qvtest::exec(dmData->dbQXV2(),
                     QStringLiteral("insert into products (id, code, barcode, desc_short, inv_qty, b_activate, id_unit) "
                                    "values (?, 'E86', 'B86', 'DE ALMACÉN', 1000, 1, 1)"),
                     {WarehouseProduct});
    // The total matches the lines added below: 4 * 50 + 3 * 50 = 350.
    const int note = otherDocument(0, 0, "350");
    // Today's, of this company and user, as a return finds it.
    qvtest::exec(dmData->dbQXV2(),
                 QStringLiteral("update documents set doc_date = current_date, doc_time = current_time, id_company = ?, "
                                "id_user = ?, b_orden_entrega = 1, b_descontado = ? where id = ?"),
                 {dmData->FIDCompany, dmData->FIdUser, descontado ? 1 : 0, note});
    // Line A totals 200 and line B 150. The seq values 1 and 2 matter: the run reads the lines
    // back in that order, and a return finds its line by them.
    for (const auto &[seq, qty, handed, name] : {std::tuple{1, 4, handedA, "ENTREGA A"}, std::tuple{2, 3, 0, "ENTREGA B"}})
        qvtest::exec(dmData->dbQXV2(),
                     QStringLiteral("insert into documents_parts (id_doc, seq, id_prod, qty, qty_entregado, price, total, "
                                    "precio_real, desc_short, id_type_inv) values (?, ?, ?, ?, ?, 50, ?, 50, ?, 0)"),
                     {note, seq, WarehouseProduct, qty, handed, 50 * qty, QString::fromLatin1(name)});
    // The 7 are all the units sold, 4 and 3, including those of A already handed over: a sale that
    // takes the goods from stock takes them at once.
    if (descontado)
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update products set inv_qty = inv_qty - 7 where id = ?"),
                     {WarehouseProduct});
    return note;
}

// Indexed by StaleHandOver::Meanwhile, in the order of that enum.
inline const char *const HandOverMeanwhile[] = {"nothing", "handed over there", "returned there"};

// "Entrega de productos": the warehouse delivery window's pending list, the
// note's row and "Entregar"; on each line leaving now "# a entregar" typed and
// "Seleccionar" ticked with Space, then "Guardar" once another till handed over
// units of the same lines, or returned units of one line still in the
// warehouse, or did nothing. Never more is handed over than sold.
struct StaleHandOver : Command {
    enum Meanwhile { Nothing, HandedThere, ReturnedThere };
    // These drawn defaults serve the constructor that takes a model. The one with explicit values
    // sets each of these members itself, so it draws nothing. With 0 to 2 handed before, line A
    // still owes 4, 3 or 2.
    int handedA = choice(3);          // of line A's 4, handed over before the window opens
    bool descontado = choice(2) == 0; // the sale took the goods from stock
    // Units per line, A at index 0 and B at index 1. All pairs in this command keep that order.
    std::array<int, 2> mine{}, theirs{};
    int meanwhile = choice(3);
    int returnedLine = 0, returned = 0;
    // Spells a case out: StaleHandOver(1, false, {3, 0}, HandedThere, {1, 0}) has A owing 3, the
    // other till takes 1 and leaves 2, so handing over 3 is refused.
    StaleHandOver(int before, bool taken, std::array<int, 2> leaving, int what, std::array<int, 2> other = {},
                  int line = 0, int units = 0)
        : handedA(before), descontado(taken), mine(leaving), theirs(other), meanwhile(what), returnedLine(line),
          returned(units)
    {
    }
    explicit StaleHandOver(const Model &)
    {
        const std::array<int, 2> owed = this->owed();
        // Drawn again while nothing leaves on either line. It comes to an end because both lines
        // owe something.
        while (mine[0] + mine[1] == 0)
            mine = {choice(owed[0] + 1), choice(owed[1] + 1)};
        if (meanwhile == HandedThere) {
            // Drawn against what was owed at first, without taking mine away, so the two tills
            // together may ask for more than there is. That is what makes some cases refusals.
            while (theirs[0] + theirs[1] == 0)
                theirs = {choice(owed[0] + 1), choice(owed[1] + 1)};
        } else if (meanwhile == ReturnedThere) {
            // Goods that left the stock with the sale come back with the return.
            descontado = true;
            returnedLine = choice(2);
            returned = 1 + choice(owed[size_t(returnedLine)]);
        }
    }
    std::array<int, 2> owed() const { return {4 - handedA, 3}; }
    // What each line owes once the other till had its turn.
    std::array<int, 2> owedNow() const
    {
        // With 1 of A handed before and 2 taken by the other till, A is left with 3 - 2 = 1. The
        // preconditions keep either line from going below zero.
        std::array<int, 2> o = owed();
        for (size_t l = 0; l < 2; ++l)
            o[l] -= theirs[l] + (meanwhile == ReturnedThere && returnedLine == int(l) ? returned : 0);
        return o;
    }
    // Both lines have to fit. If one does not, nothing is handed over, not even the line that
    // would.
    bool saved() const { return mine[0] <= owedNow()[0] && mine[1] <= owedNow()[1]; }
    void checkPreconditions(const Model &m) const override
    {
        RC_PRE(!m.windowOpen());
        const std::array<int, 2> o = owed();
        // Fewer than 4 of A handed before keeps both lines owed, as the run expects to see two. A
        // return needs goods that left the stock with the sale, and its line is checked for range
        // before it is used as an index.
        bool valid = handedA >= 0 && handedA < 4 && mine[0] + mine[1] > 0 && (meanwhile == HandedThere) ==
                     (theirs[0] + theirs[1] > 0) && (meanwhile != ReturnedThere || (descontado && returned >= 1 &&
                     returnedLine >= 0 && returnedLine < 2 && returned <= o[size_t(returnedLine)]));
        // Each till on its own may ask for no more than the window would show as owed; only the
        // two together can go over it.
        for (size_t l = 0; l < 2; ++l)
            valid = valid && mine[l] >= 0 && mine[l] <= o[l] && theirs[l] >= 0 && theirs[l] <= o[l];
        RC_PRE(valid);
    }
    // The note lies outside the model's sales, so nothing changes there. The run then checks the
    // ledger against the model as it came in.
    void apply(Model &) const override {}
    // The other till's turn: its own hand-over of the same lines, or a return off what the note owes.
    void runOther(int note, const std::vector<int> &parts) const
    {
        if (meanwhile == HandedThere) {
            // Saved from the quantities as they stood before either till acted. Both lines are
            // passed, but only those with units leaving are marked to be processed.
            wh::Delivery d;
            d.idDoc = note;
            d.idClient = 1;
            d.descontado = descontado;
            d.date = QDate::currentDate();
            for (size_t l = 0; l < 2; ++l) {
                wh::OrderLine o;
                o.idParts = parts[l];
                o.idProd = WarehouseProduct;
                o.qty = l == 0 ? 4 : 3;
                o.qtyEntregado = l == 0 ? handedA : 0;
                o.qtySalida = theirs[l];
                o.procesar = theirs[l] > 0;
                o.desc = QString::fromLatin1(l == 0 ? "ENTREGA A" : "ENTREGA B");
                d.lines.push_back(o);
            }
            RC_ASSERT(wh::saveDelivery(*dmData, d).saved());
        } else if (meanwhile == ReturnedThere) {
            namespace acct = qv::acct;
            OtherTerminal held;
            const auto sale = acct::returnSale(dmData->dbQXV2(), note);
            RC_ASSERT(sale.has_value());
            // The sale's lines are loaded into the local working tables first, the earlier returns
            // there are cleared, and the line is moved; the input is read from those tables, so it
            // has to be built last.
            dmData->Load_parts(note);
            acct::clearReturned(dmData->dbLocal());
            bool moved = false;
            // The lines are numbered from 1 while returnedLine counts from 0, so returnedLine 1 is
            // the line with seq 2, "ENTREGA B".
            for (const acct::SaleLine &l : acct::saleLines(dmData->dbLocal()))
                if (l.seq == returnedLine + 1) {
                    acct::moveToReturn(dmData->dbLocal(), l, returned, true);
                    moved = true;
                }
            RC_ASSERT(moved);
            acct::ReturnInput in = acct::returnInput(dmData->dbQXV2(), dmData->dbLocal(), *sale, 1, 1);
            in.note = QStringLiteral("devolución");
            RC_ASSERT(acct::saveReturn(*dmData, in).ok());
        }
    }
    // The line's "# a entregar" typed and its "Seleccionar" ticked, as a warehouse clerk does.
    static void handOver(TfrmEditorEntregaAlmacen &w, int row, int units)
    {
        using Column = TfrmEditorEntregaAlmacen::LineColumn;
        // Return ends the editing of the quantity before the cell is left. Seleccionar stands left
        // of Entregar here, so it is reached with Left.
        QTableView *view = w.tvLineas;
        const QModelIndex cell = view->model()->index(row, int(Column::Entregar));
        view->scrollTo(cell);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        typeKeys(QString::number(units));
        pressKey(view, Qt::Key_Return);
        while (view->currentIndex().column() > int(Column::Seleccionar))
            QTest::keyClick(view, Qt::Key_Left);
        QTest::keyClick(view, Qt::Key_Space);
    }
    void run(const Model &m, Shop &s) const override
    {
        using Column = TfrmEditorEntregaAlmacen::LineColumn;
        const int note = warehouseNote(handedA, descontado);
        std::vector<int> parts;
        QSqlQuery q = qv::run(dmData->dbQXV2(),
                              QStringLiteral("select id from documents_parts where id_doc = ? order by seq"), {note});
        while (q.next())
            parts.push_back(q.value(0).toInt());
        const QString stock = QStringLiteral("select inv_qty from products where id = ?");
        // Read once the note exists, so the 7 units the sale may have taken are already out and
        // only the hand-overs and the return count from here.
        const double before = number(stock, {WarehouseProduct});
        // Deliveries, their items, and the units sold and handed over on this note, joined as in
        // 3/5/7/1. A refusal that wrote a delivery or touched the note's sums would change it.
        const QString written = QStringLiteral("select (select count(*) from documents_entrega) || '/' || (select "
                                               "count(*) from documents_entrega_items) || '/' || (select sum(qty) || "
                                               "'/' || sum(qty_entregado) from documents_parts where id_doc = ?) "
                                               "from rdb$database");
        std::string failure;
        bool accepted = false;
        {
            ProgramWindows program;
            TfrmEditorEntregaAlmacen w;
            qvtest::showActive(&w);
            // Only notes the reason and closes nothing, so the steps that follow test failure
            // before going on. A later failure replaces an earlier one.
            const auto fail = [&](const std::string &why) { failure = why + " (\"" + program.said() + "\")"; };
            int row = -1;
            QAbstractItemModel *pending = w.tvPendiente->model();
            // The list shows this note with its id negated as folio, so the row is looked for
            // under -note.
            for (int r = 0; r < pending->rowCount(); ++r)
                if (pending->index(r, int(TfrmEditorEntregaAlmacen::PendingColumn::Folio)).data().toInt() == -note)
                    row = r;
            if (row < 0)
                RC_FAIL("the warehouse delivery window does not list note " + std::to_string(note));
            clickRow(w.tvPendiente, row);
            QTest::mouseClick(w.cmdEntregar, Qt::LeftButton);
            QAbstractItemModel *lines = w.tvLineas->model();
            if (lines->rowCount() != 2)
                fail("the window shows " + std::to_string(lines->rowCount()) + " lines owed, not 2");
            // The two rows stand in the order of the note's lines, and a line with nothing leaving
            // is neither typed on nor ticked. The loop ends at the first failure.
            for (int l = 0; l < 2 && failure.empty(); ++l) {
                if (mine[size_t(l)] == 0)
                    continue;
                handOver(w, l, mine[size_t(l)]);
                if (lines->index(l, int(Column::Entregar)).data().toDouble() != mine[size_t(l)] ||
                    lines->index(l, int(Column::Seleccionar)).data(Qt::CheckStateRole).toInt() != Qt::Checked)
                    fail("line " + std::to_string(l) + " does not leave the " + std::to_string(mine[size_t(l)]) +
                         " units typed, ticked (it shows " +
                         lines->index(l, int(Column::Entregar)).data().toString().toStdString() + ")");
            }
            if (failure.empty()) {
                // Runs with the quantities already typed and ticked, so the window saves against
                // what was owed when it was read.
                runOther(note, parts);
                // These readings come after the other till's turn, since its own hand-over or
                // return is allowed to change them.
                const QString left = value(written, {note}).toString();
                const double stockLeft = number(stock, {WarehouseProduct});
                const auto press = [&] {
                    const int said = program.count();
                    QTest::mouseClick(w.cmdGuardar, Qt::LeftButton);
                    if (w.isVisible() && program.count() == said)
                        fail("a refused hand-over said nothing");
                };
                press();
                // Both are needed: a window closed without being accepted has handed nothing over.
                accepted = !w.isVisible() && w.result() == QDialog::Accepted;
                if (failure.empty() && !accepted) {
                    // The first line that no longer fits is the one named.
                    const int first = mine[0] > owedNow()[0] ? 0 : 1;
                    // When both lines are over, A is named: with 2 and 3 leaving and 1 and 2 still
                    // owed, the message speaks of "ENTREGA A" alone.
                    const QString expected = QStringLiteral("No se pudo guardar la entrega.\r\n\r\n") +
                                             wh::tooMuchMessage(QString::fromLatin1(first ? "ENTREGA B" : "ENTREGA A"));
                    if (QString::fromStdString(program.said()) != expected)
                        fail("the refusal is not the program's words");
                    press();
                    if (!w.isVisible())
                        fail("a second press handed over what the first refused");
                    if (value(written, {note}).toString() != left || number(stock, {WarehouseProduct}) != stockLeft)
                        fail("a refused hand-over wrote something");
                }
            }
            // A refused hand-over leaves the window open. It is cancelled here so that it does not
            // stay behind when the open windows are checked.
            if (w.isVisible())
                QTest::mouseClick(w.cmdCancelar, Qt::LeftButton);
            if (!program.stuck().empty())
                fail("a window was left open: " + program.stuck());
        }
        if (!failure.empty())
            RC_FAIL(shownAs(*this) + ": " + failure);
        if (accepted != saved())
            RC_FAIL(shownAs(*this) + (accepted ? ": handed over more than the note still owed"
                                               : ": the hand-over did not go through"));
        // Never more handed over than sold; the goods leave the stock once, with the hand-over when the sale left them.
        const std::array<int, 2> o = owedNow();
        // Counts what both tills handed over in this run. The units handed before are left out,
        // because the stock reading in before was taken after them.
        int handed = theirs[0] + theirs[1] + (accepted ? mine[0] + mine[1] : 0);
        bool owes = false;
        for (size_t l = 0; l < 2; ++l) {
            QSqlQuery now = qv::run(dmData->dbQXV2(),
                                    QStringLiteral("select qty, coalesce(qty_entregado, 0) from documents_parts where "
                                                   "id_doc = ? and seq = ?"),
                                    {note, int(l) + 1});
            // A return lowers the quantity on the note itself: 1 returned of A leaves 3 sold, and
            // the delivered units are compared with that 3.
            const int sold = (l == 0 ? 4 : 3) - (meanwhile == ReturnedThere && returnedLine == int(l) ? returned : 0);
            const int delivered = (l == 0 ? handedA : 0) + theirs[l] + (accepted ? mine[l] : 0);
            // A line returned whole leaves the note, as every return leaves it.
            invariant(now.next() == (sold > 0), "a hand-over keeps the note's lines, a line returned whole is gone");
            if (sold > 0)
                invariant(std::abs(now.value(0).toDouble() - sold) < 1e-6 &&
                              std::abs(now.value(1).toDouble() - delivered) < 1e-6 && delivered <= sold,
                          "a line hands over what its hand-overs took, never more than sold (line " +
                              std::to_string(l) + ")");
            // One line with something left is enough for the note to stay owed. If A has 1 left
            // and B none, the note must remain on the warehouse's list.
            owes = owes || (accepted ? o[l] - mine[l] : o[l]) > 0;
        }
        // When the sale left the goods in stock, 3 units handed over give before - 3. When it took
        // them, hand-overs change nothing and a return of 2 gives before + 2.
        invariant(number(stock, {WarehouseProduct}) ==
                      before - (descontado ? 0 : handed) + (meanwhile == ReturnedThere ? returned : 0),
                  "the hand-over takes the goods from stock once, only when the sale left them");
        // Checked only after a hand-over by this window, as owes then reflects its units too.
        if (accepted)
            invariant((value("select b_orden_entrega from documents where id = ?", {note}).toInt() == 1) == owes,
                      "a note leaves the warehouse's list when nothing is owed");
        checkLedger(m, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        // Reads, for example: StaleHandOver(1 of A handed before, A 3 and B 0 while handed over
        // there: A 1 and B 0).
        os << "StaleHandOver(" << handedA << " of A handed before, " << (descontado ? "stock taken at the sale, " : "")
           << "A " << mine[0] << " and B " << mine[1] << " while " << HandOverMeanwhile[meanwhile];
        if (meanwhile == HandedThere)
            os << ": A " << theirs[0] << " and B " << theirs[1];
        else if (meanwhile == ReturnedThere)
            os << ": " << returned << " of " << (returnedLine ? "B" : "A");
        os << ")";
    }
};

} // namespace qvsim
