#pragma once
// Rules of the document editor's options menu: the heading of a conversion,
// the ad-hoc product line, the dollar's exchange rate and cash put into or
// taken out of the till. Money is four-decimal Currency; "rounded" means to
// TdmData::FNO_DIGITS, half to even.

#include "core/db/SqlScript.h"
#include "core/money/Currency.h"
#include "sales/seams/SalesSeams.h"

#include <QSqlDatabase>
#include <QString>

namespace qv::parking {

// "CONVERTIR NOTA A FACTURA" for a note, "CONVERTIR COTIZACIÓN A NOTA" for a
// quotation, "CONVERTIR " for any other kind.
QString conversionHeading(int typeDocPrev);

struct SpeedLine {
    Currency price, tax, cost, total;
};
// Price and tax of the typed sale price: without tax when "Incluye impuestos"
// is checked; the cost carries the tax (percentage over 100) when it is not.
SpeedLine speedLine(const SpeedProduct &p, int roundDigit);
// Appends the ad-hoc product to the working copy as a line without product in
// this database (f_virtual 1); its seq.
int agregarProductoRapido(const SpeedProduct &p);

// "Modificar": the line of working id `id` at the new unit price with taxes
// `unit`: net and tax split by the product's tax (or its cascade), the
// discount removed, the quantity kept. False when the line is not there.
bool modificarPrecio(int id, Currency unit, bool multiTax);

// The rate of currency 2 (the dollar), 0 when it is not there.
Currency dollarRate(const QSqlDatabase &db);
SqlScript dollarRateScript(Currency rate);

// A cash entry (withdrawal false) or withdrawal of the logged user; the new
// movement's id, 0 when it was not written.
int insertCashMovement(QSqlDatabase db, int idUser, Currency amount, bool withdrawal);

} // namespace qv::parking
