#pragma once
// Requests to the branch's cloud service: one multipart form POST per request,
// whose first fields are always the envelope (dataCadena, datatm, clave).
//
// - `clave` is the branch key (CAT_COMPANY.clv_sucursal of row 1); a blank key
//   means the branch is not connected, and nothing is sent.
// - `datatm` is the local time "hh:mm:ss" and `dataCadena` the MD5, in upper-case
//   hex, of key + the service's shared text + datatm. The shared text is an
//   installation setting; it is never logged.
// - Addresses come from the terminal's tbl_urlservices by service number; a
//   missing one fails as a transport failure.
// - An acknowledged request succeeds only when the reply, without its quote
//   marks and trimmed, is exactly "SAVE". HTTPS peers are verified.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTime>

class TdmData;

namespace qv::cloud {

using FormFields = QList<QPair<QByteArray, QByteArray>>;

// binPTV/instalacion.ini, group "nube", key "textoCompartido"; a built-in default otherwise.
QString sharedText();

struct Envelope {
    QString key;
    QString time;   // hh:mm:ss
    QString digest; // dataCadena
};
// The envelope of one group of requests at `now`.
Envelope envelope(const QString &key, const QTime &now = QTime::currentTime());
// MD5 of the text's 8-bit bytes as 32 upper-case hex digits; empty for an empty text.
QString encryptMD5(const QString &text);

// Posts the fields as a multipart form; false with the reason on a transport or HTTP failure.
bool postForm(const QString &url, const FormFields &fields, QByteArray &reply, QString *error = nullptr);
// A file sent after the fields, under its own file name.
struct FilePart {
    QByteArray name;
    QString path;
    QByteArray contentType;
};
bool postForm(const QString &url, const FormFields &fields, const FilePart &file, QByteArray &reply,
              QString *error = nullptr);
// The reply rule of acknowledged requests.
bool isSaveReply(const QByteArray &reply);

// CAT_COMPANY.clv_sucursal of row 1, empty when none.
QString branchKey(TdmData &dm);
// url_name of the service number in tbl_urlservices, empty when none.
QString serviceUrl(TdmData &dm, int service);

// Asks the cloud to delete record `id` of `kind` (1 product, 2 client, 3 client
// category) at service 4; true only on "SAVE". False without a word when the key
// is blank, the request fails or the reply differs.
bool delete_registro_online(TdmData &dm, int id, int kind);

} // namespace qv::cloud
