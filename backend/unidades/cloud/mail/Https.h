#pragma once
// One HTTPS request of the mail provider (token endpoint, send API): the peer
// verified, TLS 1.2 at least, a total time-out. False with the reason on a
// transport failure or an HTTP status outside 2xx; `reply` holds the body.

#include <QByteArray>
#include <QList>
#include <QString>

namespace qv::cloud::mail {

bool httpsPost(const QString &url, const QByteArray &body, const QByteArray &contentType,
               const QList<QByteArray> &headers, QByteArray &reply, QString *error = nullptr);

} // namespace qv::cloud::mail
