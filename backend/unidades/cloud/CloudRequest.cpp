#include "cloud/CloudRequest.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/secrets/InstallationSettings.h"

#include <QCryptographicHash>
#include <QSettings>
#include <curl/curl.h>

#include <memory>

namespace qv::cloud {

namespace {

constexpr const char *UserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                  "Chrome/60.0.3112.113 Safari/537.36";
constexpr int kDeleteService = 4;

size_t collect(char *data, size_t size, size_t n, void *out)
{
    static_cast<QByteArray *>(out)->append(data, qsizetype(size * n));
    return size * n;
}

} // namespace

QString sharedText()
{
    QSettings ini(InstallationSettings::fileName(), QSettings::IniFormat);
    return ini.value(QStringLiteral("nube/textoCompartido"), QStringLiteral("QVXNUBESUCURSAL1")).toString();
}

QString encryptMD5(const QString &text)
{
    if (text.isEmpty())
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex().toUpper());
}

Envelope envelope(const QString &key, const QTime &now)
{
    const QString time = now.toString(QStringLiteral("HH:mm:ss"));
    return {key, time, encryptMD5(key + sharedText() + time)};
}

namespace {
bool post(const QString &url, const FormFields &fields, const FilePart *file, QByteArray &reply, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        return fail(QStringLiteral("curl_global_init"));
    if (url.trimmed().isEmpty())
        return fail(QStringLiteral("no address"));
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return fail(QStringLiteral("curl_easy_init"));
    CURL *c = curl.get();
    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> form(curl_mime_init(c), curl_mime_free);
    for (const auto &[name, value] : fields) {
        curl_mimepart *part = curl_mime_addpart(form.get());
        curl_mime_name(part, name.constData());
        curl_mime_data(part, value.constData(), size_t(value.size()));
    }
    const QByteArray filePath = file ? file->path.toLocal8Bit() : QByteArray();
    if (file) {
        curl_mimepart *part = curl_mime_addpart(form.get());
        curl_mime_name(part, file->name.constData());
        if (curl_mime_filedata(part, filePath.constData()) != CURLE_OK)
            return fail(QStringLiteral("file not readable"));
        curl_mime_type(part, file->contentType.constData());
    }
    const QByteArray address = url.trimmed().toUtf8();
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, UserAgent);
    curl_easy_setopt(c, CURLOPT_MIMEPOST, form.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK)
        return fail(QString::fromUtf8(message[0] ? message : curl_easy_strerror(rc)));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300)
        return fail(QStringLiteral("HTTP %1").arg(status));
    return true;
}
} // namespace

bool postForm(const QString &url, const FormFields &fields, QByteArray &reply, QString *error)
{
    return post(url, fields, nullptr, reply, error);
}

bool postForm(const QString &url, const FormFields &fields, const FilePart &file, QByteArray &reply, QString *error)
{
    return post(url, fields, &file, reply, error);
}

bool isSaveReply(const QByteArray &reply)
{
    QString text = QString::fromUtf8(reply);
    text.remove(QLatin1Char('"')).remove(QLatin1Char('\''));
    return text.trimmed() == QLatin1String("SAVE");
}

QString branchKey(TdmData &dm)
{
    return dbText(scalar(dm.dbQXV2(), QStringLiteral("select clv_sucursal from cat_company where id = 1")));
}

QString serviceUrl(TdmData &dm, int service)
{
    return dbText(scalar(dm.dbLocal(), QStringLiteral("select url_name from tbl_urlservices where id = ?"), {service}));
}

bool delete_registro_online(TdmData &dm, int id, int kind)
{
    QString key, url;
    try {
        key = branchKey(dm);
        url = serviceUrl(dm, kDeleteService);
    } catch (const DbError &) {
        return false;
    }
    if (key.trimmed().isEmpty())
        return false;
    const Envelope e = envelope(key);
    QByteArray reply;
    const FormFields fields = {{"dataCadena", e.digest.toLatin1()},
                               {"datatm", e.time.toLatin1()},
                               {"clave", key.toUtf8()},
                               {"id", QByteArray::number(id)},
                               {"tipo", QByteArray::number(kind)}};
    QString error;
    if (!postForm(url, fields, reply, &error)) {
        TdmData::Bitacora(QStringLiteral("Eliminar registro en línea\n\r%1").arg(error));
        return false;
    }
    return isSaveReply(reply);
}

} // namespace qv::cloud
