#pragma once
// The text of a master script file. A database's own tool writes its metadata
// as UTF-8 but each exception message in the bytes it was stored in, which are
// those of the database's character set; a script typed by hand may be in that
// set throughout. Bytes that are no character of the set the script is read in
// refuse the script: a replacement character would travel into the target.

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace skem::ddl {

struct TScriptText
{
    bool ok = false;
    QString text;
    // The set the texts were read in; empty for UTF-8 with none named.
    QString charset;
    // Where the set came from: the script's CREATE DATABASE, else the caller.
    bool charsetFromScript = false;
    // The refusal, in the user's words, when not ok.
    QString error;
};

// The DEFAULT CHARACTER SET of the script's CREATE DATABASE (commented out or
// not), upper-cased; empty when it names none.
QString ScriptCharset(const QByteArray &bytes);

// Reads the file's bytes in the set the script names, else in `unnamedCharset`
// (empty: UTF-8).
TScriptText ReadScriptText(const QByteArray &bytes, const QString &unnamedCharset);

} // namespace skem::ddl
