#pragma once
// The product list of the main window, said without widgets: its query
// parameters, the statements of its actions, the delete with its cloud rule and
// the colour of a row by its next lot expiry.
//
// - Every statement binds its values; a product's delete is one transaction of six
//   statements (its prices, price modifiers, sizes, kit parts, promotion relations
//   and the product; taxes, serials, models and lots stay) and its audit row and
//   message follow only a commit.
// - A product that is a component of a kit is not deleted: the kit would lose a
//   part without a word.
// - A published product (B_ONLINE 1, upload state 1 or 2) is deleted in the cloud
//   first when the cloud module is on. A single delete goes on when the cloud
//   cannot be reached; one the service refuses stays. A multiple delete needs the
//   cloud reachable and skips a row the service refuses.

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

#include "core/db/SqlScript.h"

#include <functional>
#include <optional>

class TdmData;

namespace qv::mainwin {

// The arguments of TdmData::load_viewproductos the list was last opened with.
struct ProductListQuery {
    bool active = true;
    int idProv = 0;
    int idCat = 0;
    QString desc, notes, code, barcode;
    bool panel = false; // the search box: any of the texts contained

    static ProductListQuery search(bool active, const QString &text);
    // Reopens the list with these arguments.
    void open(TdmData &dm) const;
};

// One selected row of the list.
struct ProductRow {
    int id = 0;
    int online = 0;     // B_ONLINE
    int sendOnline = 0; // B_SENDONLINE
    QString desc;       // DESC_SHORT
};

// "Desactivar" in the active list (mode 1) sets 0, "Activar" in the inactive one 1.
qv::SqlScript statusScript(const QList<ProductRow> &rows, int mode);
// "Virtualizar " (1) / "No virtualizar" (0): a published product's upload state
// moves from 0 to 0 and from 1 to 2, so it is sent again.
qv::SqlScript virtualScript(const QList<ProductRow> &rows, int value);

// The ticked fields of the bulk editor; a field left out is not changed.
struct BulkEdit {
    std::optional<int> prov, brand, cat, group1, group2, unit, tax, moneda;
    std::optional<QString> claveSat;
    std::optional<int> online, customPrices, fixedPrice;
    bool empty() const;
};
qv::SqlStatement bulkEditStatement(const BulkEdit &edit, int productId);

// Whether the product is a part of some kit.
bool isKitComponent(TdmData &dm, int productId);

// The cloud as the delete sees it.
struct ProductCloud {
    bool moduleOn = false;
    std::function<bool()> reachable;
    std::function<bool(int id)> deleteProduct; // kind 1; true only when acknowledged
    std::function<bool(int id)> uploadProduct; // the one-product upload
    // The wait window around the cloud calls (shown with a text, hidden with "").
    std::function<void(const QString &)> wait;
};
// A ProductCloud over the cloud unit's calls and the main data module's switch.
ProductCloud productCloud(TdmData &dm);

// "Eliminar" over the selected rows, with its confirmations and messages; the
// number of products deleted.
int deleteProducts(TdmData &dm, const QList<ProductRow> &rows, const ProductCloud &cloud);

// The price panel's rows of one product (the value bound): PRECIO_FINAL is the
// stored price when sale prices include tax, else the price plus its tax, to the cent.
qv::SqlStatement priceListQuery();

// The colours of a row whose next lot expires on `expiry` when today is `today`.
struct RowColours {
    QColor background;
    QColor text;
};
std::optional<RowColours> expiryColours(const QVariant &expiry, const QVariant &today);

} // namespace qv::mainwin
