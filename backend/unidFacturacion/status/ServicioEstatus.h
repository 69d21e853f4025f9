#pragma once
// The status service: three SOAP 1.1 operations (RPC/encoded) at the stamping
// service's address, posted over verified HTTPS with HTTP authentication (user,
// token) and the time-outs of the stamping settings.
//
// Envelopes are written by an XML writer, so any value (a tax id with "&") stays
// well-formed; replies are read with a stream reader, each value being the text of
// the first element of that local name. No operation throws: a transport failure,
// a reply that is not XML and a SOAP fault all end in the fixed values below.
// The exchange files go to the work folder, owner-only, with the token and the
// private key masked.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

class TdmData;

namespace qv::cfdi {

using SoapFields = QList<QPair<QString, QString>>;

// The envelope of `operation` with its "request" struct of string children, in order.
QByteArray soapEnvelope(const QString &address, const QString &operation, const SoapFields &children);

// "consultarEstatusCFDI": "http_code", "estado", "estatusCancelacion", "esCancelable",
// "EstatusFM". Writes "request_estatuscancel.xml" and "response_statuscancel.xml".
QMap<QString, QString> consultarEstatusCFDI(TdmData &dm, const QString &UUID, const QString &address,
                                            const QString &user, const QString &token, const QString &total,
                                            const QString &receptorRFC, const QString &emisorRFC);

struct PeticionesPendientes {
    QString CodEstatus;
    QString Number;
    QStringList uuids;     // the reply's elements "E" + n, highest n first
};
// The reply values of "receptorPeticionesPendientes", without messages.
PeticionesPendientes leerPeticionesPendientes(const QString &address, const QString &token, const QString &cerPem,
                                              const QString &keyPem, const QString &receptorRFC, const QString &user);
// "receptorPeticionesPendientes": the pending UUIDs one per line; empty after its
// message when there are none.
QString receptorPeticionesPendientes(const QString &address, const QString &token, const QString &cerPem,
                                     const QString &keyPem, const QString &receptorRFC, const QString &user);

// "receptorAceptacionRechazo": "CodEstatus", "UUID", "Respuesta", without messages.
// Writes "Request_Aceptacion_rechazo.xml" and "Response_Aceptacion_rechazo.xml".
QMap<QString, QString> enviarAceptacionRechazo(TdmData &dm, const QString &address, const QString &user,
                                               const QString &cerPem, const QString &keyPem, const QString &respuesta,
                                               const QString &UUID, const QString &receptorRFC, const QString &token);
// The same, then shows the service's answer.
void receptorAceptacionRechazo(TdmData &dm, const QString &address, const QString &user, const QString &cerPem,
                               const QString &keyPem, const QString &respuesta, const QString &UUID,
                               const QString &receptorRFC, const QString &token);

} // namespace qv::cfdi
