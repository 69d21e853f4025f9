#pragma once
// A main database on the Firebird server, for tests that need several tills at once.

#include "TestEnv.h"
#include "core/db/DbSetup.h"
#include "core/modules/dm_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// A till's own copy of the program folder: two machines never share one
// terminal file, only the server's database.
inline void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &f : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + QLatin1Char('/') + f.fileName();
        if (f.isDir())
            copyTree(f.filePath(), target);
        else
            QFile::copy(f.filePath(), target);
    }
}

} // namespace qvtest
