/*
 * Holds amounts as whole millionths, so sums, products and rounding run on integers. A double
 * enters through text: fromDouble rounds it, prints it and leaves the digits to fromText, the one
 * parser. Rounding is half to even throughout, and toString and toCurrency go through roundTo
 * before they cut any digits.
 */
#include "cfdi/Decimal6.h"

#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace qv::cfdi {

namespace {

int64_t pow10(int n)
{
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

Dec6 Dec6::fromDouble(double value, int digit)
{
    if (!std::isfinite(value))
        throw std::domain_error("amount is not a number");
    const int places = digit < -6 ? 6 : -digit;
    const double rounded = qv::RoundTo(value, -places);
    bool ok = false;
    Dec6 d = fromText(QString::number(rounded, 'f', places), &ok);
    if (!ok)
        throw std::overflow_error("amount out of range");
    return d;
}

Dec6 Dec6::fromText(const QString &text, bool *ok)
{
    *ok = false;
    QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? t : t.left(point);
    QString frac = point < 0 ? QString() : t.mid(point + 1);
    // Twelve whole digits times a million still fit an int64_t; a thirteenth is refused, which
    // fromDouble turns into overflow_error. A lone point is refused, but ".5" and "5." pass.
    if ((whole.isEmpty() && frac.isEmpty()) || whole.size() > 12)
        return {};
    for (const QChar c : whole + frac)
        if (!c.isDigit())
            return {};
    // Places past the sixth round half to even.
    int64_t raw = whole.isEmpty() ? 0 : whole.toLongLong() * Scale;
    const QString six = (frac + QStringLiteral("000000")).left(6);
    raw += six.toLongLong();
    if (frac.size() > 6) {
        const QString rest = frac.mid(6);
        const bool above = rest.at(0) > QLatin1Char('5') ||
                           (rest.at(0) == QLatin1Char('5') && rest.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]"))));
        // On an exact half only an odd last digit moves: 0.0000025 stays 0.000002, 0.0000035
        // becomes 0.000004.
        const bool half = rest.at(0) == QLatin1Char('5') && !above;
        if (above || (half && (raw % 2) != 0))
            ++raw;
    }
    *ok = true;
    return fromRaw(negative ? -raw : raw);
}

Dec6 Dec6::roundTo(int digit) const
{
    const int places = digit < -6 ? 6 : -digit;
    const int64_t unit = pow10(6 - places);
    if (unit == 1)
        return *this;
    int64_t q = m_raw / unit;
    const int64_t r = m_raw % unit;
    const int64_t twice = 2 * (r < 0 ? -r : r);
    // The quotient was cut towards zero, so a step goes away from it. To cents, 1.005 leaves q =
    // 100 and stays 1.00; -1.015 leaves -101 and becomes -1.02.
    if (twice > unit || (twice == unit && (q % 2) != 0))
        q += m_raw < 0 ? -1 : 1;
    return fromRaw(q * unit);
}

QString Dec6::toString(int decimals) const
{
    const int places = decimals < 0 ? 0 : (decimals > 6 ? 6 : decimals);
    const Dec6 r = roundTo(-places);
    const int64_t a = r.m_raw < 0 ? -r.m_raw : r.m_raw;
    QString s = QString::number(a / Scale);
    if (places > 0)
        s += QLatin1Char('.') + QString::number(a % Scale).rightJustified(6, QLatin1Char('0')).left(places);
    // The sign comes from the rounded value, so -0.004 at two places gives "0.00", not "-0.00".
    return r.m_raw < 0 ? QLatin1Char('-') + s : s;
}

Currency Dec6::toCurrency() const
{
    // Rounding comes first because the integer division alone would cut towards zero.
    return Currency::fromRaw(roundTo(-4).m_raw / (Scale / Currency::Scale));
}

Dec6 Dec6::operator*(Dec6 o) const
{
    // The raw product carries twelve places: 100000000 * 0.16 is already 1.6e19 in raw units, past
    // int64_t, hence the 128-bit step.
    return fromRaw(qv::divideHalfEven(__int128(m_raw) * o.m_raw, Scale));
}

} // namespace qv::cfdi
