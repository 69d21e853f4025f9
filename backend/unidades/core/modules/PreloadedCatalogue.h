#pragma once
// The search of a scanned code in the maker's preloaded product catalogue: a
// multipart POST to the installation's catalogue service (path
// "/login/serviceSearchProd"), answered with a JSON array of objects whose values
// are read by position. A product the cashier prices is inserted with its price.
//
// The service is reached over HTTPS only, with the peer's certificate and name
// verified, and with connect and total timeouts, so a scan never hangs the till.
// Every value inserted is bound and checked against its column's length first.

#include "core/db/SqlScript.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

namespace qv::catalogue {

struct ServiceAddress {
    QString baseUrl;   // "https://host[:port]"; the path is added here
    QString caFile;    // certificates to trust; blank is the system's store
    int connectTimeoutMs = 5000;
    int timeoutMs = 15000;
};

class ServiceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char *SearchPath = "/login/serviceSearchProd";

// Posts tipo "0", strsearch = the trimmed code, strdesc empty. The reply body;
// throws ServiceError when the address is not HTTPS or the request fails.
QByteArray postSearch(const ServiceAddress &address, const QString &code);

struct Item {
    QString description; // pair 1
    QString category;    // pair 3
    QString unitKey;     // pair 6, upper-cased and trimmed
    QString productKey;  // pair 7
};
// Empty for "null" or a reply that is not a JSON array; objects too short are left out.
std::optional<std::vector<Item>> parseReply(const QByteArray &body);

// Column lengths of what is inserted (PRODUCTS, CAT_CATS, CAT_UNITS).
inline constexpr int CodeLength = 25; // CODE_EX, the shortest of code, barcode and code_ex
inline constexpr int DescriptionLength = 200;
inline constexpr int CategoryLength = 30;
inline constexpr int ProductKeyLength = 15;

// True when the scanned code fits every code column.
bool codeFits(const QString &code);
// False when a key is too long for its column; the description and category are cut to fit.
bool fitItem(Item &item);

struct NewProduct {
    QString code;
    Item item;
    int brandId = 0, categoryId = 0, supplierId = 0, unitId = 0, taxId = 0;
};
// The INSERT of the product (for insertReturning with key ID).
SqlStatement productInsert(const NewProduct &p);
// Its public price row.
SqlStatement priceInsert(int productId, const QString &price);

} // namespace qv::catalogue
