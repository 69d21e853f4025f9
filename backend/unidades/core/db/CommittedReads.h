#pragma once
// Look-ups on the main database in a read-only, read-committed transaction of
// their own on the connection's attachment.
//
// The Firebird driver runs every statement outside a caller's transaction in a
// read-write snapshot transaction, and with forced writes on, starting and
// committing one writes two pages to the disk: a few milliseconds of waiting for
// a look-up of one row. A read-only, read-committed transaction writes nothing.
//
// It sees what other transactions have committed, never the uncommitted changes
// of a transaction open on the same connection: use it only for rows the caller
// has not changed in a transaction it holds. Values come back as the driver
// gives them (texts as QString, text blobs as UTF-8 QByteArray, scaled numbers
// as double, NULL as a null value of the column's type). Each text is prepared
// once per attachment and thread and kept for the next look-up. On a connection
// that is not Firebird the statements run through qv::run.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <vector>

namespace qv {

// The client library's attachment behind a Firebird connection; 0 for another
// driver or a closed connection.
unsigned int firebirdAttachment(const QSqlDatabase &db);

class CommittedReads {
public:
    explicit CommittedReads(const QSqlDatabase &db);
    ~CommittedReads();
    CommittedReads(const CommittedReads &) = delete;
    CommittedReads &operator=(const CommittedReads &) = delete;

    // Every row of `sql` with `values` bound in order; throws DbError on failure.
    std::vector<QVariantList> rows(const QString &sql, const QVariantList &values = {});

private:
    std::vector<QVariantList> run(const QString &sql, const QVariantList &values);

    QSqlDatabase m_db;
    unsigned int m_attachment = 0;
    unsigned int m_transaction = 0;
    bool m_native = false;
};

} // namespace qv
