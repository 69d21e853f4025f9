#pragma once
// Answers to a modal window as a user meets it: once it is the active window
// with its focus inside. Keys sent before that reach the window below it, so a
// test that types at once waits on a window nobody answers.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace qvtest {

// Runs `handle` on the next modal window once it is active, with the focus in
// it when it has a focused box. A window that never gets there is closed, so the test fails instead of waiting.
inline void answerActiveModal(std::function<void(QWidget *)> handle, int attempts = 3000)
{
    QTimer::singleShot(10, [handle, attempts] {
        QWidget *m = QApplication::activeModalWidget();
        QWidget *focus = QApplication::focusWidget();
        if (m && QApplication::activeWindow() == m && (!focus || focus == m || m->isAncestorOf(focus)))
            handle(m);
        else if (attempts > 0)
            answerActiveModal(handle, attempts - 1);
        else {
            ADD_FAILURE() << "no modal window became active: modal "
                          << (m ? m->metaObject()->className() : "none") << ", active "
                          << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                                           : "none")
                          << ", focus " << (focus ? focus->metaObject()->className() : "none");
            if (m)
                m->close();
        }
    });
}

} // namespace qvtest
