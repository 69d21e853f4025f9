#pragma once
// Shared steps of the window tests: employees with hashed passwords, a logged
// user, buttons found by object name, and answers to nested modal windows.

#include "core/secrets/PasswordHash.h"
#include "TestDb.h"
#include "core/modules/dm_data.h"

#include <QApplication>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace qvtest {

// A new employee; few hash iterations keep the tests fast, the check is the same.
inline int addEmployee(const QString &user, const QString &password, int uprivs, int bCancelar = 0, int bDev = 0)
{
    QSqlQuery q = dmData->mainQuery();
    q.prepare("insert into cat_employees (name, username, passwrd, uprivs, b_cancelar, b_dev_confirmacion) "
              "values (?, ?, ?, ?, ?, ?) returning id");
    q.addBindValue(user.toUpper());
    q.addBindValue(user);
    q.addBindValue(qv::hashPassword(password, 1000));
    q.addBindValue(uprivs);
    q.addBindValue(bCancelar);
    q.addBindValue(bDev);
    EXPECT_TRUE(q.exec() && q.next()) << qPrintable(q.lastError().text());
    const int id = q.value(0).toInt();
    dmData->dbQXV2().commit();
    return id;
}

inline int mainInt(const QString &sql, const QVariantList &values = {})
{
    return mainValue(sql, values).toInt();
}

inline void execMain(const QString &sql, const QVariantList &values = {})
{
    ASSERT_TRUE(dmData->executeScript({{sql, values}})) << qPrintable(dmData->lastScriptError());
}

inline void execLocal(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q = dmData->localQuery();
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << qPrintable(q.lastError().text());
}

template <typename W = QPushButton>
W *child(QWidget *w, const char *name)
{
    W *c = w->findChild<W *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Runs `handle` on the next modal window that opens (from inside its exec()).
inline void onNextModal(std::function<void(QWidget *)> handle, int attempts = 200)
{
    QTimer::singleShot(10, [handle, attempts] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            handle(w);
        } else if (attempts > 0) {
            onNextModal(handle, attempts - 1);
        } else {
            ADD_FAILURE() << "no modal window opened";
        }
    });
}

} // namespace qvtest
