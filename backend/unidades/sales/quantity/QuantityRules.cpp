/*
 * Decides which quantities, amounts and scale readings the dialogs accept, without touching a
 * widget. A refusal comes back as false, an empty value or a message for the caller to show.
 */
#include "sales/quantity/QuantityRules.h"

#include "core/settings/SerialScale.h"

namespace qv::quantity {

bool quantityAccepted(double value, bool percentage)
{
    return percentage ? value >= 0 : value > 0;
}

bool showNotesPanel(int tag, bool percentageShown, bool panelShownNow, const NotesSettings &s)
{
    if (tag == NumberOnly)
        return false;
    if (percentageShown)
        return panelShownNow;
    if (tag == EditLine)
        return s.notesWithQuantity;
    // A new quantity needs both settings, while an edited line needs just the first.
    return s.notesWithQuantity && s.oneLinePerUnit;
}

std::optional<double> quantityForAmount(Currency amount, double unitPrice)
{
    // Written as a negation so that NaN is refused along with zero and negatives. An amount of 50
    // at a price of 20 gives 2.5.
    if (!(unitPrice > 0))
        return std::nullopt;
    return amount.toDouble() / unitPrice;
}

QString convertRefusal(double qty, Currency amount)
{
    if (!(qty > 0))
        return ZeroQuantity;
    if (amount <= Currency())
        return ZeroAmount;
    return {};
}

WeightCheck weightFromScale(const QString &reading, int restar)
{
    if (reading.trimmed().isEmpty())
        return {std::nullopt, NoWeight};
    if (const auto w = scale::weightFromReading(reading, restar))
        return *w > 0 ? WeightCheck{w, {}} : WeightCheck{std::nullopt, ZeroQuantity};
    return {std::nullopt, WeightNotNumber + reading.trimmed()};
}

} // namespace qv::quantity
