/*
 * Converts, rounds, multiplies and divides fixed-point amounts through 128-bit integers. A double
 * becomes its shortest decimal text, and that text, like text from callers, goes through
 * parseScaled, which returns a scaled integer with a status. Each entry point then decides whether
 * a bad status throws, gives nullopt or reads as zero. Ties are settled in divide128, which the
 * parser, the operators, toString and roundTo share. The wide result is tested against int64_t
 * before a Currency is made from it.
 */
#include "core/money/Currency.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace qv {

static __int128 divide128(__int128 numerator, __int128 denominator)
{
    if (denominator == 0)
        throw std::domain_error("division by zero");
    // The remainder tests below need a positive denominator, so a negative sign moves to the
    // numerator.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    __int128 q = numerator / denominator;
    __int128 r = numerator % denominator;
    // C++ division truncates toward zero; flooring makes the remainder non-negative, so one
    // comparison serves both signs. For -15 / 10, q goes from -1 to -2 and r from -5 to 5: a tie
    // with q even, so the result is -2.
    if (r < 0) { // floor division
        q -= 1;
        r += denominator;
    }
    const __int128 twice = 2 * r;
    if (twice > denominator || (twice == denominator && (q % 2 != 0)))
        q += 1;
    return q;
}

int64_t divideHalfEven(__int128 numerator, __int128 denominator)
{
    const __int128 q = divide128(numerator, denominator);
    if (q < INT64_MIN || q > INT64_MAX)
        throw std::overflow_error("amount out of range");
    return int64_t(q);
}

namespace {

enum class Parse { Ok, NotANumber, OutOfRange };

// The value means something only when status is Ok.
struct Scaled {
    Parse status = Parse::NotANumber;
    __int128 value = 0;
};

// Splits a plain decimal text into sign, digits and the position of the point,
// then rounds half to even at `decimals` places. Returns the scaled integer.
Scaled parseScaled(std::string_view s, int decimals)
{
    constexpr __int128 Limit = __int128(1) << 100; // far beyond int64_t at any scale we use
    const Scaled notANumber{Parse::NotANumber, 0};
    const Scaled outOfRange{Parse::OutOfRange, 0};
    bool negative = false;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    __int128 whole = 0;
    bool wholeTooLarge = false;
    // The exponent is kept in a wide type and clamped: past a few hundred it is out of range
    // (or zero) whatever the digits, and its arithmetic must never wrap.
    int64_t exponent = 0;
    bool digits = false, point = false;
    std::string frac;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (point)
                frac.push_back(c);
            else if (!wholeTooLarge) {
                // Accumulation stops once past the limit, so a digit string of any length cannot
                // overflow the 128 bits.
                whole = whole * 10 + (c - '0');
                wholeTooLarge = whole > Limit;
            }
        } else if (c == '.' && !point) {
            point = true;
        } else if ((c == 'e' || c == 'E') && digits) {
            size_t k = i + 1;
            bool expNegative = false;
            if (k < s.size() && (s[k] == '+' || s[k] == '-')) {
                expNegative = s[k] == '-';
                ++k;
            }
            // An exponent mark needs at least one digit after it, and the exponent must end the
            // text: even a trailing blank after it is refused.
            if (k == s.size())
                return notANumber;
            for (; k < s.size(); ++k) {
                if (s[k] < '0' || s[k] > '9')
                    return notANumber;
                if (exponent < 100000)
                    exponent = exponent * 10 + (s[k] - '0');
            }
            if (expNegative)
                exponent = -exponent;
            i = s.size();
            break;
        } else if (c == ' ') {
            // A blank ends the number; only more blanks may follow, so "1 000" is not a number.
            for (; i < s.size(); ++i)
                if (s[i] != ' ')
                    return notANumber;
            break;
        } else {
            return notANumber;
        }
    }
    if (!digits)
        return notANumber;
    // All digits as one integer with a known count of decimals.
    __int128 mantissa = whole;
    int64_t scale = 0;
    for (char c : frac) {
        if (mantissa > Limit)
            break; // further digits cannot matter at four decimals
        mantissa = mantissa * 10 + (c - '0');
        ++scale;
    }
    // Zero is settled before the range tests, so "0e999" is zero and not out of range.
    if (mantissa == 0)
        return {Parse::Ok, 0};
    if (wholeTooLarge)
        return outOfRange;
    // For "2.345" at two decimals the mantissa is 2345 and scale 3, so shift is -1 and 2345 / 10
    // ties to the even 234. For "1e5" at four decimals scale becomes -5, shift is 9 and the result
    // is 1000000000, the raw form of 100000.
    scale -= exponent;
    // value = mantissa / 10^scale; want round(value * 10^decimals)
    const int64_t shift = decimals - scale;
    __int128 result;
    if (shift >= 0) {
        if (shift > 30)
            return outOfRange;
        result = mantissa;
        for (int64_t k = 0; k < shift; ++k) {
            result *= 10;
            // Tested after every step: a value under this bound can still take one more factor of
            // ten without overflowing.
            if (result > (__int128(1) << 120))
                return outOfRange;
        }
    } else if (-shift > 36) {
        // The mantissa stays below about 1.3e31, so dividing by 10^37 or more leaves less than
        // half a unit. The cut also keeps the divisor below within 128 bits.
        result = 0;
    } else {
        __int128 div = 1;
        for (int64_t k = 0; k < -shift; ++k)
            div *= 10;
        result = divide128(mantissa, div);
    }
    return {Parse::Ok, negative ? -result : result};
}

bool fitsInt64(__int128 v)
{
    return v >= INT64_MIN && v <= INT64_MAX;
}

// May come out in exponent form, such as 1e+22, which is why parseScaled reads exponents.
std::string shortest(double value)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

} // namespace

Currency Currency::fromDouble(double value)
{
    // Tested first because the text of an infinity or NaN would fail to parse and be reported as
    // an overflow.
    if (!std::isfinite(value))
        throw std::domain_error("not a finite amount");
    const Scaled scaled = parseScaled(shortest(value), 4);
    if (scaled.status != Parse::Ok || !fitsInt64(scaled.value))
        throw std::overflow_error("amount out of range");
    return fromRaw(int64_t(scaled.value));
}

std::optional<Currency> Currency::fromString(QStringView text)
{
    const QByteArray bytes = text.toLatin1();
    const Scaled scaled = parseScaled(std::string_view(bytes.constData(), size_t(bytes.size())), 4);
    if (scaled.status != Parse::Ok || !fitsInt64(scaled.value))
        return std::nullopt;
    return fromRaw(int64_t(scaled.value));
}

Currency Currency::fromVariant(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    // A stored Currency is taken as it is, with no trip through text.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return fromUnits(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong: {
        const qulonglong units = value.toULongLong();
        // Tested before the cast, which would otherwise turn a large unsigned count into a
        // negative one.
        if (units > qulonglong(INT64_MAX))
            throw std::overflow_error("amount out of range");
        return fromUnits(int64_t(units));
    }
    default: {
        const QByteArray bytes = value.toString().trimmed().toLatin1();
        const Scaled scaled = parseScaled(std::string_view(bytes.constData(), size_t(bytes.size())), 4);
        // Unlike fromString, this keeps the two failures apart: empty or unreadable text reads as
        // zero, while a number too large throws.
        if (scaled.status == Parse::NotANumber)
            return {};
        if (scaled.status == Parse::OutOfRange || !fitsInt64(scaled.value))
            throw std::overflow_error("amount out of range");
        return fromRaw(int64_t(scaled.value));
    }
    }
}

QString Currency::toString(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    // Rounded wide: within half a unit of the bound the rounded amount lies past it,
    // and it is still what is written.
    __int128 v = m_raw;
    int places = 4;
    if (decimals < 4) {
        __int128 unit = 1;
        for (int k = 0; k < 4 - decimals; ++k)
            unit *= 10;
        // Rounds to a multiple of the last kept place, carrying into the whole part: raw 19999 at
        // two decimals gives 200 * 100 = 20000, written 2.00. The truncation further down then
        // cuts only zeros.
        v = divide128(m_raw, unit) * unit;
    }
    const bool negative = v < 0;
    // Negated in 128 bits, since the lowest int64_t has no positive counterpart.
    __int128 a = v;
    if (negative)
        a = -a;
    const uint64_t whole = uint64_t(a / Scale);
    int64_t frac = int64_t(a % Scale);
    QString out = negative ? QStringLiteral("-") : QString();
    out += QString::number(whole);
    if (decimals == 0)
        return (negative && whole == 0) ? QStringLiteral("0") : out;
    // Leading zeros have to be restored before cutting: raw 10500 leaves 500, padded to 0500, and
    // two decimals give 1.05.
    QString f = QString::number(frac).rightJustified(places, QLatin1Char('0'));
    if (decimals <= 4)
        f.truncate(decimals);
    else
        f = f.leftJustified(decimals, QLatin1Char('0'));
    if (negative && whole == 0 && f.count(QLatin1Char('0')) == f.size())
        out = QStringLiteral("0");
    return out + QLatin1Char('.') + f;
}

Currency Currency::roundTo(int digit) const
{
    // digit -4 or below keeps everything we hold.
    if (digit <= -4)
        return *this;
    // The unit is counted in ten-thousandths: digit -2 gives 100 and digit 0 gives 10000. Raw
    // 23450 at -2 becomes 234 * 100 = 23400, that is 2.34.
    __int128 unit = 1;
    for (int k = -4; k < digit; ++k)
        unit *= 10;
    const __int128 rounded = __int128(divideHalfEven(m_raw, unit)) * unit;
    if (rounded < INT64_MIN || rounded > INT64_MAX)
        throw std::overflow_error("amount out of range");
    return fromRaw(int64_t(rounded));
}

Currency Currency::operator*(Currency o) const
{
    // Both raw values carry the scale, so one factor is divided out: 1.5 * 2.5 is 15000 * 25000 /
    // 10000 = 37500, that is 3.75.
    return fromRaw(divideHalfEven(__int128(m_raw) * o.m_raw, Scale));
}

Currency Currency::operator/(Currency o) const
{
    // The scale cancels in a quotient, so it is multiplied in first to keep four decimals: 1 / 3
    // gives 100000000 / 30000, rounded to 3333.
    return fromRaw(divideHalfEven(__int128(m_raw) * Scale, o.m_raw));
}

double RoundTo(double value, int digit)
{
    if (!std::isfinite(value))
        return value;
    const int decimals = -digit;
    // Places above the units, or more than fifteen decimals, are rounded in binary floating point
    // instead of through decimal text.
    if (decimals < 0 || decimals > 15) {
        const double p = std::pow(10.0, digit);
        return std::nearbyint(value / p) * p;
    }
    const Scaled scaled = parseScaled(shortest(value), decimals);
    if (scaled.status != Parse::Ok)
        return value;
    // Back to text so the result is the double nearest to the decimal.
    const bool negative = scaled.value < 0;
    __int128 a = negative ? -scaled.value : scaled.value;
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(a % 10)));
        a /= 10;
    } while (a > 0);
    // Pads so that a digit stands before the point: 5 at two decimals becomes 005 and then 0.05.
    while (int(digits.size()) <= decimals)
        digits.insert(digits.begin(), '0');
    if (decimals > 0)
        digits.insert(digits.end() - decimals, '.');
    if (negative)
        digits.insert(digits.begin(), '-');
    double out = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return out;
}

} // namespace qv
