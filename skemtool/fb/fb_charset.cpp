/*
 * Maps Firebird character set names to codec names and decodes bytes strictly. The public
 * functions trim and upper-case the set name first, so " win1251 " and "WIN1251" give the same
 * answer. decodeStrict chooses the route: Qt's UTF-8 decoder for NONE, OCTETS and the UTF-8
 * family, iconv for ASCII and the sets codecName can name.
 */
#include "fb_charset.h"

#include <QtCore/QHash>
#include <QtCore/QStringDecoder>

#include <cerrno>
#include <iconv.h>

namespace skem::fb {

bool isUtf8Charset(const QString &charset)
{
    const QString name = charset.trimmed().toUpper();
    return name.isEmpty() || name == QLatin1String("UTF8") || name == QLatin1String("UNICODE_FSS")
           || name == QLatin1String("NONE");
}

QByteArray codecName(const QString &charset)
{
    static const QHash<QString, QByteArray> named{
        {QStringLiteral("KOI8R"), "KOI8-R"},     {QStringLiteral("KOI8U"), "KOI8-U"},
        {QStringLiteral("DOS437"), "IBM437"},    {QStringLiteral("DOS850"), "IBM850"},
        {QStringLiteral("DOS852"), "IBM852"},    {QStringLiteral("DOS857"), "IBM857"},
        {QStringLiteral("DOS860"), "IBM860"},    {QStringLiteral("DOS861"), "IBM861"},
        {QStringLiteral("DOS863"), "IBM863"},    {QStringLiteral("DOS865"), "IBM865"},
        {QStringLiteral("DOS866"), "IBM866"},    {QStringLiteral("SJIS_0208"), "Shift_JIS"},
        {QStringLiteral("EUCJ_0208"), "EUC-JP"}, {QStringLiteral("GB_2312"), "GB2312"},
        {QStringLiteral("BIG_5"), "Big5"},       {QStringLiteral("KSC_5601"), "EUC-KR"},
        {QStringLiteral("GBK"), "GBK"},          {QStringLiteral("GB18030"), "GB18030"},
        {QStringLiteral("TIS620"), "TIS-620"},   {QStringLiteral("CP943C"), "Shift_JIS"},
    };
    const QString name = charset.trimmed().toUpper();
    // The number is carried over as it stands: WIN1251 gives "windows-1251", and ISO8859_2 below
    // gives "ISO-8859-2".
    if (name.startsWith(QLatin1String("WIN")))
        return "windows-" + name.mid(3).toLatin1();
    if (name.startsWith(QLatin1String("ISO8859_")))
        return "ISO-8859-" + name.mid(8).toLatin1();
    // A name missing from the table yields an empty array, which decodeStrict turns into Unknown.
    return named.value(name);
}

namespace {

bool decodeUtf8(const QByteArray &bytes, QString *text)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = utf8.decode(bytes);
    return !utf8.hasError();
}

// glibc's converters refuse what a set does not define, where the codecs a
// connection uses map it silently.
DecodeResult decodeIconv(const QByteArray &bytes, const QByteArray &codec, QString *text)
{
    iconv_t cd = iconv_open("UTF-8", codec.constData());
    if (cd == iconv_t(-1))
        return DecodeResult::Unknown;
    QByteArray in = bytes;
    // Four bytes is the longest UTF-8 sequence, so 10 input bytes get a 44-byte buffer.
    QByteArray out(bytes.size() * 4 + 4, '\0');
    char *inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == size_t(-1) || inLeft != 0)
        return DecodeResult::Invalid;
    // What iconv left unused is cut off: 44 bytes with 34 left keeps 10.
    out.truncate(out.size() - qsizetype(outLeft));
    *text = QString::fromUtf8(out);
    return DecodeResult::Ok;
}

} // namespace

DecodeResult decodeStrict(const QByteArray &bytes, const QString &charset, QString *text)
{
    const QString name = charset.trimmed().toUpper();
    // NONE must be handled before isUtf8Charset, which also accepts it and would make bytes that
    // are not UTF-8 Invalid. Here they fall back to Latin-1, so this branch always returns Ok.
    if (name == QLatin1String("NONE") || name == QLatin1String("OCTETS")) {
        if (!decodeUtf8(bytes, text))
            *text = QString::fromLatin1(bytes);
        return DecodeResult::Ok;
    }
    if (isUtf8Charset(name))
        return decodeUtf8(bytes, text) ? DecodeResult::Ok : DecodeResult::Invalid;
    if (name == QLatin1String("ASCII"))
        return decodeIconv(bytes, "US-ASCII", text);
    const QByteArray codec = codecName(name);
    if (codec.isEmpty())
        return DecodeResult::Unknown;
    return decodeIconv(bytes, codec, text);
}

} // namespace skem::fb
