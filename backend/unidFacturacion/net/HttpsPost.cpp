/*
 * Sends one POST through a libcurl loaded at run time and reports the outcome in an HttpsReply
 * instead of throwing. Transport failures appear in curlCode and error; an HTTP error status such
 * as 500 still counts as answered, so callers must also check status.
 */
#include "net/HttpsPost.h"

#include "Curl.h"

namespace qv::cfdi {

namespace {

// Appends a piece of the answer, which may come in several calls. Returning another count than the
// one received would make libcurl abort the transfer.
size_t collect(char *data, size_t size, size_t n, void *out)
{
    static_cast<QByteArray *>(out)->append(data, qsizetype(size * n));
    return size * n;
}

} // namespace

HttpsReply httpsPost(const HttpsRequest &request, const AjustesTimbrado &ajustes)
{
    HttpsReply reply;
    const QvOnDemand::Curl *lib = QvOnDemand::curlLibrary(&reply.error);
    CURL *c = lib ? lib->easy_init() : nullptr;
    // Covers both a library that did not load, whose text is already in reply.error, and a handle
    // that could not be created.
    if (!c) {
        reply.curlCode = int(CURLE_FAILED_INIT);
        if (lib)
            reply.error = QString::fromUtf8(lib->easy_strerror(CURLE_FAILED_INIT));
        return reply;
    }
    curl_slist *list = nullptr;
    for (const QString &h : request.headers)
        list = lib->slist_append(list, h.toUtf8().constData());
    char error[CURL_ERROR_SIZE] = {};
    const QByteArray url = request.url.toUtf8();
    const QByteArray ca = ajustes.caFile.toUtf8();
    const QByteArray user = request.user.toUtf8();
    const QByteArray password = request.password.toUtf8();
    lib->easy_setopt(c, CURLOPT_URL, url.constData());
    lib->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    lib->easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    lib->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    lib->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        lib->easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    lib->easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(ajustes.connectTimeoutMs));
    lib->easy_setopt(c, CURLOPT_TIMEOUT_MS, long(ajustes.timeoutMs));
    lib->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(c, CURLOPT_USERAGENT, "Mozilla/5.0");
    if (!user.isEmpty()) {
        lib->easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        lib->easy_setopt(c, CURLOPT_USERNAME, user.constData());
        lib->easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    lib->easy_setopt(c, CURLOPT_HTTPHEADER, list);
    lib->easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl does not copy this buffer, so request.body must live until easy_perform returns. The
    // explicit size keeps bodies with zero bytes whole.
    lib->easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
    lib->easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    lib->easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    lib->easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);
    lib->easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    const CURLcode rc = lib->easy_perform(c);
    lib->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
    long requestBytes = 0;
    lib->easy_getinfo(c, CURLINFO_REQUEST_SIZE, &requestBytes);
    reply.sent = requestBytes > 0;
    lib->slist_free_all(list);
    lib->easy_cleanup(c);
    reply.curlCode = int(rc);
    // The buffer was zeroed beforehand; when libcurl leaves it empty, the generic text for the
    // code is used.
    if (rc != CURLE_OK)
        reply.error = QString::fromUtf8(error[0] ? error : lib->easy_strerror(rc));
    return reply;
}

} // namespace qv::cfdi
