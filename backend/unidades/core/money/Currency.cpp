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
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    __int128 q = numerator / denominator;
    __int128 r = numerator % denominator;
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
    return int64_t(divide128(numerator, denominator));
}

namespace {

// Splits a plain decimal text into sign, digits and the position of the point,
// then rounds half to even at `decimals` places. Returns the scaled integer.
std::optional<__int128> parseScaled(std::string_view s, int decimals)
{
    bool negative = false;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    __int128 whole = 0;
    int exponent = 0;
    bool digits = false, point = false;
    std::string frac;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (point)
                frac.push_back(c);
            else {
                whole = whole * 10 + (c - '0');
                if (whole > (__int128(1) << 100))
                    return std::nullopt;
            }
        } else if (c == '.' && !point) {
            point = true;
        } else if ((c == 'e' || c == 'E') && digits) {
            int e = 0;
            auto res = std::from_chars(s.data() + i + 1, s.data() + s.size(), e);
            if (res.ec != std::errc() || res.ptr != s.data() + s.size())
                return std::nullopt;
            exponent = e;
            i = s.size();
            break;
        } else if (c == ' ') {
            for (; i < s.size(); ++i)
                if (s[i] != ' ')
                    return std::nullopt;
            break;
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    // All digits as one integer with a known count of decimals.
    __int128 mantissa = whole;
    int scale = 0;
    for (char c : frac) {
        if (mantissa > (__int128(1) << 100))
            break; // further digits cannot matter at four decimals
        mantissa = mantissa * 10 + (c - '0');
        ++scale;
    }
    scale -= exponent;
    // value = mantissa / 10^scale; want round(value * 10^decimals)
    int shift = decimals - scale;
    __int128 result;
    if (shift >= 0) {
        if (shift > 30)
            return std::nullopt;
        result = mantissa;
        for (int k = 0; k < shift; ++k) {
            result *= 10;
            if (result > (__int128(1) << 120))
                return std::nullopt;
        }
    } else {
        if (-shift > 36)
            result = 0;
        else {
            __int128 div = 1;
            for (int k = 0; k < -shift; ++k)
                div *= 10;
            result = divide128(mantissa, div);
        }
    }
    return negative ? -result : result;
}

std::string shortest(double value)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

} // namespace

Currency Currency::fromDouble(double value)
{
    if (!std::isfinite(value))
        throw std::domain_error("not a finite amount");
    auto scaled = parseScaled(shortest(value), 4);
    if (!scaled || *scaled > INT64_MAX || *scaled < INT64_MIN)
        throw std::overflow_error("amount out of range");
    return fromRaw(int64_t(*scaled));
}

std::optional<Currency> Currency::fromString(QStringView text)
{
    const QByteArray bytes = text.toLatin1();
    auto scaled = parseScaled(std::string_view(bytes.constData(), size_t(bytes.size())), 4);
    if (!scaled || *scaled > INT64_MAX || *scaled < INT64_MIN)
        return std::nullopt;
    return fromRaw(int64_t(*scaled));
}

Currency Currency::fromVariant(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return fromUnits(value.toLongLong());
    default:
        if (auto c = fromString(value.toString().trimmed()))
            return *c;
        return {};
    }
}

QString Currency::toString(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    int64_t v = m_raw;
    int places = 4;
    if (decimals < 4) {
        v = roundTo(-decimals).m_raw;
    }
    const bool negative = v < 0;
    __int128 a = v;
    if (negative)
        a = -a;
    const int64_t whole = int64_t(a / Scale);
    int64_t frac = int64_t(a % Scale);
    QString out = negative ? QStringLiteral("-") : QString();
    out += QString::number(whole);
    if (decimals == 0)
        return (negative && whole == 0) ? QStringLiteral("0") : out;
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
    __int128 unit = 1;
    for (int k = -4; k < digit; ++k)
        unit *= 10;
    return fromRaw(int64_t(divideHalfEven(m_raw, unit) * unit));
}

Currency Currency::operator*(Currency o) const
{
    return fromRaw(divideHalfEven(__int128(m_raw) * o.m_raw, Scale));
}

Currency Currency::operator/(Currency o) const
{
    return fromRaw(divideHalfEven(__int128(m_raw) * Scale, o.m_raw));
}

double RoundTo(double value, int digit)
{
    if (!std::isfinite(value))
        return value;
    const int decimals = -digit;
    if (decimals < 0 || decimals > 15) {
        const double p = std::pow(10.0, digit);
        return std::nearbyint(value / p) * p;
    }
    auto scaled = parseScaled(shortest(value), decimals);
    if (!scaled)
        return value;
    // Back to text so the result is the double nearest to the decimal.
    const bool negative = *scaled < 0;
    __int128 a = negative ? -*scaled : *scaled;
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(a % 10)));
        a /= 10;
    } while (a > 0);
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
