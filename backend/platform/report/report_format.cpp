#include "report_format.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace QvReport {

namespace {

__int128 pow10(int n)
{
    __int128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

QString int128ToString(__int128 v)
{
    if (v == 0)
        return QStringLiteral("0");
    QString digits;
    while (v > 0) {
        digits.prepend(QChar(char('0' + int(v % 10))));
        v /= 10;
    }
    return digits;
}

QString groupThousands(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

} // namespace

Decimal Decimal::fromString(const QString &text, bool *ok)
{
    // [blanks][sign]digits[.digits][blanks], ASCII digits only; a report reads
    // this for every number it prints, so it is parsed by hand.
    Decimal d;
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
    if (i != n || (intDigits == 0 && fracDigits == 0) || intDigits > 28)
        return fail();
    __int128 units = 0;
    for (qsizetype k = intStart; k < intStart + intDigits; ++k)
        units = units * 10 + (text.at(k).unicode() - '0');
    for (qsizetype k = 0; k < Scale; ++k)
        units = units * 10 + (k < fracDigits ? text.at(fracStart + k).unicode() - '0' : 0);
    // Digits beyond the scale round half away from zero into the last unit.
    if (fracDigits > Scale && text.at(fracStart + Scale) >= QLatin1Char('5'))
        ++units;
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
    __int128 units = m_units < 0 ? -m_units : m_units;
    int keep = decimals;
    if (decimals < 0 || decimals > Scale) {
        keep = Scale;
    } else {
        const __int128 step = pow10(Scale - decimals);
        const __int128 rest = units % step;
        units -= rest;
        if (rest * 2 >= step)
            units += step;
        units /= step;
    }
    QString digits = int128ToString(units).rightJustified(keep + 1, QLatin1Char('0'));
    QString intPart = digits.left(digits.size() - keep);
    QString frac = digits.right(keep);
    if (decimals < 0) {
        while (frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
    }
    QString out = frac.isEmpty() ? intPart : intPart + QLatin1Char('.') + frac;
    if (m_units < 0 && units != 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

bool isNumberMask(const QString &mask)
{
    return mask.contains(QLatin1Char('0')) || mask.contains(QLatin1Char('#'));
}

QString formatNumber(const Decimal &value, const QString &mask)
{
    int first = -1;
    int last = -1;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return mask + value.toString();
    const QString prefix = mask.left(first);
    const QString suffix = mask.mid(last + 1);
    const QString body = mask.mid(first, last - first + 1);
    const int dot = body.indexOf(QLatin1Char('.'));
    const QString intMask = dot < 0 ? body : body.left(dot);
    const QString fracMask = dot < 0 ? QString() : body.mid(dot + 1);
    const int maxDecimals = int(fracMask.count(QLatin1Char('0')) + fracMask.count(QLatin1Char('#')));
    const int minDecimals = int(fracMask.count(QLatin1Char('0')));
    const int minIntDigits = int(intMask.count(QLatin1Char('0')));

    QString plain = value.toString(maxDecimals);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative)
        plain.remove(0, 1);
    const int p = plain.indexOf(QLatin1Char('.'));
    QString intDigits = p < 0 ? plain : plain.left(p);
    QString frac = p < 0 ? QString() : plain.mid(p + 1);
    while (frac.size() > minDecimals && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (intDigits == QLatin1String("0") && minIntDigits == 0 && !frac.isEmpty())
        intDigits.clear();
    intDigits = intDigits.rightJustified(minIntDigits, QLatin1Char('0'));
    if (intMask.contains(QLatin1Char(',')))
        intDigits = groupThousands(intDigits);
    QString out = prefix + intDigits;
    if (!frac.isEmpty())
        out += QLatin1Char('.') + frac;
    out += suffix;
    return negative ? QLatin1Char('-') + out : out;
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
    if (const QDateTime dt = QDateTime::fromString(text, Qt::ISODate); dt.isValid())
        return dt.toString(format);
    if (const QDate d = QDate::fromString(text, Qt::ISODate); d.isValid())
        return d.toString(format);
    if (const QTime t = QTime::fromString(text, Qt::ISODate); t.isValid())
        return t.toString(format);
    return text;
}

} // namespace QvReport
