#pragma once
// Amounts of CFDI lines: exact decimals with six places (millionths in an int64_t).
//
// Line amounts are rounded half to even to the rounding digit of the build (two or
// six decimals), document amounts to two; sums of rounded amounts are then exact,
// so a document's totals always equal the sum of the lines it shows.
#include "core/money/Currency.h"

#include <QString>
#include <cstdint>

namespace qv::cfdi {

class Dec6 {
public:
    static constexpr int64_t Scale = 1000000;
    constexpr Dec6() = default;
    static constexpr Dec6 fromRaw(int64_t millionths) { Dec6 d; d.m_raw = millionths; return d; }
    // A double rounded half to even (on its shortest decimal text) to `digit` (-2, -6).
    static Dec6 fromDouble(double value, int digit = -6);
    static Dec6 fromCurrency(Currency c) { return fromRaw(c.raw() * (Scale / Currency::Scale)); }
    // Decimal text with a point; nullopt-like failure reported through ok.
    static Dec6 fromText(const QString &text, bool *ok);
    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    // Half to even to `digit` (-2 cents, -6 unchanged).
    Dec6 roundTo(int digit) const;
    // Fixed decimals (at most six) with a point, no grouping; the value is rounded
    // half to even to them first.
    QString toString(int decimals) const;
    Currency toCurrency() const;
    constexpr Dec6 operator+(Dec6 o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Dec6 operator-(Dec6 o) const { return fromRaw(m_raw - o.m_raw); }
    // The product rounded half to even to six places.
    Dec6 operator*(Dec6 o) const;
    Dec6 &operator+=(Dec6 o) { m_raw += o.m_raw; return *this; }
    constexpr bool isZero() const { return m_raw == 0; }
    constexpr auto operator<=>(const Dec6 &) const = default;

private:
    int64_t m_raw = 0;
};

} // namespace qv::cfdi
