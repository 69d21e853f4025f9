/*
 * Sends one POST through a libcurl loaded at run time and gathers the answer in the caller's
 * `reply`. Each exit goes through `fail` or returns true, so the reason text and the false result
 * stay together. The handle and the header list belong to smart pointers, which release them on
 * whichever return is taken.
 */
#include "cloud/mail/Https.h"

#include "cloud/mail/MailSettings.h"
#include "Curl.h"

#include <QFile>

#include <memory>

namespace qv::cloud::mail {

namespace {
// libcurl may call this several times for one answer, so the pieces are appended. Returning any
// other count than the bytes received would make it abort the transfer.
size_t collect(char *data, size_t size, size_t n, void *out)
{
    static_cast<QByteArray *>(out)->append(data, qsizetype(size * n));
    return size * n;
}
} // namespace

bool httpsPost(const QString &url, const QByteArray &body, const QByteArray &contentType,
               const QList<QByteArray> &headers, QByteArray &reply, QString *error)
{
    reply.clear();
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // A blank provider host ends here too, before the library is loaded.
    if (!url.startsWith(QLatin1String("https://")))
        return fail(QStringLiteral("La dirección del proveedor de correo no está configurada."));
    QString missing;
    const QvOnDemand::Curl *lib = QvOnDemand::curlLibrary(&missing);
    if (!lib)
        return fail(missing);
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(lib->easy_init(), lib->easy_cleanup);
    if (!curl)
        return fail(QStringLiteral("curl_easy_init"));
    CURL *c = curl.get();
    const MailSettings settings = MailSettings::load();
    curl_slist *list = lib->slist_append(nullptr, ("Content-Type: " + contentType).constData());
    for (const QByteArray &h : headers)
        list = lib->slist_append(list, h.constData());
    // curl keeps only the pointer to the list, so `owned` must live until the request has run.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> owned(list, lib->slist_free_all);
    const QByteArray address = url.toUtf8();
    const QByteArray ca = QFile::encodeName(settings.caFile);
    char message[CURL_ERROR_SIZE] = {};
    lib->easy_setopt(c, CURLOPT_URL, address.constData());
    lib->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    lib->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    lib->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    lib->easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!ca.isEmpty())
        lib->easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    lib->easy_setopt(c, CURLOPT_TIMEOUT_MS, long(settings.timeoutMs));
    lib->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(c, CURLOPT_HTTPHEADER, list);
    // The body is not copied either; the explicit size lets it hold zero bytes.
    lib->easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    lib->easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(body.size()));
    lib->easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    lib->easy_setopt(c, CURLOPT_WRITEDATA, &reply);
    lib->easy_setopt(c, CURLOPT_ERRORBUFFER, message);
    // `message` starts zeroed, so an empty one means curl gave no detail and the general text for
    // `rc` is used.
    const CURLcode rc = lib->easy_perform(c);
    if (rc != CURLE_OK)
        return fail(QString::fromUtf8(message[0] ? message : lib->easy_strerror(rc)));
    long status = 0;
    lib->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Redirects are not followed: a 302 fails as "HTTP 302".
    if (status < 200 || status >= 300)
        return fail(QStringLiteral("HTTP %1").arg(status));
    return true;
}

} // namespace qv::cloud::mail
