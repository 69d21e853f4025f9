#pragma once
// Requests to the branch's cloud service. Every exchange is one multipart form
// POST whose first fields are the envelope, in this order:
//
//   dataCadena  MD5, 32 upper-case hex digits, of the Windows-1252 bytes of
//               key + shared text + datatm (CloudSettings; never logged)
//   datatm      the local time "hh:mm:ss", 24-hour clock
//   clave       the branch key (CAT_COMPANY.clv_sucursal of row 1) as read
//
// then, at the general address (service 9), "tipoLista" and the operation's own
// fields and JSON payloads. One Envelope serves a whole group of requests (a
// worker step, one screen action): take it once and reuse it.
//
// - A blank branch key means the branch is not connected: callers send nothing
//   and report nothing.
// - Addresses come from the terminal's tbl_urlservices by service number. A
//   missing address, a missing shared text, a refused connection, a connect or
//   total time-out and an HTTP error status are all transport failures: the
//   request is not accepted and its rows stay pending.
// - https peers are verified (CloudSettings::caFile, else the system's store).
// - Replies are UTF-8. Acknowledged requests succeed on exactly "SAVE" once quote
//   marks and surrounding blanks are gone (isSaveReply); list replies are "null"
//   or one JSON array of objects read by member position (readListReply).
// - The two long-lived clients (Tdmdataremote::IdHTTP1 and IdHTTP_ext) keep
//   cookies between requests and serve one request at a time, whichever thread
//   asks.
//
// A typical single request:
//
//   const QString key = branchKey(*dmData);
//   if (key.trimmed().isEmpty()) return false;
//   const Envelope e = envelope(key);
//   CloudForm form = envelopeForm(e);
//   form.field("tipoLista", 17).field("dataMain", json);
//   QByteArray reply; Failure why;
//   if (!httpRemote().post(serviceUrl(*dmData, GeneralService), form, reply, &why))
//       logFailure(QStringLiteral("Error al subir fondo de caja : "), why);
//   else if (isSaveReply(reply)) ...mark the row...

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <vector>

class TdmData;

namespace qv::cloud {

// Service numbers of tbl_urlservices.
enum Service {
    OrdersService = 1,
    ProductsService = 2,
    ClientsService = 3,
    DeleteService = 4,
    OrdersByDateService = 6,
    OrderConfirmService = 7,
    OrderLinesService = 8,
    GeneralService = 9,
};

// The shared text of CloudSettings.
QString sharedText();

struct Envelope {
    QString key;
    QString time;   // hh:mm:ss
    QString digest; // dataCadena; empty when no shared text is configured
};
// The envelope of one group of requests at `now`.
Envelope envelope(const QString &key, const QTime &now = QTime::currentTime());
// The text's Windows-1252 bytes; characters outside it become '?'.
QByteArray toCp1252(const QString &text);
// MD5 of the text's Windows-1252 bytes as 32 upper-case hex digits; empty for an empty text.
QString encryptMD5(const QString &text);

// One part of a form: a text field, or a file read from `filePath`.
struct FormPart {
    QByteArray name;
    QByteArray value;
    QString filePath;
    QByteArray fileName;
    QByteArray contentType;
};

class CloudForm {
public:
    CloudForm &field(const char *name, const QString &value);
    CloudForm &field(const char *name, const QByteArray &value);
    CloudForm &field(const char *name, const char *value) { return field(name, QByteArray(value)); }
    CloudForm &field(const char *name, qint64 value) { return field(name, QByteArray::number(value)); }
    CloudForm &field(const char *name, int value) { return field(name, QByteArray::number(value)); }
    CloudForm &file(const char *name, const QString &path, const QByteArray &contentType);
    // The other form's parts after these.
    CloudForm &append(const CloudForm &other);
    const std::vector<FormPart> &parts() const { return m_parts; }
    QList<QByteArray> names() const;

private:
    std::vector<FormPart> m_parts;
};

// dataCadena, datatm, clave.
CloudForm envelopeForm(const Envelope &e);

// Why a request was not accepted; the class name and message go to the text log.
struct Failure {
    QString className; // TransportError, TimeoutError, HttpError, ConfigurationError
    QString message;
};

struct PostOptions {
    // The browser-like User-Agent every cloud request but the backup upload sends.
    bool browserAgent = true;
    // Requests that need no shared text (none of the envelope's requests).
    bool needsSharedText = true;
};

// A long-lived HTTP client with its cookie engine. One request at a time: a second
// caller waits for the first to finish. Each request goes on a fresh connection,
// so nothing of one reply is read by the next.
class CloudClient {
public:
    CloudClient();
    ~CloudClient();
    CloudClient(const CloudClient &) = delete;
    CloudClient &operator=(const CloudClient &) = delete;

    // Posts the form to `url` and reads the whole reply; false with the failure on
    // a missing address or shared text, a transport failure, a time-out or an HTTP
    // status outside 2xx.
    bool post(const QString &url, const CloudForm &form, QByteArray &reply, Failure *failure = nullptr,
              const PostOptions &options = {});
    // Forgets every cookie (the backup command's delete_cookies).
    void deleteCookies();

private:
    QMutex m_lock;
    void *m_curl = nullptr;
};

// Older callers: the fields (after the envelope they carry themselves), posted on IdHTTP1.
using FormFields = QList<QPair<QByteArray, QByteArray>>;
bool postForm(const QString &url, const FormFields &fields, QByteArray &reply, QString *error = nullptr);

// The two process-wide clients: IdHTTP1 (tables, orders, products, clients, cash
// movements, the key check, backups) and IdHTTP_ext (sales, expenses, entries,
// outputs, remote-branch sales, status notices, deletions).
CloudClient &httpRemote();
CloudClient &httpExt();

// Appends the failure line to the text log: text, "\n\r", class, "\n\r", message.
void logFailure(const QString &text, const Failure &failure);

// The reply rule of acknowledged requests: quotes of both kinds removed, trimmed, exactly "SAVE".
bool isSaveReply(const QByteArray &reply);
// The order confirmation's rule: only double quotes removed, not trimmed.
bool isConfirmedReply(const QByteArray &reply);
// A list reply: "null" gives no rows; otherwise one JSON array of objects, each
// row the object's member values in member order as texts (strings as they are,
// other values as JSON text, double quotes removed). nullopt when the body does
// not parse as such an array.
std::optional<std::vector<QStringList>> readListReply(const QByteArray &reply);
// A member of a row read by position: "" past the end.
QString member(const QStringList &row, int position);
// Whole and decimal numbers of a list row; 0 when not a number (or, for a whole
// number, when it does not fit an int: a decimal is cut to its whole part). Always '.' decimals.
int memberInt(const QStringList &row, int position);
double memberNumber(const QStringList &row, int position);

// CAT_COMPANY.clv_sucursal of row 1, empty when none. Throws qv::DbError.
QString branchKey(const QSqlDatabase &main);
QString branchKey(TdmData &dm);
// url_name of the service number in tbl_urlservices, empty when none. Throws qv::DbError.
QString serviceUrl(const QSqlDatabase &local, int service);
QString serviceUrl(TdmData &dm, int service);

// The reachability probe (TdmDatalocal.verificarconexion): a TCP connection to the
// configured service's host on its port (the scheme's port when none is given),
// 5 s to connect; true when it was made. False without an address.
bool verificarconexion();
bool verificarconexion(const QString &serviceAddress, int timeoutMs = 5000);

// Asks the cloud to delete record `id` of `kind` (1 product, 2 client, 3 a row with
// upload marks) at service 4; true only on "SAVE". False without a word when the key
// is blank, the request fails or the reply differs.
bool delete_registro_online(TdmData &dm, int id, int kind);

} // namespace qv::cloud
