#pragma once
// Cancellation of stamped invoices and payment complements, and their status.
//
// A request goes to the cancellation service as JSON (written by a JSON writer, so
// any password stays valid JSON) over verified HTTPS; its log "Requestc.txt"
// masks the token, the key and its password. An accepted request is not yet a
// cancellation: the receiver may have to agree. The row is marked waiting (bill 3,
// complement 2) and the status is queried at once; only a status that says
// cancelled makes the row cancelled (bill 2, complement 1) and answers true, so
// callers release notes, payments, balances and stock only then.
//
// State codes: bill status_factura 1 in force, 2 cancelled, 3 waiting; complement
// ST_CANCELADO 0 in force, 1 cancelled, 2 waiting. Every value is bound.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <optional>

class TdmData;

namespace qv::cfdi {

// Address of the cancellation service: group "cancelacion" of the installation settings.
struct AjustesCancelacion {
    QString host = QStringLiteral("https://cancelaciones.quorvex.mx");
    static AjustesCancelacion load();
    bool save() const;
    QString url() const;  // host + "/api/v1/invoice/cancel-xml"
};

// The file in one-line Base64; throws FacturaError "No existe el archivo: ..." when missing.
QString FileToBase64(const QString &path);

struct SolicitudCancelacion {
    QString systemClientUserId;
    QString uuid;
    QString clave;            // reason key ("01" .. "04")
    QString uuidSustituto;    // only sent with reason "01"
    QString cerPath, keyPath, keyPass;
    QString rfcEmisor, rfcReceptor, total;
};
// The request body: the members in the service's order, every value a string, CR LF after it.
QByteArray cancelRequestJson(const SolicitudCancelacion &s);

// POSTs the JSON with the bearer token; true for 200 and 201. `Response` gets the
// body, or the transport's error text with the client's code as status.
bool HttpPostJsoncancel(TdmData &dm, const QString &URL, const QByteArray &Json, QStringList &Response,
                        const QString &Bearer, long &StatusCode);

struct MotivoCancelacion {
    QString clave;
    QString uuidSustituto;
};
// The reason dialog; nullopt when cancelled.
using PedirMotivo = std::function<std::optional<MotivoCancelacion>()>;

// Why document nID (nIDTipo 0 bill, 1 complement) may not be cancelled as it stands:
// cancelled already, or an invoice with a payment complement in force; empty when
// it may. Throws qv::DbError.
QString cancellationRefusal(const QSqlDatabase &db, int nID, int nIDTipo);
// nIDTipo 0 bill, 1 complement. True when the document ended cancelled; the
// refusal above, checked after the reason is given and before anything is sent.
bool cancelarFactura(TdmData &dm, const QString &uuid, int nID, const QString &strEmail, int nIDTipo,
                     const QString &rfcReceptor, const QString &strTotal, const PedirMotivo &pedirMotivo);

enum class EstatusDecision { Cancelado, Vigente, EnProceso, SinCambio };
// The status table: first matching row of "estado", "estatusCancelacion", "EstatusFM";
// a refused request ("Solicitud rechazada") puts the document in force again.
EstatusDecision decidirEstatus(const QString &estado, const QString &estatusCancelacion, const QString &estatusFM);

// Queries the status, stores state and texts of row nID, shows the answer; true when
// cancelled. A waiting row keeps waiting while the answer has no cancellation status.
bool ConsultarEstatusFactura(TdmData &dm, const QString &uuid, const QString &strEmail, const QString &rfcReceptor,
                             const QString &strTotal, int nIDTipo, int nID);

struct Espera {
    int flag = 1;   // 1 may query, 2 not waiting, 0 too early
    int falta = 0;  // minutes left (bill)
};
// The waiting rule on the row's values: 20 minutes for a bill, 21 for a complement.
Espera reglaEspera(int nTipo, int estado, const QDate &fecha, const QTime &hora, const QDate &hoy, const QTime &ahora);
// True when the status may be queried now (server's date and time); warns otherwise.
bool validateconsulta_estatuscancel(TdmData &dm, int nID, int nTipo);

struct OpcionesCancelarNotas {
    bool notas = false;       // "Cancelar notas relacionadas"
    bool inventario = false;  // "Reintegrar inventarios"
};
// The "Cancelar facturas" dialog; nullopt (both off) when cancelled.
using PedirOpcionesNotas = std::function<std::optional<OpcionesCancelarNotas>()>;
// Releases the sales documents of a cancelled invoice in one transaction; false
// when it has none or the transaction failed.
bool cancelar_notas_to_Bill(TdmData &dm, int nIDBill, const PedirOpcionesNotas &pedirOpciones);

// True when stamped credit notes in force or waiting relate to the invoice (nTipo 0)
// or complement (1) nID.
bool consultar_doc_egresos_relacionados(const QSqlDatabase &db, int nID, int nTipo);
int Validate_pac(const QSqlDatabase &db);

} // namespace qv::cfdi
