/*
 * Builds, signs and posts the multipart forms of the cloud service and reads its replies. A caller
 * reads the branch key and a service address from the database, takes an envelope, adds its fields
 * to a CloudForm and posts it through one of two shared clients; the reply then goes to a rule
 * such as isSaveReply or readListReply. Each client owns one curl handle, guarded by a mutex.
 * Settings are loaded anew at each use, so an edited installation file applies to the next
 * request.
 */
#include "cloud/CloudRequest.h"

#include "cloud/CloudSettings.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/JsonNesting.h"
#include "core/modules/dm_data.h"
#include "Curl.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>
#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <memory>

namespace qv::cloud {

namespace {

constexpr const char *UserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                  "Chrome/60.0.3112.113 Safari/537.36";
constexpr const char *AcceptHeader = "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

// Write callback for curl, called for each chunk of the body. Returning a count other than size *
// n would make curl abort the transfer.
size_t collect(char *data, size_t size, size_t n, void *out)
{
    static_cast<QByteArray *>(out)->append(data, qsizetype(size * n));
    return size * n;
}

bool fail(Failure *failure, const char *className, const QString &message)
{
    if (failure)
        *failure = {QString::fromLatin1(className), message};
    return false;
}

// Code points 0x80-0x9F of Windows-1252, in order; 0 where the code page has none.
constexpr char16_t Cp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

QString sharedText()
{
    return CloudSettings::load().sharedText;
}

// Maps each UTF-16 unit on its own: 'ñ' (U+00F1) keeps its value as byte F1, while '€' (U+20AC) is
// found at index 0 of Cp1252High and becomes 0x80 + 0 = 0x80. A character beyond U+FFFF is two
// units, so it yields two '?'.
QByteArray toCp1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        char byte = '?';
        for (int i = 0; i < 32; ++i)
            if (Cp1252High[i] != 0 && Cp1252High[i] == u)
                byte = char(0x80 + i);
        out.append(byte);
    }
    return out;
}

// The digest depends on the byte encoding: 'ñ' is one byte here and would be two in UTF-8, giving
// a different MD5. An empty text returns empty instead of the MD5 of zero bytes.
QString encryptMD5(const QString &text)
{
    if (text.isEmpty())
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(toCp1252(text), QCryptographicHash::Md5).toHex().toUpper());
}

// The time is formatted once and the same text goes into both the digest and `time`, since whoever
// recomputes the digest needs the exact text. With key "K1" at 9:05:03 the digest covers "K1", the
// shared text and "09:05:03", in that order. Without a shared text the digest stays empty, and
// post refuses such requests by default.
Envelope envelope(const QString &key, const QTime &now)
{
    const QString time = now.toString(QStringLiteral("HH:mm:ss"));
    const QString shared = sharedText();
    return {key, time, shared.isEmpty() ? QString() : encryptMD5(key + shared + time)};
}

CloudForm &CloudForm::field(const char *name, const QString &value)
{
    return field(name, value.toUtf8());
}

CloudForm &CloudForm::field(const char *name, const QByteArray &value)
{
    m_parts.push_back({QByteArray(name), value, {}, {}, {}});
    return *this;
}

// Stores only the path and its base name; the content is read while the request is posted, so the
// file has to exist until post returns.
CloudForm &CloudForm::file(const char *name, const QString &path, const QByteArray &contentType)
{
    m_parts.push_back({QByteArray(name), {}, path, QFileInfo(path).fileName().toUtf8(), contentType});
    return *this;
}

CloudForm &CloudForm::append(const CloudForm &other)
{
    m_parts.insert(m_parts.end(), other.m_parts.begin(), other.m_parts.end());
    return *this;
}

QList<QByteArray> CloudForm::names() const
{
    QList<QByteArray> out;
    for (const FormPart &p : m_parts)
        out.append(p.name);
    return out;
}

CloudForm envelopeForm(const Envelope &e)
{
    CloudForm form;
    form.field("dataCadena", e.digest).field("datatm", e.time).field("clave", e.key);
    return form;
}

// m_curl stays null when the curl library is not available or gives no handle; post then fails
// with a TransportError instead of the constructor throwing.
CloudClient::CloudClient()
{
    const QvOnDemand::Curl *lib = QvOnDemand::curlLibrary();
    if (lib)
        m_curl = lib->easy_init();
    if (m_curl)
        lib->easy_setopt(static_cast<CURL *>(m_curl), CURLOPT_COOKIEFILE, ""); // cookie engine on, nothing read
}

CloudClient::~CloudClient()
{
    if (m_curl)
        QvOnDemand::curlLibrary()->easy_cleanup(static_cast<CURL *>(m_curl));
}

// Runs in four steps: checks of address, shared text and library; building the form; the transfer;
// the judgement of the result. `reply` is emptied at the start and again on a failed transfer or
// status, so a false result never leaves a partial body or an error page in it.
bool CloudClient::post(const QString &url, const CloudForm &form, QByteArray &reply, Failure *failure,
                       const PostOptions &options)
{
    reply.clear();
    if (url.trimmed().isEmpty())
        return fail(failure, "ConfigurationError", QStringLiteral("No hay dirección del servicio."));
    const CloudSettings settings = CloudSettings::load();
    if (options.needsSharedText && settings.sharedText.isEmpty())
        return fail(failure, "ConfigurationError", QStringLiteral("No está configurado el texto compartido de la nube."));
    QString missing;
    const QvOnDemand::Curl *lib = QvOnDemand::curlLibrary(&missing);
    if (!lib)
        return fail(failure, "TransportError", missing);
    // Held until return, because the handle, its options and its cookies are shared by all callers
    // of this client. Being declared before `mime` and `headers`, it is released after both are
    // freed.
    QMutexLocker lock(&m_lock);
    if (!m_curl)
        return fail(failure, "TransportError", QStringLiteral("curl_easy_init"));
    CURL *c = static_cast<CURL *>(m_curl);
    // Cookies stay with the handle across the reset; every other option is set again.
    lib->easy_reset(c);
    lib->easy_setopt(c, CURLOPT_COOKIEFILE, "");
    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(lib->mime_init(c), lib->mime_free);
    for (const FormPart &p : form.parts()) {
        curl_mimepart *part = lib->mime_addpart(mime.get());
        lib->mime_name(part, p.name.constData());
        if (p.filePath.isEmpty()) {
            lib->mime_data(part, p.value.constData(), size_t(p.value.size()));
            continue;
        }
        if (lib->mime_filedata(part, QFile::encodeName(p.filePath).constData()) != CURLE_OK)
            return fail(failure, "TransportError", QStringLiteral("No se puede leer el archivo."));
        lib->mime_filename(part, p.fileName.constData());
        if (!p.contentType.isEmpty())
            lib->mime_type(part, p.contentType.constData());
    }
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(lib->slist_append(nullptr, AcceptHeader),
                                                                        lib->slist_free_all);
    const QByteArray address = url.trimmed().toUtf8();
    const QByteArray ca = QFile::encodeName(settings.caFile);
    char message[CURL_ERROR_SIZE] = {};
    lib->easy_setopt(c, CURLOPT_URL, address.constData());
    lib->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    lib->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        lib->easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    lib->easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(settings.connectTimeoutMs));
    lib->easy_setopt(c, CURLOPT_TIMEOUT_MS, long(settings.timeoutMs));
    lib->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    lib->easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    if (options.browserAgent)
        lib->easy_setopt(c, CURLOPT_USERAGENT, UserAgent);
    lib->easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    lib->easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    lib->easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    lib->easy_setopt(c, CURLOPT_WRITEDATA, &reply);
    lib->easy_setopt(c, CURLOPT_ERRORBUFFER, message);
    const CURLcode rc = lib->easy_perform(c);
    // The handle outlives `message`, `mime` and `headers`, so its pointers to them are taken out
    // before these locals are destroyed.
    lib->easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    lib->easy_setopt(c, CURLOPT_MIMEPOST, nullptr);
    lib->easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    if (rc != CURLE_OK) {
        reply.clear();
        const QString why = QString::fromUtf8(message[0] ? message : lib->easy_strerror(rc));
        return fail(failure, rc == CURLE_OPERATION_TIMEDOUT ? "TimeoutError" : "TransportError", why);
    }
    long status = 0;
    lib->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // curl reports CURLE_OK for any complete HTTP answer, so the status needs its own test.
    // Redirects are not followed: a 302 ends here as HttpError "HTTP 302".
    if (status < 200 || status >= 300) {
        reply.clear();
        return fail(failure, "HttpError", QStringLiteral("HTTP %1").arg(status));
    }
    return true;
}

void CloudClient::deleteCookies()
{
    QMutexLocker lock(&m_lock);
    if (m_curl)
        QvOnDemand::curlLibrary()->easy_setopt(static_cast<CURL *>(m_curl), CURLOPT_COOKIELIST, "ALL");
}

namespace {
bool postFields(const QString &url, const FormFields &fields, QByteArray &reply, QString *error)
{
    CloudForm form;
    for (const auto &[name, value] : fields)
        form.field(name.constData(), value);
    Failure why;
    if (httpRemote().post(url, form, reply, &why))
        return true;
    if (error)
        *error = why.message;
    return false;
}
} // namespace

bool postForm(const QString &url, const FormFields &fields, QByteArray &reply, QString *error)
{
    return postFields(url, fields, reply, error);
}

// Created on the first call, which C++ makes thread-safe for a local static. Its lock and cookies
// are separate from httpExt's, so a slow request on one client does not hold up the other.
CloudClient &httpRemote()
{
    static CloudClient client;
    return client;
}

CloudClient &httpExt()
{
    static CloudClient client;
    return client;
}

void logFailure(const QString &text, const Failure &failure)
{
    TdmData::Bitacora(text + QStringLiteral("\n\r") + failure.className + QStringLiteral("\n\r") + failure.message);
}

// Case counts: "SAVE" in quotes with a line break after it is accepted, "save" and "SAVED" are
// not.
bool isSaveReply(const QByteArray &reply)
{
    QString text = QString::fromUtf8(reply);
    text.remove(QLatin1Char('"')).remove(QLatin1Char('\''));
    return text.trimmed() == QLatin1String("SAVE");
}

bool isConfirmedReply(const QByteArray &reply)
{
    QString text = QString::fromUtf8(reply);
    text.remove(QLatin1Char('"'));
    return text == QLatin1String("SAVE");
}

std::optional<std::vector<QStringList>> readListReply(const QByteArray &reply)
{
    std::vector<QStringList> rows;
    if (reply == "null")
        return rows;
    if (!jsonNestedWithin(reply, ListReplyDepth))
        return std::nullopt;
    // ordered_json keeps members in the order of the text; the plain json type sorts them by name,
    // which would shift the positions that member() reads. The final false turns a parse error
    // into a discarded value instead of an exception.
    const auto json = nlohmann::ordered_json::parse(reply.constData(), reply.constData() + reply.size(), nullptr,
                                                    false);
    if (json.is_discarded() || !json.is_array())
        return std::nullopt;
    for (const auto &object : json) {
        if (!object.is_object())
            return std::nullopt;
        QStringList row;
        // {"id":7,"name":"Ana","note":null} becomes the row "7", "Ana", "null": a JSON null
        // arrives as the word, not as an empty text.
        for (const auto &[name, value] : object.items()) {
            QString text = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                             : QString::fromStdString(value.dump());
            row.append(text.remove(QLatin1Char('"')));
        }
        rows.push_back(row);
    }
    return rows;
}

QString member(const QStringList &row, int position)
{
    return position >= 0 && position < row.size() ? row.at(position) : QString();
}

int memberInt(const QStringList &row, int position)
{
    const QString text = member(row, position).trimmed();
    bool ok = false;
    const int whole = text.toInt(&ok);
    if (ok)
        return whole;
    // A decimal is cut to its whole part, only once it is known to fit.
    const double number = QLocale::c().toDouble(text, &ok);
    // The bounds are open by one because int() cuts toward zero: 2147483647.5 still gives
    // 2147483647, while 2147483648 gives 0. Converting a double outside this range to int is
    // undefined in C++. "12.9" gives 12 and "-3.7" gives -3.
    if (!ok || !std::isfinite(number) || number <= double(INT_MIN) - 1.0 || number >= double(INT_MAX) + 1.0)
        return 0;
    return int(number);
}

double memberNumber(const QStringList &row, int position)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(member(row, position).trimmed(), &ok);
    return ok ? number : 0.0;
}

QString branchKey(const QSqlDatabase &main)
{
    return dbText(scalar(main, QStringLiteral("select clv_sucursal from cat_company where id = 1")));
}

QString branchKey(TdmData &dm)
{
    return branchKey(dm.dbQXV2());
}

QString serviceUrl(const QSqlDatabase &local, int service)
{
    return dbText(scalar(local, QStringLiteral("select url_name from tbl_urlservices where id = ?"), {service}));
}

QString serviceUrl(TdmData &dm, int service)
{
    return serviceUrl(dm.dbLocal(), service);
}

bool verificarconexion()
{
    return verificarconexion(CloudSettings::load().serviceAddress);
}

bool verificarconexion(const QString &serviceAddress, int timeoutMs)
{
    const QUrl url = QUrl::fromUserInput(serviceAddress.trimmed());
    const QvOnDemand::Curl *lib = QvOnDemand::curlLibrary();
    if (!url.isValid() || url.host().isEmpty() || !lib)
        return false;
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    // A plain http address with CONNECT_ONLY makes the TCP connection and nothing more.
    const QByteArray target = "http://" + QUrl::toAce(url.host()) + ':' + QByteArray::number(port) + '/';
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(lib->easy_init(), lib->easy_cleanup);
    if (!curl)
        return false;
    lib->easy_setopt(curl.get(), CURLOPT_URL, target.constData());
    lib->easy_setopt(curl.get(), CURLOPT_CONNECT_ONLY, 1L);
    lib->easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    lib->easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, long(timeoutMs));
    lib->easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    return lib->easy_perform(curl.get()) == CURLE_OK;
}

// Reads key and address first, since either read can throw DbError, which ends in false like any
// other failure. An empty address needs no test here because post refuses it.
bool delete_registro_online(TdmData &dm, int id, int kind)
{
    QString key, url;
    try {
        key = branchKey(dm);
        url = serviceUrl(dm, DeleteService);
    } catch (const DbError &) {
        return false;
    }
    if (key.trimmed().isEmpty())
        return false;
    CloudForm form = envelopeForm(envelope(key));
    form.field("id", id).field("tipo", kind);
    QByteArray reply;
    if (!httpExt().post(url, form, reply))
        return false;
    return isSaveReply(reply);
}

} // namespace qv::cloud
