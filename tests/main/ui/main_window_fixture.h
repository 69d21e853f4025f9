#pragma once
// The main window as a user logs in through its own login dialog, over a fresh
// main database with the sales area shown.

#include "../../core/ui/test_frm_helpers.h"
#include "../../sales/ui/sale_dialog_helpers.h"
#include "TestDb.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"
#include "main/frm_main.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// The main window created while its login dialog is answered with `user` and "clave".
inline std::unique_ptr<TfrmMain> loginMainWindow(const QString &user, const qvtest::MessageRecorder &messages)
{
    qvtest::answerNextModal([user](QWidget *login) {
        login->findChild<QLineEdit *>(QStringLiteral("eduser"))->setText(user);
        login->findChild<QLineEdit *>(QStringLiteral("edPwd"))->setText(QStringLiteral("clave"));
        login->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    });
    auto w = std::make_unique<TfrmMain>();
    EXPECT_FALSE(w->FBExit) << qPrintable(messages.last());
    return w;
}

class MainWindow : public qvtest::CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        connectMain();
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update config set b_showareaventas = 1, b_showdatacosto = 1"));
    }
    // The window as the user logs in through its own login dialog.
    std::unique_ptr<TfrmMain> open(int uprivs, bool ptv = false, int bCancelar = 0)
    {
        const QString user = QStringLiteral("u%1").arg(++m_users);
        const int id = qvtest::addEmployee(user, QStringLiteral("clave"), uprivs, bCancelar);
        m_lastUser = id;
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update cat_employees set b_ptv = ? where id = ?"),
                     {ptv ? 1 : 0, id});
        auto w = loginMainWindow(user, *messages);
        w->show();
        return w;
    }
    // Nothing modal may open while `act` runs.
    void expectNoWindow(const std::function<void()> &act)
    {
        bool opened = false;
        QTimer::singleShot(300, [&opened] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                opened = true;
                w->close();
            }
        });
        act();
        QTest::qWait(350);
        EXPECT_FALSE(opened);
    }
    int m_users = 0;
    int m_lastUser = 0;
};

} // namespace
