/*
 * Talks SOAP with a service about CFDI cancellation: the status of a document, the requests
 * waiting for a receiver, and the receiver's answer to one. Each call builds its envelope with
 * soapEnvelope, goes out through post and is read by readReply into a flat map of element names to
 * texts, from which the result is picked. No answer or an unreadable reply becomes a fixed error
 * result, and a fault puts its faultstring in the result fields. Only the status query and the
 * receiver's answer leave copies in the work folder, the request with token and key masked.
 */
#include "status/ServicioEstatus.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "net/HttpsPost.h"
#include "ssl/Sello.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <functional>
#include <map>
#include <QXmlStreamWriter>

namespace qv::cfdi {

namespace {

// Takes the place of the token and the private key in the request copies; the envelope that is
// sent is built apart, with the real values.
constexpr const char *Mask = "********";
constexpr const char *SoapEnv = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char *SoapEnc = "http://schemas.xmlsoap.org/soap/encoding/";

// The first text of each element name of a reply; nullopt-like `ok` false when it is not XML.
struct Reply {
    bool ok = false;
    bool fault = false;
    // Keyed by local name alone: elements of one name in different places share an entry, held by
    // the first to close.
    QMap<QString, QString> first;
    QString value(const QString &name) const { return first.value(name); }
    bool has(const QString &name) const { return first.contains(name); }
};

// One pass with a stack of open elements: text goes to the innermost one, collects in `text`, and
// moves to `first` when the element closes.
Reply readReply(const QByteArray &bytes)
{
    Reply r;
    QXmlStreamReader x(bytes);
    // Names are matched by their local part: a reply with a prefix it never declared still reads.
    x.setNamespaceProcessing(false);
    QStringList open;
    QMap<QString, QString> text;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            // The part after the last colon: ns1:estado gives estado, and a name without a colon
            // stays whole.
            const QString name = x.qualifiedName().toString().section(QLatin1Char(':'), -1);
            if (name == QLatin1String("Fault"))
                r.fault = true;
            open.append(name);
            // A name that has closed once gets no new entry, so with two estado elements in a row,
            // A then B, the value stays A.
            if (!r.first.contains(name))
                text.insert(name, QString());
        } else if (x.isCharacters() && !open.isEmpty()) {
            const QString &name = open.last();
            if (text.contains(name))
                text[name] += x.text();
        } else if (x.isEndElement() && !open.isEmpty()) {
            const QString name = open.takeLast();
            if (text.contains(name))
                r.first.insert(name, text.take(name));
        }
    }
    // A reply cut off midway leaves a reader error, so its values are not used even though some
    // were read.
    r.ok = !x.hasError() && !r.first.isEmpty();
    return r;
}

HttpsReply post(const QString &address, const QString &user, const QString &token, const QByteArray &envelope)
{
    // The address serves as SOAPAction too, as it does for the ns1 namespace in soapEnvelope. User
    // and token are handed to httpsPost besides standing in the envelope.
    return httpsPost({address,
                      {QStringLiteral("Content-Type: text/xml; charset=utf-8"), QStringLiteral("SOAPAction: ") + address},
                      envelope, user, token});
}

void keep(TdmData &dm, const QString &name, const QByteArray &bytes)
{
    ownerOnlyFolder(dm.PATH_TMP);
    writeOwnerOnly(dm.PATH_TMP + name, bytes);
}

} // namespace

QByteArray soapEnvelope(const QString &address, const QString &operation, const SoapFields &children)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"));
    // Prefixes are written as plain parts of the names and bound by the xmlns attributes below, so
    // the output has exactly the names given here.
    w.writeStartElement(QStringLiteral("SOAP-ENV:Envelope"));
    w.writeAttribute(QStringLiteral("xmlns:SOAP-ENV"), QLatin1String(SoapEnv));
    w.writeAttribute(QStringLiteral("xmlns:ns1"), address);
    w.writeAttribute(QStringLiteral("xmlns:xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    w.writeAttribute(QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    w.writeAttribute(QStringLiteral("xmlns:SOAP-ENC"), QLatin1String(SoapEnc));
    w.writeAttribute(QStringLiteral("SOAP-ENV:encodingStyle"), QLatin1String(SoapEnc));
    w.writeStartElement(QStringLiteral("SOAP-ENV:Body"));
    w.writeStartElement(QStringLiteral("ns1:") + operation);
    w.writeStartElement(QStringLiteral("request"));
    w.writeAttribute(QStringLiteral("xsi:type"), QStringLiteral("SOAP-ENC:Struct"));
    // The fields keep the order of `children`. Values are passed in as plain text; writeCharacters
    // escapes ampersands and angle brackets.
    for (const auto &c : children) {
        w.writeStartElement(c.first);
        w.writeAttribute(QStringLiteral("xsi:type"), QStringLiteral("xsd:string"));
        w.writeCharacters(c.second);
        w.writeEndElement();
    }
    w.writeEndDocument();
    // The declaration names its encoding as the service expects it.
    out.replace("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    return out;
}

QMap<QString, QString> consultarEstatusCFDI(TdmData &dm, const QString &UUID, const QString &address,
                                            const QString &user, const QString &token, const QString &total,
                                            const QString &receptorRFC, const QString &emisorRFC)
{
    // A lambda, so that the kept copy and the sent envelope differ in the password alone.
    const auto fields = [&](const QString &pass) {
        return SoapFields{{QStringLiteral("UserPass"), pass},       {QStringLiteral("UserID"), user},
                          {QStringLiteral("emisorRFC"), emisorRFC}, {QStringLiteral("receptorRFC"), receptorRFC},
                          {QStringLiteral("total"), total},         {QStringLiteral("UUID"), UUID}};
    };
    const QString op = QStringLiteral("consultarEstatusCFDI");
    keep(dm, QStringLiteral("request_estatuscancel.xml"), soapEnvelope(address, op, fields(QLatin1String(Mask))));
    const HttpsReply http = post(address, user, token, soapEnvelope(address, op, fields(token)));
    QMap<QString, QString> out;
    const auto error = [&out] {
        // The 400 is set here, not taken from the connection. The result has the same five keys on
        // every path, error or not.
        out.insert(QStringLiteral("http_code"), QStringLiteral("400"));
        out.insert(QStringLiteral("estado"), QStringLiteral("ERROR"));
        out.insert(QStringLiteral("estatusCancelacion"), QStringLiteral("ERRORCONSULTA"));
        if (!out.contains(QStringLiteral("esCancelable")))
            out.insert(QStringLiteral("esCancelable"), QString());
        if (!out.contains(QStringLiteral("EstatusFM")))
            out.insert(QStringLiteral("EstatusFM"), QString());
        return out;
    };
    // http.status is not tested: SOAP 1.1 sends a fault with status 500, and its body is still
    // wanted.
    if (!http.answered())
        return error();
    // Written before parsing, so a reply that cannot be read is kept as well.
    keep(dm, QStringLiteral("response_statuscancel.xml"), http.body);
    const Reply r = readReply(http.body);
    if (!r.ok)
        return error();
    if (r.fault) {
        const QString f = r.value(QStringLiteral("faultstring"));
        for (const char *k : {"http_code", "estado", "estatusCancelacion"})
            out.insert(QLatin1String(k), f);
        out.insert(QStringLiteral("esCancelable"), QString());
        out.insert(QStringLiteral("EstatusFM"), QString());
        return out;
    }
    // value gives an empty text for an element the reply lacks, so a short reply still fills all
    // five keys.
    for (const char *k : {"http_code", "estado", "estatusCancelacion", "esCancelable", "EstatusFM"})
        out.insert(QLatin1String(k), r.value(QLatin1String(k)));
    return out;
}

PeticionesPendientes leerPeticionesPendientes(const QString &address, const QString &token, const QString &cerPem,
                                              const QString &keyPem, const QString &receptorRFC, const QString &user)
{
    // No copy of this request is kept in the work folder, so there is no masked variant of the
    // fields.
    const SoapFields fields{{QStringLiteral("UserID"), user},
                            {QStringLiteral("UserPass"), token},
                            {QStringLiteral("receptorRFC"), receptorRFC},
                            {QStringLiteral("keyPem"), keyPem},
                            {QStringLiteral("cerPem"), cerPem}};
    const HttpsReply http =
        post(address, user, token, soapEnvelope(address, QStringLiteral("receptorPeticionesPendientes"), fields));
    PeticionesPendientes p;
    const auto error = [&p](const char *text) {
        p.CodEstatus = QString::fromUtf8(text);
        p.Number = QStringLiteral("0");
        // No UUID goes with an error, so receptorPeticionesPendientes can decide by the list
        // alone.
        p.uuids.clear();
        return p;
    };
    if (!http.answered())
        return error("0000 - Error de respuesta del servidor verifique solicitud.");
    const Reply r = readReply(http.body);
    if (!r.ok)
        return error("0000 - Error de respuesta del servidor verifique solicitud");
    if (r.fault) {
        p.CodEstatus = p.Number = r.value(QStringLiteral("faultstring"));
        return p;
    }
    p.CodEstatus = r.value(QStringLiteral("CodEstatus"));
    p.Number = r.value(QStringLiteral("Number"));
    bool isNumber = false;
    p.Number.trimmed().toLongLong(&isNumber);
    if (!isNumber)
        return error("0000 - Error de respuesta del servidor verifique solicitud.");
    // The elements the reply holds, highest first: its Number is the service's word, not a bound.
    std::map<qint64, QString, std::greater<>> held;
    // At most 18 digits, so toLongLong cannot overflow (its limit has 19). No leading zero, so E1
    // and E01 cannot claim the same number.
    static const QRegularExpression element(QStringLiteral("^E([1-9][0-9]{0,17})$"));
    for (auto it = r.first.cbegin(); it != r.first.cend(); ++it)
        if (const QRegularExpressionMatch m = element.match(it.key()); m.hasMatch() && !it.value().isEmpty())
            held.emplace(m.captured(1).toLongLong(), it.value());
    // Sorted as numbers: E1, E2 and E10 come out as 10, 2, 1, where sorting the names would put
    // E10 next to E1.
    for (const auto &[n, uuid] : held)
        p.uuids.append(uuid);
    return p;
}

QString receptorPeticionesPendientes(const QString &address, const QString &token, const QString &cerPem,
                                     const QString &keyPem, const QString &receptorRFC, const QString &user)
{
    const PeticionesPendientes p = leerPeticionesPendientes(address, token, cerPem, keyPem, receptorRFC, user);
    // An empty list covers nothing pending, a fault and a failed call alike; code 1101 has its own
    // message, and the other cases show CodEstatus as it came.
    if (p.uuids.isEmpty()) {
        TSpanishDialog::MessageDlg(p.CodEstatus.trimmed() == QLatin1String("1101")
                                       ? QStringLiteral("No existen peticiones pendientes para el receptor.")
                                       : p.CodEstatus,
                                   mtInformation, mbOK, 0);
        return {};
    }
    return p.uuids.join(QLatin1Char('\n'));
}

QMap<QString, QString> enviarAceptacionRechazo(TdmData &dm, const QString &address, const QString &user,
                                               const QString &cerPem, const QString &keyPem, const QString &respuesta,
                                               const QString &UUID, const QString &receptorRFC, const QString &token)
{
    // The key is a parameter as well, as the copy must hide both it and the token; the certificate
    // stays in the copy as given.
    const auto fields = [&](const QString &pass, const QString &key) {
        return SoapFields{{QStringLiteral("UserID"), user},       {QStringLiteral("UserPass"), pass},
                          {QStringLiteral("receptorRFC"), receptorRFC}, {QStringLiteral("UUID"), UUID},
                          {QStringLiteral("respuesta"), respuesta}, {QStringLiteral("keyPem"), key},
                          {QStringLiteral("cerPem"), cerPem}};
    };
    const QString op = QStringLiteral("receptorAceptacionRechazo");
    keep(dm, QStringLiteral("Request_Aceptacion_rechazo.xml"),
         soapEnvelope(address, op, fields(QLatin1String(Mask), QLatin1String(Mask))));
    const HttpsReply http = post(address, user, token, soapEnvelope(address, op, fields(token, keyPem)));
    QMap<QString, QString> out;
    const auto error = [&out] {
        out.insert(QStringLiteral("CodEstatus"), QStringLiteral("0000 - Error de respuesta del servidor."));
        out.insert(QStringLiteral("UUID"), QStringLiteral("S/D"));
        out.insert(QStringLiteral("Respuesta"), QStringLiteral("S/D"));
        return out;
    };
    if (!http.answered())
        return error();
    keep(dm, QStringLiteral("Response_Aceptacion_rechazo.xml"), http.body);
    const Reply r = readReply(http.body);
    if (!r.ok)
        return error();
    // On a fault all three entries carry the faultstring, so the dialog of
    // receptorAceptacionRechazo shows it in each line.
    for (const char *k : {"CodEstatus", "UUID", "Respuesta"})
        out.insert(QLatin1String(k), r.fault ? r.value(QStringLiteral("faultstring")) : r.value(QLatin1String(k)));
    return out;
}

void receptorAceptacionRechazo(TdmData &dm, const QString &address, const QString &user, const QString &cerPem,
                               const QString &keyPem, const QString &respuesta, const QString &UUID,
                               const QString &receptorRFC, const QString &token)
{
    // The outcome is only shown; a caller that needs the values uses enviarAceptacionRechazo.
    const QMap<QString, QString> r =
        enviarAceptacionRechazo(dm, address, user, cerPem, keyPem, respuesta, UUID, receptorRFC, token);
    TSpanishDialog::MessageDlg(QStringLiteral("Estatus : ") + r.value(QStringLiteral("CodEstatus")) +
                                   QStringLiteral("\n\rUUID : ") + r.value(QStringLiteral("UUID")) +
                                   QStringLiteral("\n\rRespuesta : ") + r.value(QStringLiteral("Respuesta")),
                               mtInformation, mbOK, 0);
}

} // namespace qv::cfdi
