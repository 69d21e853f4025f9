// The ribbon main window driven offscreen: what each user is shown, by
// objectName, in both layouts, and the handlers' own check of the rights.

#include "../../core/ui/test_frm_helpers.h"
#include "../../cashier/till/ui/active_modal.h"
#include "../../sales/ui/sale_dialog_helpers.h"
#include "TestDb.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"
#include "core/secrets/InstallationSettings.h"
#include "main/backup/BackupArchive.h"
#include "main/frm_main.h"
#include "cashier/frm_mesas.h"
#include "main_window_fixture.h"
#include "accounts/clients/frm_ClientEditor.h"
#include "products/workshop/frm_vehicles.h"
#include "sales/selection/frm_selection_dialogs.h"
#include "sales/seams/SalesSeams.h"

#include <QSettings>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QEventLoop>
#include <QToolButton>

namespace {

// Drives the real main window offscreen through its buttons, handlers and modal dialogs, then
// checks which named elements are shown, which messages appeared and what the databases hold. The
// tests prepare rows and settings first where they need them, because the window picks them up
// when it opens. A click that opens a modal window does not return until that window closes, so
// its answer is registered before the click and passes what it saw back through captured
// variables. Expect pairs an element's objectName with whether it should be shown, and the rights
// table is built from such pairs.
struct Expect {
    const char *element;
    bool shown;
};

} // namespace

// The privilege and module table on the real ribbon, case by case.
TEST_F(MainWindow, RibbonFollowsRightsAndModules)
{
    // One window serves the whole table. It opens as an administrator, so the first case, mask 0,
    // already has to hide what was shown, and later cases have to bring elements back.
    auto w = open(1);
    ASSERT_TRUE(dmData->FViewAreaVentas);
    struct Case {
        const char *what;
        // Rights are single bits: 1 is the administrator, 1 << 2 is 4 and 1 << 14 is 16384. A case
        // sets one bit at most, so an element that shows can be traced to that right.
        int mask;
        // Two switches that work together with the mask. With bit 14 set, tabDocumentos shows only
        // while areaVentas is true; with bit 20 set, tabVehiculos shows only while workshop is
        // true.
        bool areaVentas, workshop;
        // Holds just the elements the case is about; an element left out is not checked, so a new
        // button goes unnoticed until it is added here.
        std::vector<Expect> expect;
    };
    const std::vector<Case> cases = {
        {"mask 0", 0, true, true,
         {{"tabOperaciones", true}, {"tabReportes", true}, {"tabConfiguraciones", true}, {"cmdSetup", true},
          {"tabClientes", false}, {"tabProveedor", false}, {"tabProductos", false}, {"tabAlmacen", false},
          {"tabDocumentos", false}, {"tabUser", false}, {"tabVehiculos", false}, {"cmdCatMan", false},
          {"cmdRefresh", false}, {"cmdConfigG", false}, {"cmdEditorReportes", false}}},
        {"administrator", 1, true, true,
         {{"tabClientes", true}, {"tabVehiculos", true}, {"tabProveedor", true}, {"tabProductos", true},
          {"tabAlmacen", true}, {"tabDocumentos", true}, {"tabUser", true}, {"lblClientDelete", true},
          {"lblInvRecalc", true}, {"cmdListConex", true}, {"cmdRefresh", true}, {"cmdCatMan", true},
          {"cmdEmail", true}, {"cmdSetup", true}}},
        {"sales with the area", 1 << 14, true, true, {{"tabDocumentos", true}, {"tabClientes", false}}},
        {"sales without the area", 1 << 14, false, true, {{"tabDocumentos", false}}},
        {"vehicles without the workshop", 1 << 20, true, false, {{"tabVehiculos", false}}},
        {"vehicles with the workshop", 1 << 20, true, true, {{"tabVehiculos", true}, {"tabAlmacen", false}}},
        {"one client right", 1 << 2, true, true,
         {{"tabClientes", true}, {"lblClientAdd", false}, {"lblClientEdit", true}, {"lblClientDelete", false}}},
        {"entries", 1 << 11, true, true, {{"tabAlmacen", true}, {"lblInvIn", true}, {"lblInvOut", false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The user id stays the same and only the mask changes. The two module flags are set for
        // each case as well, so nothing carries over from the case before.
        dmData->SetLoginData(dmData->FIdUser, c.mask);
        dmData->FViewAreaVentas = c.areaVentas;
        dmData->FBRefacionaria = c.workshop;
        // The new mask and flags reach the ribbon through this call, so it has to come after the
        // three assignments and before the checks.
        w->ApplyPrivileges();
        for (const Expect &e : c.expect)
            EXPECT_EQ(w->elementShown(QLatin1String(e.element)), e.shown) << e.element;
    }
}

// A user without the right reaches no window through a handler, whatever the button shows.
TEST_F(MainWindow, HandlersCheckTheRightAgain)
{
    // Mask 0 hides cmdCatMan, so a click could not reach its handler. The handlers are called
    // directly instead, to prove that they test the right themselves and do not rely on the hidden
    // button.
    auto w = open(0);
    EXPECT_FALSE(w->elementShown(QStringLiteral("cmdCatMan")));
    expectNoWindow([&] { w->cmdCatManClick(); });
    expectNoWindow([&] { w->cmdListConexClick(); });
    expectNoWindow([&] { w->cmdAddUserClick(); });
    // This refusal is checked by its message, where the three calls above are checked by no window
    // opening.
    w->cmdRefreshClick();
    EXPECT_EQ(messages->last(), "La cuenta no es de administrador.");
    // The setup button stays enabled even for a user without rights, in line with the "mask 0"
    // case of the table.
    EXPECT_TRUE(w->action(QStringLiteral("cmdSetup"))->isEnabled());
}

namespace {

// The ribbon's button of `action`, on its page made current, as a user finds it.
QAbstractButton *ribbonButton(TfrmMain &w, const char *action)
{
    // The tool button is found through the objectName of its default action, because the tests
    // name ribbon commands by action and not by widget.
    for (QToolButton *b : w.findChildren<QToolButton *>())
        if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String(action)) {
            auto *ribbon = w.findChild<QTabWidget *>(QStringLiteral("dxRibbon"));
            // A button on a page that is not current is hidden, so the page that contains it is
            // selected first. The page is found by ancestry, so the button may sit at any depth
            // inside it.
            for (int i = 0; ribbon && i < ribbon->count(); ++i)
                if (ribbon->widget(i)->isAncestorOf(b))
                    ribbon->setCurrentIndex(i);
            return b;
        }
    // The failure is recorded here with the action's name, but the test goes on, so a caller that
    // uses the result should check it for null.
    ADD_FAILURE() << action;
    return nullptr;
}

// True when the program was told to end: an event loop started now returns at once.
bool programEnded()
{
    QEventLoop probe;
    // The zero timer ends the probe with code 1 when the event loop runs normally. After the
    // application was told to quit, exec() returns -1 without running the timer, so any result
    // other than 1 means the program ended.
    QTimer::singleShot(0, &probe, [&probe] { probe.exit(1); });
    return probe.exec() != 1;
}

} // namespace

// With the cashier module on, "Módulo cajero" opens the cashier screen: the code
// typed into the box that has the focus is sold there, and Esc brings the main
// window back with the sale kept.
TEST_F(MainWindow, CashierButtonOpensTheTill)
{
    // The module switch has to be in the database before open(), or cmdCajero would not be there
    // to press.
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("update config set b_mod_ad_ptv = 1"));
    // The code 'C950' and the barcode 'B950' differ on purpose: the test types the barcode, so a
    // sale of product 950 proves that the barcode was looked up.
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into products (id, code, barcode, desc_short, inv_qty, "
                                                  "b_activate, id_unit, clv_productosat) values (950, 'C950', 'B950', "
                                                  "'BOLILLO', 10, 1, 1, '01010101')"));
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, "
                                                  "price, is_main) values (950, 1, 'P', 5, 1)"));
    auto w = open(1);
    EXPECT_TRUE(w->elementShown(QStringLiteral("cmdCajero")));
    QAbstractButton *button = ribbonButton(*w, "cmdCajero");
    ASSERT_NE(button, nullptr);
    QString opened, focused;
    // Starts at -1, a value no count can give, so the check below also fails when the answer never
    // ran.
    int lines = -1;
    qvtest::answerActiveModal([&](QWidget *m) {
        opened = QString::fromLatin1(m->metaObject()->className());
        // The keys go to whatever widget has the focus and not to a box found by name, so the test
        // also proves that a user can type at once after the screen opens.
        focused = QApplication::focusWidget()->objectName();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("B950"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Read from the local database while the cashier screen is still open, to show that Return
        // alone stored the line, before Esc is pressed.
        lines = qvtest::localValue("select count(*) from parts where id_prod = 950").toInt();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // If Esc did not close the screen, it is closed here, because the click that opened it
        // would otherwise never return.
        if (m->isVisible())
            m->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(opened, "TfrmModuloCaja");
    EXPECT_EQ(focused, "edCodebar");
    EXPECT_EQ(lines, 1) << qPrintable(messages->last());
    EXPECT_FALSE(programEnded());
}

// "Listas en modo cliente-servidor" changed in "Configuración terminal": the
// product list swaps its search row at once, no restart needed.
TEST_F(MainWindow, TheListsModeSwapsTheSearchRowAtOnce)
{
    auto w = open(1);
    QWidget *findRow = w->findChild<QWidget *>(QStringLiteral("pnFindPanel"));
    QWidget *gridRow = w->findChild<QWidget *>(QStringLiteral("pnSearch"));
    ASSERT_TRUE(findRow && gridRow);
    // The loop below toggles the check box instead of setting it, so it relies on starting outside
    // grid mode, with the find row shown.
    ASSERT_FALSE(findRow->isHidden());
    // The order matters: the first Space turns grid mode on and the second turns it off again. The
    // same window is used for both, so the swap is seen in each direction.
    for (const bool grid : {true, false}) {
        SCOPED_TRACE(grid);
        qvtest::answerActiveModal([](QWidget *m) {
            auto *box = m->findChild<QCheckBox *>(QStringLiteral("chModoGrid"));
            ASSERT_NE(box, nullptr);
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
            QTest::mouseClick(m->findChild<QAbstractButton *>(QStringLiteral("cmdOk")), Qt::LeftButton);
        });
        QTest::mouseClick(ribbonButton(*w, "cmdSetup"), Qt::LeftButton);
        // isHidden() reads the row's own flag. isVisible() would also be false whenever the page
        // that holds the row is not the current one.
        EXPECT_EQ(gridRow->isHidden(), !grid);
        EXPECT_EQ(findRow->isHidden(), grid);
    }
}

// "Módulo de Mesas" left by Esc, by its window frame, or after a user switch
// refused with "Cancelar" comes back to the main window with the user who was
// working: the program never ends there.
TEST_F(MainWindow, LeavingTheFloorPlanNeverEndsTheProgram)
{
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("update config set b_mesas = 1"));
    auto w = open(1);
    EXPECT_TRUE(w->elementShown(QStringLiteral("cmdMesas")));
    QAbstractButton *button = ribbonButton(*w, "cmdMesas");
    ASSERT_NE(button, nullptr);
    const int user = dmData->FIdUser;
    const auto plan = [](QWidget *m) {
        auto *mesas = qobject_cast<Tfrmmesas *>(m);
        EXPECT_NE(mesas, nullptr) << m->metaObject()->className();
        // The plan loads while the event loop runs, so it is polled every 10 ms, up to 2000 times,
        // about 20 seconds. After that the test goes on with the plan as it is.
        for (int i = 0; mesas && !mesas->loaded() && i < 2000; ++i)
            QTest::qWait(10);
        return mesas;
    };
    bool stillOpen = false;
    qvtest::answerActiveModal([&](QWidget *m) {
        plan(m);
        QWidget *focus = QApplication::focusWidget();
        // Keys go to the focused widget, as they would for a user, or to the window itself when
        // nothing has the focus.
        QTest::keyClick(focus ? focus : m, Qt::Key_Escape);
        // Noted before close(), since Esc is expected to leave the plan open. The close() that
        // follows is what ends the modal window.
        stillOpen = m->isVisible();
        m->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(programEnded());

    bool planKept = false;
    qvtest::answerActiveModal([&](QWidget *m) {
        Tfrmmesas *mesas = plan(m);
        // Without a floor plan there are no buttons to press, but the window still has to be
        // closed or the outer click would stay blocked.
        if (!mesas) {
            m->close();
            return;
        }
        // A second answer is registered from inside the first one, because cmdUser opens its own
        // modal window on top of the plan and that click does not return until it closes.
        qvtest::answerActiveModal([](QWidget *sw) {
            if (auto *b = sw->findChild<QPushButton *>(QStringLiteral("cmdCancel")))
                QTest::mouseClick(b, Qt::LeftButton);
            else
                sw->close();
        });
        QTest::mouseClick(mesas->cmdUser, Qt::LeftButton);
        // Read between the refused switch and the plan's own close button, so it tells whether
        // "Cancelar" alone would have closed the plan.
        planKept = mesas->isVisible();
        QTest::mouseClick(mesas->cmdCloseM, Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(planKept);
    EXPECT_FALSE(programEnded());
    // The user id was noted before the plan was opened, so this shows that the refused switch left
    // the session as it was.
    EXPECT_EQ(dmData->FIdUser, user);
}

// "Recalcular precios" goes over every product with the status bar's bar, which
// is gone again at the end.
TEST_F(MainWindow, PriceRecalculationShowsItsProgress)
{
    // Three rows of its own give the bar a known minimum of work; the check below asks for a
    // maximum of at least 3, so other products in the database do no harm.
    for (int id : {901, 902, 903})
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into products (id, desc_short, price_cost, b_activate) "
                                                      "values (?, 'RECALCULAR', 10, 1)"),
                     {id});
    auto w = open(1);
    auto *bar = w->findChild<QProgressBar *>(QStringLiteral("barSinc"));
    ASSERT_NE(bar, nullptr);
    std::vector<std::pair<int, int>> seen; // value, maximum
    // The maximum is stored together with each value, because the bar may be set up again or
    // hidden by the time the handler returns.
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int v) { seen.push_back({v, bar->maximum()}); });
    w->lblInvRecalcClick();
    EXPECT_TRUE(messages->saw(QStringLiteral("Se recalcularon un total de "))) << qPrintable(messages->last());
    ASSERT_FALSE(seen.empty());
    EXPECT_GE(seen.back().second, 3);
    // The last value reported has to equal the maximum at that moment, for example 3 of 3; a run
    // that stops short or resets the bar with a further signal fails here.
    EXPECT_EQ(seen.back().first, seen.back().second);
    EXPECT_FALSE(bar->isVisible());
}

// The back office for a user, the sales document editor filling the window for a
// point-of-sale user; both fit 1024 x 768.
TEST_F(MainWindow, BothLayoutsFitTheScreen)
{
    // A stock of 0 against a minimum of 2 makes this product need stock. The status bar text
    // expected below counts exactly 1, so no other product may be in that state.
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into products (id, desc_short, inv_qty, inv_min, b_activate) "
                                                  "values (900, 'SIN STOCK', 0, 2, 1)"));
    {
        // Each layout has a block of its own, so the first window is closed and destroyed before
        // the second one logs in.
        auto w = open(1);
        EXPECT_TRUE(w->FBShow);
        EXPECT_TRUE(w->elementShown(QStringLiteral("pnOpcions")));
        EXPECT_FALSE(w->elementShown(QStringLiteral("pnPTV")));
        EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("sbMainPanel1"))->text(), "¡Hay 1 productos que necesitan stock!");
        EXPECT_TRUE(w->findChild<QLabel *>(QStringLiteral("sbMainPanel0"))->text().startsWith(QStringLiteral("U1 (")));
        auto *ribbon = w->findChild<QTabWidget *>(QStringLiteral("dxRibbon"));
        // Leaving the first page swaps the options panel for the client grid. The index is put
        // back to 0 so that the screenshot shows the start page.
        ribbon->setCurrentIndex(2);
        EXPECT_TRUE(w->elementShown(QStringLiteral("gridClients")));
        EXPECT_FALSE(w->elementShown(QStringLiteral("pnOpcions")));
        ribbon->setCurrentIndex(0);
        // Maximised on whatever screen it is on; its layout shrinks to the smallest one.
        EXPECT_TRUE(w->isMaximized());
        // The hint is the smallest size the layout accepts, so the check holds on a screen of any
        // size, where the size of the maximised window would not tell.
        EXPECT_LE(w->minimumSizeHint().width(), 1024);
        EXPECT_LE(w->minimumSizeHint().height(), 768);
        EXPECT_TRUE(w->grab().save(QDir(qvtest::outputFolder()).filePath(QStringLiteral("frmMain-oficina.png"))));
        w->close();
    }
    {
        // Here the user has only right 14 and the second argument is true, which gives the layout
        // with pnPTV and without the ribbon's pages.
        auto w = open(1 << 14, true);
        EXPECT_TRUE(w->elementShown(QStringLiteral("pnPTV")));
        EXPECT_FALSE(w->elementShown(QStringLiteral("tabOperaciones")));
        EXPECT_FALSE(w->elementShown(QStringLiteral("pnOpcions")));
        EXPECT_NE(w->findChild<QWidget *>(QStringLiteral("frmDocEditorPTV")), nullptr);
        // Index 2 is the one that showed gridClients in the back office above, so a grid still
        // hidden after this call proves that the change was ignored.
        w->tab_change(2); // tab changes do nothing for this user
        EXPECT_FALSE(w->elementShown(QStringLiteral("gridClients")));
        EXPECT_TRUE(w->isMaximized());
        EXPECT_LE(w->minimumSizeHint().width(), 1024);
        EXPECT_LE(w->minimumSizeHint().height(), 768);
        EXPECT_TRUE(w->grab().save(QDir(qvtest::outputFolder()).filePath(QStringLiteral("frmMain-punto-de-venta.png"))));
        w->close();
    }
}

// The installation's file decides the module switches (a missing key is on) and refills the service addresses.
TEST_F(MainWindow, InstallationSettingsDecideModulesAndAddresses)
{
    qv::InstallationSettings settings = qv::InstallationSettings::load();
    settings.modules.refacionaria = false;
    settings.modules.appInventarios = false;
    // Entries are separated by "[" and written as number=address. Of the three, the middle one has
    // no number and is dropped, so the table ends with two rows, 9 and 4.
    settings.serviceAddresses = QStringLiteral("9=https://general.mx[sin numero[4=https://borrar.mx");
    ASSERT_TRUE(settings.save());
    {
        // The key is removed after save(), so it is absent whatever save() wrote. The block ends
        // before the window opens, because QSettings writes its pending changes to the file when
        // it is destroyed.
        QSettings ini(qv::InstallationSettings::fileName(), QSettings::IniFormat);
        ini.remove(QStringLiteral("modulos/talovex"));
    }
    auto w = open(1);
    EXPECT_FALSE(dmData->FBRefacionaria);
    EXPECT_FALSE(dmData->FBAppInventarios);
    // The missing key counts as on, while the two switches saved as false above are off.
    EXPECT_TRUE(dmData->FB_TALO_VEX);
    EXPECT_TRUE(dmData->FBNubeOrvalisTools);
    // The user is an administrator, who would otherwise see this tab, so it is the module switch
    // that hides it.
    EXPECT_FALSE(w->elementShown(QStringLiteral("tabVehiculos")));
    EXPECT_FALSE(w->elementShown(QStringLiteral("cmdAsoc")));
    EXPECT_FALSE(w->elementShown(QStringLiteral("btnInNube")));
    EXPECT_EQ(qvtest::localValue(QStringLiteral("select count(*) from tbl_urlservices")).toInt(), 2);
    EXPECT_EQ(qvtest::localValue(QStringLiteral("select url_name from tbl_urlservices where id = 4")).toString(),
              "https://borrar.mx");
}

// Closing the server terminal that makes backups offers the backup;
// declining it still closes.
TEST_F(MainWindow, CloseOffersTheBackupOnTheServer)
{
    // Both flags are set in the terminal's local configuration, not in the main database, and
    // before the window opens.
    qvtest::exec(dmData->dbLocal(), QStringLiteral("update config set b_server = 1, b_respaldar = 1"));
    // The program copy is put in place before the window opens, with its folder created first,
    // since opening a file for writing does not create missing folders.
    const QString copy = qv::mainwin::programCopyPath();
    QDir().mkpath(QFileInfo(copy).path());
    QFile program(copy);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("programa");
    program.close();
    auto w = open(1);
    ASSERT_EQ(dmData->FBServer, 1);
    EXPECT_TRUE(w->elementShown(QStringLiteral("cmdRespaldar")));
    // The answer is queued before close(), because the question is asked while close() is still
    // running. The window must accept the refusal and close anyway.
    messages->answers.push_back(mrNo);
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(messages->saw(QStringLiteral("¿Desea realizar un respaldo de la base de datos?")));
    EXPECT_FALSE(w->isVisible());
}

// The product list: a search with an apostrophe, rows coloured by their next lot
// expiry from yesterday to four days on, a kit part's delete refused; a screenshot.
TEST_F(MainWindow, ProductListSearchesColoursAndRefusesKitParts)
{
    const auto exec = [](const QString &sql, const QVariantList &values = {}) {
        qvtest::exec(dmData->dbQXV2(), sql, values);
    };
    // The ids follow the days: -1 gives 9004, 0 gives 9005 and 4 gives 9009. Expiry dates count
    // from today, so the expected colours hold on whatever day the test runs.
    for (int days = -1; days <= 4; ++days) {
        const int id = 9005 + days;
        exec(QStringLiteral("insert into products (id, code, desc_short, inv_qty, b_activate, b_lote) values (?, ?, ?, 5, 1, 1)"),
             {id, QStringLiteral("L%1").arg(id), days == -1 ? QStringLiteral("Llave D'Alba") : QStringLiteral("Lote %1").arg(days)});
        exec(QStringLiteral("insert into products_lote (id_producto, qty, dt_caducidad) values (?, 1, ?)"),
             {id, QDate::currentDate().addDays(days)});
    }
    exec(QStringLiteral("insert into products (id, code, desc_short, f_is_kit, b_activate) values (9020, 'K', 'Kit', 1, 1)"));
    // The part is 9006, the "Lote 1" product, which is the row selected for deletion further down.
    exec(QStringLiteral("insert into products_kits (id_prodmain, id_prod, qty, ntipo) values (9020, 9006, 1, 0)"));
    auto w = open(1);
    w->findChild<QTabWidget *>(QStringLiteral("dxRibbon"))->setCurrentIndex(5);
    auto *view = w->findChild<QTableView *>(QStringLiteral("tvProducts"));
    const QAbstractItemModel *model = view->model();
    // Six products with a lot and the kit make seven rows.
    EXPECT_EQ(model->rowCount(), 7);
    // Finds a row by its "Descripción" caption and text, so the test does not depend on the order
    // of rows or columns. It returns -1 when no row matches.
    const auto rowOf = [model](const QString &desc) {
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Descripción")
                    && model->index(r, c).data().toString() == desc)
                    return r;
        return -1;
    };
    // The bands are: expired yesterday, red; 0 or 1 day left, orange; 2 or 3 days, yellow; 4 days,
    // green. Both ends of each middle band are tested, so a limit moved by one day shows up.
    const std::pair<const char *, QColor> colours[] = {
        {"Llave D'Alba", QColor(204, 0, 0)}, {"Lote 0", QColor(241, 127, 99)}, {"Lote 1", QColor(241, 127, 99)},
        {"Lote 2", QColor(245, 222, 15)},    {"Lote 3", QColor(245, 222, 15)}, {"Lote 4", QColor(0, 179, 89)}};
    for (const auto &[desc, colour] : colours) {
        const int r = rowOf(QString::fromUtf8(desc));
        ASSERT_GE(r, 0) << desc;
        EXPECT_EQ(model->index(r, 0).data(Qt::BackgroundRole).value<QColor>(), colour) << desc;
    }
    // The kit has no lot, so its row has to carry no background at all, not a default colour.
    EXPECT_FALSE(model->index(rowOf(QStringLiteral("Kit")), 0).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(w->grab().save(QDir(qvtest::outputFolder()).filePath(QStringLiteral("frmMain-productos.png"))));

    view->selectRow(rowOf(QStringLiteral("Lote 1")));
    w->cmdProdDeleteClick();
    EXPECT_TRUE(messages->last().startsWith(QStringLiteral("El producto forma parte de un kit"))) << qPrintable(messages->last());
    // Besides the message, the row itself is looked up in the database, since a refusal that came
    // after the delete would read the same.
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select count(*) from products where id = 9006")).toInt(), 1);

    auto *search = w->findChild<QLineEdit *>(QStringLiteral("edSearch"));
    // The spaces around the text and the small letters are deliberate: the search has to trim,
    // ignore case and cope with the apostrophe to find "Llave D'Alba".
    search->setText(QStringLiteral("  d'al "));
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(rowOf(QStringLiteral("Llave D'Alba")), 0);
    // This button both empties the search box and brings the seven rows back. The model pointer
    // taken at the start is still used, so the list has to reload in the same model.
    w->findChild<QPushButton *>(QStringLiteral("cxButton2"))->click();
    EXPECT_EQ(model->rowCount(), 7);
    EXPECT_TRUE(search->text().isEmpty());
    w->close();
}

// With the find panel hiding every product, the product buttons act on nothing:
// each says the list is empty instead of opening its window on a hidden row.
// With the focus on a shown product they open on that one.
TEST_F(MainWindow, ProductButtonsActOnlyOnShownRows)
{
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into products (id, code, desc_short, inv_qty, b_activate, b_lote) "
                                                  "values (9101, 'P1', 'Pala', 5, 1, 1)"));
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into products (id, code, desc_short, inv_qty, b_activate, b_lote) "
                                                  "values (9102, 'P2', 'Rastrillo', 5, 1, 1)"));
    // The rental calendar's window is another unit's; here it only says it was asked for.
    qv::salesSeams().showRentalCalendar = [](QWidget *, int, const QString &) { ADD_FAILURE() << "calendar opened"; };
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("update config set b_calendario_renta = 1"));
    auto w = open(1);
    w->findChild<QTabWidget *>(QStringLiteral("dxRibbon"))->setCurrentIndex(5);
    auto *find = w->findChild<QLineEdit *>(QStringLiteral("edFindPanel"));
    ASSERT_NE(find, nullptr);
    find->setFocus();
    // Neither "Pala" nor "Rastrillo" contains this text, so both rows stay loaded but hidden,
    // which is a different state from an empty table.
    QTest::keyClicks(find, QStringLiteral("ninguno"));
    const struct {
        const char *button;
        const char *empty;
    } cases[] = {{"lblProdEdit", "No hay productos"},
                 {"cmdImagenes", "No hay productos"},
                 {"cmdLotes", "No hay productos"},
                 {"cmdRentalarge", "No existen datos en la lista."}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        // Three of the buttons give the same message, so last() alone could be reading the answer
        // to the button before. The count has to grow for this button too.
        const size_t before = messages->asked.size();
        // trigger() does nothing on a disabled action, and then "no window" would pass without the
        // handler having run.
        ASSERT_TRUE(w->action(QLatin1String(c.button))->isEnabled());
        expectNoWindow([&] { w->action(QLatin1String(c.button))->trigger(); });
        ASSERT_GT(messages->asked.size(), before);
        EXPECT_TRUE(messages->last().startsWith(QLatin1String(c.empty))) << qPrintable(messages->last());
    }
    find->clear();
    // Leaves only "Rastrillo" shown, the second product inserted, so a button that still took the
    // first row would give 9101 instead of 9102.
    QTest::keyClicks(find, QStringLiteral("rastri"));
    int lotsOf = 0;
    qvtest::onNextModal([&lotsOf](QWidget *m) {
        if (auto *lots = dynamic_cast<Tfrmlistalotesptv *>(m))
            lotsOf = lots->FIDProducto;
        // The window is closed whatever its type is; with another type lotsOf stays 0 and the
        // check below fails.
        m->close();
    });
    w->action(QStringLiteral("cmdLotes"))->trigger();
    EXPECT_EQ(lotsOf, 9102);
    qv::salesSeams().showRentalCalendar = nullptr;
}

// The client and vehicle buttons refuse an empty list and open their windows on the focused row.
TEST_F(MainWindow, RecordButtonsOpenTheirWindowsOnTheFocusedRow)
{
    auto w = open(1);
    // With no vehicle in the table, both handlers have to answer with the message and open
    // nothing.
    w->cmdVehiculoseditClick();
    EXPECT_EQ(messages->last(), QStringLiteral("No hay vehículos registrados en la base de datos."));
    w->cmdHistoricoVClick();
    EXPECT_EQ(messages->last(), QStringLiteral("No hay vehículos registrados en la base de datos."));

    qvtest::execMain(QStringLiteral("insert into vehiculos (id, placa) values (31, 'XYZ-123')"));
    // The row was written straight to the database, behind the window's back, so the grid has to
    // be read again before it has a row to focus.
    w->reloadRecordList(QStringLiteral("gridVehiculos"));
    int tag = -1, id = 0;
    qvtest::onNextModal([&](QWidget *m) {
        auto *editor = qobject_cast<TfrmVehicleEditor *>(m);
        ASSERT_NE(editor, nullptr);
        tag = editor->Tag;
        id = editor->FID;
        editor->reject();
    });
    w->cmdVehiculoseditClick();
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(id, 31);
    qvtest::onNextModal([&](QWidget *m) {
        auto *history = qobject_cast<Tfrmhistvehiculos *>(m);
        ASSERT_NE(history, nullptr);
        id = history->FID;
        history->reject();
    });
    // The id still holds 31 from the editor, so it is cleared before the click; otherwise the next
    // check would pass even if the history window never opened.
    id = 0;
    w->cmdHistoricoVClick();
    EXPECT_EQ(id, 31);

    w->reloadRecordList(QStringLiteral("gridClients"));
    // No client is inserted here. The id comes from whichever row has the focus, and the editor
    // has to open on that same id.
    const int client = w->focusedId("gridClients");
    ASSERT_GT(client, 0);
    qvtest::onNextModal([&](QWidget *m) {
        auto *editor = qobject_cast<TfrmClientEditor *>(m);
        ASSERT_NE(editor, nullptr);
        tag = editor->Tag;
        id = editor->FIDCliente;
        editor->reject();
    });
    w->lblClientEditClick();
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(id, client);
}
