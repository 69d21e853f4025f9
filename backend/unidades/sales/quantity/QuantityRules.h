#pragma once
// Rules of the quantity dialogs: TfrmQty ("Editor de cantidad"), TfrmCatidadCovert
// (amount or weight at a unit price) and Tfrmpesoproducto (the scale's reading).
//
// Every quantity typed must be above 0, Enter included: a line of quantity 0
// later divides by zero in its tax rows. Only where TfrmQty asks for a percentage
// (its "% Global" box shown) is 0 accepted, meaning no discount. No widget header.

#include "core/money/Currency.h"

#include <QString>
#include <optional>

namespace qv::quantity {

inline const QString ZeroQuantity = QStringLiteral("La cantidad no puede tener valor CERO.");
inline const QString ZeroAmount = QStringLiteral("El monto no puede tener valor CERO.");
inline const QString NoWeight = QStringLiteral("No se ha capturado el peso.");
inline const QString WeightNotNumber = QStringLiteral("El peso leído no es un número: ");
inline const QString ScaleNotConnected = QStringLiteral("No se pudo conectar a la balanza.");

// TfrmQty's Tag: 10 number only, 1 a line's quantity, other values a new quantity.
enum QtyTag { NewQuantity = 0, EditLine = 1, NumberOnly = 10 };

bool quantityAccepted(double value, bool percentage);

// Whether TfrmQty shows its notes panel when it opens. While the "% Global" box
// is shown the panel keeps the state it has.
struct NotesSettings {
    bool notesWithQuantity = false; // CONFIG.B_SHOWNOTASQTY
    bool oneLinePerUnit = false;    // one working-copy line per unit
};
bool showNotesPanel(int tag, bool percentageShown, bool panelShownNow, const NotesSettings &settings);

// The quantity an amount buys at a unit price; empty when the price is not above
// 0, and the quantity is then left as typed.
std::optional<double> quantityForAmount(Currency amount, double unitPrice);

// "Guardar F1" of TfrmCatidadCovert: empty when both are above 0, else the message.
QString convertRefusal(double qty, Currency amount);

// The weight window's OK: the weight, or the message that keeps the window open.
struct WeightCheck {
    std::optional<double> weight;
    QString message;
};
WeightCheck weightFromScale(const QString &reading, int restar);

} // namespace qv::quantity
