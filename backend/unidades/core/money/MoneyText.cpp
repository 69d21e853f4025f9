#include "core/money/MoneyText.h"

namespace qv {

namespace {
QString format(Currency amount, bool zeroBeforePoint)
{
    int64_t raw = amount.raw();
    const bool negative = raw < 0;
    uint64_t mag = negative ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    // Ten-thousandths to hundredths, halves away from zero.
    uint64_t cents = mag / 100 + ((mag % 100) >= 50 ? 1 : 0);
    const uint64_t whole = cents / 100;
    const uint64_t frac = cents % 100;

    QString digits = whole == 0 && !zeroBeforePoint ? QString() : QString::number(whole);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    QString out;
    if (negative && cents != 0)
        out += QLatin1Char('-');
    out += QLatin1Char('$') + digits + QLatin1Char('.') + QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
    return out;
}
} // namespace

QString formatMaskMoney(Currency amount)
{
    // The bare mask wrote "$.00": a customer reads that as a misprint.
    return format(amount, true);
}

QString formatMoney(Currency amount)
{
    return format(amount, true);
}

std::optional<Currency> parseAmount(QStringView text, const QLocale &locale)
{
    const QString decimal = locale.decimalPoint();
    QString group = locale.groupSeparator();
    const QString minus = locale.negativeSign();
    // A lone separator that cannot group thousands ("100.50" where the point groups) is
    // the decimal mark: the numeric keypad sends a point whatever the locale.
    QString typed;
    if (!group.isEmpty() && !text.contains(decimal) && text.count(group) == 1) {
        const qsizetype at = text.indexOf(group);
        qsizetype digits = 0;
        for (qsizetype i = at + group.size(); i < text.size() && text[i].isDigit(); ++i)
            ++digits;
        if (digits != 3) {
            typed = text.toString();
            typed.replace(at, group.size(), decimal);
            text = typed;
        }
    }
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QStringView rest = text.mid(i);
        if (rest.startsWith(decimal)) {
            plain += QLatin1Char('.');
            i += decimal.size();
        } else if (!group.isEmpty() && rest.startsWith(group)) {
            i += group.size();
        } else if (!minus.isEmpty() && rest.startsWith(minus)) {
            plain += QLatin1Char('-');
            i += minus.size();
        } else if (text[i].isSpace()) {
            ++i; // locales that group with a blank also print no-break spaces
        } else {
            plain += text[i];
            ++i;
        }
    }
    return Currency::fromString(plain);
}

} // namespace qv
