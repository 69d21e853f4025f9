#pragma once
// One-value reads and single statements for tests, on a connection of the data
// modules or on a database file the test names. A statement that does not run
// fails the test; a query without rows answers an invalid QVariant.

#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>
#include <QVariant>
#include <gtest/gtest.h>

namespace qvtest {

// Runs one statement with its values bound.
inline void exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    try {
        qv::run(db, sql, values);
    } catch (const qv::DbError &e) {
        ADD_FAILURE() << qPrintable(sql) << ": " << e.what();
    }
}

// The first column of the first row.
inline QVariant value(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    try {
        return qv::scalar(db, sql, values);
    } catch (const qv::DbError &e) {
        ADD_FAILURE() << qPrintable(sql) << ": " << e.what();
        return {};
    }
}

// The same on the data modules' connections.
inline QVariant mainValue(const QString &sql, const QVariantList &values = {})
{
    return value(dmData->dbQXV2(), sql, values);
}
inline QVariant localValue(const QString &sql, const QVariantList &values = {})
{
    return value(dmData->dbLocal(), sql, values);
}

// One value of a file opened for the read alone (driver "QSQLITE" or "QIBASE"),
// for tests that run before or without the data modules.
inline QVariant valueInFile(const QString &driver, const QString &file, const QString &sql,
                            const QVariantList &values = {})
{
    const QString name = QStringLiteral("testdb") + QUuid::createUuid().toString(QUuid::Id128);
    QVariant v;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        db.setDatabaseName(file);
        if (db.open())
            v = value(db, sql, values);
        else
            ADD_FAILURE() << "cannot open " << qPrintable(file) << ": " << qPrintable(db.lastError().text());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return v;
}

} // namespace qvtest
