#pragma once
// Pressing every control a window shows, as a user would, and reading what it
// did: the windows that opened over it (each closed again by a timer) and the
// messages it showed. A control is alive when it does one of these or changes
// what the window shows; one that is disabled must be so by a rule the caller
// names.

#include "TestEnv.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QDialog>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace qvtest::live {

// What pressing a control did.
struct Outcome {
    QStringList windows;  // class names of the windows it opened, first one first
    QStringList messages; // the messages it showed
    // By class, or by object name for a window of no class of its own ("frmX" is TfrmX).
    bool opened(const QString &window) const
    {
        for (const QString &w : windows)
            if (w == window || QStringLiteral("T") + w == window)
                return true;
        return false;
    }
    bool said(const QString &text) const
    {
        for (const QString &m : messages)
            if (m.startsWith(text))
                return true;
        return false;
    }
    bool nothing() const { return windows.isEmpty() && messages.isEmpty(); }
    QString describe() const
    {
        return QStringLiteral("windows [%1], messages [%2]").arg(windows.join(QStringLiteral(", ")),
                                                                 messages.join(QStringLiteral(" | ")));
    }
};

// The name a window is known by: its class, or its object name for a plain dialog.
inline QString windowName(QWidget *w)
{
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    if ((cls == QLatin1String("QDialog") || cls == QLatin1String("QWidget")) && !w->objectName().isEmpty())
        return w->objectName();
    return cls;
}

// Offered every window the walker visits, before any of its buttons is pressed
// or it is closed again: a test sets it to type into the window's boxes.
inline std::function<void(QWidget *)> &visitHook()
{
    static std::function<void(QWidget *)> hook;
    return hook;
}

inline void visit(QWidget *window)
{
    if (visitHook())
        visitHook()(window);
}

// Runs `press` and closes every window that opens meanwhile or stays open after,
// the top one first; the main window and those open before are left alone.
// `through` is offered each new window first; one it takes (true) is left to it
// and not counted, as a menu the press goes through. It must not block: what it
// presses it presses later (QTimer::singleShot), from the window's own loop.
inline Outcome press(const std::function<void()> &press, const MessageRecorder &messages,
                     const std::function<bool(QWidget *)> &through = {})
{
    QSet<QWidget *> before;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            before.insert(w);
    const size_t asked = messages.asked.size();
    Outcome out;
    QHash<QWidget *, int> tries;
    const auto shut = [&](QWidget *w) {
        if (!tries.contains(w)) {
            out.windows << windowName(w);
            visit(w);
        }
        const int n = ++tries[w];
        // Closed from the window's own loop, not from the timer: a window the
        // close opens is then closed by the timer too. One that refuses to go
        // is hidden, which ends its exec() as well.
        if (n > 20)
            QTimer::singleShot(0, w, [w] { w->hide(); });
        else if (n == 1 || n % 5 == 0)
            QTimer::singleShot(0, w, [w] {
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
                else
                    w->close();
            });
    };
    QList<QPointer<QWidget>> taken;
    const auto isTaken = [&](QWidget *w) {
        for (const QPointer<QWidget> &t : taken)
            if (t && t.data() == w)
                return true;
        return false;
    };
    const auto sweep = [&] {
        if (QWidget *m = QApplication::activeModalWidget(); m && !before.contains(m)) {
            if (isTaken(m))
                return true;
            if (through) {
                QPointer<QWidget> guard(m);
                taken << guard;
                if (through(m))
                    return true;
                taken.removeAll(guard);
                if (!guard)
                    return true;
            }
            shut(m);
            return true;
        }
        bool any = false;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || before.contains(w) || isTaken(w))
                continue;
            if (w->windowType() == Qt::ToolTip || qobject_cast<QMenu *>(w)) {
                w->hide();
                continue;
            }
            shut(w);
            any = true;
        }
        return any;
    };
    QTimer timer;
    timer.setInterval(15);
    QObject::connect(&timer, &QTimer::timeout, sweep);
    timer.start();
    press();
    // Windows shown without blocking are there now; a few rounds close them.
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(15);
        if (!sweep() && !QApplication::activeModalWidget())
            break;
    }
    timer.stop();
    for (size_t i = asked; i < messages.asked.size(); ++i)
        out.messages << messages.asked[i].msg;
    return out;
}

// What a control must do when pressed, or why it may be disabled.
enum class Does {
    Opens,   // `what` is a window that opens
    Says,    // `what` is the start of a message it shows
    Changes, // `check` is true after it (what it changes, said in `what`)
    Off,     // disabled by the rule `what`, which `check` finds holding
    Closes,  // closes the window it sits on (pressed in an opening of its own)
};

struct Control {
    const char *name;
    Does does;
    const char *what;
    std::function<bool()> check = {};
    // Run before the press, for a check that compares with what was there.
    std::function<void()> arrange = {};
    // Pressed in an opening of the window of its own (it empties what the
    // others act on).
    bool alone = false;
};

// Whether `outcome` (or the control's disabled state) is what `c` expects; a
// failure says what happened instead.
inline ::testing::AssertionResult meets(const Control &c, bool enabled, const Outcome &outcome)
{
    if (qEnvironmentVariableIsSet("QV_LIVE_SHOW"))
        std::fprintf(stderr, "live: %s %s: %s\n", c.name, enabled ? "on" : "off", qPrintable(outcome.describe()));
    const QString what = QString::fromUtf8(c.what);
    switch (c.does) {
    case Does::Off:
        if (enabled)
            return ::testing::AssertionFailure() << c.name << " is enabled, expected off: " << c.what;
        if (c.check && !c.check())
            return ::testing::AssertionFailure() << c.name << " is off but its rule does not hold: " << c.what;
        return ::testing::AssertionSuccess();
    case Does::Opens:
        if (outcome.opened(what))
            return ::testing::AssertionSuccess();
        break;
    case Does::Says:
        if (outcome.said(what))
            return ::testing::AssertionSuccess();
        break;
    case Does::Changes:
    case Does::Closes:
        if (c.check && c.check())
            return ::testing::AssertionSuccess();
        break;
    }
    if (!enabled)
        return ::testing::AssertionFailure() << c.name << " is disabled; expected it to " << c.what;
    return ::testing::AssertionFailure() << c.name << ": expected " << c.what << ", got "
                                         << qPrintable(outcome.describe());
}

// The buttons a user sees in `window`: push and tool buttons, not the parts of
// an edit box, a spin box, a combo box or a tab bar, nor check and radio boxes
// (fields, whose state the window reads later).
inline QList<QAbstractButton *> shownButtons(QWidget *window)
{
    QList<QAbstractButton *> shown;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(window) || qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b))
            continue;
        bool part = false;
        for (QWidget *p = b->parentWidget(); p && p != window && !part; p = p->parentWidget())
            part = qobject_cast<QLineEdit *>(p) || qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QComboBox *>(p) ||
                   qobject_cast<QTabBar *>(p) || (qobject_cast<QAbstractScrollArea *>(p) && !p->inherits("QScrollArea"));
        if (!part)
            shown << b;
    }
    return shown;
}

inline QString controlName(QAbstractButton *b)
{
    return b->objectName().isEmpty() ? QStringLiteral("\"") + b->text() + QStringLiteral("\"") : b->objectName();
}

inline void click(QAbstractButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

// Checks every shown button of a window against `table`, pressing each as a user
// clicks it. `open` runs its body while the window is open and closes it after;
// each button that closes the window is pressed in an opening of its own.
using WindowBody = std::function<void(QWidget *)>;
inline void checkWindow(const std::function<void(const WindowBody &)> &open, const std::vector<Control> &table,
                        MessageRecorder &messages, QStringList *seen = nullptr)
{
    const auto find = [&](const QString &name) -> const Control * {
        for (const Control &c : table)
            if (name == QString::fromUtf8(c.name))
                return &c;
        return nullptr;
    };
    QStringList closers;
    bool opened = false;
    open([&](QWidget *window) {
        opened = true;
        visit(window);
        QStringList done;
        for (QAbstractButton *b : shownButtons(window)) {
            const QString name = controlName(b);
            if (done.contains(name))
                continue;
            done << name;
            if (seen)
                *seen << name;
            if (!window->isVisible()) {
                ADD_FAILURE() << "the window closed before " << qPrintable(name);
                return;
            }
            const Control *c = find(name);
            if (c && (c->does == Does::Closes || c->alone)) {
                closers << name;
                continue;
            }
            // A press before it hid it: that one goes in an opening of its own, or this one is never tried.
            if (!b->isVisible()) {
                ADD_FAILURE() << qPrintable(name) << " was hidden by an earlier press";
                continue;
            }
            // Back to the window, as a window manager gives it back after a dialog.
            QApplication::setActiveWindow(window);
            if (c && c->arrange)
                c->arrange();
            const bool enabled = b->isEnabled();
            QPointer<QAbstractButton> button(b);
            const Outcome o = enabled ? press([button] { if (button) click(button); }, messages) : Outcome{};
            messages.answers.clear();
            if (!c)
                ADD_FAILURE() << "no expectation for " << qPrintable(name) << " \"" << qPrintable(b->text()) << "\" ("
                              << (enabled ? "enabled" : "disabled") << "): " << qPrintable(o.describe());
            else
                EXPECT_TRUE(meets(*c, enabled, o));
        }
    });
    ASSERT_TRUE(opened) << "the window did not open";
    for (const QString &name : std::as_const(closers)) {
        const Control *c = find(name);
        open([&](QWidget *window) {
            QAbstractButton *b = nullptr;
            for (QAbstractButton *each : shownButtons(window))
                if (controlName(each) == name)
                    b = each;
            ASSERT_NE(b, nullptr) << qPrintable(name);
            QApplication::setActiveWindow(window);
            if (c->arrange)
                c->arrange();
            QPointer<QWidget> w(window);
            const bool enabled = b->isEnabled();
            const Outcome o = enabled ? press([b] { click(b); }, messages) : Outcome{};
            messages.answers.clear();
            const bool closed = !w || !w->isVisible();
            if (c->does != Does::Closes || c->check)
                EXPECT_TRUE(meets(*c, enabled, o));
            else
                EXPECT_TRUE(closed) << qPrintable(name) << " did not close the window: " << qPrintable(o.describe());
        });
    }
}

// Every choice of the menu window of class `menuClass` that `open` shows (a
// press of the user's), each pressed through the menu as the user goes: the
// opening press, then the choice. A choice that acts inside the menu leaves it
// open; it is closed after. What the choices open over the menu, or after it,
// is closed by the timer and counted; `stays` is the window the menu is opened
// from, which must stay.
inline void checkMenu(const std::function<void()> &openMenu, const char *menuClass, const std::vector<Control> &table,
                      MessageRecorder &messages, QWidget *stays)
{
    // The choices as the menu shows them.
    std::vector<std::pair<QString, bool>> choices;
    const Outcome listed = press(openMenu, messages, [&choices, menuClass](QWidget *menu) {
        if (menu->inherits(menuClass))
            visit(menu);
        if (menu->inherits(menuClass))
            for (QAbstractButton *b : shownButtons(menu))
                choices.emplace_back(controlName(b), b->isEnabled());
        return false;
    });
    ASSERT_TRUE(listed.opened(QLatin1String(menuClass))) << qPrintable(listed.describe());
    messages.answers.clear();
    for (const auto &[name, enabled] : choices) {
        const Control *c = nullptr;
        for (const Control &each : table)
            if (name == QString::fromUtf8(each.name))
                c = &each;
        const auto choose = [name = name, menuClass](QWidget *menu) {
            if (!menu->inherits(menuClass))
                return false;
            QPointer<QAbstractButton> b;
            for (QAbstractButton *each : shownButtons(menu))
                if (controlName(each) == name)
                    b = each;
            QPointer<QDialog> m(qobject_cast<QDialog *>(menu));
            QTimer::singleShot(0, menu, [b, m] {
                if (b && b->isEnabled())
                    click(b);
                if (m && m->isVisible())
                    m->reject();
            });
            return true;
        };
        if (c && c->arrange)
            c->arrange();
        const Outcome o = enabled ? press(openMenu, messages, choose) : Outcome{};
        messages.answers.clear();
        if (!c)
            ADD_FAILURE() << "no expectation for " << qPrintable(name) << ": " << qPrintable(o.describe());
        else
            EXPECT_TRUE(meets(*c, enabled, o));
        ASSERT_TRUE(stays->isVisible()) << qPrintable(windowName(stays)) << " closed after " << qPrintable(name);
    }
}

// The same, for the menu a button of the window opens.
inline void checkMenu(QAbstractButton *menuButton, const char *menuClass, const std::vector<Control> &table,
                      MessageRecorder &messages, QWidget *stays)
{
    ASSERT_NE(menuButton, nullptr);
    ASSERT_TRUE(menuButton->isVisible() && menuButton->isEnabled()) << qPrintable(controlName(menuButton));
    checkMenu([menuButton] { click(menuButton); }, menuClass, table, messages, stays);
}

} // namespace qvtest::live
