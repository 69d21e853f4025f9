// Rights hold however a user arrives. An administrator opens the shop, then a
// cashier barred from costs, invoicing, discounts, cancellations, manual entries,
// price changes and the reset takes the terminal over by each way the program offers (a fresh login,
// "Cambiar de BD", the switch after a sale screen, the floor plan's "Cambiar de
// usuario", the plan reached from the till); on the main window and on the
// windows opened after, every right shows the same: the control hidden, or
// refused with its message, and the export and the prints carrying no cost. The switches are
// left with Esc first: Esc asks again or keeps the user, and never ends the run.

#include "live_controls.h"
#include "shop_fixture.h"
#include "../core/ui/test_frm_helpers.h"

#include "cashier/frm_mesas.h"
#include "cashier/till/frm_ModuloCaja.h"
#include "core/seams/UiPort.h"
#include "core/secrets/SealedSecret.h"
#include "main/reports/frm_reports_panel.h"
#include "report_view.h"
#include "main/ribbon/RibbonRules.h"
#include "sales/editor/frm_document_editor.h"
#include "xlsx/XlsxReader.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>

using namespace qvtest::shop;
using qv::mainwin::bit;

namespace {

const QString Cashier = QStringLiteral("cajera");
const QString CashierPassword = QStringLiteral("clave-cajera");
// Names the second row of the local config table. The login picks it by this name, and the change
// of source is proved by its id, 2.
const QString SecondSource = QStringLiteral("CAJA 2");
// Sales, new products and stock entries: nothing of the administrator's.
const int CashierMask = bit(7) | bit(11) | bit(14);
// The cost of the product's line in today's note: a figure no other box shows.
const QString LineCost = QStringLiteral("7654");
// Report 900's value of the stock at cost (10 at 12.50) and report 1011's profit on the line.
const QString StockAtCost = QStringLiteral("$125.00");
// The line sells 2 for 40 in all at a cost of 7654 each, so 40 - 2 x 7654 = -15268. The figure is
// kept without its sign, because it is looked for as a part of the printed text.
const QString LineProfit = QStringLiteral("15,268.00");
// The cost of the line of today's stock entry and the entry's total.
const QString EntryCost = QStringLiteral("1,753.00");
// Five pieces at 1753 make 8765, the amount stored both on the entry and on its one line.
const QString EntryTotal = QStringLiteral("8,765.00");
const QString NoInvoiceRight = QStringLiteral("Su usuario no tiene permiso para facturar.");

// The value chooses the branch that arrive() takes and whether the shop gets a second data source.
// FreshLogin is the one way in which no administrator session comes first.
enum class Way { FreshLogin, ChangeOfDataSource, AfterSaleScreen, FloorPlan, TillTables };

// The names end up in the test names as well as in the failure messages, so they must stay unique
// and hold only letters, digits or underscores, as GoogleTest requires of parameter names.
const char *wayName(Way w)
{
    switch (w) {
    case Way::FreshLogin: return "FreshLogin";
    case Way::ChangeOfDataSource: return "ChangeOfDataSource";
    case Way::AfterSaleScreen: return "AfterSaleScreen";
    case Way::FloorPlan: return "FloorPlan";
    case Way::TillTables: return "TillTables";
    }
    return "";
}

// The user switch answered as a user does: Esc first, which must leave the
// window up or ask again; then the cashier's card and password.
void switchToCashierAfterEsc(QWidget *over, int cashier, bool asksAgain, bool *escKept)
{
    // The handler has to be in place before the click that opens the switch, so callers run this
    // function first and press afterwards. It writes through escKept while the caller is still
    // inside that press, so the caller's local variable is alive at that moment.
    inWindowOver(over, [over, cashier, asksAgain, escKept](QWidget *sw) {
        ASSERT_TRUE(sw->inherits("TfrmChangeUsersoft"));
        pressKey(Qt::Key_Escape);
        // Shared shape of the second answer: the card is found by employee id, as "card" followed
        // by the number, so a switch that doesn't list the cashier fails here with its own message
        // instead of at the password.
        const auto login = [cashier](QWidget *again) {
            auto *card = again->findChild<QPushButton *>(QStringLiteral("card%1").arg(cashier));
            ASSERT_NE(card, nullptr) << "the cashier is not offered";
            QTest::mouseClick(card, Qt::LeftButton);
            typeText(CashierPassword, again->findChild<QLineEdit *>(QStringLiteral("edPwd")));
            clickOn(again, "cmdOk");
        };
        if (asksAgain) {
            // The forced switch asks again, with the administrator still logged in.
            *escKept = dmData->FIdUser != 0;
            // Armed from inside the first window's handler, so that it is waiting when the switch
            // opens for the second time. Without the forced repeat the other branch arms nothing,
            // and the caller has to open the switch again itself, as switchOnPlan() does.
            inWindowOver(over, login);
        } else {
            *escKept = dmData->FIdUser != 0 && over->isVisible();
        }
    });
}

// setUpShop() writes the data, arrive() brings the cashier in, and the remaining methods read one
// screen or print each and return what it showed. Those readers serve twice: arrive() uses them to
// prove that the administrator sees a figure, and the test then uses them to prove that the
// cashier doesn't. A changed reader therefore has to keep working for both users.
class Rights : public ShopDay, public ::testing::WithParamInterface<Way> {
protected:
    // Set by setUpShop(). The id also forms the object name of the cashier's card in the user
    // switch, so it must be known before any switch is answered.
    int cashier = 0;
    int admin = 0;
    // Path handed back whenever the program asks for a file name, so the export writes here
    // without a dialog and exportedHeader() knows where to read.
    QString exportFile;
    QString firstSource; // the name the wizard gave this terminal's data source

    // The order matters: the wizard creates the shop, the data modules are opened to fill it, the
    // rows are committed, and the modules are deleted again because start() creates its own. With
    // twoSources, row 2 copies the connection of row 1, so both sources lead to the same database
    // and the cashier, the note and the entry are found through either.
    void setUpShop(bool twoSources)
    {
        ASSERT_TRUE(runFirstRunWizard());
        qvtest::createDataModules();
        ASSERT_TRUE(dmData->conectar_BD(1));
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update config set b_showdatacosto = 1, b_showareaventas = 1, b_mod_ad_ptv = 1, "
                                                      "b_mod_ad_bill = 1, b_mesas = 1"));
        // Ten pieces at a cost of 12.5 give the stock value of 125.00 expected in report 900, and
        // 12.5 is also what the price lookup shows the administrator. Changing either number means
        // changing those checks too.
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into products (id, code, barcode, desc_short, id_unit, "
                                                      "id_tax, b_activate, inv_qty, price_cost) values (500, 'JAB', "
                                                      "'750100', 'JABON', 1, 1, 1, 10, 12.5)"));
        cashier = qvtest::addEmployee(Cashier, CashierPassword, CashierMask);
        admin = qvtest::mainValue("select id from cat_employees where username = ?", {Admin}).toInt();
        // Both take over sale screens; the cashier sees no cost and may not invoice or discount.
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update cat_employees set b_change_user_close_ptv = 1"));
        // These flags are the rights under test. Each one taken from the cashier is matched by a
        // case in the test below, so a new flag here needs a case there.
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update cat_employees set b_not_view_costo = 1, b_factura = 0, "
                                                      "b_descuento = 0, b_cancelar = 0, b_manual_in = 0, b_deltmp = 0, "
                                                      "b_activate_formatos = 0, b_activate_importador = 0 where id = ?"),
                     {cashier});
        // The administrator gets the same rights explicitly, so a control missing for the cashier
        // can be put down to her own flags and not to a default shared by both.
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update cat_employees set b_factura = 1, b_descuento = 1, "
                                                      "b_cancelar = 1, b_manual_in = 1, b_deltmp = 1, b_activate_formatos = 1, "
                                                      "b_activate_importador = 1 where id = ?"),
                     {admin});
        // Today's paid note, its line at a cost the prints must not carry.
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into documents (id, id_company, id_user, id_class, "
                                                      "id_status, doc_no, doc_date, doc_time, amount, amount_total) "
                                                      "select 900, min(id), ?, 0, 1, 321, current_date, current_time, "
                                                      "40, 40 from cat_company"),
                     {cashier});
        // price_ex carries the cost of 7654, far above the price of 20. The odd figure can't be
        // mistaken for a price, quantity or total when a print is searched for it.
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into documents_parts (id_doc, id_prod, qty, desc_short, "
                                                      "price, total, price_ex) values (900, 500, 2, 'JABON', 20, 40, ?)"),
                     {LineCost.toInt()});
        // Today's stock entry, bought at figures the prints must not carry.
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into depot_in (id, id_type, bill_no, date_movement, "
                                                      "date_create, time_create, id_user, amount_total) values (70, 1, "
                                                      "'F-70', current_date, current_date, current_time, ?, 8765)"),
                     {admin});
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into depot_in_items (id_in, id_product, qty, price, tax, "
                                                      "total, desc_, price_orig) values (70, 500, 5, 1753, 0, 8765, "
                                                      "'JABON', 1753)"));
        // The program under test connects anew through its own data modules, and rows left
        // uncommitted would not be visible to it.
        dmData->dbQXV2().commit();
        // The wizard chose this name, so it is read back instead of assumed. The login needs it
        // when there are two sources to choose from.
        firstSource = qvtest::localValue("select name_terminal from config where id = 1").toString();
        if (twoSources)
            qvtest::exec(dmData->dbLocal(),
                         QStringLiteral("insert into config (id, name_terminal, db_host, db_path, db_name, db_user, "
                                        "db_pw, b_server) select 2, ?, db_host, db_path, db_name, db_user, db_pw, 0 "
                                        "from config where id = 1"),
                         {SecondSource});
        qvtest::deleteDataModules();
        // Invoicing is set up here: only the cashier's right keeps her from it.
        ASSERT_TRUE(qv::writeBillAccessFile(folder->path() + QStringLiteral("configdatabill.bill"), "usuario@pac",
                                            "token", "https://127.0.0.1:9/api"));
        exportFile = QDir(folder->path()).filePath(QStringLiteral("lista.xlsx"));
        qv::uiPort().fileName = [this](const qv::FileRequest &) { return exportFile; };
    }

    // The login window answered by keys: user, password and, with two sources, the source.
    static void answerLogin(const QString &user, const QString &password, const QString &source)
    {
        // Only registers the answer: it must be called before the login window opens. The strings
        // are captured by value because the handler runs after this function has returned.
        onNextModal([user, password, source](QWidget *login) {
            QApplication::setActiveWindow(login);
            typeOver(login, "eduser", user);
            typeOver(login, "edPwd", password);
            // An empty source leaves the login's own choice alone, which is enough when the
            // terminal has a single data source.
            if (!source.isEmpty()) {
                pressKey(Qt::Key_F2);
                chooseIn(login, "lucbBd", source);
            }
            clickOn(login, "cmdOk");
        });
    }

    // The data modules come first, then the login's answer, then the main window, whose
    // constructor asks for the login. By the time the constructor returns, FBExit tells whether
    // the login was refused, and the last message is printed to explain it.
    void start(const QString &user, const QString &password, const QString &source)
    {
        qvtest::createDataModules();
        answerLogin(user, password, source);
        mainWindow = std::make_unique<TfrmMain>();
        ASSERT_FALSE(mainWindow->FBExit) << qPrintable(messages->last());
        mainWindow->show();
        QApplication::setActiveWindow(mainWindow.get());
        QTest::qWait(20);
    }

    // The page is found by object name and its index gives the rectangle to click, so the tab
    // changes through a mouse click as it would for a user, and moving a tab in the ribbon doesn't
    // break the callers.
    void openTab(const char *name)
    {
        auto *ribbon = mainWindow->findChild<QTabWidget *>(QStringLiteral("dxRibbon"));
        QWidget *page = mainWindow->findChild<QWidget *>(QLatin1String(name));
        QTabBar *bar = ribbon->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(ribbon->indexOf(page)).center());
    }

    QStringList exportedHeader()
    {
        // The administrator's export was written to the same path. If it were left there and the
        // cashier's export wrote nothing, the old header would be read as hers.
        QFile::remove(exportFile);
        openTab("tabProductos");
        mainWindow->action(QStringLiteral("cmdExportEx"))->trigger();
        QStringList names;
        std::vector<qv::SheetRow> rows;
        QString error;
        // Each step needs the one before it: a readable workbook, a first sheet, and at least one
        // row. Any failure gives an empty list, which the export case rejects because it also asks
        // for the "Descripción" column.
        if (!qv::xlsxSheetNames(exportFile, names, &error) || names.isEmpty() ||
            !qv::readXlsxSheet(exportFile, names.first(), rows, &error) || rows.empty())
            return {};
        return rows.front().cells;
    }

    // The cashier arrives by `way`, the administrator having worked first.
    void arrive(Way way)
    {
        // Nobody has worked before a fresh login, so there is no administrator's view to check and
        // no switch to leave with Esc.
        if (way == Way::FreshLogin) {
            start(Cashier, CashierPassword, {});
            return;
        }
        start(Admin, AdminPassword, way == Way::ChangeOfDataSource ? firstSource : QString());
        // A failed ASSERT inside start() returns from start() only. Without this test the code
        // below would go on with a main window that is missing or about to end.
        if (HasFatalFailure())
            return;
        // Before the change: the administrator sees costs and the export writes them.
        ASSERT_TRUE(mainWindow->elementShown(QStringLiteral("tvProductsPRICE_COST")));
        // These checks give the later ones their meaning. A cost that is absent for the cashier
        // proves something only if the same reader found it for the administrator, on the same
        // data and through the same windows.
        ASSERT_TRUE(mainWindow->elementShown(QStringLiteral("barFormatos")));
        ASSERT_TRUE(exportedHeader().contains(QStringLiteral("Costo")));
        ASSERT_TRUE(printedProductHistory().contains(LineCost));
        ASSERT_TRUE(reportPrinted(900).contains(StockAtCost));
        ASSERT_TRUE(showsProfit(documentDetail()));
        ASSERT_TRUE(lookedUpCost().contains(QStringLiteral("12.5")));
        QString grid;
        ASSERT_TRUE(printedEntry(&grid).contains(EntryCost));
        ASSERT_TRUE(grid.contains(EntryCost));
        ASSERT_TRUE(reportPrinted(1011).contains(LineProfit));
        TfrmMain *w = mainWindow.get();
        bool escKept = false;
        switch (way) {
        case Way::ChangeOfDataSource:
            // The login's answer is armed before the button is pressed. This way goes through the
            // login window and not through the user switch, so it returns without the Esc checks
            // that follow the switch statement.
            answerLogin(Cashier, CashierPassword, SecondSource);
            press("btnlrgserver");
            ASSERT_EQ(dmData->FID_BD, 2);
            return;
        case Way::AfterSaleScreen:
            // The switch appears over the main window once the sales editor closes, so its handler
            // is set on w and not on the editor, and it is set before the close button is clicked.
            inWindowOver(w, [this, w, &escKept](QWidget *editor) {
                switchToCashierAfterEsc(w, cashier, true, &escKept);
                clickOn(editor, "cmdClose");
            });
            press("cmdOperVentas");
            break;
        case Way::FloorPlan:
            // The switch is opened twice. The first time Esc is pressed, which must leave the plan
            // up with the administrator still in; the second time the cashier logs in. Only then
            // is the plan closed.
            inWindowOver(w, [this, &escKept](QWidget *plan) {
                waitLoaded(plan);
                switchToCashierAfterEsc(plan, cashier, false, &escKept);
                clickOn(plan, "cmdUser");
                ASSERT_TRUE(escKept) << "Esc on the user switch ended the plan";
                switchOnPlan(plan);
                clickOn(plan, "cmdCloseM");
            });
            press("cmdMesas");
            break;
        case Way::TillTables:
            // One level deeper than the floor plan: the till opens over the main window, the plan
            // over the till and the switch over the plan. Each handler is armed over the window
            // that will be the parent, just before the click that opens the next one.
            inWindowOver(w, [this, &escKept](QWidget *till) {
                inWindowOver(till, [this, &escKept](QWidget *plan) {
                    waitLoaded(plan);
                    switchToCashierAfterEsc(plan, cashier, false, &escKept);
                    clickOn(plan, "cmdUser");
                    switchOnPlan(plan);
                    clickOn(plan, "cmdCloseM");
                });
                clickOn(till, "SpeedButton3");
                // The till names the cashier who took it over.
                EXPECT_TRUE(till->findChild<QLabel *>(QStringLiteral("pnUser"))->text().endsWith(dmData->FStrUser));
                clickOn(till, "cmdClose");
            });
            press("cmdCajero");
            break;
        default:
            break;
        }
        // The flag starts as false, so this also fails when the user switch never opened at all.
        EXPECT_TRUE(escKept) << "Esc on the user switch let the administrator go";
        ASSERT_TRUE(mainWindow->isVisible()) << "the program ended";
    }

    static void waitLoaded(QWidget *plan)
    {
        auto *p = qobject_cast<Tfrmmesas *>(plan);
        ASSERT_NE(p, nullptr);
        // Waits at most 500 x 10 ms, about 5 seconds, and stops as soon as the plan reports that
        // it is loaded. qTest's wait keeps the event loop running, so the loading can go on
        // meanwhile.
        for (int i = 0; i < 500 && !p->loaded(); ++i)
            QTest::qWait(10);
    }

    // Completes the change after the switch has been left with Esc. It opens the switch itself, so
    // it must run while the plan is still on screen.
    void switchOnPlan(QWidget *plan)
    {
        inWindowOver(plan, [this](QWidget *sw) {
            auto *card = sw->findChild<QPushButton *>(QStringLiteral("card%1").arg(cashier));
            ASSERT_NE(card, nullptr);
            QTest::mouseClick(card, Qt::LeftButton);
            typeText(CashierPassword, sw->findChild<QLineEdit *>(QStringLiteral("edPwd")));
            clickOn(sw, "cmdOk");
        });
        clickOn(plan, "cmdUser");
    }

    // Runs an action and returns what came of it, the messages said and the windows opened, using
    // the fixture's own message log. The optional callback looks into a window while it is open.
    qvtest::live::Outcome pressed(const std::function<void()> &press,
                                  const std::function<bool(QWidget *)> &through = {})
    {
        return qvtest::live::press(press, *messages, through);
    }

    // The sales documents' page with today's note focused, or the electronic documents' page.
    void openDocumentPage(int page)
    {
        openTab("tabDocumentos");
        auto *pages = mainWindow->findChild<QTabWidget *>(QStringLiteral("pcDocs"));
        QTabBar *bar = pages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        if (page != 0)
            return;
        auto *docs = mainWindow->findChild<QTableView *>(QStringLiteral("tvDocs"));
        // The page may have no model or no rows, and then nothing is clicked. Otherwise the first
        // row takes the focus, since the detail and cancel actions work on the focused note.
        if (docs->model() && docs->model()->rowCount() > 0)
            QTest::mouseClick(docs->viewport(), Qt::LeftButton, {}, docs->visualRect(docs->model()->index(0, 0)).center());
    }

    // The button a document page's bar shows for its action.
    QAbstractButton *pageButton(const QString &name) const
    {
        // The action is shared by name, but the widget belongs to the toolbar that carries it, so
        // the bars are searched for the one holding it. The result is null when none does, and
        // callers must test for that.
        QAction *a = mainWindow->action(name);
        for (QToolBar *bar : mainWindow->findChildren<QToolBar *>())
            if (bar->actions().contains(a))
                return qobject_cast<QAbstractButton *>(bar->widgetForAction(a));
        return nullptr;
    }

    // Every invoicing action the cashier can reach is hidden, or says she may not
    // invoice and opens nothing.
    bool invoicingRefused()
    {
        TfrmMain *w = mainWindow.get();
        bool all = true;
        // Both halves are needed: the message without a window, and no window without the message.
        // Failures are added one by one, so a single run names all the actions that got through
        // and not just the first.
        const auto refused = [&](const QString &name, const qvtest::live::Outcome &o) {
            if (!o.said(NoInvoiceRight) || !o.windows.isEmpty()) {
                ADD_FAILURE() << qPrintable(name) << ": " << qPrintable(o.describe());
                all = false;
            }
        };
        openTab("tabOperaciones");
        for (const QString name : {QStringLiteral("cmdBillMod"), QStringLiteral("cmdComplexOper")})
            if (w->elementShown(name))
                refused(name, pressed([w, name] { w->action(name)->trigger(); }));
        // Page 0 holds the sales notes and page 2 the electronic documents. These buttons are
        // clicked as widgets, and one that is absent, hidden or disabled counts as out of the
        // cashier's reach.
        for (const auto &[page, buttons] : std::vector<std::pair<int, QStringList>>{
                 {0, {QStringLiteral("cmdDocToBills")}},
                 {2, {QStringLiteral("cmdPaymnet"), QStringLiteral("cmdNoteC"), QStringLiteral("cmdCartaporte")}}}) {
            openDocumentPage(page);
            for (const QString &name : buttons) {
                QAbstractButton *b = pageButton(name);
                if (b && b->isVisible() && b->isEnabled())
                    refused(name, pressed([b] { qvtest::live::click(b); }));
            }
        }
        return all;
    }

    // "&Imprimir" of the product history opened from the products tab, as text.
    QString printedProductHistory()
    {
        openTab("tabProductos");
        TfrmMain *w = mainWindow.get();
        const QString pdf = QDir(folder->path()).filePath(QStringLiteral("historial.pdf"));
        QFile::remove(pdf);
        // Two windows are answered here, the history and the print preview above it. The printer
        // is turned to a PDF file before print() is called, and both windows are rejected so that
        // trigger() can return and the finished file can be read as text.
        inWindowOver(w, [&pdf](QWidget *history) {
            inWindowOver(history, [&pdf](QWidget *m) {
                auto *preview = qobject_cast<QPrintPreviewDialog *>(m);
                ASSERT_NE(preview, nullptr) << m->metaObject()->className();
                preview->printer()->setOutputFormat(QPrinter::PdfFormat);
                preview->printer()->setOutputFileName(pdf);
                preview->findChild<QPrintPreviewWidget *>()->print();
                preview->reject();
            });
            clickOn(history, "cmdImprimir");
            qobject_cast<QDialog *>(history)->reject();
        });
        w->action(QStringLiteral("cmdHistoricoprod"))->trigger();
        return reportText(pdf);
    }

    // The viewer's pages of report `number` run from the reports tab, its filter
    // window accepted as it comes, as one text.
    QString reportPrinted(int number)
    {
        openTab("tabReportes");
        auto *panel = mainWindow->findChild<TfrmReportsPanel *>();
        QAbstractItemModel *list = panel->tvReportes->model();
        // Column 2 of the list holds the report's number and is only read; the click lands on
        // column 1 of the same row, which selects the report before it is generated.
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->index(r, 2).data().toInt() == number)
                QTest::mouseClick(panel->tvReportes->viewport(), Qt::LeftButton, {},
                                  panel->tvReportes->visualRect(list->index(r, 1)).center());
        inWindowOver(mainWindow.get(), [](QWidget *filter) { clickOn(filter, "cmdOk"); });
        clickOn(panel, "cmdGenReport");
        QStringList texts;
        const QvReport::Document &doc = panel->ppViewer->document();
        for (int page = 0; page < doc.pageCount(); ++page)
            texts << doc.texts(page);
        return texts.join(QLatin1Char('\n'));
    }

    // "Imprimir" of the stock entries' history opened from the warehouse tab, as
    // the previewed report's text; with what the history's grid shows.
    QString printedEntry(QString *grid)
    {
        openTab("tabAlmacen");
        QString printed;
        // Takes the place of the preview window: the report is laid out in memory, the text of its
        // pages is collected, and true is returned as if it had been shown.
        qv::uiPort().previewReport = [&printed](const QvReport::Report &r, const QString &, int, QString *) {
            const QvReport::Document doc = r.layout();
            for (int page = 0; page < doc.pageCount(); ++page)
                printed += doc.texts(page).join(QLatin1Char('\n'));
            return true;
        };
        inWindowOver(mainWindow.get(), [grid](QWidget *history) {
            clickOn(history, "cmdFiltrar");
            auto *tree = history->findChild<QTreeView *>(QStringLiteral("tvIn"));
            ASSERT_NE(tree, nullptr);
            // The history is a tree, so the rows are visited together with their children, which
            // hang from column 0. It is a std::function because it calls itself. Hidden columns
            // are skipped, so the text holds only what the user could read.
            const std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
                const QAbstractItemModel *m = tree->model();
                for (int r = 0; r < m->rowCount(parent); ++r) {
                    for (int c = 0; c < m->columnCount(parent); ++c)
                        if (!tree->isColumnHidden(c))
                            *grid += m->index(r, c, parent).data().toString() + QLatin1Char(' ');
                    walk(m->index(r, 0, parent));
                }
            };
            walk({});
            // Selects the first entry, so that the print button has one to work on.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->model()->index(0, 0)).center());
            clickOn(history, "cmdImprimir");
            qobject_cast<QDialog *>(history)->reject();
        });
        mainWindow->action(QStringLiteral("lblViewInHIst"))->trigger();
        // The callback refers to the local variable printed, so it must be removed before this
        // method returns. A later preview would otherwise write into a string that no longer
        // exists.
        qv::uiPort().previewReport = nullptr;
        return printed;
    }

    // The cost "Consultar precios" shows for the product: empty when it shows none.
    QString lookedUpCost()
    {
        openTab("tabProductos");
        QString shown;
        inWindowOver(mainWindow.get(), [&shown](QWidget *lookup) {
            auto *cost = lookup->findChild<QLabel *>(QStringLiteral("lbCosto"));
            ASSERT_NE(cost, nullptr);
            // An empty result stands for a hidden cost label. The administrator's check that the
            // same lookup shows 12.5 keeps this from passing merely because the label is empty for
            // everyone.
            if (!cost->isHidden())
                shown = cost->text();
            qobject_cast<QDialog *>(lookup)->reject();
        });
        mainWindow->action(QStringLiteral("cmdConsutarprecios"))->trigger();
        return shown;
    }

    // What "Información detalle" shows of today's note: the shown cells of its lines.
    QString documentDetail()
    {
        // The detail window describes the focused note, so the note is clicked first. Columns
        // hidden from the user are left out of the text.
        openDocumentPage(0);
        QString shown;
        inWindowOver(mainWindow.get(), [&shown](QWidget *detail) {
            auto *grid = detail->findChild<QTableView *>(QStringLiteral("tvDetailD"));
            ASSERT_NE(grid, nullptr);
            const QAbstractItemModel *m = grid->model();
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    if (!grid->isColumnHidden(c))
                        shown += m->index(r, c).data().toString() + QLatin1Char(' ');
            qobject_cast<QDialog *>(detail)->reject();
        });
        mainWindow->action(QStringLiteral("cmdInfodetail"))->trigger();
        return shown;
    }

    static bool showsProfit(const QString &text)
    {
        // The cells are read as raw data, which may come with or without the thousands separator,
        // so both spellings count.
        return text.contains(QStringLiteral("15268")) || text.contains(QStringLiteral("15,268"));
    }

    // The sales editor opened now, as any later window is: what the cashier may use there.
    struct EditorSeen {
        // True means that the control is offered. Since the fields start as false, a false alone
        // doesn't prove a refusal for the menu; menuShown tells whether it was really looked at.
        bool discount = false, priceEdit = false, invoice = false, menuShown = false, invoiceData = false,
             deleteAccount = false;
    };
    EditorSeen editorSeen()
    {
        EditorSeen seen;
        // A new editor is built on purpose after the takeover, so it has to take its rights from
        // the user now logged in and not from the one who opened the program.
        TfrmDocEditor editor(mainWindow.get());
        editor.show();
        QApplication::setActiveWindow(&editor);
        QTest::qWait(20);
        // Hidden by the rights, whatever page of the editor shows them.
        seen.discount = !editor.findChild<QAbstractButton *>(QStringLiteral("cmdAplicarDesc"))->isHidden();
        seen.priceEdit = !editor.findChild<QAbstractButton *>(QStringLiteral("cmdConcept"))->isHidden();
        seen.invoiceData = !editor.findChild<QWidget *>(QStringLiteral("gbBillUseCfdi"))->isHidden();
        seen.deleteAccount = !editor.findChild<QWidget *>(QStringLiteral("cmdErase"))->isHidden() ||
                             !editor.findChild<QWidget *>(QStringLiteral("cmdDelete"))->isHidden();
        auto *options = editor.findChild<QAbstractButton *>(QStringLiteral("cmdOpciones"));
        // Windows other than the options menu are ignored. Within the menu, SpeedButton7 is the
        // button that the "Convertir a factura" case is about, and it counts only if it is among
        // the buttons shown.
        qvtest::live::press([options] { qvtest::live::click(options); }, *messages, [&seen](QWidget *menu) {
            if (!menu->inherits("TfrmMenuPtv"))
                return false;
            seen.menuShown = true;
            for (QAbstractButton *b : qvtest::live::shownButtons(menu))
                seen.invoice = seen.invoice || b->objectName() == QLatin1String("SpeedButton7");
            return false;
        });
        editor.hide();
        return seen;
    }
};

// What each right the cashier lacks hides, refuses or leaves out, read the same way
// whichever way she arrived.
TEST_P(Rights, EveryRightHoldsHoweverTheUserArrives)
{
    const Way way = GetParam();
    setUpShop(way == Way::ChangeOfDataSource);
    arrive(way);
    // A failed ASSERT in setUpShop() or arrive() doesn't stop this function, and the checks on
    // rights would be meaningless without the cashier in place.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(dmData->FIdUser, cashier) << wayName(way);
    TfrmMain *w = mainWindow.get();

    // The mask comes from the test's own constant and not from the program's state, so an
    // administrator's mask left over after the switch shows up as a difference. The remaining
    // inputs are shop settings, read from the running program.
    qv::mainwin::RibbonInputs in;
    in.privileges = CashierMask;
    in.appInventarios = dmData->FBAppInventarios;
    in.viewDataCosto = dmData->FViewDataCosto;
    in.apartadoInterno = dmData->FBApartadointerno;
    in.refacionaria = dmData->FBRefacionaria;
    in.viewAreaVentas = dmData->FViewAreaVentas;
    in.server = dmData->FBServer;
    const EditorSeen editor = editorSeen();
    ASSERT_TRUE(editor.menuShown);

    struct Case {
        const char *right;
        std::function<bool()> holds;
    };
    // A check that something is absent is paired, where it reads a print, an export or a grid,
    // with a check that something else is present, such as the product's name. A blank page
    // therefore fails instead of passing. The lambdas refer to locals of this function and run
    // before it ends.
    const std::vector<Case> cases = {
        {"costs: no cost column", [w] { return !w->elementShown(QStringLiteral("tvProductsPRICE_COST")); }},
        {"costs: the export writes none",
         [this] {
             const QStringList header = exportedHeader();
             return header.contains(QStringLiteral("Descripción")) && !header.contains(QStringLiteral("Costo"));
         }},
        {"invoicing: no \"Convertir a factura\"", [&editor] { return !editor.invoice; }},
        {"invoicing: no invoice data in the sales editor", [&editor] { return !editor.invoiceData; }},
        {"discounts: no discount button", [&editor] { return !editor.discount; }},
        {"waiting accounts: no deletion in the sales editor", [&editor] { return !editor.deleteAccount; }},
        {"templates and importers: neither offered",
         [w] { return !w->elementShown(QStringLiteral("barFormatos")) && !w->elementShown(QStringLiteral("cmdImportador")); }},
        {"price changes: no price edit", [&editor] { return !editor.priceEdit; }},
        {"system reset: refused with its message",
         [this, w] {
             const auto o = qvtest::live::press([w] { w->action(QStringLiteral("cmdRefresh"))->trigger(); }, *messages);
             return o.said(QStringLiteral("La cuenta no es de administrador.")) && o.windows.isEmpty();
         }},
        {"the privilege table: tabs and buttons of the cashier's mask",
         [w, &in] {
             bool all = true;
             for (const auto &row : qv::mainwin::privilegeTable(in))
                 // "Respaldar" follows the show rule of the backup terminal, not this table.
                 if (!row.element.startsWith(QLatin1String("tv")) && row.element != QLatin1String("cmdRespaldar") &&
                     w->elementShown(row.element) != row.shown) {
                     ADD_FAILURE() << qPrintable(row.element);
                     all = false;
                 }
             return all;
         }},
        {"costs: the product history prints no cost",
         [this] {
             // 321 is the number of today's note, so the note's line was printed. Its cost is then
             // looked for both plain and with the separator.
             const QString printed = printedProductHistory();
             return printed.contains(QStringLiteral("321")) && !printed.contains(LineCost) &&
                    !printed.contains(QStringLiteral("7,654"));
         }},
        {"costs: the stock count report prints no cost",
         [this] {
             // Both the unit cost and the stock value are searched, since 10 x 12.50 could be left
             // out while 12.50 stays, or the other way round.
             const QString printed = reportPrinted(900);
             return printed.contains(QStringLiteral("JABON")) && !printed.contains(QStringLiteral("$12.50")) &&
                    !printed.contains(StockAtCost);
         }},
        {"costs: the detailed sales report prints no profit",
         [this] {
             const QString printed = reportPrinted(1011);
             return printed.contains(QStringLiteral("JABON")) && !printed.contains(LineProfit);
         }},
        {"costs: the stock entries' history and an entry's print show no cost",
         [this] {
             QString grid;
             const QString printed = printedEntry(&grid);
             return printed.contains(QStringLiteral("JABON")) && grid.contains(QStringLiteral("JABON")) &&
                    !printed.contains(EntryCost) && !printed.contains(EntryTotal) && !grid.contains(EntryCost) &&
                    !grid.contains(EntryTotal);
         }},
        {"costs: \"Consultar precios\" shows no cost", [this] { return lookedUpCost().isEmpty(); }},
        {"costs: a document's detail shows no profit",
         [this] {
             const QString shown = documentDetail();
             return shown.contains(QStringLiteral("JABON")) && !showsProfit(shown);
         }},
        {"invoicing: every invoicing action says the right is missing", [this] { return invoicingRefused(); }},
        {"cancellations: \"Cancelar registro\" asks for an authorised password, and cancels nothing",
         [this, w] {
             openDocumentPage(0);
             const auto o = pressed([w] { w->action(QStringLiteral("cmdCancelbill"))->trigger(); });
             // Opening the password window is not enough: the status is read from the database and
             // must still be the 1 that setUpShop() stored.
             return o.opened(QStringLiteral("TfrmconfirmCancel")) &&
                    qvtest::mainValue("select id_status from documents where id = 900").toInt() == 1;
         }},
        {"manual entries: the entry editor offers no hand capture",
         [this, w] {
             // Starts as true, so the case fails unless the entry editor was really opened and
             // both panels were found hidden in it.
             bool manual = true;
             const auto o = pressed([w] { w->action(QStringLiteral("lblInvIn"))->trigger(); },
                                    [&manual](QWidget *m) {
                                        if (m->objectName() == QLatin1String("frmInEditor"))
                                            manual = m->findChild<QWidget *>(QStringLiteral("pnManual"))->isVisibleTo(m) ||
                                                     m->findChild<QWidget *>(QStringLiteral("pnLineButtons"))->isVisibleTo(m);
                                        return false;
                                    });
             return o.opened(QStringLiteral("TfrmInEditor")) && !manual;
         }},
        {"reports: administrators' settings hidden", [w] { return !w->elementShown(QStringLiteral("cmdAdminreport")); }},
        {"reports: only the open reports are listed",
         [this] {
             openTab("tabReportes");
             QAbstractItemModel *list = mainWindow->findChild<TfrmReportsPanel *>()->tvReportes->model();
             QList<int> listed;
             for (int r = 0; r < list->rowCount(); ++r)
                 listed << list->index(r, 2).data().toInt();
             // These four numbers are the only ones the cashier may see listed. Report 900 must
             // also be there, which keeps an empty list from passing.
             for (int n : std::as_const(listed))
                 if (n != 10 && n != 50 && n != 900 && n != 1011)
                     return false;
             return listed.contains(900);
         }},
    };
    // EXPECT is used so that one broken right doesn't hide the others; the way of arrival and the
    // right are printed with each failure.
    for (const Case &c : cases)
        EXPECT_TRUE(c.holds()) << wayName(way) << ": " << c.right;
    w->close();
}

// Each way becomes a separate test with its own shop, named by wayName(), so one can be run alone
// with a filter. A new way needs its enumerator, its name, a branch in arrive() and an entry here.
INSTANTIATE_TEST_SUITE_P(Ways, Rights,
                         ::testing::Values(Way::FreshLogin, Way::ChangeOfDataSource, Way::AfterSaleScreen,
                                           Way::FloorPlan, Way::TillTables),
                         [](const ::testing::TestParamInfo<Way> &info) { return std::string(wayName(info.param)); });

} // namespace
