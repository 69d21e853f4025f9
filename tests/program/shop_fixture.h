#pragma once
// The program as a shop meets it: a new program folder, the wiring qvdesk
// installs, the first-run wizard on one till, the five data modules and the main
// window behind its own login. Everything is driven with keys and clicks.

#include "TestDb.h"
#include "TestEnv.h"
#include "app/ProgramWiring.h"
#include "core/db/DbSetup.h"
#include "core/firstrun/FirstRun.h"
#include "core/firstrun/Startup.h"
#include "core/firstrun/frm_wizard.h"
#include "core/money/Currency.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/UiPort.h"
#include "main/frm_main.h"
#include "report.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace qvtest::shop {

inline const QString Company = QStringLiteral("Abarrotes La Esperanza");
inline const QString Admin = QStringLiteral("dueno");
inline const QString AdminPassword = QStringLiteral("s3creta-larga");

// Runs `handle` on the next modal window that opens, from inside its exec().
inline void onNextModal(std::function<void(QWidget *)> handle, int attempts = 400)
{
    QTimer::singleShot(10, [handle, attempts] {
        if (QWidget *w = QApplication::activeModalWidget())
            handle(w);
        else if (attempts > 0)
            onNextModal(handle, attempts - 1);
        else
            ADD_FAILURE() << "no modal window opened";
    });
}

// Runs `handle` on the next modal window that opens over `current`.
inline void onModalOver(QWidget *current, std::function<void(QWidget *)> handle, int attempts = 400)
{
    QTimer::singleShot(10, [current, handle, attempts] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w != current)
            handle(w);
        else if (attempts > 0)
            onModalOver(current, handle, attempts - 1);
        else
            ADD_FAILURE() << "no window opened over " << current->metaObject()->className() << " (the modal one is "
                          << (w ? w->metaObject()->className() : "none") << ")";
    });
}

// The box that takes the keys: the focused one, or the one the modal window gave
// the focus to (offscreen, no window is ever active).
inline QWidget *focusedBox()
{
    if (QWidget *w = QApplication::focusWidget())
        return w;
    QWidget *modal = QApplication::activeModalWidget();
    return modal ? modal->focusWidget() : nullptr;
}

// Typing as a keyboard does, into whatever has the focus.
inline void typeText(const QString &text, QWidget *into = nullptr)
{
    for (const QChar ch : text) {
        QWidget *focus = into ? into : focusedBox();
        ASSERT_NE(focus, nullptr) << "nothing has the focus";
        if (ch.unicode() < 128)
            QTest::keyClick(focus, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(ch), {});
    }
}
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    QWidget *focus = focusedBox();
    ASSERT_NE(focus, nullptr) << "nothing has the focus";
    QTest::keyClick(focus, key, mods);
}

inline void clickOn(QWidget *window, const char *name)
{
    auto *b = window->findChild<QAbstractButton *>(QLatin1String(name));
    ASSERT_TRUE(b) << name;
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name << " cannot be clicked";
    const bool box = qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, box ? QPoint(6, b->height() / 2) : b->rect().center());
}

// Runs `handle` on the next window that opens over `current`, made the active
// window first as a display makes a window it shows (offscreen, nothing is active).
// A window left open by a failed step is closed, so the test ends instead of waiting.
inline void inWindowOver(QWidget *current, std::function<void(QWidget *)> handle)
{
    onModalOver(current, [handle](QWidget *w) {
        QApplication::setActiveWindow(w);
        handle(w);
        if (::testing::Test::HasFatalFailure() && w->isVisible())
            w->close();
    });
}

// Back in `window` once the window over it closed: a display gives it the keys
// again (offscreen, closing a window leaves none active).
inline void backTo(QWidget *window)
{
    QApplication::setActiveWindow(window);
}

// The tab with `caption` of the window's tab pages, clicked on its tab.
inline void clickTab(QWidget *window, const QString &caption)
{
    for (QTabBar *bar : window->findChildren<QTabBar *>()) {
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabText(i).remove(QLatin1Char('&')).trimmed() != caption || !bar->isTabVisible(i))
                continue;
            ASSERT_TRUE(bar->isVisible() && bar->isTabEnabled(i)) << qPrintable(caption);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            ASSERT_EQ(bar->currentIndex(), i) << qPrintable(caption);
            return;
        }
    }
    ADD_FAILURE() << "no tab " << qPrintable(caption);
}

// A box the user clicks into and types over (its text chosen with Ctrl+A and
// deleted first): a line edit, or the number of a spin box.
inline void typeOver(QWidget *window, const char *name, const QString &text)
{
    auto *box = window->findChild<QWidget *>(QLatin1String(name));
    ASSERT_TRUE(box) << name;
    ASSERT_TRUE(box->isVisible() && box->isEnabled()) << name;
    QTest::mouseClick(box, Qt::LeftButton);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    typeText(text, box);
}

// A box the user clicks into and types into.
inline void typeInto(QWidget *window, const char *name, const QString &text)
{
    ASSERT_TRUE(window->findChild<QLineEdit *>(QLatin1String(name))) << name;
    typeOver(window, name, text);
}

// A list reached by the keyboard and chosen by typing the item's name, as a
// closed list searches its items.
inline void chooseIn(QWidget *window, const char *name, const QString &item)
{
    auto *list = window->findChild<QComboBox *>(QLatin1String(name));
    ASSERT_TRUE(list) << name;
    ASSERT_TRUE(list->isVisible() && list->isEnabled()) << name;
    list->setFocus(Qt::TabFocusReason);
    typeText(item, list);
    ASSERT_EQ(list->currentText(), item) << name;
}

// The entry `item` of the menu the button `name` drops down, clicked.
inline void chooseFromMenu(QWidget *window, const char *name, const QString &item)
{
    auto *button = window->findChild<QAbstractButton *>(QLatin1String(name));
    ASSERT_TRUE(button && button->isVisible() && button->isEnabled()) << name;
    QTimer::singleShot(50, [item] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "no menu dropped down";
            return;
        }
        for (QAction *a : menu->actions())
            if (a->text().remove(QLatin1Char('&')) == item) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        ADD_FAILURE() << "no menu entry " << qPrintable(item);
        menu->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
}

// One amount of the main database.
inline qv::Currency mainMoney(const QString &sql, const QVariantList &values = {})
{
    return qv::Currency::fromVariant(qvtest::mainValue(sql, values));
}

// A product on the shelf with its public price, as the catalogue leaves one.
inline void addShelfProduct(int id, const QString &code, const QString &barcode, const QString &name, double price,
                            double stock = 10)
{
    qvtest::exec(dmData->dbQXV2(),
                 QStringLiteral("insert into products (id, code, barcode, desc_short, id_unit, id_tax, b_activate, "
                                "inv_qty) values (?, ?, ?, ?, 1, 1, 1, ?)"),
                 {id, code, barcode, name, stock});
    qvtest::exec(dmData->dbQXV2(),
                 QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, is_main) "
                                "values (?, 1, 'Precio público', ?, 1)"),
                 {id, price});
}

inline QString reportText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString wizardPage(QWidget *wizard)
{
    return wizard->findChild<QStackedWidget *>(QStringLiteral("cxPageControl1"))->currentWidget()->objectName();
}

class ShopDay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qv::app::installProgramWiring();
        messages = std::make_unique<MessageRecorder>();
        folder = std::make_unique<ProgramFolder>();
        // The wizard's notices are kept for the test instead of its notice window.
        qv::uiPort().wizardMessage = [this](int, const QString &text) { wizardNotices << text; };
    }
    void TearDown() override
    {
        mainWindow.reset();
        deleteDataModules();
        qv::app::installProgramWiring();
        folder.reset();
        messages.reset();
    }

    // The first-run wizard as start-up shows it, answered for one till; true when it
    // ended with "Finalizar". `billing`, when given, fills "Datos de facturación".
    bool runFirstRunWizard(std::function<void(QWidget *)> billing = {})
    {
        onNextModal([this, billing](QWidget *wizard) {
            clickOn(wizard, "cmdComenzar");
            clickOn(wizard, "btnMonocaja");
            EXPECT_EQ(wizardPage(wizard), "tsDataComp") << qPrintable(wizardNotices.join('\n'));
            typeInto(wizard, "edCompanyName", Company);
            typeInto(wizard, "edAdminUser", Admin);
            typeInto(wizard, "edAdminPwd", AdminPassword);
            typeInto(wizard, "edAdminPwd2", AdminPassword);
            for (const char *page : {"tsBilling", "tsAppCfg", "tsEmail", "tsPrinter"}) {
                clickOn(wizard, "cmdWizNext");
                EXPECT_EQ(wizardPage(wizard), page) << qPrintable(wizardNotices.join('\n'));
                if (billing && wizardPage(wizard) == QLatin1String("tsBilling"))
                    billing(wizard);
            }
            clickOn(wizard, "cmdWizNext");
            EXPECT_EQ(wizardPage(wizard), "tsWizEnd");
            clickOn(wizard, "cmdWizCancelOk");
        });
        return first_run_wizard();
    }

    // Steps 4 to 6 of start-up: the data modules and the main window of the start
    // mode, its login answered with `user` and `password`.
    void startProgram(const QString &user = Admin, const QString &password = AdminPassword)
    {
        createDataModules();
        ASSERT_TRUE(dmData->localDatabaseOpen());
        ASSERT_EQ(mainWindowKindFor(dmDatalocal->validate_tiposoftware()), MainWindowKind::Ribbon);
        onNextModal([user, password](QWidget *) {
            // The login remembers the last user: a user who sees the name goes on to the password.
            auto *box = qobject_cast<QLineEdit *>(focusedBox());
            if (!box || box->text() != user)
                typeText(user);
            pressKey(Qt::Key_Tab);
            typeText(password);
            pressKey(Qt::Key_Return);
        });
        mainWindow = std::make_unique<TfrmMain>();
        ASSERT_FALSE(mainWindow->FBExit) << qPrintable(messages->last());
        mainWindow->show();
        QApplication::setActiveWindow(mainWindow.get());
        QTest::qWait(20);
    }

    // The folder as the installation lays it out for a new shop: its database holds
    // the rows a shop starts with (the SAT's VAT rates, the main price list, the
    // entry and output reasons, prices and costs shown). Before the wizard.
    void layOutAsInstalled()
    {
        QFile seed(qv::dataFolder() + QStringLiteral("/seed/shop.sql"));
        ASSERT_TRUE(seed.open(QIODevice::ReadOnly)) << qPrintable(seed.fileName());
        QString error;
        ASSERT_TRUE(qvtest::runIsql(folder->mainDatabase(), QString::fromUtf8(seed.readAll()) + QStringLiteral("\nCOMMIT;\n"),
                                    &error))
            << qPrintable(error);
    }

    // A set-up shop with its administrator logged in.
    void openShop()
    {
        ASSERT_TRUE(runFirstRunWizard());
        startProgram();
    }

    // The main window closed and the program started again on this terminal.
    void restartProgram()
    {
        mainWindow->close();
        mainWindow.reset();
        deleteDataModules();
        startProgram();
    }

    // A ribbon button of the main window, pressed.
    void press(const char *button)
    {
        QAction *a = mainWindow->action(QLatin1String(button));
        ASSERT_TRUE(a) << button;
        ASSERT_TRUE(a->isEnabled()) << button << " is disabled";
        a->trigger();
    }

    // What the program prints or previews goes to PDF files named after `stem`,
    // in `printed`, where a printer or the preview window would show it.
    void printToPdf(const QString &stem)
    {
        const auto toPdf = [this, stem](const QvReport::Report &r, const QString &, int, QString *) {
            printed << QDir(qvtest::outputFolder()).filePath(QStringLiteral("%1-%2.pdf").arg(stem).arg(printed.size()));
            return r.printToPdf(printed.back());
        };
        qv::uiPort().printReport = toPdf;
        qv::uiPort().previewReport = toPdf;
    }

    // "Proveedores" > "Nuevo": a supplier with its tax id and name.
    void addSupplier(const QString &rfc, const QString &name)
    {
        inWindowOver(mainWindow.get(), [rfc, name](QWidget *editor) {
            typeText(rfc); // the tax id has the focus
            pressKey(Qt::Key_Tab);
            typeText(name);
            clickOn(editor, "cmdOk");
        });
        press("lblProvAdd");
    }

    // "Fondo de caja": one cash movement of the logged user, in ("Entrada") or out ("Salida").
    void recordCashMove(bool in, const QString &amount, const QString &comment)
    {
        inWindowOver(mainWindow.get(), [in, amount, comment](QWidget *moves) {
            pressKey(Qt::Key_Tab); // from the employee, who is the logged user, to the kind
            if (!in)
                pressKey(Qt::Key_Down);
            pressKey(Qt::Key_Tab);
            typeText(amount);
            pressKey(Qt::Key_Tab);
            typeText(comment);
            clickOn(moves, "cmdOk");
            pressKey(Qt::Key_Escape);
        });
        press("cmdFondoCaja");
    }

    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<TfrmMain> mainWindow;
    QStringList wizardNotices;
    QStringList printed;
};

} // namespace qvtest::shop
