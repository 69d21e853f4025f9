#pragma once
// Firebird character sets as text codecs: the one table both a connection and
// a master script read their texts through.

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace skem::fb {

// UTF8, UNICODE_FSS, NONE or none named: texts travel as UTF-8.
bool isUtf8Charset(const QString &charset);

// The text codec of a Firebird character set; empty for the UTF-8 family and
// where Latin-1 is the reading.
QByteArray codecName(const QString &charset);

enum class DecodeResult { Ok, Invalid, Unknown };

// Bytes in a Firebird character set as text, as a connection in that set reads
// them, but refusing bytes the set has no character for (a connection would
// carry them as replacement characters). NONE and OCTETS read as UTF-8 where
// they are UTF-8, else byte for byte, as a connection does. `Unknown`: a name
// this machine has no codec for.
DecodeResult decodeStrict(const QByteArray &bytes, const QString &charset, QString *text);

} // namespace skem::fb
