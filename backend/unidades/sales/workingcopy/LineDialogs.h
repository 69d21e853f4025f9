#pragma once
// The windows that adding a product may open, as the services call them: the
// open-price dialog, the price-level picker, the lot list, the size picker,
// the promotion window, the pending-entries window, the product picker and the
// pickers of ingredients, components and customised kit slots.
//
// The sales windows fill these (installLineDialogs in sales/editor/ui); windows
// of other units are reached through SalesSeams and copied in here by the same
// installer. Each returns false when cancelled; an unset member reads as
// cancelled. Tests set their own.

#include "core/money/Currency.h"
#include "sales/workingcopy/SaleLine.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace qv::sales {

struct OpenPrice {      // TfrmeditComunprd
    QString desc;
    double qty = 1;
    Currency price;     // taxes included
};
struct ChosenPrice {    // TfrmListprice
    int productId = 0;
    int tag = 0;        // 245: prices of a lot
    Currency costOriginal, costLote;
    Currency price;
    QString name;
    int pdef = 0, bConcat = 0, validateQty = 0, renta = 0;
    Currency valueInc;
};
struct ExtraPrice {     // TfrmProductEditorEx asking an open price
    QString desc;
    Currency price;
    bool taxIncluded = false;
};
struct LotChoice {      // the lot list
    int productId = 0;
    double qty = 0;
    QString title;
    QDate date;
    QString lote, dateText;
    int idLote = 0;
    Currency venta, costo;
    int idProveedor = 0;
};
struct SizeChoice {     // the size picker
    int productId = 0;
    bool isVirtual = false;
    double qty = 0;     // stock of the size
    int idTalla = 0;
    QString desc;
    Currency price;
    bool anyStock = false; // a size with no stock may be chosen too (a quotation or an order)
};
struct PromoChoice {    // the promotion window
    int productId = 0;
    QString desc;
    double qty = 0;     // in and out
    int sold = 0;       // product actually sold
};
struct PendingChoice {  // a supplier's pending entries
    int productId = 0;
    double qty = 0;     // in and out
    int idProv = 0;
    double qtyInv = 0;
};
struct PickedProduct {  // TfrmSelectProductEx2 in pick mode
    QString text;
    double qty = 1;     // in and out
    int id = 0;
    QString notes;
};

struct LineDialogs {
    std::function<bool(OpenPrice &)> openPrice;
    std::function<bool(ChosenPrice &)> priceLevel;
    std::function<bool(ExtraPrice &)> extraPrice;
    std::function<bool(LotChoice &)> pickLot;
    std::function<bool(SizeChoice &)> pickSize;
    std::function<bool(PromoChoice &)> promotion;
    std::function<bool(PendingChoice &)> pendingEntry;
    std::function<bool(PickedProduct &)> pickProduct;
    PartsDialogs parts;
};

// The dialogs of this process (main thread).
LineDialogs &lineDialogs();

// The price a product sells at when it has no open price: the price-level
// picker when the user may choose levels at sale (privilege bit 21) and the
// product has several prices, else its main price plus the increment of the
// current time, or its only price when the main one is not positive. nullopt
// when the picker was cancelled; `chosen.productId` is set when it chose.
std::optional<Currency> listPrice(const SaleProduct &p, const LineDialogs &dlg, ChosenPrice &chosen);
// The open price of product p in the additional-data editor: the description,
// price and tax-included box it gives; false when cancelled.
bool askExtraPrice(const LineDialogs &dlg, const SaleProduct &p, QString &desc, Currency &price, bool &taxIncluded);
// "No se encontró un precio de venta ..." and the internal error of a negative price, for product p.
QString noPriceText(const SaleProduct &p);
QString negativePriceText(const SaleProduct &p);

} // namespace qv::sales
