#pragma once
// The program as a shop meets it: a new program folder, the wiring qvdesk
// installs, the first-run wizard on one till, the five data modules and the main
// window behind its own login. Everything is driven with keys and clicks.

#include "TestDb.h"
#include "TestEnv.h"
#include "app/ProgramWiring.h"
#include "core/firstrun/FirstRun.h"
#include "core/firstrun/Startup.h"
#include "core/firstrun/frm_wizard.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/UiPort.h"
#include "main/frm_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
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
            ADD_FAILURE() << "no window opened";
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

// A box the user clicks into and types into.
inline void typeInto(QWidget *window, const char *name, const QString &text)
{
    auto *e = window->findChild<QLineEdit *>(QLatin1String(name));
    ASSERT_TRUE(e) << name;
    ASSERT_TRUE(e->isVisible() && e->isEnabled()) << name;
    QTest::mouseClick(e, Qt::LeftButton);
    e->setFocus();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Delete);
    typeText(text, e);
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
    // ended with "Finalizar".
    bool runFirstRunWizard()
    {
        onNextModal([this](QWidget *wizard) {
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

    // A set-up shop with its administrator logged in.
    void openShop()
    {
        ASSERT_TRUE(runFirstRunWizard());
        startProgram();
    }

    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<TfrmMain> mainWindow;
    QStringList wizardNotices;
};

} // namespace qvtest::shop
