#pragma once

#include <QtCore/QString>

#include <stdexcept>

#include <ibase.h>

namespace skem::fb {

// A failed client-library call: the interpreted status vector as text, the SQL
// code and the first Firebird error code. Every call of this layer that fails
// throws one; nothing here returns an error code.
class FbError : public std::runtime_error
{
public:
    FbError(const QString &message, long sqlCode = 0, long gdsCode = 0);

    QString message() const { return m_message; }
    long sqlCode() const { return m_sqlCode; }
    long gdsCode() const { return m_gdsCode; }

private:
    QString m_message;
    long m_sqlCode;
    long m_gdsCode;
};

// Throws an FbError built from the status vector when it holds an error.
void checkStatus(const ISC_STATUS *status);

// The lines of the status vector joined with line breaks.
QString statusText(const ISC_STATUS *status);

} // namespace skem::fb
