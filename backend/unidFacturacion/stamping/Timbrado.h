#pragma once
// The stamping service: a sealed CFDI goes out as JSON over HTTPS, the stamped XML
// comes back and is kept with its printed representation in the folder of its UUID.
//
// The peer's certificate and host name are always verified (the trusted
// certificates may be named in the installation settings), and the call has a
// connect and a total time-out. The request log "Request.txt" carries the
// Authorization header masked, never the token. The reply is always kept: in the
// caller's `Response` and in "Response.txt" of the work folder, both owner-only.
// A UUID that is not 8-4-4-4-12 hexadecimal digits never names a folder or a file:
// such a reply is a failure.
//
// The stamping-access file keeps its scrambled format (an obfuscation, not a
// cipher: it keeps the token from being read at a glance) and is written readable
// by its owner only.
#include <QDate>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class TdmData;

namespace qv::cfdi {

// A value of the installation settings file ("group/key"); the default when the file or key is missing.
QVariant valorInstalacion(const QString &key, const QVariant &defaultValue);
// Writes the values ("group/key") into the installation settings file, readable by its owner only.
bool guardarInstalacion(const QList<QPair<QString, QVariant>> &values);

struct AjustesTimbrado {
    QString caFile;              // certificates trusted for the service; blank is the system's store
    int connectTimeoutMs = 10000;
    int timeoutMs = 60000;
    // Group "timbrado" of the installation settings file; defaults when missing.
    static AjustesTimbrado load();
    bool save() const;
};

// The text with every line end as LF and JSON's escapes applied once: the content of
// the JSON string whose decoded value is the document with LF line ends.
QString XmlToJsonString(const QString &Xml);
// The text or number at a dotted path of a JSON object; empty when the text is not
// JSON, a step is not an object, or a member is missing or null.
QString GetJSONValue(const QString &AJSON, const QString &APath);
// CAT_COMPANY.UUID_BILL of the company. Throws qv::DbError.
QString uuidBill(const QSqlDatabase &main, int idCompany);
// {"system_client_user_id":...,"xml":...} of the sealed XML file; throws FacturaError
// when it cannot be read.
QByteArray stampingRequestBody(const QString &xmlPath, const QString &systemClientUserId);
// 8-4-4-4-12 hexadecimal digits.
bool isUuid(const QString &uuid);

// Writes the request log: "POST url", the headers with the bearer token masked, the body.
bool SaveRequest(const QString &URL, const QStringList &headers, const QByteArray &body, const QString &FileName);

// The key of the result map of a request that went out and got no answer (a time-out,
// a dropped connection): the service may have stamped the document.
inline constexpr const char *ResultadoIncierto = "incierto";

// The stamping call. Returns the result map ("uuid", "rutaXML", "cadenaQR", "rutaPDF",
// "rutaFolder", "rutaZIP", "clvPeriodo", "clvMes", "clvYear"); empty after its message
// when nothing was stamped, but for ResultadoIncierto when the outcome is unknown. nTipoDoc: 0 invoice (template 1006), 1 payment complement
// (1008), 2 transfer document (1031), other: no printed representation.
QMap<QString, QString> timbrar_factura(TdmData &dm, const QString &URL, const QByteArray &Json, QStringList &Response,
                                       const QString &Bearer, int nTipoDoc, int nIDRet, const QDate &dtFechaExpiracion,
                                       const QString &strNotas);

// Writes "configdatabill.bill" in the format read_dataBillsconexion reads, owner-only.
bool write_dataBillsconexion(const QString &fileName, const QString &user, const QString &token, const QString &url);

} // namespace qv::cfdi
