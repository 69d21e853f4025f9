// Windows a cashier drives with keys and clicks, offscreen, through the
// program's wiring: the till's order left on the cart and charged in the sales
// editor, and a kit part's quantity window in the product editor.
#pragma once

#include "account_commands.h"
#include "online_commands.h"
#include "../core/ui/test_frm_helpers.h"
#include "main/frm_main.h"
#include "accounts/payments/frm_credpayment.h"
#include "../sales/ui/sale_dialog_helpers.h"
#include "accounts/seams/AccountsSeams.h"
#include "app/ProgramWiring.h"
#include "cashier/seams/CashierSeams.h"
#include "cashier/till/frm_ModuloCaja.h"
#include "cloud/seams/CloudSeams.h"
#include "core/seams/CoreSeams.h"
#include "core/seams/UiPort.h"
#include "inventory/seams/InventorySeams.h"
#include "main/seams/MainSeams.h"
#include "products/editor/ProductParts.h"
#include "products/editor/frm_product_editor.h"
#include "products/seams/ProductsSeams.h"
#include "sales/checkout/Finish.h"
#include "sales/checkout/InvoiceStage.h"
#include "sales/editor/frm_document_editor.h"
#include "sales/seams/SalesSeams.h"
#include "sales/workingcopy/LineDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QSpinBox>
#include <QTableView>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <memory>

namespace qvsim {

// The program's wiring while one window step runs. The steps that call the
// services go on with the test's: no window opens behind them and nothing is
// printed; the test's recorder answers every message box.
class ProgramWindows {
public:
    ProgramWindows()
        : m_core(qv::coreSeams()), m_sales(qv::salesSeams()), m_inventory(qv::inventorySeams()),
          m_products(qv::products::productsSeams()), m_documents(qv::mainwin::documentWindows()),
          m_cloud(qv::cloud::cloudSeams()), m_accounts(qv::acct::accountsSeams()), m_cashier(qv::cashierSeams()),
          m_checkout(qv::checkout::checkoutSeams()), m_invoice(qv::checkout::invoiceSeams()),
          m_lines(qv::sales::lineDialogs()), m_ui(qv::uiPort())
    {
        qv::app::installProgramWiring();
        qv::uiPort().message = [this](const TMessageRequest &r) {
            m_said = r.msg;
            m_all << r.msg;
            ++m_count;
            return m_ui.message(r);
        };
        const auto printed = [](const QvReport::Report &, const QString &, int, QString *) { return true; };
        qv::uiPort().printReport = printed;
        qv::uiPort().previewReport = printed;
        // A window no step answers would hold the day forever: it is closed and named.
        m_watch.setInterval(3000);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            if (auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                m_stuck = w->objectName().toStdString();
                w->reject();
            }
        });
        m_watch.start();
    }
    ~ProgramWindows()
    {
        qv::coreSeams() = m_core;
        qv::salesSeams() = m_sales;
        qv::inventorySeams() = m_inventory;
        qv::products::productsSeams() = m_products;
        qv::mainwin::documentWindows() = m_documents;
        qv::cloud::cloudSeams() = m_cloud;
        qv::acct::accountsSeams() = m_accounts;
        qv::cashierSeams() = m_cashier;
        qv::checkout::checkoutSeams() = m_checkout;
        qv::checkout::invoiceSeams() = m_invoice;
        qv::sales::lineDialogs() = m_lines;
        qv::uiPort() = m_ui;
    }
    // The last message a window showed, for a failure to name.
    std::string said() const { return m_said.toStdString(); }
    // How many messages the windows showed, so that a step can tell a press that said nothing.
    int count() const { return m_count; }
    bool saw(const QString &text) const { return m_all.contains(text); }
    // A window left open that nothing answered, empty when none.
    std::string stuck() const { return m_stuck; }
    ProgramWindows(const ProgramWindows &) = delete;
    ProgramWindows &operator=(const ProgramWindows &) = delete;

private:
    qv::CoreSeams m_core;
    qv::SalesSeams m_sales;
    qv::InventorySeams m_inventory;
    qv::products::ProductsSeams m_products;
    qv::mainwin::DocumentWindows m_documents;
    qv::cloud::CloudSeams m_cloud;
    qv::acct::AccountsSeams m_accounts;
    qv::CashierSeams m_cashier;
    qv::checkout::CheckoutSeams m_checkout;
    qv::checkout::InvoiceSeams m_invoice;
    qv::sales::LineDialogs m_lines;
    qv::UiPort m_ui;
    QString m_said;
    int m_count = 0;
    QStringList m_all;
    QTimer m_watch;
    std::string m_stuck;
};

// The answer a step gives the window it opens, by the window's name, for as
// long as the step runs: a window the program did not open (a refusal said
// instead) leaves no answer behind to act on a later step's window.
class WindowAnswer {
public:
    WindowAnswer(const char *name, std::function<void(QWidget *)> handle)
    {
        poll(QString::fromLatin1(name), std::move(handle), m_state);
    }
    ~WindowAnswer() { m_state->live = false; }
    bool answered() const { return m_state->answered; }
    WindowAnswer(const WindowAnswer &) = delete;
    WindowAnswer &operator=(const WindowAnswer &) = delete;

private:
    struct State {
        bool live = true, answered = false;
    };
    static void poll(const QString &name, std::function<void(QWidget *)> handle, std::shared_ptr<State> state)
    {
        QTimer::singleShot(10, [name, handle = std::move(handle), state]() mutable {
            if (!state->live || state->answered)
                return;
            QWidget *w = QApplication::activeModalWidget();
            if (!w || w->objectName() != name)
                return poll(name, std::move(handle), state);
            state->answered = true;
            QApplication::setActiveWindow(w);
            (void)QTest::qWaitForWindowActive(w, 1000);
            handle(w);
        });
    }
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The end of a step that drove a window: what its answer threw, a window that
// never opened, one left open, and what the answer found wrong fail the step.
inline void windowStepEnded(const std::exception_ptr &thrown, const WindowAnswer &opened, const std::string &what,
                            const ProgramWindows &program, const std::string &failure)
{
    if (thrown)
        std::rethrow_exception(thrown);
    if (!opened.answered())
        RC_FAIL(what + ": " + program.said());
    if (!program.stuck().empty())
        RC_FAIL("a window was left open: " + program.stuck() + " (" + program.said() + ")");
    if (!failure.empty())
        RC_FAIL(failure);
}

inline void typeKeys(const QString &text)
{
    if (QWidget *box = QApplication::focusWidget())
        QTest::keyClicks(box, text);
}
inline void pressKey(QWidget *w, Qt::Key key)
{
    QWidget *box = QApplication::focusWidget();
    QTest::keyClick(box && w->isAncestorOf(box) ? box : w, key);
}

// At the till an account is loaded by its ticket code, the till closed with
// "CERRAR SISTEMA" (its sale kept on the cart), "Ventas y facturación" opened
// on that cart and F6 charges it in cash: the account is charged once and gone.
struct TillOrderInEditor : OnAnOpenAccount {
    using OnAnOpenAccount::OnAnOpenAccount;
    void apply(Model &m) const override
    {
        Sell(false, m.accounts[account].lines).apply(m);
        m.accounts[account].charged = true;
    }
    void run(const Model &m, Shop &s) const override
    {
        const int id = s.accounts[account];
        const QString token = value("select token from tbl_espera where id = ?", {id}).toString().trimmed();
        const int before = int(number("select coalesce(max(id), 0) from documents where id_class = 0"));
        {
            ProgramWindows program;
            dmData->ClearTempParts();
            {
                TfrmModuloCaja till;
                qvtest::showActive(&till);
                typeKeys(QStringLiteral("%1#%2").arg(id).arg(token));
                pressKey(&till, Qt::Key_Return);
                if (till.FIDEspera != id)
                    RC_FAIL("the till did not load the order by its ticket code: " + program.said());
                pressKey(&till, Qt::Key_F9);
            }
            TfrmDocEditor editor;
            qvtest::showActive(&editor);
            // What the editor held before F6, for a failure to tell.
            const auto *total = editor.findChild<QLabel *>(QStringLiteral("edTotal"));
            const std::string held = std::to_string(editor.lines()->rowCount()) + " lines, total " +
                                     (total ? total->text().toStdString() : std::string("?")) +
                                     (QApplication::activeWindow() == &editor ? "" : ", not the active window");
            // The charge window proposes the total in cash; "Solo guardar (F6)".
            WindowAnswer charge("frmCharge", [](QWidget *w) { pressKey(w, Qt::Key_F6); });
            pressKey(&editor, Qt::Key_F6);
            const bool leftOpen = editor.isVisible();
            if (leftOpen)
                editor.reject();
            if (!program.stuck().empty())
                RC_FAIL("a window was left open: " + program.stuck() + " (" + program.said() + ")");
            if (number("select coalesce(max(id), 0) from documents where id_class = 0") <= before)
                RC_FAIL("the sales editor charged nothing: \"" + program.said() + "\" (it held " + held +
                        (charge.answered() ? "; the charge window opened" : "; no charge window opened") +
                        (leftOpen ? "; the editor stayed open" : "") + ")");
        }
        // The other till's openings below run in this process: the lock this
        // terminal remembers of the charged order must not stand for theirs.
        dmDatalocal->liberar_edicion(id);
        const int doc = int(number("select coalesce(max(id), 0) from documents where id_class = 0"));
        Sell::record(s, doc);
        dmData->ClearTempParts();
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override { os << "TillOrderInEditor(" << account << ")"; }
};

// A kit of the catalogue with one part, 3 units of a product that comes in halves.
constexpr int CatalogueKit = 26, CataloguePart = 21;
inline void layOutCatalogueKit()
{
    if (number("select count(*) from products where id = ?", {CatalogueKit}) > 0)
        return;
    // The tax and catalogues the editor requires of every product.
    if (number("select count(*) from cat_taxes where id = 1") == 0)
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into cat_taxes (id, name, clave, perc, valor_tasa, factor) "
                                                      "values (1, 'IVA 16', '002', 16, '0.160000', 'Tasa')"));
    for (const char *catalogue : {"cat_brands", "cat_cats", "cat_group1", "cat_group2"})
        if (number(QStringLiteral("select count(*) from %1 where id = 26").arg(QLatin1String(catalogue))) == 0)
            qvtest::exec(dmData->dbQXV2(),
                         QStringLiteral("insert into %1 (id, name) values (26, 'KITS')").arg(QLatin1String(catalogue)));
    qvtest::exec(dmData->dbQXV2(),
                 QStringLiteral("insert into products (id, code, barcode, code_ex, desc_short, id_unit, id_prov, id_tax, "
                                "id_brand, id_cat, id_group1, id_group2, price_cost, inv_qty, b_activate, f_is_kit) "
                                "values (?, 'K26', 'K26', 'PK26', 'KIT DE CATÁLOGO', 1, 1, 1, 26, 26, 26, 26, 100, 0, 1, "
                                "1)"),
                 {CatalogueKit});
    qvtest::exec(dmData->dbQXV2(),
                 QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, is_main) values "
                                "(?, 1, 'PUBLICO', 130, 1)"),
                 {CatalogueKit});
    qvtest::exec(dmData->dbQXV2(),
                 QStringLiteral("insert into products_kits (id_prodmain, id_prod, qty, no_frac_unidad, ntipo, name_desc) "
                                "values (?, ?, 3, 2, 0, 'PARTE A')"),
                 {CatalogueKit, CataloguePart});
}

// "Datos de producto" on the kit, its part's "Modificar": the part window
// opened on the stored quantity and fraction, then a quantity typed, or a
// fraction typed and "Aplicar", or nothing, then OK, and the product's "&Ok".
// The part keeps what was typed, and only what was typed.
struct EditKitPart : Command {
    enum Change { Nothing, Quantity, Fraction };
    Change change = *rc::gen::element(Nothing, Quantity, Fraction);
    int typed = *rc::gen::inRange(1, 40); // tenths of a unit, or the fraction
    EditKitPart(Change c, int t) : change(c), typed(t) {}
    EditKitPart() = default;
    explicit EditKitPart(const Model &) {}
    void checkPreconditions(const Model &m) const override { RC_PRE(!m.windowOpen()); }
    void apply(Model &) const override {}
    static std::pair<double, int> stored()
    {
        QSqlQuery q = qv::run(dmData->dbQXV2(),
                              QStringLiteral("select qty, coalesce(no_frac_unidad, 0) from products_kits where "
                                             "id_prodmain = ? and id_prod = ?"),
                              {CatalogueKit, CataloguePart});
        RC_ASSERT(q.next());
        return {q.value(0).toDouble(), q.value(1).toInt()};
    }
    void run(const Model &m, Shop &s) const override
    {
        layOutCatalogueKit();
        const auto [qty, fraction] = stored();
        double qtyAfter = qty;
        int fractionAfter = fraction;
        if (change == Quantity)
            qtyAfter = typed / 10.0;
        if (change == Fraction) {
            fractionAfter = typed;
            qtyAfter = qv::RoundTo(*qv::products::fractionQuantity(typed), -5);
        }
        {
            ProgramWindows program;
            bool saved = false;
            TfrmProductEditor editor;
            editor.Tag = 1;
            editor.SetMode(1, CatalogueKit);
            qvtest::showActive(&editor);
            editor.pcProductData->setCurrentWidget(editor.tsKit);
            editor.tvKit->selectRow(0);
            const Change c = change;
            const int t = typed;
            WindowAnswer part("frmeditorpartskits", [c, t](QWidget *w) {
                auto *box = w->findChild<QWidget *>(QString::fromLatin1(c == Fraction ? "spnFrac" : "spnqty"));
                if (c != Nothing && box) {
                    QTest::mouseClick(box, Qt::LeftButton);
                    box->setFocus();
                    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(box, c == Fraction ? QString::number(t) : QString::number(t / 10.0));
                    if (c == Fraction)
                        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdAplicar")), Qt::LeftButton);
                }
                QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdOk")), Qt::LeftButton);
                if (w->isVisible())
                    static_cast<QDialog *>(w)->reject();
            });
            QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("cmdEditK")), Qt::LeftButton);
            if (!part.answered())
                RC_FAIL("the kit part window did not open: " + program.said());
            QTest::mouseClick(editor.cmdOk, Qt::LeftButton);
            saved = editor.result() == QDialog::Accepted;
            if (editor.isVisible())
                editor.reject();
            if (!program.stuck().empty())
                RC_FAIL("a window was left open: " + program.stuck() + " (" + program.said() + ")");
            if (!saved)
                RC_FAIL("the product editor did not save the kit: " + program.said());
        }
        qvtest::exec(dmData->dbLocal(), QStringLiteral("delete from prices_shadow"));
        const auto [qtyNow, fractionNow] = stored();
        invariant(std::abs(qtyNow - qtyAfter) < 1e-6 && fractionNow == fractionAfter,
                  "a kit part's stored quantity and fraction are what was typed (" + std::to_string(qtyNow) + "/" +
                      std::to_string(fractionNow) + " for " + std::to_string(qtyAfter) + "/" +
                      std::to_string(fractionAfter) + ")");
        checkLedger(m, s);
    }
    void show(std::ostream &os) const override
    {
        os << "EditKitPart(" << (change == Nothing ? "nothing typed" : change == Quantity ? "quantity " : "fraction ");
        if (change == Quantity)
            os << typed / 10.0;
        if (change == Fraction)
            os << typed;
        os << ")";
    }
};

// The main window's "Abonos realizados desde la nube" on this till: the row of
// a payment clicked, "Aplicar", the credit payment window's "&Aceptar"; when
// the service refuses the "APLICADO" notice and the row is still shown, the
// cashier presses "Aplicar" on it again. The payment is applied once.
struct ApplyOnlineInWindow : Command {
    int payment = -1;
    bool noticeRefused = *rc::gen::arbitrary<bool>();
    ApplyOnlineInWindow(int p, bool refused) : payment(p), noticeRefused(refused) {}
    explicit ApplyOnlineInWindow(const Model &m)
    {
        if (!m.online.empty())
            payment = *rc::gen::inRange(0, int(m.online.size()));
    }
    void checkPreconditions(const Model &m) const override
    {
        const bool valid = !m.windowOpen() && payment >= 0 && payment < int(m.online.size()) &&
                           !m.online[payment].notified;
        RC_PRE(valid);
    }
    ApplyOnline asService() const { return ApplyOnline(payment, false, noticeRefused); }
    void apply(Model &m) const override { asService().apply(m); }
    static int rowOf(TfrmMain &w, qint64 id)
    {
        for (int r = 0; r < w.memAbonosonline->rowCount(); ++r)
            if (w.memAbonosonline->value(r, QStringLiteral("id")).toLongLong() == id)
                return r;
        return -1;
    }
    // Clicks the row and "Aplicar", the payment window accepted; false when the row is not shown.
    static bool applyRow(TfrmMain &w, qint64 id)
    {
        const int row = rowOf(w, id);
        if (row < 0)
            return false;
        auto *view = w.findChild<QTableView *>(QStringLiteral("tvAbOnline"));
        const QModelIndex cell = view->model()->index(row, 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        // Refused before it opens (the note paid or cancelled meanwhile), the payment window has no answer waiting.
        WindowAnswer answer("frmCredpayment", [](QWidget *pay) {
            if (auto *ok = pay->findChild<QPushButton *>(QStringLiteral("cmdOk")))
                QTest::mouseClick(ok, Qt::LeftButton);
            // Refused, the note owing less than the payment by now: the cashier reads why and closes the window.
            if (pay->isVisible())
                if (auto *cancel = pay->findChild<QPushButton *>(QStringLiteral("cmdCancel")))
                    QTest::mouseClick(cancel, Qt::LeftButton);
        });
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("cmdAplicarAbono")), Qt::LeftButton);
        return true;
    }
    void run(const Model &m, Shop &s) const override
    {
        OnlineCloud &c = cloudOf(s);
        {
            std::lock_guard<std::mutex> g(c.lock);
            c.refuseNotices = noticeRefused;
        }
        const qint64 id = s.online[payment];
        const int payments = int(number("select count(*) from documents_cred_payment"));
        {
            ProgramWindows program;
            int cashier = value("select id from cat_employees where username = 'cajanube'").toInt();
            if (cashier == 0)
                cashier = qvtest::addEmployee(QStringLiteral("cajanube"), QStringLiteral("clave"), 1);
            qvtest::exec(dmData->dbQXV2(), QStringLiteral("update cat_employees set b_ver_abonos_online = 1 where id = ?"),
                         {cashier});
            const int user = dmData->FIdUser;
            WindowAnswer login("frmpassword", [](QWidget *login) {
                // The box offers the name the last login left; a click in it places the caret, so it is selected first.
                auto *name = login->findChild<QLineEdit *>(QStringLiteral("eduser"));
                QTest::mouseClick(name, Qt::LeftButton);
                QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
                typeKeys(QStringLiteral("cajanube"));
                QTest::mouseClick(login->findChild<QLineEdit *>(QStringLiteral("edPwd")), Qt::LeftButton);
                typeKeys(QStringLiteral("clave"));
                QTest::mouseClick(login->findChild<QPushButton *>(QStringLiteral("cmdOk")), Qt::LeftButton);
            });
            {
                TfrmMain w;
                if (w.FBExit)
                    RC_FAIL("the main window did not open: " + program.said());
                qvtest::showActive(&w);
                if (applyRow(w, id) && noticeRefused)
                    applyRow(w, id);
                if (!program.stuck().empty())
                    RC_FAIL("a window was left open: " + program.stuck() + " (" + program.said() + ")");
                w.close();
            }
            dmData->SetLoginData(user, 1);
            dmData->FIdUser = user;
        }
        Model after = m;
        apply(after);
        const int taken = int(number("select count(*) from documents_cred_payment")) - payments;
        invariant(taken == int(after.payments.size() - m.payments.size()),
                  "an online payment is applied once from the main window, however often its notice failed (" +
                      std::to_string(taken) + " payments taken)");
        if (taken == 1)
            s.payments.push_back(int(number("select max(id) from documents_cred_payment")));
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override
    {
        os << "ApplyOnlineInWindow(" << payment << (noticeRefused ? ", the notice refused" : "") << ")";
    }
};

} // namespace qvsim
