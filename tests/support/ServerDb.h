#pragma once
// A main database on the Firebird server, for tests that need several tills at once.

#include "TestEnv.h"
#include "core/db/DbSetup.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>

namespace qvtest {

// Creates `file` through the server in its folder and points data source 1 at
// it; empty when done, otherwise why not. The caller then connects.
inline QString useServerDatabase(const QString &file)
{
    const QString password = serverPassword();
    if (password.isEmpty())
        return QStringLiteral("the server's SYSDBA password file is not readable");
    const QString dir = serverFolder();
    QString error;
    if (!qv::createMainDatabase(dir + QLatin1Char('/') + file, &error, {"localhost", "SYSDBA", password}))
        return error;
    QSqlQuery l = dmData->localQuery();
    l.prepare("update config set db_host = 'localhost', db_path = ?, db_name = ?, db_user = 'SYSDBA', db_pw = ? "
              "where id = 1");
    l.addBindValue(dir);
    l.addBindValue(file);
    l.addBindValue(password);
    return l.exec() ? QString() : QStringLiteral("data source 1 not updated");
}

} // namespace qvtest
