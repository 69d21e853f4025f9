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
//
// A result that leaves the int64_t range (about 922 trillion units) throws
// std::overflow_error rather than wrapping or being cut: a wrong amount must
// never reach a document.
//
// The report engine has a decimal of its own (QvReport::Decimal): it only sums
// and formats values already read from pipelines, keeps eight decimals and
// rounds halves away from zero as printed masks do. Currency is the amount the
// program computes and stores; the engine knows nothing of the program's units.

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace qv {

class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t tenThousandths) { Currency c; c.m_raw = tenThousandths; return c; }
    static constexpr Currency fromUnits(int64_t units) { return fromRaw(checkedMul(units, Scale)); }
    // Not finite throws std::domain_error; out of range std::overflow_error.
    static Currency fromDouble(double value);
    // Decimal text with a point ("-12.5", "3", "0.12345" rounds to four decimals, "1e5");
    // nullopt when not a number or out of range.
    static std::optional<Currency> fromString(QStringView text);
    // Reads a database or model value: numbers, decimal texts, a Currency, null (zero). Text that is
    // not a number reads as zero; a number out of range throws std::overflow_error.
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
    constexpr Currency operator-() const { return fromRaw(checkedSub(0, m_raw)); }
    constexpr Currency operator+(Currency o) const { return fromRaw(checkedAdd(m_raw, o.m_raw)); }
    constexpr Currency operator-(Currency o) const { return fromRaw(checkedSub(m_raw, o.m_raw)); }
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const;   // division by zero throws std::domain_error
    constexpr Currency operator*(int64_t n) const { return fromRaw(checkedMul(m_raw, n)); }
    Currency &operator+=(Currency o) { return *this = *this + o; }
    Currency &operator-=(Currency o) { return *this = *this - o; }
    constexpr auto operator<=>(const Currency &) const = default;

private:
    static constexpr int64_t checkedAdd(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_add_overflow(a, b, &r))
            throw std::overflow_error("amount out of range");
        return r;
    }
    static constexpr int64_t checkedSub(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_sub_overflow(a, b, &r))
            throw std::overflow_error("amount out of range");
        return r;
    }
    static constexpr int64_t checkedMul(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_mul_overflow(a, b, &r))
            throw std::overflow_error("amount out of range");
        return r;
    }

    int64_t m_raw = 0;
};

// Rounds a decimal value to the power of ten `digit` (-2 for hundredths), halves
// to even, working on the shortest decimal text of the double.
double RoundTo(double value, int digit);

// Divides a 128-bit numerator by a positive or negative denominator, halves to even. A quotient
// outside int64_t throws std::overflow_error; a zero denominator std::domain_error.
int64_t divideHalfEven(__int128 numerator, __int128 denominator);

} // namespace qv

Q_DECLARE_METATYPE(qv::Currency)
