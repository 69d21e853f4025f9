#pragma once
// Rules of TfrmBillModulo, the billing module: an invoice written straight from
// products in the terminal's working copy (`parts`, `parts_impuestos`), with no
// sales document behind it and no stock moved.
//
// The module's rounding digit is six decimals while products carry several taxes
// or "Precisión" is on, two otherwise. It is put into TdmData::FNO_DIGITS only for
// the time of one of the module's own computations (DigitosModulo) and restored on
// every way out, so other screens never inherit it.
//
// Totals are computed the way the invoice XML computes them, in exact six-place
// decimals: each line's net amount and tax rounded half to even to the digit; the
// tax summed per rate and rounded half to even to cents; the subtotal rounded half
// away from zero to cents. A discount on a line is the invoice's discount, so the
// total is subtotal - discount + tax, the figure the XML carries. Every value is
// bound; the search text too.
#include "cfdi/Decimal6.h"
#include "core/money/Currency.h"
#include "sales/editor/DocEditor.h"
#include "sales/workingcopy/LineDialogs.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

class TdmData;

namespace qv::billing {

// -6 with several taxes per product or "Precisión" on, else -2.
int digitoModulo(bool multiImpuesto, bool precision);

// Puts `value` into the rounding digit for a scope and restores the previous one.
class DigitosModulo {
public:
    DigitosModulo(int &digit, int value) : m_digit(digit), m_saved(digit) { m_digit = value; }
    ~DigitosModulo() { m_digit = m_saved; }
    DigitosModulo(const DigitosModulo &) = delete;
    DigitosModulo &operator=(const DigitosModulo &) = delete;

private:
    int &m_digit;
    int m_saved;
};

// One row of the tax summary (memTraslado).
struct FilaResumen {
    QString clave, factor, tasa_cuota; // tasa_cuota "-1" for the exempt row
    cfdi::Dec6 base, sumaIva;
};

struct Totales {
    Currency sub;          // FSumSubTotalNeto, FTSub
    Currency descuento;    // the lines' discounts, to cents
    Currency tax;          // FTTax
    Currency total;        // FTTotal
    std::vector<FilaResumen> memTraslado;
};
// calculando_totales over the working copy at rounding digit `digit`.
Totales calculando_totales(const QSqlDatabase &local, bool multiImpuesto, int digit);

// Insertlocal: adds product `productId` with `qty`, or raises its line. False after
// the message of the check that failed, or when the price-level picker was
// cancelled. The line's seq in `seq`. Runs at the module's digit `digit`.
bool Insertlocal(TdmData &dm, int productId, double qty, bool multiImpuesto, int digit,
                 const std::function<bool(sales::ChosenPrice &)> &priceLevel, int *seq = nullptr);

// The quantity dialog's new quantity (no stock check); false when there is no such line.
bool cambiarCantidad(int seq, double qty, bool multiImpuesto, int digit);
// The plus and minus keys: one more when stock allows, one less never below 1.
bool teclaCantidad(int seq, bool plus, bool multiImpuesto, int digit);
// "Ajustar montos": the line's unit price with tax becomes `unitario`; its discount goes.
bool ajustarMontos(int seq, Currency unitario, bool multiImpuesto, int digit);
// "Modificar": the line editor's price and texts over the line's discount.
bool modificarLinea(int seq, const editor::ConceptEdit &e, bool multiImpuesto, int digit);
// Editproducto: the description, notes, SAT key (bClave) and tax object (index above
// 0) written back to the product, every value bound; false after the script's message.
bool Editproducto(TdmData &dm, int nID, const QString &strDesc, const QString &strNotas, bool bClave,
                  const QString &strClaveSat, int nIndexObj, const QString &strObj);
// "Eliminar": the line with its parts and tax rows.
bool eliminarLinea(int seq);

// A line of the grid "tvPartsAddS".
struct LineaFactura {
    int seq = 0, id = 0;
    double qty = 0;
    QString desc;
    Currency price, tax, total, precioReal, importeNeto, taxNeto, descIndividual;
    double percDesc = 0;
};
std::vector<LineaFactura> lineasFactura(const QSqlDatabase &local);

// The CFDI uses (id, key) of sat_cat_usocfdi, in id order.
std::vector<editor::IdName> usosCfdi(const QSqlDatabase &main);

} // namespace qv::billing
