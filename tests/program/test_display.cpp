// The program on a real X display with no window manager, as a till in kiosk mode
// runs it: every dialog the sale screens open must be painted, not left a black box.
// The outer test starts Xvfb and runs this binary again on it; the inner tests run
// only there.

#include "shop_fixture.h"
#include "core/modules/dm_datalocal.h"

#include <QAction>
#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QPushButton>

using namespace qvtest::shop;

namespace {

const char *const OnDisplay = "QV_TEST_ON_XVFB";

// Xvfb on a display it picks itself, killed with the test.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty())
            return;
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        // -displayfd 1: the server writes its display number on its output when it is ready.
        m_server.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                 QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                                 QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000))
            return;
        while (!m_server.canReadLine() && m_server.waitForReadyRead(10000)) {
        }
        const QByteArray line = m_server.readLine().trimmed();
        if (!line.isEmpty())
            m_display = QStringLiteral(":") + QString::fromLatin1(line);
    }
    ~VirtualDisplay()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
        }
    }
    QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

// Share of the sampled pixels of the window's place on the screen that are black.
double blackShare(QWidget *w)
{
    const QRect r = w->frameGeometry();
    const QImage shot = w->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    int black = 0, all = 0;
    for (int y = 2; y < shot.height(); y += 4)
        for (int x = 2; x < shot.width(); x += 4) {
            ++all;
            if (qGray(shot.pixel(x, y)) < 16)
                ++black;
        }
    return all ? double(black) / all : 1.0;
}

// True once the window shows on the screen as painted (a window that stays black
// for two seconds is not). Its picture goes to the output folder either way.
bool paintedOnScreen(QWidget *w, const QString &name)
{
    bool painted = false;
    for (int i = 0; i < 40 && !painted; ++i) {
        QTest::qWait(50);
        painted = blackShare(w) < 0.5;
    }
    const QRect r = w->frameGeometry();
    w->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(qvtest::outputFolder() + "/xvfb-" + name +
                                                                           ".png");
    return painted;
}

// The next window over `current` must paint; then it is closed as Esc would.
void expectPaintedThenClose(QWidget *current, const QString &name, QStringList &seen)
{
    onModalOver(current, [name, &seen](QWidget *w) {
        seen << w->windowTitle();
        EXPECT_TRUE(paintedOnScreen(w, name)) << qPrintable(name) << " (" << qPrintable(w->windowTitle())
                                              << ") stays unpainted";
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->close();
    });
}

class OnTheDisplay : public ShopDay {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(OnDisplay))
            GTEST_SKIP() << "runs on the virtual display only";
        ShopDay::SetUp();
    }
    // The shop, its administrator logged in, and the real message boxes from here on.
    void openShopWithItsDialogs()
    {
        openShop();
        messages.reset();
        addShelfProduct(500, QStringLiteral("JAB"), QStringLiteral("750100"), QStringLiteral("JABON"), 20);
    }
    void trigger(const char *action) { mainWindow->action(QLatin1String(action))->trigger(); }
    QStringList seen;
};

} // namespace

TEST(ProgramOnADisplay, DialogsOfEverySaleScreenPaintWithoutAWindowManager)
{
    if (qEnvironmentVariableIsSet(OnDisplay))
        GTEST_SKIP() << "the inner run";
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay display;
    ASSERT_FALSE(display.display().isEmpty()) << "Xvfb did not start";
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(OnDisplay), QStringLiteral("1"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OnTheDisplay.*")});
    ASSERT_TRUE(run.waitForFinished(240000)) << "the run on the display did not end";
    const QString out = QString::fromUtf8(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << qPrintable(out);
    EXPECT_FALSE(out.contains(QStringLiteral("SKIPPED"))) << qPrintable(out);
}

// With nobody to maximise it, the main window still takes the whole screen.
TEST_F(OnTheDisplay, MainWindowFillsTheScreen)
{
    openShop();
    EXPECT_TRUE(mainWindow->isMaximized());
    EXPECT_EQ(mainWindow->frameGeometry(), mainWindow->screen()->availableGeometry());
    EXPECT_TRUE(paintedOnScreen(mainWindow.get(), "principal"));
}

// The sales document editor as its own window: the product picker, a message and
// the finish's windows.
TEST_F(OnTheDisplay, SalesEditorDialogsPaint)
{
    openShopWithItsDialogs();
    onModalOver(mainWindow.get(), [this](QWidget *editor) {
        EXPECT_TRUE(paintedOnScreen(editor, "editor"));
        expectPaintedThenClose(editor, "editor-productos", seen);
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("cmdAdd")), Qt::LeftButton);
        auto *code = editor->findChild<QLineEdit *>(QStringLiteral("edCodebar"));
        code->setFocus();
        expectPaintedThenClose(editor, "editor-mensaje", seen);
        QTest::keyClicks(code, QStringLiteral("NOEXISTE"));
        QTest::keyClick(code, Qt::Key_Return);
        code->setFocus();
        QTest::keyClicks(code, QStringLiteral("750100"));
        QTest::keyClick(code, Qt::Key_Return);
        expectPaintedThenClose(editor, "editor-finalizar", seen);
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("cmdFinalizar")), Qt::LeftButton);
        static_cast<QDialog *>(editor)->reject();
    });
    trigger("cmdOperVentas");
    EXPECT_EQ(seen.size(), 3) << qPrintable(seen.join(", "));
}

// "Entrada de producto": its product picker.
TEST_F(OnTheDisplay, EntryDialogsPaint)
{
    openShopWithItsDialogs();
    onModalOver(mainWindow.get(), [this](QWidget *entry) {
        EXPECT_TRUE(paintedOnScreen(entry, "entrada"));
        expectPaintedThenClose(entry, "entrada-mensaje", seen);
        auto *code = entry->findChild<QLineEdit *>(QStringLiteral("cxedcodebar"));
        code->setFocus();
        QTest::keyClicks(code, QStringLiteral("NOEXISTE"));
        QTest::keyClick(code, Qt::Key_Return);
        static_cast<QDialog *>(entry)->reject();
    });
    trigger("lblInvIn");
    EXPECT_EQ(seen.size(), 1) << qPrintable(seen.join(", "));
}

// The first opening of "Módulo de caja".
TEST_F(OnTheDisplay, CashierScreenDialogsPaint)
{
    openShopWithItsDialogs();
    onModalOver(mainWindow.get(), [this](QWidget *till) {
        EXPECT_TRUE(paintedOnScreen(till, "caja"));
        expectPaintedThenClose(till, "caja-mensaje", seen);
        auto *code = till->findChild<QLineEdit *>(QStringLiteral("edCodebar"));
        code->setFocus();
        QTest::keyClicks(code, QStringLiteral("NOEXISTE"));
        QTest::keyClick(code, Qt::Key_Return);
        static_cast<QDialog *>(till)->reject();
    });
    trigger("cmdCajero");
    EXPECT_EQ(seen.size(), 1) << qPrintable(seen.join(", "));
}
