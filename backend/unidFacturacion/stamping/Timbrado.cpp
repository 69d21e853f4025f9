/*
 * Sends a sealed CFDI to the stamping service and turns the reply into files and a map of values.
 * stampingRequestBody makes the JSON from the XML file, timbrar_factura posts it, and GetJSONValue
 * picks the fields out of the answer. Request and reply are written to the work folder before the
 * reply is judged. The UUID must pass isUuid before it names a folder; from then on the document
 * counts as stamped, and a failure to save or print it shows a message but still returns the UUID.
 */
#include "stamping/Timbrado.h"

#include "cfdi/CfdiXml.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/secrets/ConnectionFileCipher.h"
#include "core/secrets/InstallationSettings.h"
#include "core/secrets/SealedSecret.h"
#include "net/HttpsPost.h"
#include "printout/CfdiPrintout.h"
#include "ssl/Sello.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <nlohmann/json.hpp>

namespace qv::cfdi {

namespace {

constexpr const char *BearerMask = "Authorization: Bearer ********";

void failureMessage(const QString &reply)
{
    TSpanishDialog::MessageDlg(QStringLiteral("No se puedo general la factura.\r\n") + reply, mtError, mbOK, 0);
}

// The stamped XML as the folder keeps it: UTF-8 with byte-order mark, CR LF after each line.
bool writeStamped(const QString &path, const QString &xml)
{
    QString text = xml;
    // CR LF is folded before lone CR; the other way round each CR LF would become two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Text that ends in a line end splits into one empty piece too many: "a" plus a line feed
    // gives "a" and "". Dropping it keeps the loop from writing an extra blank line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &l : lines)
        bytes += l.toUtf8() + "\r\n";
    QFile f(path);
    // write may only fill the buffer, so flush is part of the test: a full disk can show up there.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

bool folderReady(const QString &folder)
{
    // mkdir makes one level only; mkpath follows for a base folder that is missing too.
    return QDir(folder).exists() || QDir().mkdir(folder) || QDir().mkpath(folder);
}

} // namespace

QVariant valorInstalacion(const QString &key, const QVariant &defaultValue)
{
    if (!QFile::exists(InstallationSettings::fileName()))
        return defaultValue;
    return QSettings(InstallationSettings::fileName(), QSettings::IniFormat).value(key, defaultValue);
}

bool guardarInstalacion(const QList<QPair<QString, QVariant>> &values)
{
    QSettings ini(InstallationSettings::fileName(), QSettings::IniFormat);
    for (const auto &v : values)
        ini.setValue(v.first, v.second);
    // sync writes the file now, so that the permissions are set on a file that exists and status
    // tells of a failed write.
    ini.sync();
    QFile::setPermissions(InstallationSettings::fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return ini.status() == QSettings::NoError;
}

AjustesTimbrado AjustesTimbrado::load()
{
    // Starts from the member defaults and hands each one in as the fallback: without the file,
    // connectTimeoutMs stays 10000 and timeoutMs 60000.
    AjustesTimbrado a;
    a.caFile = valorInstalacion(QStringLiteral("timbrado/caFile"), a.caFile).toString();
    a.connectTimeoutMs = valorInstalacion(QStringLiteral("timbrado/connectTimeoutMs"), a.connectTimeoutMs).toInt();
    a.timeoutMs = valorInstalacion(QStringLiteral("timbrado/timeoutMs"), a.timeoutMs).toInt();
    return a;
}

bool AjustesTimbrado::save() const
{
    return guardarInstalacion({{QStringLiteral("timbrado/caFile"), caFile},
                               {QStringLiteral("timbrado/connectTimeoutMs"), connectTimeoutMs},
                               {QStringLiteral("timbrado/timeoutMs"), timeoutMs}});
}

QString XmlToJsonString(const QString &Xml)
{
    QString text = Xml;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // dump quotes and escapes; the quotes at both ends are then cut, as stampingRequestBody adds
    // its own. So b="1" becomes b=\"1\", and an empty text, dumped as two quotes, gives an empty
    // result.
    const std::string quoted = nlohmann::json(text.toStdString()).dump();
    return QString::fromStdString(quoted.substr(1, quoted.size() - 2));
}

QString GetJSONValue(const QString &AJSON, const QString &APath)
{
    // The false argument turns off parse exceptions; broken JSON yields a discarded value instead.
    const nlohmann::json doc = nlohmann::json::parse(AJSON.toStdString(), nullptr, false);
    if (doc.is_discarded())
        return {};
    // Walks one member per step: data.uuid goes to the member data, then to uuid inside it. A
    // member whose own name has a dot cannot be reached.
    const nlohmann::json *node = &doc;
    for (const QString &step : APath.split(QLatin1Char('.'))) {
        if (!node->is_object())
            return {};
        const auto it = node->find(step.toStdString());
        if (it == node->end())
            return {};
        node = &*it;
    }
    if (node->is_string())
        return QString::fromStdString(node->get<std::string>());
    if (node->is_null() || node->is_object() || node->is_array())
        return {};
    // Numbers and booleans come out in their JSON spelling, such as 12 or true.
    return QString::fromStdString(node->dump());
}

QString uuidBill(const QSqlDatabase &main, int idCompany)
{
    return qv::dbText(qv::scalar(main, QStringLiteral("select uuid_bill from cat_company where id = ?"), {idCompany}));
}

QByteArray stampingRequestBody(const QString &xmlPath, const QString &systemClientUserId)
{
    QFile f(xmlPath);
    if (!f.open(QIODevice::ReadOnly))
        throw FacturaError(QStringLiteral("No existe el archivo: ") + xmlPath);
    QString xml = QString::fromUtf8(f.readAll());
    // A byte-order mark left at the front would become the first character of the JSON value.
    if (xml.startsWith(QChar(0xFEFF)))
        xml.remove(0, 1);
    // id already has its quotes from dump, while XmlToJsonString returns bare content; that is why
    // only the xml value gets quotes in the literals below.
    const std::string id = nlohmann::json(systemClientUserId.toStdString()).dump();
    return QByteArray("{\"system_client_user_id\":") + QByteArray::fromStdString(id) + ",\"xml\":\"" +
           XmlToJsonString(xml).toUtf8() + "\"}";
}

bool isUuid(const QString &uuid)
{
    // The $ also matches before a final line feed, so timbrar_factura trims the value first. The
    // pattern admits no slash or dot, which matters because the UUID becomes part of a path.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return pattern.match(uuid).hasMatch();
}

bool SaveRequest(const QString &URL, const QStringList &headers, const QByteArray &body, const QString &FileName)
{
    QByteArray log = "POST " + URL.toUtf8() + "\r\n\r\n===== HEADERS =====\r\n";
    for (const QString &h : headers)
        log += (h.startsWith(QLatin1String("Authorization:"), Qt::CaseInsensitive) ? QByteArray(BearerMask) : h.toUtf8()) +
               "\r\n";
    log += "\r\n===== BODY =====\r\n" + body;
    return writeOwnerOnly(FileName, log);
}

QMap<QString, QString> timbrar_factura(TdmData &dm, const QString &URL, const QByteArray &Json, QStringList &Response,
                                       const QString &Bearer, int nTipoDoc, int nIDRet, const QDate &dtFechaExpiracion,
                                       const QString &strNotas)
{
    QMap<QString, QString> result;
    const AjustesTimbrado ajustes = AjustesTimbrado::load();
    const QStringList headers{QStringLiteral("Content-Type: application/json; charset=utf-8"),
                              QStringLiteral("Accept: application/json"),
                              QStringLiteral("Authorization: Bearer ") + Bearer, QStringLiteral("Connection: close")};
    // The folder comes first, as both logs are written into it. PATH_TMP is joined to the file
    // names without a separator, so it must end in one.
    ownerOnlyFolder(dm.PATH_TMP);
    SaveRequest(URL, headers, Json, dm.PATH_TMP + QStringLiteral("Request.txt"));

    const HttpsReply http = httpsPost({URL, headers, Json, {}, {}}, ajustes);
    const QByteArray &body = http.body;
    const QString reply = QString::fromUtf8(body);
    // Kept before any check, so a refused or unreadable reply can still be looked up.
    Response = QStringList{reply};
    writeOwnerOnly(dm.PATH_TMP + QStringLiteral("Response.txt"), body);
    if (!http.answered()) {
        TSpanishDialog::MessageDlg(QStringLiteral("HTTPMethod devolvió FALSE\r\nSock.LastError=%1\r\nSock.LastErrorDesc=%2")
                                       .arg(http.curlCode)
                                       .arg(http.error),
                                   mtError, mbOK, 0);
        // Sent and unanswered: the service may have stamped it.
        if (http.sent)
            result.insert(QLatin1String(ResultadoIncierto), QStringLiteral("1"));
        return result;
    }
    if (http.status != 200) {
        failureMessage(reply);
        return result;
    }
    const QString uuid = GetJSONValue(reply, QStringLiteral("data.uuid")).trimmed();
    if (!isUuid(uuid)) {
        failureMessage(reply);
        return result;
    }
    const QString stamped = GetJSONValue(reply, QStringLiteral("data.xml_stamped"));
    const QString qr = GetJSONValue(reply, QStringLiteral("data.qr_string"));

    // The settings' folder, else the program folder; the reply is never dropped.
    QString folder;
    QString xmlPath;
    // The first base folder that takes the XML wins. The UUID is appended directly, so a base must
    // end in a separator; an empty setting is skipped, or the folder would land at a relative
    // path.
    for (const QString &base : {dm.FRutaFolderResponse, TdmData::programFolder()}) {
        if (base.isEmpty())
            continue;
        const QString candidate = base + uuid;
        if (folderReady(candidate) && writeStamped(candidate + QLatin1Char('/') + uuid + QStringLiteral(".xml"), stamped)) {
            folder = candidate;
            xmlPath = candidate + QLatin1Char('/') + uuid + QStringLiteral(".xml");
            break;
        }
    }
    // Set before the outcome of the save is looked at: the stamp exists even when no file does.
    result.insert(QStringLiteral("uuid"), uuid);
    result.insert(QStringLiteral("cadenaQR"), qr);
    // Only a name; nothing in this function writes the ZIP.
    result.insert(QStringLiteral("rutaZIP"), dm.PATH_TMP + uuid + QStringLiteral(".zip"));
    result.insert(QStringLiteral("clvPeriodo"), QString());
    result.insert(QStringLiteral("clvMes"), QString());
    result.insert(QStringLiteral("clvYear"), QString());
    if (xmlPath.isEmpty()) {
        TSpanishDialog::MessageDlg(QStringLiteral("El documento se timbró con el UUID %1, pero no se pudo guardar su XML. "
                                                  "La respuesta del servicio se conserva en %2.")
                                       .arg(uuid, dm.PATH_TMP + QStringLiteral("Response.txt")),
                                   mtError, mbOK, 0);
        result.insert(QStringLiteral("rutaXML"), QString());
        result.insert(QStringLiteral("rutaPDF"), QString());
        result.insert(QStringLiteral("rutaFolder"), QString());
        return result;
    }
    const QString pdfPath = folder + QLatin1Char('/') + uuid + QStringLiteral(".pdf");
    result.insert(QStringLiteral("rutaXML"), xmlPath);
    result.insert(QStringLiteral("rutaPDF"), pdfPath);
    result.insert(QStringLiteral("rutaFolder"), folder);

    QFile saved(xmlPath);
    QDomDocument doc;
    // Namespace processing must be on (true) for elementsByTagNameNS to match by namespace,
    // whatever prefix the document uses.
    if (saved.open(QIODevice::ReadOnly) && doc.setContent(&saved, true)) {
        const QDomNodeList g = doc.elementsByTagNameNS(QLatin1String(CfdiNamespace), QStringLiteral("InformacionGlobal"));
        if (!g.isEmpty()) {
            const QDomElement e = g.at(0).toElement();
            result.insert(QStringLiteral("clvPeriodo"), e.attribute(QStringLiteral("Periodicidad")));
            result.insert(QStringLiteral("clvMes"), e.attribute(QStringLiteral("Meses")));
            result.insert(QStringLiteral("clvYear"), e.attribute(QStringLiteral("Año")));
        }
    }
    const int templates[] = {1006, 1008, 1031};
    // nTipoDoc is the index into templates, 0 for 1006 up to 2 for 1031, so the range test also
    // guards the array. For other values rutaPDF stays in the map though no PDF is made.
    if (nTipoDoc >= 0 && nTipoDoc <= 2) {
        ImpresionCfdi p;
        p.AFilename = xmlPath;
        p.AFilenamePdf = pdfPath;
        p.strQR = qr;
        p.nIDReporte = templates[nTipoDoc];
        p.nIDRetencion = nIDRet;
        if (nTipoDoc == 0) {
            p.dtFecha = dtFechaExpiracion;
            p.strNotas = strNotas;
        }
        // A failed printout must not lose the result of a finished stamp, so the exception ends
        // here and the map is still returned.
        try {
            GeneratePDFFromXML(dm, p);
        } catch (const std::exception &) {
            TSpanishDialog::MessageDlg(QStringLiteral("No se pudo generar la representación impresa error de servidor SAT."),
                                       mtError, mbOK, 0);
        }
    }
    return result;
}

bool write_dataBillsconexion(const QString &fileName, const QString &user, const QString &token, const QString &url)
{
    return writeBillAccessFile(fileName, user, token, url);
}

} // namespace qv::cfdi
