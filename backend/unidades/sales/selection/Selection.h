#pragma once
// Rules of the small selection dialogs other windows open to ask one thing:
// which size and colour of a product, which extra printers, how many units,
// which unpaid lines of a note, which lot, which ingredients, and how far an
// invoice cancellation reaches. Reads bind their values; the lot changes run
// in one transaction each. No widget header.

#include "core/money/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

class TdmData;

namespace qv::selection {

// ---- Size and colour picker (TfrmSelectTallasColores) ------------------
struct SizeRow {
    int id = 0;
    QString clave, color, tallas;
    Currency retail, wholesale;
    double stock = 0;
};
std::vector<SizeRow> sizeRows(const QSqlDatabase &main, int product);

struct SizeChoice {
    QString refusal; // empty: chosen
    int FIDT = 0;
    double FQty = 0;
    Currency Fprice;
    QString FDesc, FColor_, FTallas_;
};
// `wholesale`: "Precio al Mayoreo". Stock is rounded to a whole number, halves to even.
SizeChoice chooseSize(const SizeRow &row, bool wholesale, bool isService, bool skipStockCheck);

// ---- Printer picker (Tfrmselectprinter) ---------------------------------
QStringList activeOtherPrinters(const QSqlDatabase &local);

// ---- Quantity dialog (TfrmQtyreturn) ------------------------------------
QString quantityRefusal(int tag, double qty, double limit);

// ---- Unpaid-lines picker (TfrmSelectdetailDocs) -------------------------
struct UnpaidLine {
    int id_parts = 0;
    double qty = 0;
    QString desc_;
    Currency unitario;
    double qty_payment = 0, qty_activos = 0, qty_x_pagar = 0;
    QString unidad;
};
std::vector<UnpaidLine> unpaidLines(const QSqlDatabase &main, int document);
// suma_reg: chosen quantities times unit prices, lines with something chosen.
Currency chosenTotal(const std::vector<UnpaidLine> &lines);
QString unpaidRefusal(Currency total, Currency balance);
// The columns of TdmDatalocal::memDetalles, in order.
QStringList unpaidLineFields();
QVariantList unpaidLineValues(const UnpaidLine &line);

// ---- Lot picker (Tfrmlistalotesptv) --------------------------------------
struct LotRow {
    int id = 0, entrada = 0;
    QDate captura;
    double qty = 0;
    QDate caducidad;
    QString noLote, proveedor;
    Currency costo, venta;
    int idProveedor = 0, bCaducidad = 0;
};
std::vector<LotRow> lotRows(const QSqlDatabase &main, int product);
struct LotSummary {
    double FqtyP = 0, FqtyL = 0, FqtyD = 0;
};
LotSummary lotSummary(const QSqlDatabase &main, int product);
// "&Guardar": `lotStock` is the lot's stock in the main database, `inSale` what
// the sale working copy holds of it already.
QString lotRefusal(bool anyLots, double lotQty, double needed, double lotStock, double inSale);
// "Ajustar lote seleccionado": the lot gains the difference.
bool adjustLot(TdmData &dm, int lotId, double difference);
// "Guardar cambios.": the lot's stock and sale price, and the product's stock
// recounted from its lots, in one transaction.
bool saveLotChanges(TdmData &dm, int lotId, int product, double qty, Currency salePrice);

// ---- Ingredients picker (Tfrmlistaingredientes) -------------------------
struct Ingredient {
    int id = 0;
    bool ticked = false;
    QString name;
    double qty = 0;
};
// Tag 0: every ingredient; tag 1: services and products with stock left after
// the sale working copy's lines and kit parts, of the category.
std::vector<Ingredient> ingredientRows(const QSqlDatabase &main, int tag, int category);
// The refusal, empty when accepted; `combined` gets the ticked names joined by " + ".
QString ingredientRefusal(const std::vector<Ingredient> &rows, int maxCount, QString &combined);

// ---- Invoice cancellation options (Tfrmdialogcancelbill) ----------------
QString cancelBillRefusal(bool cancelNotes);

} // namespace qv::selection
