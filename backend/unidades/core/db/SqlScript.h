#pragma once
// Statement lists, run by qv::runScript (Query.h).
//
// A write that touches several rows is a list of statements, each with the values
// it binds; values never enter the SQL text. A statement whose text is
// "COMMIT WORK" (case and a trailing ";" aside) makes everything before it
// permanent at that point and goes on in a new transaction.

#include <QList>
#include <QString>
#include <QVariant>
#include <stdexcept>

namespace qv {

struct SqlStatement {
    QString sql;
    QVariantList values;
};

using SqlScript = QList<SqlStatement>;

bool isCommitWork(const QString &sql);

// A database error let out to the caller (a generator read, a failed open).
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True when `name` may stand as an identifier in SQL text ([A-Za-z0-9_$], not empty).
bool isSafeIdentifier(const QString &name);

} // namespace qv
