#pragma once

// skemtool's access to Firebird databases, straight over the client library.
//
// A Database is one attachment; it is reached by a file path (opened by the
// embedded engine) or by "host:path" (through a server), with the user name,
// password and character set of ConnectParams applied at every connect. Work
// runs in a Transaction, always "concurrency" + "nowait" and never ended
// implicitly except by a disconnect, which rolls back whatever is still open,
// so nothing is ever committed that the caller did not commit. A Statement
// (fb_statement.h) runs one prepared query with bound parameters.
//
// Text crosses this layer as QString: it is encoded and decoded in the
// attachment's character set (lc_ctype); with "NONE" the bytes arrive as the
// database stores them and are read as UTF-8 when they are valid UTF-8.
//
// A Database outlives the transactions and statements made on it. Objects of
// this layer belong to the thread that made them; none is shared.

#include "fb_error.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

namespace skem::fb {

class Transaction;
class Statement;

struct ConnectParams
{
    QString userName;
    QString password;
    // Character set of the attachment ("UTF8", "NONE", ...); empty sends none.
    QString lcCtype;
};

// The database information items the tool shows and tests.
struct DatabaseInfo
{
    int odsMajor = 0;
    int odsMinor = 0;
    int pageSize = 0;
    bool forcedWrites = false;
    int sweepInterval = 0;
    int sqlDialect = 1;
    QString serverVersion;
};

class Database
{
public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void setDatabaseName(const QString &name) { m_name = name; }
    QString databaseName() const { return m_name; }
    void setParams(const ConnectParams &params) { m_params = params; }
    const ConnectParams &params() const { return m_params; }

    // Throws FbError when the attachment fails (wrong path, login, ...).
    void connect();
    // Rolls back the open transactions and releases the prepared statements.
    void disconnect();
    bool isConnected() const { return m_handle != 0; }

    // The database's SQL dialect, read at connect; 1 while not connected.
    int sqlDialect() const { return m_dialect; }

    DatabaseInfo info();

    QString decode(const QByteArray &bytes) const;
    QByteArray encode(const QString &text) const;

    isc_db_handle *handle() { return &m_handle; }

private:
    friend class Transaction;
    friend class Statement;

    void requireConnected() const;

    QString m_name;
    ConnectParams m_params;
    isc_db_handle m_handle = 0;
    int m_dialect = 1;
    bool m_utf8 = true;
    QByteArray m_codec; // the text codec of a connection character set other than UTF-8
    QList<Transaction *> m_transactions;
    QList<Statement *> m_statements;
};

class Transaction
{
public:
    explicit Transaction(Database &database);
    // Rolls back when still active.
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    Database &database() const { return *m_database; }

    void start();
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    bool isActive() const { return m_handle != 0; }
    // Throws FbError when the transaction has not been started.
    void requireActive() const;

    isc_tr_handle *handle() { return &m_handle; }

private:
    friend class Database;

    Database *m_database;
    isc_tr_handle m_handle = 0;
};

} // namespace skem::fb
