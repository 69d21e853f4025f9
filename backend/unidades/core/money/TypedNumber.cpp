/*
 * Reads typed text into a Currency using integer arithmetic only, or returns a refusal sentence.
 * readTypedNumber strips the sign and dollar sign, counts the separators to decide their roles,
 * checks the grouping, and then checks decimals and bounds before it accepts a value. The
 * NumberBounds passed in supplies the limits and the name used in the messages; the three bounds
 * functions at the end prepare it for common boxes.
 */
#include "core/money/TypedNumber.h"

#include <algorithm>

namespace qv {

namespace {

// QChar::isDigit would also accept digits of other scripts, which the arithmetic on '0' below
// cannot read.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString lowerFirst(QString s)
{
    if (!s.isEmpty())
        s[0] = s[0].toLower();
    return s;
}

TypedNumber refused(const QString &why)
{
    return TypedNumber{std::nullopt, why};
}

TypedNumber outOfBounds(const NumberBounds &b)
{
    return refused(QStringLiteral("%1 debe estar entre %2 y %3.")
                       .arg(b.what, limitText(b.minimum), limitText(b.maximum)));
}

// Whole digits with their thousands separator (or none): groups of three after a first of one to three.
std::optional<QString> wholeDigits(QStringView whole, QChar group)
{
    // A null group means no thousands separator was found, so the digits pass through unchecked
    // and may be empty, as in ".5".
    if (group.isNull())
        return whole.toString();
    const auto parts = whole.split(group);
    QString digits;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const qsizetype n = parts[i].size();
        // "1,234" splits into 1 and 234 and passes; "1,23" and "1234,567" are refused.
        if (i == 0 ? (n < 1 || n > 3) : n != 3)
            return std::nullopt;
        digits += parts[i];
    }
    return digits;
}

} // namespace

QString notANumberMessage()
{
    return QStringLiteral("Escriba un número: dígitos, con un punto o una coma antes de los decimales "
                          "(200.50 o 200,50) y, si quiere, separadores de miles cada tres dígitos (1,234.50).");
}

QString limitText(Currency value)
{
    // 1000.5000 loses its zeros to become 1000.5, then gets its comma: 1,000.5. A whole number
    // loses the point as well, and the zeros before the point are never reached.
    QString t = value.toString(4);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    const bool negative = t.startsWith(QLatin1Char('-'));
    const qsizetype start = negative ? 1 : 0;
    qsizetype point = t.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = t.size();
    for (qsizetype i = point - 3; i > start; i -= 3)
        t.insert(i, QLatin1Char(','));
    return t;
}

TypedNumber readTypedNumber(QStringView text, const NumberBounds &b)
{
    QStringView t = text.trimmed();
    if (t.isEmpty()) {
        if (!b.emptyIsZero)
            return refused(QStringLiteral("Falta %1. %2").arg(lowerFirst(b.what), notANumberMessage()));
        // An empty box counts as zero only where the bounds admit zero.
        if (Currency() < b.minimum || Currency() > b.maximum)
            return outOfBounds(b);
        return TypedNumber{Currency(), {}};
    }
    bool negative = false;
    // The typographic minus sign U+2212 counts as a minus too. The sign must come before the
    // dollar sign: "$-5" is refused by the digit scan.
    if (t.front() == QLatin1Char('-') || t.front() == QChar(0x2212) || t.front() == QLatin1Char('+')) {
        negative = t.front() != QLatin1Char('+');
        t = t.mid(1);
    }
    if (t.startsWith(QLatin1Char('$'))) // as the amount boxes show it
        t = t.mid(1);
    qsizetype points = 0, commas = 0, lastPoint = -1, lastComma = -1;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('.')) {
            ++points;
            lastPoint = i;
        } else if (t[i] == QLatin1Char(',')) {
            ++commas;
            lastComma = i;
        } else if (!isDigit(t[i])) {
            return refused(notANumberMessage());
        }
    }
    // Which separator marks the decimals, and which groups the thousands.
    qsizetype mark = -1;
    QChar group;
    if (points && commas) {
        mark = std::max(lastPoint, lastComma);
        const bool commaMarks = mark == lastComma;
        // The decimal mark may occur only once: "1,234,567.5" passes, "1.234,567.5" does not.
        if ((commaMarks ? commas : points) != 1)
            return refused(notANumberMessage());
        group = commaMarks ? QLatin1Char('.') : QLatin1Char(',');
    } else if (points + commas == 1) {
        // A single separator is the decimal mark even with three digits after it: "1,234" reads as
        // 1.234.
        mark = points ? lastPoint : lastComma;
    } else if (points + commas > 1) {
        group = points ? QLatin1Char('.') : QLatin1Char(',');
    }
    const QStringView wholePart = mark < 0 ? t : t.first(mark);
    QStringView fraction = mark < 0 ? QStringView() : t.mid(mark + 1);
    const auto whole = wholeDigits(wholePart, group);
    // Either side of the mark may be empty, but not both. This is tested before the zeros are cut,
    // so ".0" still reads as zero.
    if (!whole || (whole->isEmpty() && fraction.isEmpty()))
        return refused(notANumberMessage());
    // Zeros past the last digit cut nothing: "1,000.500000" as a box shows six decimals.
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    const int places = std::clamp(b.decimals, 0, 4);
    if (fraction.size() > places) {
        if (places == 0)
            return refused(QStringLiteral("%1 debe ser un número entero.").arg(b.what));
        return refused(QStringLiteral("%1 admite a lo más %2 decimales.").arg(b.what).arg(places));
    }
    // Past fourteen whole digits it is out of any box's bounds (and of a Currency's).
    qsizetype lead = 0;
    // Leading zeros do not count toward the length limit; the last digit is kept so that "000"
    // still reads as zero.
    while (lead < whole->size() - 1 && whole->at(lead) == QLatin1Char('0'))
        ++lead;
    // Fourteen digits times the scale stay below 1e18, well inside int64_t; this must precede the
    // multiplication.
    if (whole->size() - lead > 14)
        return outOfBounds(b);
    int64_t raw = whole->isEmpty() ? 0 : whole->mid(lead).toLongLong() * Currency::Scale;
    int64_t scale = Currency::Scale;
    // Each digit weighs a tenth of the one before: for "25" it adds 2 * 1000 and 5 * 100, giving
    // 2500 ten-thousandths. With at most four digits the scale never drops below 1.
    for (QChar c : fraction) {
        scale /= 10;
        raw += (c.unicode() - '0') * scale;
    }
    const Currency value = Currency::fromRaw(negative ? -raw : raw);
    if (value < b.minimum || value > b.maximum)
        return outOfBounds(b);
    return TypedNumber{value, {}};
}

NumberBounds amountBounds(const QString &what)
{
    NumberBounds b;
    b.what = what;
    return b;
}

NumberBounds quantityBounds(const QString &what)
{
    NumberBounds b;
    b.what = what;
    // The largest quantity is 999,999,999.9999; the minimum stays at the default zero.
    b.maximum = Currency::fromUnits(999'999'999) + Currency::fromRaw(9999);
    return b;
}

NumberBounds percentBounds(const QString &what)
{
    NumberBounds b;
    b.what = what;
    b.maximum = Currency::fromUnits(100);
    return b;
}

} // namespace qv
