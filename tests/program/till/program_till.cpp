// A till of the two-tills test: the program as qvdesk starts it over the
// program folder the test made (data source 1 on the server): the wiring, the
// data modules, the main window of the start mode with its login answered with
// the cashier's name and password typed as keys. For a point-of-sale user the
// main window holds the sales screen; the cashier's actions are keys and clicks
// there, each printing one line:
//
//   park NAME CODE QTY   CODE scanned QTY times, "Guardar", NAME typed over the
//                        proposed name, Enter: "parked NAME"
//   go FILE              "ready", then waits until FILE exists
//   sell CODE QTY CASH   CODE scanned QTY times, "Finalizar F6", CASH typed in the
//                        charge window, "Solo guardar (F6)": "sold"
//   open NAME            the "En espera" tab, the record NAME clicked, "Editar",
//                        the question answered: "opened QUESTION"
//   charge CASH          "Finalizar F6" over the record opened, CASH, F6:
//                        "charged" and the last sale the screen then shows,
//                        its lines joined by " | "
//
// An action the program did not carry out prints "refused MESSAGE", MESSAGE
// being the last message the program showed meanwhile, and the till goes on.
// Every message box is read and answered as a cashier who goes on ("Si" where
// it asks, else its button); its text, and each step as it begins, go to the
// error output. A window that never opens or a screen not as expected prints
// "failed WHY" and ends the till.
//
//   program_till USER PASSWORD ACTION ARG... [ACTION ARG...]

#include "TillProgram.h"
#include "app/ProgramWiring.h"
#include "cloud/dm_dataremote.h"
#include "core/firstrun/Startup.h"
#include "core/firstrun/frm_wizard.h"
#include "core/session/frm_login.h"
#include "cashier/accounts/frm_EditorsaveTmp.h"
#include "main/frm_main.h"
#include "sales/charge/frm_charge.h"
#include "sales/editor/frm_document_editor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

QWidget *screen = nullptr;    // the main window
TfrmDocEditor *sale = nullptr; // the sales screen inside it
QStringList shown;            // every message the program showed, in order

[[noreturn]] void fail(const QString &why)
{
    std::printf("failed %s\n", qPrintable(why));
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(2);
}

// The box that takes the keys: the focused one, or the one the modal window
// gave the focus to (offscreen, no window is ever active by itself).
QWidget *focused()
{
    if (QWidget *w = QApplication::focusWidget())
        return w;
    QWidget *modal = QApplication::activeModalWidget();
    return modal ? modal->focusWidget() : nullptr;
}

void type(const QString &text)
{
    for (const QChar ch : text) {
        QWidget *box = focused();
        if (!box)
            fail(QStringLiteral("nothing has the focus to type \"%1\"").arg(text));
        QTest::keyClick(box, char(ch.unicode()));
    }
}

void press(Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    QWidget *box = focused();
    if (!box)
        fail(QStringLiteral("nothing has the focus for a key"));
    QTest::keyClick(box, key, mods);
}

template <typename W = QWidget>
W *child(QWidget *in, const char *name)
{
    auto *w = in->findChild<W *>(QLatin1String(name));
    if (!w)
        fail(QStringLiteral("no %1").arg(QLatin1String(name)));
    return w;
}

void click(QWidget *in, const char *name)
{
    auto *b = child<QAbstractButton>(in, name);
    if (!b->isVisible() || !b->isEnabled())
        fail(QStringLiteral("%1 cannot be clicked").arg(QLatin1String(name)));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Every message box that opens is read and answered.
void answerMessages()
{
    auto *t = new QTimer(qApp);
    QObject::connect(t, &QTimer::timeout, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        shown << box->text();
        std::fprintf(stderr, "message: %s\n", qPrintable(box->text()));
        QAbstractButton *b = box->button(QMessageBox::Yes);
        if (!b)
            b = box->button(QMessageBox::Ok);
        if (!b && !box->buttons().isEmpty())
            b = box->buttons().front();
        if (b)
            QTest::mouseClick(b, Qt::LeftButton);
    });
    t->start(10);
}

// Runs `handle` on the next window of kind W once it is the modal one on top,
// made active as a display makes a window it shows. Dropped when the returned
// flag is cleared (the step ended without it).
template <typename W>
std::shared_ptr<bool> whenOpen(std::function<void(W *)> handle)
{
    auto waiting = std::make_shared<bool>(true);
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [handle, waiting, poll](int left) {
        if (!*waiting)
            return;
        auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
        if (w && w->isVisible()) {
            *waiting = false;
            QApplication::setActiveWindow(w);
            handle(w);
        } else if (left > 0) {
            QTimer::singleShot(10, [poll, left] { (*poll)(left - 1); });
        } else {
            fail(QStringLiteral("%1 never opened").arg(QLatin1String(W::staticMetaObject.className())));
        }
    };
    QTimer::singleShot(10, [poll] { (*poll)(3000); });
    return waiting;
}

// Back on the main window once the window over it closed, as a display gives it the keys.
void backToScreen()
{
    QApplication::setActiveWindow(screen);
}

int lines()
{
    return child<QTableView>(sale, "tvParts")->model()->rowCount();
}

// The last message shown since `from`, or what the screen says otherwise.
QString lastShown(qsizetype from, const QString &otherwise)
{
    return shown.size() > from ? shown.back() : otherwise;
}

void scan(const QString &code, int times)
{
    if (focused() != child(sale, "edCodebar"))
        fail(QStringLiteral("the code box does not have the focus"));
    for (int i = 0; i < times; ++i) {
        type(code);
        press(Qt::Key_Return);
    }
    if (lines() != 1)
        fail(QStringLiteral("%1 lines after scanning %2: %3").arg(lines()).arg(code, shown.join(QLatin1Char('\n'))));
}

void park(const QString &name, const QString &code, int times)
{
    scan(code, times);
    bool named = false;
    const auto waiting = whenOpen<TfrmEditorsaveTmp>([&](TfrmEditorsaveTmp *w) {
        if (focused() != w->edDesc)
            fail(QStringLiteral("the name box of the park window does not have the focus"));
        press(Qt::Key_A, Qt::ControlModifier);
        type(name);
        press(Qt::Key_Return);
        named = true;
    });
    const qsizetype from = shown.size();
    click(sale, "cmdSave");
    *waiting = false;
    backToScreen();
    if (!named || lines() != 0)
        std::printf("refused %s\n", qPrintable(lastShown(from, QStringLiteral("the sale is still on the screen"))));
    else
        std::printf("parked %s\n", qPrintable(name));
}

// "Finalizar F6", the cash typed where the charge window puts the focus, "Solo
// guardar (F6)"; true when the screen is empty again.
bool finish(const QString &cash, qsizetype from)
{
    bool charged = false;
    const auto waiting = whenOpen<TfrmCharge>([&](TfrmCharge *) {
        type(cash);
        press(Qt::Key_F6);
        charged = true;
    });
    press(Qt::Key_F6);
    *waiting = false;
    backToScreen();
    if (!charged && shown.size() == from)
        fail(QStringLiteral("no charge window and no message"));
    return charged && lines() == 0;
}

void sell(const QString &code, int times, const QString &cash)
{
    scan(code, times);
    const qsizetype from = shown.size();
    if (finish(cash, from))
        std::printf("sold\n");
    else
        std::printf("refused %s\n", qPrintable(lastShown(from, QStringLiteral("the sale is still on the screen"))));
}

void open(const QString &name)
{
    auto *tabs = child<QTabWidget>(sale, "pcOptions");
    QTabBar *bar = tabs->tabBar();
    const int tab = tabs->indexOf(child(sale, "tabEspera"));
    if (tab < 0 || !bar->isTabVisible(tab))
        fail(QStringLiteral("no \"En espera\" tab"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    auto *list = child<QTableView>(sale, "tvTk");
    QAbstractItemModel *m = list->model();
    int column = -1, row = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QLatin1String("Nombre"))
            column = c;
    for (int r = 0; column >= 0 && r < m->rowCount(); ++r)
        if (m->index(r, column).data().toString().trimmed() == name)
            row = r;
    if (row < 0)
        fail(QStringLiteral("\"%1\" is not in the waiting list").arg(name));
    const QModelIndex cell = m->index(row, column);
    list->scrollTo(cell);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
    const qsizetype from = shown.size();
    click(sale, "cmdProcesar");
    backToScreen();
    if (lines() != 1 || shown.size() == from)
        std::printf("refused %s\n", qPrintable(lastShown(from, QStringLiteral("nothing was opened"))));
    else
        std::printf("opened %s\n", qPrintable(shown[from]));
}

void charge(const QString &cash)
{
    const qsizetype from = shown.size();
    if (finish(cash, from))
        std::printf("charged %s\n",
                    qPrintable(child<QLabel>(sale, "lbUltimaVenta")->text().replace(QStringLiteral("\n\r"), QStringLiteral(" | "))));
    else
        std::printf("refused %s\n", qPrintable(lastShown(from, QStringLiteral("the sale is still on the screen"))));
}

// Start-up as qvdesk's: the set-up is done, the data modules, then the main
// window of the start mode, whose login takes the name (unless remembered),
// Tab, the password and Enter, into whatever has the focus.
bool start(const QString &user, const QString &password)
{
    if (!first_run_wizard())
        return false;
    dmStyles = new TdmStyles(qApp);
    dmData = new TdmData(qApp);
    dmDatalocal = new TdmDatalocal(qApp);
    dmdataremote = new Tdmdataremote(qApp);
    dmdataPermisos = new TdmdataPermisos(qApp);
    if (!dmData->localDatabaseOpen() ||
        mainWindowKindFor(dmDatalocal->validate_tiposoftware()) != MainWindowKind::Ribbon)
        return false;
    whenOpen<Tfrmpassword>([user, password](Tfrmpassword *) {
        std::fprintf(stderr, "step: login\n");
        auto *box = qobject_cast<QLineEdit *>(focused());
        if (!box || box->text() != user)
            type(user);
        press(Qt::Key_Tab);
        type(password);
        press(Qt::Key_Return);
    });
    frmMain = new TfrmMain;
    if (frmMain->FBExit)
        return false;
    screen = frmMain;
    frmMain->setAttribute(Qt::WA_DeleteOnClose);
    frmMain->show();
    backToScreen();
    QTest::qWait(20);
    sale = frmMain->findChild<TfrmDocEditor *>(QStringLiteral("frmDocEditorPTV"));
    return sale && sale->isVisible();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::app::installProgramWiring();
    if (argc < 3)
        return 64;
    answerMessages();
    if (!start(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "no sales screen after the login\n%s\n", qPrintable(shown.join(QLatin1Char('\n'))));
        return 1;
    }
    const auto arg = [argv](int i) { return QString::fromLocal8Bit(argv[i]); };
    for (int i = 3; i < argc; ++i) {
        const char *a = argv[i];
        std::fprintf(stderr, "step: %s\n", a);
        if (std::strcmp(a, "go") == 0 && i + 1 < argc) {
            qvtest::till::readyThenWait(argv[++i]);
        } else if (std::strcmp(a, "park") == 0 && i + 3 < argc) {
            park(arg(i + 1), arg(i + 2), arg(i + 3).toInt());
            i += 3;
        } else if (std::strcmp(a, "sell") == 0 && i + 3 < argc) {
            sell(arg(i + 1), arg(i + 2).toInt(), arg(i + 3));
            i += 3;
        } else if (std::strcmp(a, "open") == 0 && i + 1 < argc) {
            open(arg(++i));
        } else if (std::strcmp(a, "charge") == 0 && i + 1 < argc) {
            charge(arg(++i));
        } else {
            return 64;
        }
        std::fflush(stdout);
    }
    return 0;
}
