#pragma once
// Money in Quorvex.
//
// A Currency holds ten-thousandths of a unit in an int64_t: every amount the
// program stores or prints has four decimals, and +, - are exact. Products and
// quotients are rounded back to four decimals half to even, which is also the
// rule for every conversion from double or text. A double is first read as the
// shortest decimal text that reproduces it, so 2.345 is the decimal 2.345 and
// not the binary neighbour below it.
//
// Rounding to fewer decimals (the program-wide rounding digit) is explicit:
// roundTo(-2) keeps two decimals, half to even. Nothing converts to or from
// double silently.

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

namespace qv {

class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t tenThousandths) { Currency c; c.m_raw = tenThousandths; return c; }
    static constexpr Currency fromUnits(int64_t units) { return fromRaw(units * Scale); }
    static Currency fromDouble(double value);
    // Decimal text with a point ("-12.5", "3", "0.12345" rounds to four decimals); nullopt when not a number.
    static std::optional<Currency> fromString(QStringView text);
    // Reads a database or model value: numbers, decimal texts, null (zero).
    static Currency fromVariant(const QVariant &value);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    // Fixed decimals with a point and no grouping; fewer than four rounds half to even.
    QString toString(int decimals = 4) const;
    // Bound into SQL as exact decimal text.
    QVariant toSql() const { return toString(4); }

    // digit is a power of ten: -2 keeps hundredths, 0 whole units.
    Currency roundTo(int digit) const;

    constexpr bool isZero() const { return m_raw == 0; }
    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    constexpr Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const;   // division by zero throws std::domain_error
    constexpr Currency operator*(int64_t n) const { return fromRaw(m_raw * n); }
    Currency &operator+=(Currency o) { m_raw += o.m_raw; return *this; }
    Currency &operator-=(Currency o) { m_raw -= o.m_raw; return *this; }
    constexpr auto operator<=>(const Currency &) const = default;

private:
    int64_t m_raw = 0;
};

// Rounds a decimal value to the power of ten `digit` (-2 for hundredths), halves
// to even, working on the shortest decimal text of the double.
double RoundTo(double value, int digit);

// Divides a 128-bit numerator by a positive or negative denominator, halves to even.
int64_t divideHalfEven(__int128 numerator, __int128 denominator);

} // namespace qv
