/*
 * Converts values to exact decimals and to printed text. Decimal holds a 128-bit count of 10^-8
 * units, so parsing, adding and comparing are integer work, and rounding happens when text is read
 * in or written out. formatValue() is the general entry: it prints by type when there is no
 * format, sends number masks through Decimal and formatNumber(), and treats other formats as date
 * or time patterns. Text that cannot be read as the format expects is printed unchanged.
 */
#include "report_format.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <iterator>

namespace QvReport {

namespace {

__int128 pow10(int n)
{
    __int128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// Writes the decimal digits of a value that is not negative backwards, ending
// at end; returns where they start. A report prints a number per field and
// row, so this avoids building strings digit by digit.
char16_t *writeDigits(__int128 v, char16_t *end)
{
    char16_t *p = end;
    if (v == 0)
        *--p = u'0';
    // Divides in 128 bits only until the rest fits in 64, where division is much cheaper.
    while (v > 0 && v > __int128(UINT64_MAX)) {
        *--p = char16_t(u'0' + int(v % 10));
        v /= 10;
    }
    for (quint64 w = quint64(v); w > 0; w /= 10)
        *--p = char16_t(u'0' + int(w % 10));
    return p;
}

} // namespace

Decimal Decimal::fromString(const QString &text, bool *ok)
{
    // [blanks][sign]digits[.digits][blanks], ASCII digits only; a report reads
    // this for every number it prints, so it is parsed by hand.
    Decimal d;
    // Failure returns zero, so a caller that passes no ok flag, such as a column sum, counts
    // unreadable text as 0.
    auto fail = [&] {
        if (ok)
            *ok = false;
        return Decimal();
    };
    auto blank = [](QChar c) {
        const char16_t u = c.unicode();
        return u == ' ' || (u >= '\t' && u <= '\r');
    };
    auto digit = [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && blank(text.at(i)))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    const qsizetype intStart = i;
    while (i < n && digit(text.at(i)))
        ++i;
    const qsizetype intDigits = i - intStart;
    qsizetype fracStart = i, fracDigits = 0;
    if (i < n && text.at(i) == QLatin1Char('.')) {
        fracStart = ++i;
        while (i < n && digit(text.at(i)))
            ++i;
        fracDigits = i - fracStart;
    }
    while (i < n && blank(text.at(i)))
        ++i;
    // Anything left over refuses the text, so "1,234" and "1e5" fail, while ".5" and "5." pass and
    // "." does not. With 28 integer digits and 8 decimals the count has at most 36 digits, which
    // fits in __int128 (up to about 1.7 * 10^38).
    if (i != n || (intDigits == 0 && fracDigits == 0) || intDigits > 28)
        return fail();
    __int128 units = 0;
    for (qsizetype k = intStart; k < intStart + intDigits; ++k)
        units = units * 10 + (text.at(k).unicode() - '0');
    // Pads or cuts the fraction to exactly 8 digits: "12.345" becomes 1234500000 units. A ninth
    // digit is looked at for rounding alone, so "1.234567895" becomes 123456790 units.
    for (qsizetype k = 0; k < Scale; ++k)
        units = units * 10 + (k < fracDigits ? text.at(fracStart + k).unicode() - '0' : 0);
    // Digits beyond the scale round half away from zero into the last unit.
    if (fracDigits > Scale && text.at(fracStart + Scale) >= QLatin1Char('5'))
        ++units;
    // The sign is applied after rounding, which makes halves go away from zero for negative values
    // too.
    d.m_units = negative ? -units : units;
    if (ok)
        *ok = true;
    return d;
}

Decimal Decimal::fromVariant(const QVariant &value, bool *ok)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long: {
        Decimal d;
        // A 64-bit integer times 10^8 stays far inside 128 bits, so whole numbers skip the text
        // parser.
        d.m_units = __int128(value.toLongLong()) * pow10(Scale);
        if (ok)
            *ok = true;
        return d;
    }
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong: {
        Decimal d;
        d.m_units = __int128(value.toULongLong()) * pow10(Scale);
        if (ok)
            *ok = true;
        return d;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // The 'f' format writes no exponent, which fromString() would refuse.
        return fromString(QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest), ok);
    case QMetaType::QByteArray:
        return fromString(QString::fromUtf8(value.toByteArray()), ok);
    default:
        return fromString(value.toString(), ok);
    }
}

Decimal Decimal::operator+(const Decimal &other) const
{
    Decimal d;
    d.m_units = m_units + other.m_units;
    return d;
}

Decimal &Decimal::operator+=(const Decimal &other)
{
    m_units += other.m_units;
    return *this;
}

int Decimal::compare(const Decimal &other) const
{
    return m_units < other.m_units ? -1 : (m_units > other.m_units ? 1 : 0);
}

QString Decimal::toString(int decimals) const
{
    // Rounding works on the magnitude. For -2.675 at two decimals: 267500000 units, a step of
    // 1000000 and a rest of 500000. Twice the rest reaches the step, so the result is 268, printed
    // as "-2.68".
    __int128 units = m_units < 0 ? -m_units : m_units;
    int keep = decimals;
    if (decimals < 0 || decimals > Scale) {
        // More than 8 decimals are not available: a request for 10 prints 8. Trailing zeros are
        // trimmed only for a negative argument.
        keep = Scale;
    } else {
        const __int128 step = pow10(Scale - decimals);
        const __int128 rest = units % step;
        units -= rest;
        if (rest * 2 >= step)
            units += step;
        units /= step;
    }
    // At most 39 digits, at least one before the point.
    char16_t digits[48];
    char16_t *const end = digits + std::size(digits);
    char16_t *first = writeDigits(units, end);
    // Pads until one digit stands before the point: 0.05 at two decimals leaves "5", which becomes
    // "005" and prints as "0.05".
    while (end - first < keep + 1)
        *--first = u'0';
    const char16_t *point = end - keep;
    const char16_t *fracEnd = end;
    if (decimals < 0) {
        while (fracEnd > point && fracEnd[-1] == u'0')
            --fracEnd;
    }
    QString out;
    out.reserve(int(end - first) + 2);
    // units is already rounded here, so -0.001 at two decimals prints "0.00" without a sign.
    if (m_units < 0 && units != 0)
        out += QLatin1Char('-');
    out += QStringView(first, point);
    if (fracEnd > point) {
        out += QLatin1Char('.');
        out += QStringView(point, fracEnd);
    }
    return out;
}

bool isNumberMask(const QString &mask)
{
    // A "," or "." alone does not count, since date patterns may contain them too.
    return mask.contains(QLatin1Char('0')) || mask.contains(QLatin1Char('#'));
}

QString formatNumber(const Decimal &value, const QString &mask)
{
    // Finds the mask body; what stands before it is the prefix and what follows is the suffix. In
    // "$ #,##0.00" the prefix is "$ ".
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return mask + value.toString();
    // The body runs from the first to the last mask character; its first "."
    // parts the integer mask from the decimals.
    bool inFraction = false;
    bool grouped = false;
    int maxDecimals = 0;
    int minDecimals = 0;
    int minIntDigits = 0;
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = mask.at(i);
        if (!inFraction) {
            if (c == QLatin1Char('.'))
                inFraction = true;
            else if (c == QLatin1Char('0'))
                ++minIntDigits;
            else if (c == QLatin1Char(','))
                grouped = true;
        } else if (c == QLatin1Char('0')) {
            ++minDecimals;
            ++maxDecimals;
        } else if (c == QLatin1Char('#')) {
            ++maxDecimals;
        }
    }

    // Rounds once, to the most decimals the mask allows. The sign is then taken from the rounded
    // text, so a value that rounds to zero prints none.
    const QString plain = value.toString(maxDecimals);
    QStringView digits(plain);
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits = digits.mid(1);
    const qsizetype p = digits.indexOf(QLatin1Char('.'));
    QStringView intDigits = p < 0 ? digits : digits.left(p);
    QStringView frac = p < 0 ? QStringView() : digits.mid(p + 1);
    // Drops zeros that only "#" places asked for: 1.50 through "0.0#" prints "1.5".
    while (frac.size() > minDecimals && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // A mask with no "0" before the point prints 0.5 through "#.00" as ".50". When no decimals
    // remain the zero is kept, so the result is never blank.
    if (intDigits == QLatin1String("0") && minIntDigits == 0 && !frac.isEmpty())
        intDigits = QStringView();
    // Pads to the number of "0" characters in the integer mask: 42 through "0000" gives two zeros
    // and "0042".
    const qsizetype zeros = std::max<qsizetype>(0, minIntDigits - intDigits.size());
    const qsizetype n = zeros + intDigits.size();

    QString out;
    out.reserve(int(first + n + n / 3 + frac.size() + (mask.size() - last) + 2));
    // The sign goes before the prefix: "-$ 5.00".
    if (negative)
        out += QLatin1Char('-');
    out += QStringView(mask).left(first);
    for (qsizetype i = 0; i < n; ++i) {
        // Puts a comma wherever the digits still to come are a multiple of three: 1234567 gets one
        // at i = 1 and i = 4. Padding zeros are grouped like other digits.
        if (grouped && i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += i < zeros ? QChar(u'0') : intDigits.at(i - zeros);
    }
    if (!frac.isEmpty()) {
        out += QLatin1Char('.');
        out += frac;
    }
    out += QStringView(mask).mid(last + 1);
    return out;
}

QString formatValue(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.typeId();
    if (type == QMetaType::QByteArray)
        return formatValue(QString::fromUtf8(value.toByteArray()), format);
    if (format.isEmpty()) {
        switch (type) {
        case QMetaType::Double:
        case QMetaType::Float:
            // Goes through Decimal so that a double prints its shortest exact form without an
            // exponent.
            return Decimal::fromVariant(value).toString();
        case QMetaType::QDate:
            return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        case QMetaType::QTime:
            return value.toTime().toString(QStringLiteral("hh:mm:ss"));
        case QMetaType::QDateTime:
            return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        default:
            return value.toString();
        }
    }
    if (isNumberMask(format)) {
        bool ok = false;
        const Decimal d = Decimal::fromVariant(value, &ok);
        // Text that is no number ignores the mask and prints as it stands.
        return ok ? formatNumber(d, format) : value.toString();
    }
    switch (type) {
    case QMetaType::QDate:
        return value.toDate().toString(format);
    case QMetaType::QTime:
        return value.toTime().toString(format);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(format);
    default:
        break;
    }
    const QString text = value.toString();
    // Dates may arrive as ISO text. The date-time form is tried first, so that the time of day is
    // still there for a pattern that prints it.
    if (const QDateTime dt = QDateTime::fromString(text, Qt::ISODate); dt.isValid())
        return dt.toString(format);
    if (const QDate d = QDate::fromString(text, Qt::ISODate); d.isValid())
        return d.toString(format);
    if (const QTime t = QTime::fromString(text, Qt::ISODate); t.isValid())
        return t.toString(format);
    return text;
}

} // namespace QvReport
