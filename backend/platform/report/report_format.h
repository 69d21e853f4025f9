#pragma once

#include <QString>
#include <QVariant>

namespace QvReport {

// Exact decimal used for amounts on printed documents: the value is held as an
// integer count of 10^-8 so that sums of money columns never pick up the
// artefacts of binary floating point. Text is the lossless way in; a double is
// first written at its shortest round-trip form, so 2.675 stays 2.675.
class Decimal
{
public:
    Decimal() = default;
    static Decimal fromVariant(const QVariant &value, bool *ok = nullptr);
    static Decimal fromString(const QString &text, bool *ok = nullptr);

    Decimal operator+(const Decimal &other) const;
    Decimal &operator+=(const Decimal &other);
    bool operator==(const Decimal &other) const { return m_units == other.m_units; }
    int compare(const Decimal &other) const;

    bool isNegative() const { return m_units < 0; }
    // Plain text with the given number of decimals, rounding halves away from
    // zero as printed amounts do; -1 keeps every significant decimal.
    QString toString(int decimals = -1) const;

    static constexpr int Scale = 8;

private:
    __int128 m_units = 0;
};

// A number mask: optional literal prefix, digits "#,##0.00", optional suffix.
// "," in the integer part groups thousands, the count of "0"/"#" after "."
// fixes the decimals ("0" decimals always shown, "#" only when not zero).
QString formatNumber(const Decimal &value, const QString &mask);

// True when the text holds a number mask rather than a date/time pattern.
bool isNumberMask(const QString &mask);

// Formats one value for printing: numbers through a number mask, dates and
// times through a Qt date pattern ("dd/MM/yyyy", "hh:mm"), text as it is.
// Blobs (QByteArray) print as UTF-8 text.
QString formatValue(const QVariant &value, const QString &format);

} // namespace QvReport
