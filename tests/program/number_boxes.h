#pragma once
// Typing the same numbers into every number box a window shows, as a cashier
// types them: each box holds the value it was given, or refuses the text with
// a message, and keeps what was typed when it refuses. A spin box that is no
// number box of the program fails, so a new box is in the table by itself; so
// does a plain integer box that shows a percentage or an amount, which would
// take "200,50" as 20050 or cut "150" to 15.

#include "shop_fixture.h"

#include "core/money/TypedNumber.h"
#include "core/ui/NumberBoxes.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSet>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

namespace qvtest::numbers {

struct Typed {
    const char *text;
    const char *value; // what it means, nullptr when it is no number
};

inline const Typed Table[] = {
    {"200,50", "200.5"},       {"200.50", "200.5"}, {"1,234.50", "1234.5"}, {"1.234,50", "1234.5"},
    {"1234567890123", "1234567890123"}, {"-5", "-5"}, {"150", "150"},       {"abc", nullptr},
    {"", "0"},                 {"0", "0"},
};

// The number boxes `window` shows to be typed into: its spin boxes and its amount boxes.
inline QList<QWidget *> numberBoxes(QWidget *window)
{
    QList<QWidget *> boxes;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || !w->isEnabled())
            continue;
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(w)) {
            if (!spin->isReadOnly())
                boxes << w;
        } else if (auto *whole = qobject_cast<QSpinBox *>(w)) {
            const QString shown = whole->prefix() + whole->suffix();
            if (!whole->isReadOnly() && (shown.contains(QLatin1Char('%')) || shown.contains(QLatin1Char('$'))))
                boxes << w;
        } else if (auto *edit = qobject_cast<QLineEdit *>(w); edit && !edit->isReadOnly() && qv::ui::numberBounds(w)) {
            boxes << w;
        }
    }
    return boxes;
}

inline QString shownText(QWidget *box)
{
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(box))
        return spin->findChild<QLineEdit *>()->text();
    return static_cast<QLineEdit *>(box)->text();
}

// The number boxes of `window` shown now and not typed into yet, typed into.
inline void typeShown(QWidget *window, const char *windowName, QSet<QWidget *> &typed)
{
    for (QWidget *box : numberBoxes(window)) {
        if (typed.contains(box))
            continue;
        typed.insert(box);
        const QString name = box->objectName().isEmpty() ? QStringLiteral("(sin nombre)") : box->objectName();
        SCOPED_TRACE(std::string(windowName) + " " + name.toStdString());
        if (qobject_cast<QSpinBox *>(box)) {
            ADD_FAILURE() << windowName << " " << qPrintable(name)
                          << " shows a percentage or an amount in a plain integer box";
            continue;
        }
        const auto bounds = qv::ui::numberBounds(box);
        if (!bounds) {
            ADD_FAILURE() << windowName << " " << qPrintable(name) << " is a spin box that no number rule reads";
            continue;
        }
        std::fprintf(stderr, "number box: %s %s, %s from %s to %s\n", windowName, qPrintable(name),
                     qPrintable(bounds->what), qPrintable(qv::limitText(bounds->minimum)),
                     qPrintable(qv::limitText(bounds->maximum)));
        for (const Typed &row : Table) {
            SCOPED_TRACE(row.text);
            QApplication::setActiveWindow(window);
            QTest::mouseClick(box, Qt::LeftButton);
            box->setFocus();
            QWidget *focus = QApplication::focusWidget();
            ASSERT_TRUE(focus == box || box->isAncestorOf(focus)) << "the box does not take the focus";
            QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(focus, Qt::Key_Delete);
            for (const char *c = row.text; *c; ++c)
                QTest::keyClick(focus, *c);
            const qv::TypedNumber reading = qv::ui::readingOf(box);
            const QString typed = QString::fromLatin1(row.text);
            std::optional<qv::Currency> meant;
            if (row.value)
                meant = qv::Currency::fromString(QString::fromLatin1(row.value));
            // More decimals than the box holds (200,50 in a box of whole numbers) is refused too, not rounded.
            const bool fits = meant && meant->raw() % qint64(std::pow(10, 4 - bounds->decimals)) == 0;
            const bool inside = meant && *meant >= bounds->minimum && *meant <= bounds->maximum && fits &&
                                (typed.isEmpty() ? bounds->emptyIsZero : true);
            if (inside) {
                ASSERT_TRUE(reading.ok()) << qPrintable(reading.refusal) << " shown: " << qPrintable(shownText(box));
                EXPECT_EQ(*reading.value, *meant);
                if (auto *spin = qobject_cast<QDoubleSpinBox *>(box))
                    EXPECT_EQ(qv::Currency::fromDouble(spin->value()), *meant) << "what it stores is not what it shows";
                else
                    EXPECT_EQ(qv::ui::readingOf(box).value, meant);
                continue;
            }
            ASSERT_FALSE(reading.ok()) << "took " << qPrintable(reading.value->toString());
            if (!meant)
                EXPECT_EQ(reading.refusal, qv::notANumberMessage());
            else if (!typed.isEmpty() && fits)
                EXPECT_TRUE(reading.refusal.contains(qv::limitText(bounds->maximum))) << qPrintable(reading.refusal);
            // The text stays as typed: nothing cut to fit, nothing read as another number.
            EXPECT_TRUE(shownText(box).contains(typed)) << qPrintable(shownText(box));
            EXPECT_FALSE(reading.refusal.isEmpty());
        }
        // Left with a value the window takes, for the boxes after it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        for (const char *c = "1"; *c; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
    }
}

// Types every row of the table into every number box of `window` and checks what
// each box holds; the boxes are printed by name with their bounds. With
// `everyTab` each page of the window's tabs is opened, as a user clicks its header.
// Returns how many boxes were typed into.
inline qsizetype typeTable(QWidget *window, const char *windowName, bool everyTab = true)
{
    QSet<QWidget *> typed;
    typeShown(window, windowName, typed);
    if (!everyTab)
        return typed.size();
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(window))
            continue;
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i))
                continue;
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
            typeShown(window, windowName, typed);
        }
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(was).center());
    }
    return typed.size();
}

} // namespace qvtest::numbers
