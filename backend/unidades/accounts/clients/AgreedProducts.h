#pragma once
// The products a client buys at agreed prices (CAT_CLIENTS_PRODS), as
// TfrmAdminProductosRelacion lists and saves them, without widgets.
//
// The list is saved whole: the client's rows are deleted and the list written
// again, in one transaction, so a failure keeps the stored list as it was, and
// only while the stored rows are those the window loaded: another till's list
// saved meanwhile is not written over. With
// the cloud module on, every listed product is marked changed for the product
// upload (B_SENDONLINE 1 becomes 2; 0 and 2 stay), so the agreed prices travel
// with it.

#include "core/db/ReadCheck.h"
#include "core/money/Currency.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

class TdmData;

namespace qv::acct {

struct AgreedProduct {
    int idCliente = 0;
    int idUnidad = 0;
    int idProducto = 0;
    Currency precioNeto;
    double qtySugerido = 1;
    Currency precioCosto;
    QString descShort;
    int seq = 0;
    int bActivate = 1;
};

// The client's list in its order. Throws qv::DbError.
std::vector<AgreedProduct> loadAgreedProducts(const QSqlDatabase &db, int idCliente);

// A product's row for the list: its unit, and cost and price of its main price
// row with tax (added unless the settings say the stored prices include it),
// rounded to two decimals; nullopt when the product has no main price.
std::optional<AgreedProduct> agreedProductFor(const QSqlDatabase &db, int idCliente, int idProducto,
                                              const QString &desc);

// The client's stored rows as the window loads them, for its save to state. Throws qv::DbError.
ReadCheck agreedProductsAsLoaded(const QSqlDatabase &db, int idCliente);

// "Guardar" over the rows `loaded` states; a failure carries the error.
CheckedSave saveAgreedProducts(TdmData &dm, int idCliente, const std::vector<AgreedProduct> &rows, bool cloudModule,
                               const ReadCheck &loaded);

} // namespace qv::acct
