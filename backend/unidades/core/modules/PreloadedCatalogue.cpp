/*
 * Looks a scanned code up in a remote catalogue and turns the reply into values ready to insert.
 * postSearch checks the scheme, then post sends the form through the function table from
 * curlLibrary and returns the raw body, which parseReply turns into Items by position. codeFits
 * and fitItem hold values to their column lengths before productInsert and priceInsert build
 * statements; the caller runs these, the product first, because the price row needs its id. A
 * failed request comes out as ServiceError, an unusable reply as an empty optional.
 */
#include "core/modules/PreloadedCatalogue.h"

#include "core/modules/JsonNesting.h"
#include "Curl.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace qv::catalogue {

namespace {

constexpr const char *UserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                  "Chrome/60.0.3112.113 Safari/537.36";

// libcurl may call this several times for one reply, so each piece is appended. Returning anything
// but the number of bytes received would make libcurl abort the transfer.
size_t collect(char *data, size_t size, size_t n, void *out)
{
    static_cast<QByteArray *>(out)->append(data, qsizetype(size * n));
    return size * n;
}

QByteArray post(const ServiceAddress &address, const QString &code, const char *protocols)
{
    QString missing;
    const QvOnDemand::Curl *lib = QvOnDemand::curlLibrary(&missing);
    if (!lib)
        throw ServiceError(missing.toStdString());
    // The handle and the form are owned here, so every throw below frees them; the form, declared
    // later, goes first.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(lib->easy_init(), lib->easy_cleanup);
    if (!curl)
        throw ServiceError("curl_easy_init");
    CURL *c = curl.get();
    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> form(lib->mime_init(c), lib->mime_free);
    const QByteArray search = code.trimmed().toUtf8();
    // curl_mime_data copies the bytes it is given, so a temporary value may die as soon as the
    // lambda returns.
    auto field = [&](const char *name, const QByteArray &value) {
        curl_mimepart *part = lib->mime_addpart(form.get());
        lib->mime_name(part, name);
        lib->mime_data(part, value.constData(), size_t(value.size()));
    };
    field("tipo", "0");
    field("strsearch", search);
    field("strdesc", QByteArray());

    QString base = address.baseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QByteArray url = (base + QLatin1String(SearchPath)).toUtf8();
    const QByteArray ca = address.caFile.toUtf8();
    QByteArray body;
    char error[CURL_ERROR_SIZE] = {};
    lib->easy_setopt(c, CURLOPT_URL, url.constData());
    lib->easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
    lib->easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    lib->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    lib->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        lib->easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    lib->easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(address.connectTimeoutMs));
    lib->easy_setopt(c, CURLOPT_TIMEOUT_MS, long(address.timeoutMs));
    // Timeouts must not rely on signals, which are unsuitable in a program with several threads.
    lib->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(c, CURLOPT_USERAGENT, UserAgent);
    lib->easy_setopt(c, CURLOPT_MIMEPOST, form.get());
    lib->easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    lib->easy_setopt(c, CURLOPT_WRITEDATA, &body);
    lib->easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    const CURLcode rc = lib->easy_perform(c);
    // The buffer holds the detailed reason, but libcurl can leave it empty; the general text for
    // the code is used then.
    if (rc != CURLE_OK)
        throw ServiceError(error[0] ? error : lib->easy_strerror(rc));
    long status = 0;
    lib->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // libcurl counts a 404 or 500 as a successful transfer, so the status needs a check of its
    // own.
    if (status < 200 || status >= 300)
        throw ServiceError("HTTP " + std::to_string(status));
    return body;
}

// Numbers, booleans and null become their JSON text, so 12 gives "12" and null gives "null".
// Quotes inside a string go too: 1/2" becomes 1/2.
QString pairText(const nlohmann::ordered_json &value)
{
    QString s = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                  : QString::fromStdString(value.dump());
    return s.remove(QLatin1Char('"'));
}

} // namespace

QByteArray postSearch(const ServiceAddress &address, const QString &code)
{
    if (!address.baseUrl.trimmed().startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        throw ServiceError("the catalogue service must be reached over https");
    return post(address, code, "https");
}

std::optional<std::vector<Item>> parseReply(const QByteArray &body)
{
    if (!jsonNestedWithin(body, ListReplyDepth))
        return std::nullopt;
    // The ordered type keeps members as the reply lists them. The default type sorts them by key,
    // and the positions read below would then point at other values.
    nlohmann::ordered_json j;
    try {
        j = nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size());
    } catch (const nlohmann::json::exception &) {
        return std::nullopt;
    }
    if (!j.is_array())
        return std::nullopt;
    std::vector<Item> items;
    for (const auto &obj : j) {
        // The highest position read is 7, so an object needs at least 8 members. An empty array
        // still gives a list, an empty one, which differs from the empty optional of a bad reply.
        if (!obj.is_object() || obj.size() < 8)
            continue;
        std::vector<QString> pairs;
        for (const auto &[key, value] : obj.items())
            pairs.push_back(pairText(value));
        items.push_back({pairs[1], pairs[3], pairs[6].toUpper().trimmed(), pairs[7]});
    }
    return items;
}

bool codeFits(const QString &code)
{
    const QString c = code.trimmed();
    return !c.isEmpty() && c.size() <= CodeLength;
}

// Keys are refused, not cut, as a shortened key would be another key; on refusal the item is left
// unchanged.
bool fitItem(Item &item)
{
    if (item.productKey.size() > ProductKeyLength || item.unitKey.size() > 20)
        return false;
    item.description.truncate(DescriptionLength);
    item.category.truncate(CategoryLength);
    return true;
}

// The one code fills code, barcode and code_ex, which is why codeFits measures against the
// shortest. The values must keep the order of the placeholders. b_price_venta_fijo is 1, so
// recalculatePrices passes over the product and its entered price stays.
SqlStatement productInsert(const NewProduct &p)
{
    const QString code = p.code.trimmed();
    return {QStringLiteral(
                "insert into products (id_class, id_brand, id_cat, id_group1, id_group2, id_unit, id_prov, code, "
                "barcode, code_ex, desc_short, desc_long, price_cost, inv_min, inv_max, inv_qty, f_virtual, "
                "f_is_kit, f_is_weighted, f_custom_prices, f_price_volatile, f_desc_volatile, com_perc, id_tax, "
                "id_moneda, clv_productosat, b_tallas_colores, b_sendonline, b_online, b_price_venta_fijo, "
                "price_costo_previo, date_update_costo, b_seriealize, b_relation, presentacion) "
                "values (0, ?, ?, 0, 0, ?, ?, ?, ?, ?, ?, '', 0, 10, 100, 0, 1, 0, 0, 1, 0, 0, 0, ?, 1, ?, 1, 0, 0, "
                "1, 0, current_date, 0, 0, 1)"),
            {p.brandId, p.categoryId, p.unitId, p.supplierId, code, code, code, p.item.description, p.taxId,
             p.item.productKey}};
}

SqlStatement priceInsert(int productId, const QString &price)
{
    return {QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, percent, price, is_main) "
                           "values (?, -1, ?, 0, ?, 1)"),
            {productId, QStringLiteral("PRECIO PÚBLICO"), price}};
}

} // namespace qv::catalogue
