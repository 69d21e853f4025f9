#pragma once
// Steps shared by the sale-dialog window tests: controls found by object name,
// a window shown and active so its F-keys reach it, and answers to a nested modal.

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace qvtest {

template <typename W>
W *find(QWidget *w, const char *name)
{
    W *c = w->findChild<W *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

inline void showActive(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
}

// Runs `handle` on the next modal window that opens (from inside its exec()).
inline void answerNextModal(std::function<void(QWidget *)> handle, int attempts = 200)
{
    QTimer::singleShot(10, [handle, attempts] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            // As a window manager would, the dialog that opened takes the keyboard.
            QApplication::setActiveWindow(w);
            QTest::qWaitForWindowActive(w, 1000);
            handle(w);
        }
        else if (attempts > 0)
            answerNextModal(handle, attempts - 1);
        else
            ADD_FAILURE() << "no modal window opened";
    });
}

} // namespace qvtest
