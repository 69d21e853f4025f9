/*
 * Turns an amount into Spanish words by cutting it into groups of three digits. AmountInWords
 * rounds to two decimals as text, hands the whole part to NumberInWords and appends the cents as
 * figures. NumberInWords splits millions, thousands and the rest, and has HundredsInWords spell
 * each group, which must lie in 0 to 999 to stay inside the word tables.
 */
#include "core/money/AmountInWords.h"

#include "core/money/Currency.h"

namespace {
const char *const kUnits[] = {"UN", "DOS", "TRES", "CUATRO", "CINCO", "SEIS", "SIETE", "OCHO",
                              "NUEVE", "DIEZ", "ONCE", "DOCE", "TRECE", "CATORCE", "QUINCE"};
const char *const kTens[] = {"DIECI", "VEINTI", "TREINTA", "CUARENTA", "CINCUENTA",
                             "SESENTA", "SETENTA", "OCHENTA", "NOVENTA"};
const char *const kHundreds[] = {"CIENTO", "DOSCIENTOS", "TRESCIENTOS", "CUATROCIENTOS", "QUINIENTOS",
                                 "SEISCIENTOS", "SETECIENTOS", "OCHOCIENTOS", "NOVECIENTOS"};
} // namespace

QString HundredsInWords(int n)
{
    if (n == 100)
        return QStringLiteral(" CIEN ");
    QString s;
    const int h = n / 100;
    if (h > 0)
        s += QLatin1String(kHundreds[h - 1]) + QLatin1Char(' ');
    const int r = n % 100;
    const int t = r / 10;
    const int u = r % 10;
    if (r == 20) {
        s += QStringLiteral(" VEINTE ");
    } else if (r > 15) {
        // Sixteen and up join a tens word and a unit: 16 gives DIECI and SEIS, 21 gives VEINTI and
        // UN. From thirty on a Y stands between them, as in TREINTA Y UN; 20 needs its own branch
        // because VEINTI is only a prefix.
        s += QLatin1Char(' ') + QLatin1String(kTens[t - 1]);
        if (t > 2 && u != 0)
            s += QStringLiteral(" Y ");
        if (u > 0)
            s += QLatin1String(kUnits[u - 1]);
    } else if (r >= 1) {
        s += QLatin1String(kUnits[r - 1]);
    }
    return s;
}

QString NumberInWords(int64_t n)
{
    QString s;
    if (n == 0)
        return QStringLiteral("CERO");
    if (n < 0)
        s = QStringLiteral("MENOS ");
    // The magnitude unsigned: the lowest int64_t has no positive counterpart.
    const uint64_t a = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
    if (a == 1)
        return s + QStringLiteral("UN");
    // The word tables stop at 999 millions; larger amounts are spelled in figures.
    if (a >= 1000000000)
        return s + QString::number(a);
    // At most 999 here, since larger amounts have already returned, so the group fits
    // HundredsInWords.
    const uint64_t m = a / 1000000;
    if (m == 1)
        s += QStringLiteral(" UN MILLON ");
    else if (m > 1)
        s += HundredsInWords(int(m)) + QStringLiteral(" MILLONES ");
    const uint64_t k = (a % 1000000) / 1000;
    if (k == 1)
        s += QStringLiteral(" MIL ");
    else if (k > 1)
        s += HundredsInWords(int(k)) + QStringLiteral(" MIL ");
    const uint64_t rest = a % 1000;
    if (rest > 0)
        s += HundredsInWords(int(rest));
    return s;
}

QString AmountInWords(int currency, double amount)
{
    // Rounding comes before the split so that cents can carry into the whole part: 1.999 becomes
    // 2.00 and reads DOS with 00/100.
    const QString fixed = qv::Currency::fromDouble(amount).toString(2);
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? fixed : fixed.left(dot);
    const QString cents = dot < 0 ? QString() : fixed.mid(dot + 1);
    QString s = QStringLiteral("SON ") + NumberInWords(whole.toLongLong());
    if (!cents.isEmpty()) {
        if (currency == 1)
            s += QStringLiteral(" PESOS ") + cents + QStringLiteral("/100 M.N.");
        else if (currency == 2)
            s += QStringLiteral(" DOLARES AMERICANOS ") + cents + QStringLiteral("/100 U.S.D.");
    }
    return s;
}
