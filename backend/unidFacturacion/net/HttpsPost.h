#pragma once
// The one HTTPS POST of the invoicing services (stamping, cancellation, status).
//
// Only https addresses are reached; the peer's certificate and host name are
// always verified (the trusted certificates may be named in the installation
// settings, AjustesTimbrado::caFile), and every call has a connect and a total
// time-out. Nothing here logs or keeps a header or a body: the callers write
// their own masked exchange files.
#include "stamping/Timbrado.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv::cfdi {

struct HttpsReply {
    int curlCode = 0;     // 0 when an answer arrived
    long status = 0;      // the HTTP status of the answer
    QByteArray body;
    QString error;        // the transport's text when no answer arrived
    bool sent = false;    // the request went out (its outcome is unknown when no answer came)
    bool answered() const { return curlCode == 0; }
};

struct HttpsRequest {
    QString url;
    QStringList headers;  // "Name: value"
    QByteArray body;
    QString user;         // HTTP authentication when not empty
    QString password;
};

HttpsReply httpsPost(const HttpsRequest &request, const AjustesTimbrado &ajustes = AjustesTimbrado::load());

} // namespace qv::cfdi
