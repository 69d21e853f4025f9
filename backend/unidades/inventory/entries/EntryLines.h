#pragma once
// The staging lines of an inventory entry (terminal table in_items) and the
// rules of adding, grouping and editing them (TfrmInEditor's line capture).
//
// A line is read and written whole as InItem. Adding a product groups it with
// the line of the same product and size unless grouping is off or it is a lot
// product (every lot is a line of its own); a grouped line keeps its first
// cost, discount and averages. Line keys are the highest key + 1. Amounts go
// into SQL as bound decimal texts. No widget header.

#include "core/money/Currency.h"
#include "inventory/entries/EntryCosts.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace qv::inventory {

struct InItem {
    int id = 0;
    int id_prod = 0;
    double qty = 0;
    Currency price, price_orig, price_avg, total;
    double discount = 0;
    QString desc_short, code, code_ex, barcode;
    Currency tax;
    double qty_previo = 0, qty_last = 0;
    int b_talla = 0, id_talla = 0, B_RECIBIDO = 0;
    QString ClaveUnidad, Unidad, ClaveProdServ;
    int b_relation = 0, is_kit = 0, b_caducidad = 0, b_fechacad = 0;
    QDate dt_caducidad;
    QString strdt_caducidad, NO_LOTE;
    int b_pesado = 0, b_preciolote = 0, id_prov = 0;
    int id_lote = 0; // the lot an output line takes from
    Currency precio_costo, precio_venta;
    QString obs_;
    double costo_anteriorNeto = 0, costo_nuevo = 0;
    int b_updatecostprom = 0;
    double price_nuevo = 0, tax_nuevo = 0;
    // The product's cost when the line was added; the average weighs it, and
    // with b_costoleido the line's price is that cost, not one the user typed.
    std::optional<Currency> costo_leido;
    int b_costoleido = 0;
};

// TdmDatalocal::maxIDEntradas: the next line key.
int maxIDEntradas(const QSqlDatabase &local);
// TdmDatalocal::selectIDProdIn: the line of a product (and size when size > 0), 0 when none.
int selectIDProdIn(const QSqlDatabase &local, int product, int size);
// Every line in key order.
std::vector<InItem> readLines(const QSqlDatabase &local);
std::optional<InItem> readLine(const QSqlDatabase &local, int id);
void insertLine(const QSqlDatabase &local, const InItem &line);
// Rewrites every column of the line with key line.id.
void updateLine(const QSqlDatabase &local, const InItem &line);
// Deletes the lines in one local batch; false when the batch failed.
bool deleteLines(const QSqlDatabase &local, const QList<int> &ids);
// refrescar_total: the sum of the lines' totals.
Currency entryTotal(const QSqlDatabase &local);
// marcar_recibidos: every line received or not.
void markReceived(const QSqlDatabase &local, bool received);
void clearLines(const QSqlDatabase &local);

// A product as an entry reads it.
struct EntryProduct {
    int id = 0;
    QString code, code_ex, barcode, desc;
    Currency priceCost;
    double stock = 0;
    int taxId = 0;
    Currency rate;
    bool isKit = false, isWeighted = false, hasSizes = false, isLot = false;
    QString unitName;
};
// By trimmed barcode, else by that text as the product's code, or by id; nullopt when none.
std::optional<EntryProduct> productByBarcode(const QSqlDatabase &main, const QString &barcode);
std::optional<EntryProduct> productById(const QSqlDatabase &main, int id);

// validar_maximo's test: a row exists and stock + qty exceeds inv_max (a
// product without a maximum has 0 and so asks on any positive result).
bool exceedsMaximum(const QSqlDatabase &main, int product, double qty);

struct LotData {
    QString number;
    bool hasExpiry = false;
    QDate expiry;
    QString expiryText;
    bool ownPrices = false;
    int supplier = 0;
    Currency costWithTax; // the lot dialog's cost, as typed
    Currency salePrice;
};

struct AddRequest {
    Currency enteredCost; // FPriceCosto; 0 or below takes the product's cost
    double qty = 1;
    double discountPercent = 0;
    bool costsIncludeTax = false;
    bool noGroup = false;
    int received = 1;
    int sizeId = 0;
    QString sizeText;
    std::optional<LotData> lot;
};

enum class AddOutcome { Added, Grouped, RefusedMaximum };

// agregar_producto from step 5 on (the product found, weight, size and lot
// asked): splits the cost, then adds or groups. `confirmMaximum` is asked when
// the resulting stock exceeds the product's maximum; false adds nothing.
AddOutcome addProductLine(const QSqlDatabase &main, const QSqlDatabase &local, const EntryProduct &product,
                          const AddRequest &request, const std::function<bool()> &confirmMaximum);

// The quantity edit of a line: total, final stock, remarks and the averages
// at the product's rate.
void applyQuantityEdit(InItem &line, double qty, const QString &obs, Currency rate);

// The cost editor's result applied to a line.
struct CostEdit {
    Currency value;        // FcurValue
    bool valueIncludesTax = false;
    QString desc;
    bool averagePanel = false;
    bool updateAverage = false;
    Currency priceNuevo, taxNuevo, costoNuevo;
};
void applyCostEdit(InItem &line, const CostEdit &edit, Currency rate);

} // namespace qv::inventory
