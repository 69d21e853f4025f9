#pragma once
// The lines of an inventory output (TfrmOutEditor), kept in the terminal's
// in_items until the main window saves them (OutputSave.h).
//
// Every line is priced the same way from the product's cost and its one tax (no
// cascade), each step a Currency rounded half to even to four decimals:
// price = cost / (1 + rate) when purchase costs include tax, else cost; tax =
// price x rate; price_orig = price + tax; total = qty x price_orig. A lot line is
// a line of its own and never merged; other lines of one product and size merge.
// Before the hand-over the lines are checked against the stock: a lot's lines
// against the lot, a product's other lines together against the product and a
// variant's lines together against the variant. No widget header.

#include "core/money/Currency.h"
#include "inventory/entries/EntryLines.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

namespace qv::inventory {

struct OutputPrice {
    Currency price, tax, priceOrig;
};
OutputPrice outputLinePrice(Currency cost, double taxPercent, bool costsIncludeTax);
// qty x amount, four decimals.
Currency timesQty(double qty, Currency amount);

// A product as the output editor reads it.
struct OutputProduct {
    int id = 0;
    Currency cost;
    QString desc, code, codeEx, barcode, claveProdSat, unitName, unitKey;
    double taxPercent = 0;
    bool hasSizes = false, isKit = false, isLot = false, isWeighted = false;
};
// By trimmed barcode or by id; nullopt when none.
std::optional<OutputProduct> outputProductByBarcode(const QSqlDatabase &main, const QString &barcode);
std::optional<OutputProduct> outputProductById(const QSqlDatabase &main, int id);

// A line of the product with the non-lot values; id 0 (given when inserted).
InItem outputLine(const OutputProduct &p, double qty, bool costsIncludeTax, int sizeId = 0,
                  const QString &sizeText = {});

// A lot the lot picker offers: what is left after this output's lines.
struct LotOffer {
    int id = 0;
    int entry = 0;
    QString number;
    QDate captured, expiry;
    double available = 0; // exitencia
    double qty = 0;       // "Entregar"
    int bCaducidad = 0;
    Currency precioCosto, precioVenta;
};
// validate_lotelocal: the quantity of the lot already in this output.
double quantityTakenFromLot(const QSqlDatabase &local, int lot);
// The product's lots in id order, less what the lines took; only those with something left.
std::vector<LotOffer> lotsOnOffer(const QSqlDatabase &main, const QSqlDatabase &local, int product);
// "Seleccionar F1": the first refusal, empty when the choice may be taken.
QString checkLotChoice(const std::vector<LotOffer> &lots);

// Appends a line per lot chosen above 0 from the product's base line; the count appended.
int appendLotLines(const QSqlDatabase &local, const InItem &base, const std::vector<LotOffer> &lots);
// Merges into the line of the same product (and size) or appends; true when merged.
bool addOrMergeLine(const QSqlDatabase &local, const InItem &line);

// The quantity a line edit asks the stock for: a lot line's lot total after the edit, else the new quantity.
double quantityToCheck(const QSqlDatabase &local, const InItem &line, double newQty);

// Step 6 of the hand-over: the first stock problem, empty when the lines fit.
QString outputStockProblem(const QSqlDatabase &main, const QSqlDatabase &local);

// A quantity of the cloud: a number, or a text with either decimal separator; nullopt when none.
std::optional<double> readQuantity(const QString &text);

} // namespace qv::inventory
