#pragma once

#include "fb_database.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>
#include <vector>

namespace skem::fb {

enum class StatementType {
    Unknown,
    Select,
    SelectForUpdate,
    Insert,
    Update,
    Delete,
    Ddl,
    ExecProcedure,
    StartTransaction,
    Commit,
    Rollback,
    SetGenerator,
    Savepoint,
};

// One prepared statement on a database and a transaction.
//
// Parameters are "?" or, while paramCheck() is on (the default), ":NAME"
// placeholders outside literals and comments; a name used twice is bound once.
// Procedure and trigger bodies and EXECUTE BLOCK use ":name" for variables, so
// statements carrying them need setParamCheck(false).
//
// Values bind as QVariant: null, integers, double, bool, QString (numbers and
// dates as text are converted by the server), QByteArray (octets), QDate, QTime,
// QDateTime; a text or byte array bound to a blob parameter is written as a blob.
// Columns read as QVariant in the same types: integers with a scale as double,
// text blobs as QString, other blobs as QByteArray, CHAR with its padding.
class Statement
{
public:
    Statement(Database &database, Transaction &transaction);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void setParamCheck(bool on) { m_paramCheck = on; }
    bool paramCheck() const { return m_paramCheck; }

    // Throws FbError on a syntax or metadata error; the statement is then unprepared.
    void prepare(const QString &sql);
    bool isPrepared() const { return m_handle != 0; }
    QString sql() const { return m_sql; }
    StatementType type() const { return m_type; }

    int paramCount() const;
    // The names of ":NAME" placeholders in order of first use, upper case.
    QStringList paramNames() const { return m_paramNames; }
    void bind(int index, const QVariant &value);
    // Binds every placeholder of that name; throws when the statement has none.
    void bind(const QString &name, const QVariant &value);
    void clearParams();

    // Runs the statement; a select opens its cursor (closing one still open).
    // Throws FbError on a failing statement, an unbound parameter or no transaction.
    void execute();
    // Moves to the next row of a select or the one row of EXECUTE PROCEDURE
    // ... RETURNING_VALUES; false at the end.
    bool next();
    void close();
    // Rows changed by the last insert, update or delete.
    int rowsAffected();

    int columnCount() const;
    QString columnName(int index) const;
    // Column by its alias, letter case ignored; -1 when there is none.
    int columnIndex(const QString &name) const;
    bool isNull(int index) const;
    bool isNull(const QString &name) const;
    QVariant value(int index) const;
    QVariant value(const QString &name) const;
    // Convenience readers: a null reads as empty text or 0.
    QString text(const QString &name) const;
    qint64 integer(const QString &name) const;

private:
    friend class Database;
    struct Param;
    struct Column;

    void release();
    void requirePrepared() const;
    int requireColumn(const QString &name) const;
    void describeColumns();
    void writeParam(int index);
    QByteArray readBlob(const ISC_QUAD &id) const;

    Database *m_database;
    Transaction *m_transaction;
    isc_stmt_handle m_handle = 0;
    bool m_paramCheck = true;
    QString m_sql;
    StatementType m_type = StatementType::Unknown;
    QStringList m_paramNames;
    std::vector<QString> m_paramNameAt;
    std::unique_ptr<char[]> m_inArea;
    std::unique_ptr<char[]> m_outArea;
    std::vector<Param> m_params;
    std::vector<Column> m_columns;
    QHash<QString, int> m_columnByName;
    bool m_cursorOpen = false;
    bool m_singletonPending = false;
    bool m_onRow = false;
};

} // namespace skem::fb
