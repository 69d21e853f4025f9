/*
 * Holds the tip dialog's tender list, percentage arithmetic and save check as free functions, so
 * they keep no state from the dialog.
 */
#include "sales/tip/TipEditor.h"

namespace qv::tip {

const QStringList &tenderNames()
{
    // The dialog stores the chosen position as the tender code, so reordering these names changes
    // what gets recorded.
    static const QStringList names{QStringLiteral("Efectivo"),          QStringLiteral("Tarjeta de crédito"),
                                   QStringLiteral("Tarjeta de débito"), QStringLiteral("Cheque"),
                                   QStringLiteral("Vales"),             QStringLiteral("Transferencia")};
    return names;
}

Currency tipForPercent(Currency total, int percent)
{
    return Currency::fromDouble(total.toDouble() * (double(percent) / 100.0));
}

int stepUp(int percent) { return percent < 100 ? percent + 1 : percent; }

int stepDown(int percent) { return percent > 0 ? percent - 1 : percent; }

bool tipCanBeSaved(Currency amount, const QString &text)
{
    return amount > Currency() && !text.trimmed().isEmpty();
}

} // namespace qv::tip
