// "Editor de precios", the quick edit of "Consulta de precios y existencias",
// open on one till while another till changes the product's cost or one of its
// listed prices, sells from it, or does nothing; this till then saves the cost
// and the price it typed, and on some draws a stock it counted.
#pragma once

#include "return_window.h"
#include "stale_commands.h"
#include "window_commands.h"
#include "products/lookup/PriceLookup.h"
#include "products/lookup/frm_consulta_precios.h"
#include "report_format.h"

#include <QDoubleSpinBox>
#include <exception>

namespace qvsim {

// A product priced by hand, outside the model's ledger: no price run reprices it.
constexpr int QuickPricedProduct = 84;

// Indexed by meanwhile when show prints the step, so the order must stay that of Nothing,
// CostChanged, PriceChanged, Sold.
inline const char *const QuickPriceMeanwhile[] = {"nothing", "cost changed", "a listed price changed", "sold one"};
// Indexed by stock, in the order of NotEditable, LeftAlone, Counted.
inline const char *const QuickStock[] = {"stock not editable", "stock left alone", "stock counted"};

// The members draw the case as the object is built. run then plays it either through saveInWindow
// or through saveByService; both call otherTillTurn between this till's read and its save, and
// both hand back a Pressed that run checks against the database.
struct StalePriceEdit : Command
{
    enum { Nothing, CostChanged, PriceChanged, Sold };
    enum { NotEditable, LeftAlone, Counted };
    int till = choice(OtherTills);
    int meanwhile = choice(4);
    // NotEditable and LeftAlone differ only in the window, where the first closes the stock box to
    // the user. Through the service both leave the edit's stock unset.
    int stock = choice(3);
    int changedRow = choice(2); // which listed price the other till changes: the typed one or the other
    bool inWindow = *rc::gen::arbitrary<bool>();
    // inRange leaves out its upper end, so the cost runs from 25 to 49975 cents in steps of a
    // quarter, and is never zero.
    int costCents = 25 * *rc::gen::inRange(1, 2000);
    int priceCents = 25 * *rc::gen::inRange(1, 4000);
    // Counts run from 0 to 99.75, zero included, so a count of nothing is also saved.
    int countQuarters = *rc::gen::inRange(0, 400);
    // A sale changes only the stock, which the save does not write back unless counted, and then as counted.
    bool saved() const { return meanwhile == Nothing || meanwhile == Sold; }
    // Empty because the product is not in the model: whatever this step saves, the ledger must
    // stay as it was.
    void apply(Model &) const override {}

    // Divides as Currency rather than as double, so 1225 becomes exactly 12.25 and the equality
    // checks in run can hold.
    static Currency cents(int c) { return Currency::fromUnits(c) / Currency::fromUnits(100); }
    // Pads the cents to two digits: 1205 gives "12.05", where plain joining would give "12.5". It
    // expects an amount that is not negative.
    static QString typed(int c)
    {
        return QString::number(c / 100) + QLatin1Char('.') +
               QString::number(c % 100).rightJustified(2, QLatin1Char('0'));
    }
    // Quarters have an exact binary form, so run may compare the stock with == instead of a
    // tolerance.
    double counted() const { return countQuarters / 4.0; }

    // Runs before anything is read. The product is inserted once and kept, so a later step starts
    // from the cost, prices and stock the earlier ones left; only the upload mark is set back each
    // time.
    static void layOut()
    {
        if (value("select count(*) from products where id = ?", {QuickPricedProduct}).toInt() == 0) {
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into products (id, code, barcode, desc_short, price_cost, inv_qty, "
                                        "b_activate, id_unit, f_virtual, f_is_kit, b_price_venta_fijo, "
                                        "f_custom_prices, f_update_prices) values (?, 'QP84', 'QB84', 'PRECIO A "
                                        "MANO', 40, 50, 1, 1, 0, 0, 1, 1, 0)"),
                         {QuickPricedProduct});
            // The price with id_pdef 1 is the main one and the one this till types over; id_pdef 2
            // is the one whose survival run checks.
            for (const auto &[pdef, name, price] : {std::tuple{1, "PUBLICO", 60}, std::tuple{2, "MAYOREO", 50}})
                qvtest::exec(dmData->dbQXV2(),
                             QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, "
                                            "is_main) values (?, ?, ?, ?, ?)"),
                             {QuickPricedProduct, pdef, QLatin1String(name), price, pdef == 1 ? 1 : 0});
        }
        // As the cloud upload leaves it: a save marks it changed since.
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update products set b_sendonline = 1 where id = ?"),
                     {QuickPricedProduct});
    }

    // The other till's turn, always a real change of what it touches; the row as it left it.
    QString otherTillTurn(const QString &row) const
    {
        // The step's own description goes along with the other till's change.
        const std::string step = shownAs(*this);
        const QVariantList product{QuickPricedProduct};
        if (meanwhile == CostChanged)
            otherTillChanges(step, till,
                             QStringLiteral("update products set price_cost = price_cost + 5, "
                                            "f_update_prices = 1 where id = ?"),
                             product, row);
        else if (meanwhile == PriceChanged)
            otherTillChanges(step, till, row, product, [&] {
                // changedRow counts from 0 and id_pdef from 1: 0 changes the price this till
                // types, 1 the price it leaves alone. Either must refuse the save.
                onTill(till,
                       QStringLiteral("update products_prices set price = price + 1 where id_product = ? and "
                                      "id_pdef = ?"),
                       {QuickPricedProduct, changedRow + 1});
            });
        else if (meanwhile == Sold)
            otherTillChanges(step, till, QStringLiteral("update products set inv_qty = inv_qty - 1 where id = ?"),
                             product, row, false);
        // Read after the change, so a refused save is compared with the other till's result and
        // not with the row as it was first opened.
        return value(row, product).toString();
    }
    struct Pressed
    {
        bool saved = false;
        // Filled on saved steps too, but run compares it only when the save was refused.
        QString left; // the row before this till's save
    };

    // Through the service: what the window reads when it opens, the edit, the save.
    Pressed saveByService(const QString &row) const
    {
        namespace pq = qv::products;
        // The read must come before the other till's turn. It is handed to the save as what the
        // window saw, and a later read would already hold the other till's change.
        const pq::QuickEditRead read = pq::readQuickEdit(dmData->dbQXV2(), QuickPricedProduct);
        // Both prices laid out by layOut must be there, since the code below takes the first as
        // the typed one and passes on the rest.
        RC_ASSERT(read.found && read.prices.size() == 2u);
        pq::QuickEdit edit;
        edit.product = QuickPricedProduct;
        // On the other draws the stock stays unset, which is how the edit says that no count was
        // made.
        if (stock == Counted)
            edit.stock = counted();
        edit.cost = cents(costCents);
        edit.prices.push_back({read.prices[0].pdef, cents(priceCents)});
        // The price not typed goes back with the value that was read, as an untouched grid row
        // would.
        for (size_t i = 1; i < read.prices.size(); ++i)
            edit.prices.push_back({read.prices[i].pdef, read.prices[i].price});
        // Falls between the finished edit and its save, the moment at which the read can go stale.
        const QString left = otherTillTurn(row);
        const qv::CheckedSave r = pq::saveQuickEdit(*dmData, read, edit);
        RC_ASSERT(r.outcome != qv::SaveOutcome::Failed);
        // With Failed ruled out, a save that did not go through must say that the product changed
        // meanwhile, and one that did must not.
        RC_ASSERT(r.changedMeanwhile() == !r.saved());
        return {r.saved(), left};
    }

    // Through "Consulta de precios y existencias": the product's code typed in
    // the search, its row, "Modificar datos", and in the editor the stock, the
    // cost and the first price typed into the focused boxes, then "Aceptar".
    Pressed saveInWindow(const QString &row) const
    {
        const int user = pricingUser();
        CashierLogged pricing(user, 1 << 22);
        // What goes wrong inside the editor is kept here and in thrown, and raised only once the
        // windows are closed: an exception must not pass through Qt's event handling.
        std::string failure;
        std::exception_ptr thrown;
        bool accepted = false;
        QString left;
        {
            ProgramWindows program;
            TfrmConsultaPrecios look;
            qvtest::showActive(&look);
            typeKeys(QStringLiteral("QP84"));
            if (look.pnSearch->isVisible())
                QTest::mouseClick(look.findChild<QPushButton *>(QStringLiteral("cmdBuscar")), Qt::LeftButton);
            QAbstractItemModel *products = look.tvProducts->model();
            // Rows are matched by the id in the first column, so the search may list other
            // products too.
            int found = -1;
            for (int r = 0; r < products->rowCount(); ++r)
                if (products->index(r, 0).data().toInt() == QuickPricedProduct)
                    found = r;
            if (found < 0)
                RC_FAIL("the price look-up does not list the product by its code");
            clickRow(look.tvProducts, found);
            // Set up before "Modificar datos" is clicked, because the answer has to be waiting
            // when the editor opens. It captures this function's locals by reference.
            WindowAnswer editing("frmeditorprecios", [&](QWidget *w) {
                auto *editor = static_cast<Tfrmeditorprecios *>(w);
                // Keeps the reason together with the program's last words, then closes the editor
                // so that the click which opened it can return.
                const auto fail = [&](const std::string &why) {
                    failure = why + " (\"" + program.said() + "\")";
                    editor->reject();
                };
                // Selects what the box holds first; otherwise the typed digits would join the old
                // value.
                const auto typeOver = [](const QString &text) {
                    QTest::keySequence(QApplication::focusWidget(), QKeySequence::SelectAll);
                    typeKeys(text);
                };
                // The first box to take the focus shows whether the user's right to edit the stock
                // was honoured: the stock if it may be edited, else the cost.
                QWidget *first = stock == NotEditable ? static_cast<QWidget *>(editor->edCosto) : editor->edExistencia;
                if (QApplication::focusWidget() != first)
                    return fail("the price editor opened with the focus elsewhere than the " +
                                std::string(stock == NotEditable ? "cost" : "stock"));
                if (stock != NotEditable) {
                    if (stock == Counted)
                        typeOver(QString::number(counted()));
                    // With the stock left alone, the focus passes through its box with nothing
                    // typed, which must not count as an edit.
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                }
                typeOver(typed(costCents));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                if (QApplication::focusWidget() != editor->tvPrecios)
                    return fail("the cost is not followed by the price grid");
                // Goes to the grid's first cell, then one to the right, and opens it for editing.
                // The focus is then on the cell's own editor, which is why the typing and the
                // Return go to the focused widget.
                QTest::keyClick(editor->tvPrecios, Qt::Key_Home, Qt::ControlModifier);
                QTest::keyClick(editor->tvPrecios, Qt::Key_Right);
                QTest::keyClick(editor->tvPrecios, Qt::Key_F2);
                typeOver(typed(priceCents));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                try {
                    // The other till acts once this till has typed everything and before "Aceptar"
                    // is pressed.
                    left = otherTillTurn(row);
                } catch (...) {
                    thrown = std::current_exception();
                    return editor->reject();
                }
                // True when the program said something during this click. Comparing counts keeps
                // an earlier message from being taken for a new one.
                const auto press = [&] {
                    const int said = program.count();
                    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("cmdAceptar")), Qt::LeftButton);
                    return program.count() > said;
                };
                const bool spoke = press();
                // Closed means saved: the result must be Accepted and nothing may have been said.
                // Whether a save was due at all is checked later, in run.
                if (!editor->isVisible()) {
                    if (editor->result() != QDialog::Accepted)
                        return fail("the price editor closed without saving");
                    if (spoke)
                        return fail("the price editor closed as saved after saying something");
                    accepted = true;
                    return;
                }
                if (!spoke || program.said() != qv::ChangedMeanwhileMessage.toStdString())
                    return fail("the price editor stayed open without saying another till changed the product");
                // Pressing again must not push the edit through: the same message comes back, the
                // editor stays open and the row is still as the other till left it.
                if (!press() || !editor->isVisible() || program.said() != qv::ChangedMeanwhileMessage.toStdString() ||
                    value(row, {QuickPricedProduct}).toString() != left)
                    return fail("a second \"Aceptar\" on the refused edit was not refused again");
                // Leaves accepted false, so run sees the step as refused.
                QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
            });
            QTest::mouseClick(look.findChild<QPushButton *>(QStringLiteral("cmdModificar")), Qt::LeftButton);
            // Takes up whatever the handler kept, and the case of an editor that never opened,
            // before the look-up is checked.
            windowStepEnded(thrown, editing, "the price editor did not open", program, failure);
            // Saved, the look-up shows the product as stored.
            if (accepted &&
                look.lbCosto->text() !=
                    QvReport::formatValue(value("select price_cost from products where id = ?", {QuickPricedProduct}),
                                          QStringLiteral("$#,##0.0000")))
                RC_FAIL("the price look-up does not show the saved cost: " + look.lbCosto->text().toStdString());
            QTest::mouseClick(look.findChild<QPushButton *>(QStringLiteral("cmdCerrar")), Qt::LeftButton);
        }
        return {accepted, left};
    }

    // Who prices at the counter: privilege 22, and the stock editable on the draws that may.
    int pricingUser() const
    {
        // The employee is inserted once and found by username afterwards.
        const QString name = QStringLiteral("precios_sim");
        if (value("select count(*) from cat_employees where username = ?", {name}).toInt() == 0)
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into cat_employees (name, username, uprivs) values ('PRECIOS', ?, ?)"),
                         {name, 1 << 22});
        const int id = value("select id from cat_employees where username = ?", {name}).toInt();
        // Set on each call, since the employee is kept between steps and an earlier draw may have
        // left the other setting.
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update cat_employees set b_edit_qty = ? where id = ?"),
                     {stock == NotEditable ? 0 : 1, id});
        return id;
    }

    void run(const Model &m, Shop &s) const override
    {
        layOut();
        // Joins the fields into one text, so a single comparison shows whether a refused save
        // touched any of them. The upload mark is included: a save that wrote only the mark would
        // still be caught.
        const QString row = QStringLiteral(
            "select p.price_cost || '/' || p.inv_qty || '/' || p.b_price_venta_fijo || '/' || p.f_custom_prices || "
            "'/' || coalesce((select max(price) from products_prices where id_product = p.id and id_pdef = 1), '-') "
            "|| '/' || coalesce((select max(price) from products_prices where id_product = p.id and id_pdef = 2), "
            "'-') || '/' || p.b_sendonline from products p where p.id = ?");
        // The stock before either till acts. If it is 49.5 and the user types 49.5 in the window
        // while one is sold, stockWritten is false and 48.5 is expected; through the service the
        // same count is written, and 49.5 is expected.
        const double opened = number("select inv_qty from products where id = ?", {QuickPricedProduct});
        // Read before the step, which is enough: where the other till changes this price the save
        // is refused, and the value is not used.
        const Currency other =
            amount("select price from products_prices where id_product = ? and id_pdef = 2", {QuickPricedProduct});
        // The window's stock box writes only a count that differs from what it showed.
        const bool stockWritten = stock == Counted && (!inWindow || counted() != opened);
        // Both ways return the same two facts, so the checks below serve the window and the
        // service alike.
        const Pressed r = inWindow ? saveInWindow(row) : saveByService(row);
        RC_ASSERT(r.saved == saved());
        if (!r.saved) {
            // As the other till left it: nothing of this till's edit was written.
            RC_ASSERT(value(row, {QuickPricedProduct}).toString() == r.left);
        } else {
            RC_ASSERT(amount("select price_cost from products where id = ?", {QuickPricedProduct}) == cents(costCents));
            RC_ASSERT(amount("select price from products_prices where id_product = ? and id_pdef = 1",
                             {QuickPricedProduct}) == cents(priceCents));
            // The price that was not typed must come through the save unchanged.
            RC_ASSERT(amount("select price from products_prices where id_product = ? and id_pdef = 2",
                             {QuickPricedProduct}) == other);
            // A sale meanwhile stays counted unless the user typed the count.
            RC_ASSERT(number("select inv_qty from products where id = ?", {QuickPricedProduct}) ==
                      (stockWritten ? counted() : opened - (meanwhile == Sold ? 1 : 0)));
            // The fixed price and custom price flags stay at 1, while the upload mark goes from
            // the 1 set by layOut to 2.
            RC_ASSERT(value("select b_price_venta_fijo || '/' || f_custom_prices || '/' || b_sendonline from products "
                            "where id = ?",
                            {QuickPricedProduct})
                          .toString() == QStringLiteral("1/1/2"));
        }
        // Checked against the model as it was, since the step must leave the ledger alone whether
        // saved or refused.
        checkLedger(m, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        os << "StalePriceEdit(" << (inWindow ? "in its window, " : "") << QuickStock[stock] << ", cost " << costCents
           << "c, first price " << priceCents << "c";
        if (stock == Counted)
            os << ", " << counted() << " counted";
        os << ", while " << QuickPriceMeanwhile[meanwhile];
        if (meanwhile == PriceChanged)
            os << (changedRow == 0 ? " (the typed one)" : " (the other one)");
        // The other till is named only if it did something, as Nothing is 0.
        os << byTill(meanwhile > 0, till) << ")";
    }
};

} // namespace qvsim
