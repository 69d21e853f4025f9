// The program on a till's screens, 1024 x 768 and 1366 x 768, on the offscreen
// platform and on a real X display with no window manager: the set-up wizard
// fills the screen, and the sales screen of a point-of-sale user, which the
// program docks in the main window instead of the ribbon, shows the client box
// and its picker. The outer test runs this binary again on each screen
// (xvfb-run starts the X server); the inner tests run only there.

#include "../core/ui/test_frm_helpers.h"
#include "shop_fixture.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace qvtest::shop;

namespace {

const char *const OnScreen = "QV_TEST_POS_SCREEN";

class OnATillScreen : public ShopDay {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(OnScreen))
            GTEST_SKIP() << "runs on a screen of a given size only";
        ShopDay::SetUp();
        const QStringList size = qEnvironmentVariable(OnScreen).split(QLatin1Char('x'));
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(size[0].toInt(), size[1].toInt()));
    }
    // The shop set up by its owner, a client on file, and a cashier whose start is
    // the point-of-sale screen logged in.
    void openAsCashier()
    {
        openShop();
        const int id = qvtest::addEmployee(QStringLiteral("cajero"), QStringLiteral("clave-cajero"), 0);
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update cat_employees set b_ptv = 1 where id = ?"), {id});
        qvtest::exec(dmData->dbQXV2(),
                     QStringLiteral("insert into cat_clients (id, name, b_main) values (70, 'FERRETERIA RUIZ', 0)"));
        dmData->dbQXV2().commit();
        mainWindow.reset();
        qvtest::deleteDataModules();
        startProgram(QStringLiteral("cajero"), QStringLiteral("clave-cajero"));
    }
};

} // namespace

TEST(TillScreens, OffscreenAndWithoutAWindowManager)
{
    if (qEnvironmentVariableIsSet(OnScreen))
        GTEST_SKIP() << "the inner run";
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    QTemporaryDir configs;
    ASSERT_TRUE(configs.isValid());
    for (const char *size : {"1024x768", "1366x768"}) {
        for (const bool display : {false, true}) {
            SCOPED_TRACE(std::string(size) + (display ? " Xvfb" : " offscreen"));
            if (display && xvfbRun.isEmpty()) {
                ADD_FAILURE() << "xvfb-run is not installed";
                continue;
            }
            const QStringList wh = QString::fromLatin1(size).split(QLatin1Char('x'));
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(OnScreen), QString::fromLatin1(size));
            QString program = QCoreApplication::applicationFilePath();
            QStringList arguments{QStringLiteral("--gtest_filter=OnATillScreen.*")};
            if (display) {
                // A display of its own, with no window manager.
                env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
                arguments = QStringList{QStringLiteral("-a"), QStringLiteral("-s"),
                                        QStringLiteral("-screen 0 %1x24 -nolisten tcp").arg(QLatin1String(size)), program}
                            + arguments;
                program = xvfbRun;
            } else {
                // The offscreen platform's one screen, at the till's size.
                const QString config = configs.filePath(QString::fromLatin1(size) + QStringLiteral(".json"));
                QFile f(config);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(QStringLiteral("{\"screens\": [{\"name\": \"caja\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                       "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                            .arg(wh[0], wh[1])
                            .toUtf8());
                f.close();
                env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
            }
            QProcess run;
            run.setProcessEnvironment(env);
            run.setProcessChannelMode(QProcess::MergedChannels);
            run.start(program, arguments);
            ASSERT_TRUE(run.waitForFinished(240000)) << "the inner run did not end";
            const QString out = QString::fromUtf8(run.readAll());
            EXPECT_EQ(run.exitCode(), 0) << qPrintable(out);
            EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 2 tests"))) << qPrintable(out);
        }
    }
}

// The wizard of a new computer takes the whole screen, with nobody there to
// maximise it.
TEST_F(OnATillScreen, WizardFillsTheScreen)
{
    bool seen = false;
    onNextModal([&seen](QWidget *wizard) {
        seen = true;
        const QRect screen = wizard->screen()->geometry();
        EXPECT_TRUE(wizard->isFullScreen());
        // Offscreen draws a frame around the window; with no window manager there is none.
        EXPECT_TRUE(wizard->frameGeometry().contains(screen))
            << wizard->frameGeometry().width() << "x" << wizard->frameGeometry().height();
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            EXPECT_EQ(wizard->frameGeometry(), screen);
        wizard->grab().save(QDir(qvtest::outputFolder())
                                .filePath(QStringLiteral("asistente-%1-%2.png")
                                              .arg(qEnvironmentVariable(OnScreen), QGuiApplication::platformName())));
        static_cast<QDialog *>(wizard)->reject();
    });
    first_run_wizard();
    EXPECT_TRUE(seen);
}

// The cashier's screen shows the client box and its "Cliente" button inside the
// screen, uncovered and enabled; a click opens the client picker and the chosen
// client is the sale's.
TEST_F(OnATillScreen, PointOfSaleUserChoosesTheClient)
{
    openAsCashier();
    const QRect screen = mainWindow->screen()->geometry();
    auto *editor = mainWindow->findChild<QWidget *>(QStringLiteral("frmDocEditorPTV"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    auto *button = editor->findChild<QPushButton *>(QStringLiteral("cmdCliente"));
    auto *name = editor->findChild<QLabel *>(QStringLiteral("lbCliente"));
    ASSERT_TRUE(button && name);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(name->isVisible());
    // Where the user sees it: whole, on the screen, not hidden by its parents.
    const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                        << shown.height() << " on " << screen.width() << "x" << screen.height();
    EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect());
    EXPECT_GE(button->width(), button->minimumSizeHint().width());
    mainWindow->grab().save(QDir(qvtest::outputFolder())
                                .filePath(QStringLiteral("punto-de-venta-%1-%2.png")
                                              .arg(qEnvironmentVariable(OnScreen),
                                                   QGuiApplication::platformName())));

    bool picked = false;
    onModalOver(mainWindow.get(), [&picked](QWidget *picker) {
        picked = picker->objectName() == QLatin1String("frmClientAdmin");
        auto *search = picker->findChild<QLineEdit *>(QStringLiteral("edSearch"));
        ASSERT_NE(search, nullptr);
        QTest::mouseClick(search, Qt::LeftButton);
        typeText(QStringLiteral("RUIZ"), search);
        QTest::keyClick(search, Qt::Key_Return);
        clickOn(picker, "cmdSelect");
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(picked) << "the client picker did not open";
    EXPECT_EQ(name->text(), QStringLiteral("FERRETERIA RUIZ"));
}
