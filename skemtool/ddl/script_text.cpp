/*
 * Turns the bytes of a script file into text and refuses bytes that do not fit the set they are
 * read in. ReadScriptText() drops a byte order mark, asks ScriptCharset() for the set the script
 * names and lets splitMessages() cut the bytes into pieces. readPieces() then decodes the
 * exception messages in that set and the rest as UTF-8, stopping at the first piece that fails.
 * When bytes were invalid, the whole script may be read once more in the one set; what still fails
 * becomes an error text.
 */
#include "script_text.h"

#include "fb_charset.h"

#include <QtCore/QRegularExpression>

#include <vector>

namespace skem::ddl {

namespace {

// Bytes from 0x80 up count as word bytes: the set is not known at this point, and such a byte may
// belong to a letter.
bool isWordByte(char c)
{
    const uchar u = uchar(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '$'
           || u >= 0x80;
}

// One stretch of the file, with the set it is read in.
struct Piece
{
    // Half-open: `start` is the first byte, `end` the one after the last. splitMessages() leaves
    // no gap between pieces, so their texts joined give the whole script.
    qsizetype start;
    qsizetype end;
    bool message;
};

// `open` is the index of the opening quote, single or double. A doubled quote belongs to the
// literal: in 'it''s' the pair at 3 and 4 is stepped over and 6 is returned. An unclosed literal
// gives the size of the bytes, so the result is an end and not always an index.
qsizetype closingQuote(const QByteArray &bytes, qsizetype open)
{
    const char quote = bytes.at(open);
    qsizetype i = open + 1;
    while (i < bytes.size()) {
        if (bytes.at(i) == quote) {
            if (i + 1 < bytes.size() && bytes.at(i + 1) == quote) {
                i += 2;
                continue;
            }
            return i;
        }
        ++i;
    }
    return bytes.size();
}

// The message literals of CREATE, RECREATE and ALTER EXCEPTION, found outside
// comments and strings; a body's own EXCEPTION statements are source text.
std::vector<Piece> splitMessages(const QByteArray &bytes)
{
    std::vector<Piece> pieces;
    // The last three tokens, words in upper case. Before a message they read CREATE, EXCEPTION and
    // the name; for CREATE OR ALTER EXCEPTION they read ALTER, EXCEPTION and the name, which the
    // same test accepts.
    QByteArray last[3];
    auto push = [&last](const QByteArray &token) {
        last[0] = last[1];
        last[1] = last[2];
        last[2] = token;
    };
    qsizetype plainFrom = 0;
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        const char c = bytes.at(i);
        if (c == '/' && i + 1 < n && bytes.at(i + 1) == '*') {
            const qsizetype close = bytes.indexOf("*/", i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == '-' && i + 1 < n && bytes.at(i + 1) == '-') {
            const qsizetype eol = bytes.indexOf('\n', i);
            i = eol < 0 ? n : eol + 1;
        } else if (c == '\'') {
            const qsizetype close = closingQuote(bytes, i);
            const bool message = last[1] == "EXCEPTION"
                                 && (last[0] == "CREATE" || last[0] == "RECREATE" || last[0] == "ALTER");
            // Both quotes stay in the plain pieces, so the message piece holds just the bytes
            // between them.
            if (message) {
                pieces.push_back({plainFrom, i + 1, false});
                pieces.push_back({i + 1, close, true});
                plainFrom = close;
            }
            // The literal counts as one token. It moves EXCEPTION out of last[1], so a second
            // literal right behind it is not taken for a message.
            push("'");
            i = close + 1;
        } else if (c == '"') {
            i = closingQuote(bytes, i) + 1;
            push("\"");
        } else if (isWordByte(c)) {
            const qsizetype from = i;
            while (i < n && isWordByte(bytes.at(i)))
                ++i;
            push(bytes.mid(from, i - from).toUpper());
        } else {
            if (!QChar::isSpace(uchar(c)))
                push(QByteArray(1, c));
            ++i;
        }
    }
    pieces.push_back({plainFrom, n, false});
    return pieces;
}

int lineAt(const QByteArray &bytes, qsizetype position)
{
    return int(bytes.left(position).count('\n')) + 1;
}

// The first line of a stretch that the set refuses.
int badLine(const QByteArray &bytes, const Piece &piece, const QString &charset)
{
    // Decodes one line at a time, cut to the stretch, to find where the refusal lies. When each
    // line passes by itself, the line on which the stretch begins is given instead.
    qsizetype from = piece.start;
    while (from < piece.end) {
        qsizetype eol = bytes.indexOf('\n', from);
        if (eol < 0 || eol > piece.end)
            eol = piece.end;
        QString ignored;
        if (fb::decodeStrict(bytes.mid(from, eol - from), charset, &ignored) != fb::DecodeResult::Ok)
            return lineAt(bytes, from);
        from = eol + 1;
    }
    return lineAt(bytes, piece.start);
}

struct Reading
{
    fb::DecodeResult result = fb::DecodeResult::Ok;
    QString text;
    int line = 0;
};

Reading readPieces(const QByteArray &bytes, const std::vector<Piece> &pieces, const QString &plainSet,
                   const QString &messageSet)
{
    Reading r;
    for (const Piece &piece : pieces) {
        const QString &set = piece.message ? messageSet : plainSet;
        QString text;
        r.result = fb::decodeStrict(bytes.mid(piece.start, piece.end - piece.start), set, &text);
        if (r.result != fb::DecodeResult::Ok) {
            // Only invalid bytes have a place in the file; for an unknown set the line stays 0 and
            // the error text does not use it.
            r.line = r.result == fb::DecodeResult::Invalid ? badLine(bytes, piece, set) : 0;
            return r;
        }
        r.text += text;
    }
    return r;
}

} // namespace

QString ScriptCharset(const QByteArray &bytes)
{
    // Group 1 is what follows the quoted file name up to the first semicolon, so the clause is not
    // looked for in later statements. From 'a.fdb' DEFAULT CHARACTER SET win1251; the answer is
    // WIN1251.
    static const QRegularExpression createDatabase(
        QStringLiteral("CREATE\\s+DATABASE\\s+'(?:[^']|'')*'([^;]*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression defaultSet(QStringLiteral("DEFAULT\\s+CHARACTER\\s+SET\\s+(\\w+)"),
                                               QRegularExpression::CaseInsensitiveOption);
    // Latin-1 gives each byte one character, so the search works before the set is known; the
    // keywords are plain ASCII.
    const QRegularExpressionMatch statement = createDatabase.match(QString::fromLatin1(bytes));
    if (!statement.hasMatch())
        return QString();
    const QRegularExpressionMatch set = defaultSet.match(statement.captured(1));
    return set.hasMatch() ? set.captured(1).toUpper() : QString();
}

TScriptText ReadScriptText(const QByteArray &file, const QString &unnamedCharset)
{
    QByteArray bytes = file;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    TScriptText out;
    const QString named = ScriptCharset(bytes);
    out.charsetFromScript = !named.isEmpty();
    out.charset = out.charsetFromScript ? named : unnamedCharset.trimmed().toUpper();

    // As the server's tool writes it; then, for a one-set script, in that set.
    Reading r = readPieces(bytes, splitMessages(bytes), QStringLiteral("UTF8"), out.charset);
    // Only invalid bytes earn the second reading: an unknown set would be refused again, and with
    // UTF-8 as the set the first reading has already tried it.
    if (r.result == fb::DecodeResult::Invalid && !fb::isUtf8Charset(out.charset))
        r = readPieces(bytes, {{0, bytes.size(), false}}, out.charset, out.charset);
    if (r.result == fb::DecodeResult::Ok) {
        out.ok = true;
        out.text = r.text;
        return out;
    }
    const QString set = out.charset.isEmpty() ? QStringLiteral("UTF-8") : out.charset;
    if (r.result == fb::DecodeResult::Unknown) {
        out.error = QStringLiteral("The character set %1 is not known: name a Firebird character set, such as "
                                   "WIN1251 or UTF8, in \"Character set:\" and choose the file again.")
                        .arg(set);
    } else if (out.charsetFromScript) {
        out.error = QStringLiteral("Line %1 of the master script holds bytes that are no %2 text, the character set "
                                   "its CREATE DATABASE names: correct that line, or save the script in %2.")
                        .arg(r.line)
                        .arg(set);
    } else {
        out.error = QStringLiteral("Line %1 of the master script holds bytes that are no %2 text: name the character "
                                   "set the script was written in, in \"Character set:\", and choose the file again.")
                        .arg(r.line)
                        .arg(set);
    }
    return out;
}

} // namespace skem::ddl
