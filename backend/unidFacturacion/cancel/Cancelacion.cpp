/*
 * Sends cancellation requests for stamped invoices and payment complements, keeps their rows in
 * step with the answers, and detaches the sales documents of a cancelled invoice. cancelarFactura
 * runs the chain: local checks, the reason, a fresh look at the row, the request, the waiting
 * mark, then ConsultarEstatusFactura, whose result it returns. decidirEstatus and reglaEspera
 * touch neither database nor network, so the decisions they hold can be followed from their
 * arguments alone. The two document kinds share the code but not the state numbers: 2 means
 * cancelled in electronic_bill and waiting in electronic_comple, so nIDTipo must match the table
 * that the id belongs to.
 */
#include "cancel/Cancelacion.h"
#include "core/db/EngineError.h"

#include "cfdi/ComplementoPago.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/secrets/SealedSecret.h"
#include "mail/CorreoCfdi.h"
#include "net/HttpsPost.h"
#include "ssl/FacturaTipos.h"
#include "ssl/Sello.h"
#include "stamping/Timbrado.h"
#include "status/ServicioEstatus.h"

#include <QFile>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

namespace qv::cfdi {

namespace {

// Stands in for each secret in the logged request, and for the whole body when it cannot be
// parsed.
constexpr const char *Mask = "********";

std::string utf8(const QString &s) { return s.toStdString(); }

// Reads one value as trimmed text. Nothing is caught here, so callers wrap it in their own try
// block to turn a database error into a message.
QString column(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    return qv::dbText(qv::scalar(db, sql, values)).trimmed();
}

// The status texts fit their columns (an over-long text would refuse the whole update).
QString fit(const QString &text, int size) { return text.left(size); }

} // namespace

AjustesCancelacion AjustesCancelacion::load()
{
    AjustesCancelacion a;
    a.host = valorInstalacion(QStringLiteral("cancelacion/host"), a.host).toString();
    return a;
}

bool AjustesCancelacion::save() const { return guardarInstalacion({{QStringLiteral("cancelacion/host"), host}}); }

QString AjustesCancelacion::url() const
{
    // Trailing slashes go first because the path brings its own: a host typed as "servidor// "
    // ends as "servidor/api/v1/invoice/cancel-xml".
    QString h = host.trimmed();
    while (h.endsWith(QLatin1Char('/')))
        h.chop(1);
    return h + QStringLiteral("/api/v1/invoice/cancel-xml");
}

QString FileToBase64(const QString &path)
{
    // A file that exists but cannot be opened gives the same error as a missing one. The whole
    // file is read into memory, and an empty file yields an empty string, not an error.
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        throw FacturaError(QStringLiteral("No existe el archivo: %1").arg(path));
    return QString::fromLatin1(f.readAll().toBase64());
}

QByteArray cancelRequestJson(const SolicitudCancelacion &s)
{
    // ordered_json keeps members in the order they are assigned, where the plain json type would
    // sort them by name. Moving the assignments below therefore changes the body that is sent.
    nlohmann::ordered_json j;
    j["system_client_user_id"] = utf8(s.systemClientUserId);
    // With any reason but "01" a substitute that was filled in is dropped. The last bar stays, so
    // reason "02" gives "UUID|02|" and the entry keeps its three fields.
    const QString sust = s.clave.trimmed() == QLatin1String("01") ? s.uuidSustituto.trimmed() : QString();
    j["arreglo_uuid"] = nlohmann::ordered_json::array({utf8(s.uuid + QLatin1Char('|') + s.clave + QLatin1Char('|') + sust)});
    // Both files are read anew here, so one that vanished or became unreadable after the caller's
    // existence check throws FacturaError before anything is sent.
    j["cert"] = utf8(FileToBase64(s.cerPath));
    j["key"] = utf8(FileToBase64(s.keyPath));
    j["keyPass"] = utf8(s.keyPass);
    j["opciones"] = "";
    j["rfc_emisor"] = utf8(s.rfcEmisor);
    j["rfc_receptor"] = utf8(s.rfcReceptor);
    j["total"] = utf8(s.total);
    return QByteArray::fromStdString(j.dump()) + "\r\n";
}

bool HttpPostJsoncancel(TdmData &dm, const QString &URL, const QByteArray &Json, QStringList &Response,
                        const QString &Bearer, long &StatusCode)
{
    // Both outputs are reset first, so values from an earlier call cannot be taken for this
    // answer.
    StatusCode = 0;
    Response.clear();
    QStringList headers{QStringLiteral("Accept: application/json"),
                        QStringLiteral("Content-Type: application/json; charset=utf-8")};
    if (!Bearer.isEmpty())
        headers << QStringLiteral("Authorization: Bearer ") + Bearer;
    // The log carries the request with its secrets masked.
    QByteArray logged = Json;
    // The false argument turns parse exceptions off. A body that is not JSON comes back as a
    // discarded value and is logged only as the mask, since its secrets could not be located.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(Json.toStdString(), nullptr, false);
    if (!j.is_discarded() && j.is_object()) {
        // The contains test matters because operator[] would add a missing member, and the log
        // would then show a field that was never sent.
        for (const char *secret : {"key", "keyPass"})
            if (j.contains(secret))
                j[secret] = Mask;
        logged = QByteArray::fromStdString(j.dump()) + "\r\n";
    } else {
        logged = Mask;
    }
    ownerOnlyFolder(dm.PATH_TMP);
    SaveRequest(URL, headers, logged, dm.PATH_TMP + QStringLiteral("Requestc.txt"));
    // The original Json goes out; only the logged copy was altered. The log is written before the
    // call, so a request that gets no answer still leaves its trace.
    const HttpsReply http = httpsPost({URL, headers, Json, {}, {}});
    // Without an HTTP answer StatusCode holds curl's own code, 28 for a timeout for instance, so a
    // nonzero value does not prove that the server replied.
    if (!http.answered()) {
        StatusCode = http.curlCode;
        Response << http.error;
        return false;
    }
    // The body is kept for refusals too, because the caller shows it to the user when the result
    // is false.
    StatusCode = http.status;
    Response << QString::fromUtf8(http.body);
    return StatusCode == 200 || StatusCode == 201;
}

// A complement is only tested for being cancelled already; an invoice is also tested for
// complements, which have to be cancelled before it. Null states count as 0 through coalesce, so
// they do not refuse.
QString cancellationRefusal(const QSqlDatabase &db, int nID, int nIDTipo)
{
    if (nIDTipo == 1)
        return qv::scalarInt(db, QStringLiteral("select coalesce(st_cancelado, 0) from electronic_comple where id = ?"),
                             {nID}) == 1
                   ? QStringLiteral("El pago se encuentra cancelado.")
                   : QString();
    if (qv::scalarInt(db, QStringLiteral("select coalesce(status_factura, 0) from electronic_bill where id = ?"),
                      {nID}) == 2)
        return QStringLiteral("La factura se encuentra cancelada.");
    if (count_numerocomplemeto(db, nID) >= 1)
        return QStringLiteral("No se puede cancelar una factura con uno o mas complementos de pago.");
    return {};
}

// False covers several outcomes: nothing sent, request refused, or request accepted but not yet
// cancelled. A caller must not read it as "nothing happened", because the row may already be
// marked as waiting.
bool cancelarFactura(TdmData &dm, const QString &uuid, int nID, const QString &strEmail, int nIDTipo,
                     const QString &rfcReceptor, const QString &strTotal, const PedirMotivo &pedirMotivo)
{
    Q_UNUSED(strEmail)
    const QString key = dm.FRutaFileKey.trimmed(), cer = dm.FRutaFileCertificado.trimmed();
    // Both files are checked before the reason is asked, so the user does not fill in a dialog for
    // a request that cannot be built.
    if (!QFile::exists(key)) {
        TSpanishDialog::MessageDlg(QStringLiteral("El archivo Key no se encontró en : \n\r") + key, mtError, mbOK, 0);
        return false;
    }
    if (!QFile::exists(cer)) {
        TSpanishDialog::MessageDlg(QStringLiteral("El Certificado no se encontró en : \n\r") + cer, mtError, mbOK, 0);
        return false;
    }
    // An empty callback counts as a cancelled dialog. Leaving here shows no message and changes
    // nothing.
    const std::optional<MotivoCancelacion> motivo = pedirMotivo ? pedirMotivo() : std::nullopt;
    if (!motivo)
        return false;
    const QSqlDatabase db = dm.dbQXV2();
    // The window read the document before asking; another till may have cancelled it
    // or issued a payment complement of the invoice since. A request sent cannot be
    // taken back, so it goes only on the document as it stands now.
    try {
        if (const QString refusal = cancellationRefusal(db, nID, nIDTipo); !refusal.isEmpty()) {
            TSpanishDialog::MessageDlg(refusal, mtWarning, mbOK, 0);
            return false;
        }
    } catch (const std::exception &e) {
        TSpanishDialog::MessageDlg(qv::shownText(QString::fromUtf8(e.what()), QStringLiteral("cancelarFactura")),
                                   mtError, mbOK, 0);
        return false;
    }
    SolicitudCancelacion s;
    // The company's data is gathered before the request is built, so a failed read ends the
    // operation while nothing has left the machine.
    try {
        const QString company = QStringLiteral(" from cat_company where id = ?");
        s.rfcEmisor = column(db, QStringLiteral("select rfc") + company, {dm.FIDCompany});
        s.systemClientUserId = column(db, QStringLiteral("select uuid_bill") + company, {dm.FIDCompany});
        s.keyPass = qv::companyKeyPassword(db, dm.FIDCompany);
    } catch (const std::exception &e) {
        TSpanishDialog::MessageDlg(qv::shownText(QString::fromUtf8(e.what()), QStringLiteral("cancelarFactura")),
                                   mtError, mbOK, 0);
        return false;
    }
    s.uuid = uuid;
    s.clave = motivo->clave;
    s.uuidSustituto = motivo->uuidSustituto;
    s.cerPath = cer;
    s.keyPath = key;
    s.rfcReceptor = rfcReceptor;
    s.total = strTotal;
    QByteArray json;
    try {
        json = cancelRequestJson(s);
    } catch (const FacturaError &e) {
        TSpanishDialog::MessageDlg(e.message(), mtError, mbOK, 0);
        return false;
    }
    QStringList response;
    long status = 0;
    // On failure the row keeps its state, since the waiting mark is written only after a 200 or
    // 201.
    if (!HttpPostJsoncancel(dm, AjustesCancelacion::load().url(), json, response, dm.FBillPw, status)) {
        TSpanishDialog::MessageDlg(QStringLiteral("HTTP: %1\n\r").arg(status) + response.join(QStringLiteral("\r\n")),
                                   mtError, mbOK, 0);
        return false;
    }
    // Accepted, not yet cancelled: the receiver may still have to answer.
    const QString sql = nIDTipo == 0
                            ? QStringLiteral("update electronic_bill set status_factura = 3, ")
                            : QStringLiteral("update electronic_comple set st_cancelado = 2, ");
    // Date and time come from the database server, the same clock validateconsulta_estatuscancel
    // reads later, so a till with a wrong clock does not distort the wait. The texts of any
    // earlier request are emptied so they are not taken for the answer to this one.
    if (!dm.executeScript({{sql + QStringLiteral("date_solicitud_cancel = current_date, time_solicitud_cancel = "
                                                 "current_time, str_clave_cancel = '', str_msg_cancel = '', "
                                                 "str_cancelable = '' where id = ?"),
                            {nID}}})) {
        // From here the request is already with the service, so the message says it was accepted
        // even though the row could not be marked. The status query is skipped and the row keeps
        // its former state.
        TSpanishDialog::MessageDlg(QStringLiteral("La cancelación del UUID %1 fue aceptada, pero no se pudo marcar el "
                                                  "documento: ")
                                           .arg(uuid) +
                                       dm.lastScriptError(),
                                   mtError, mbOK, 0);
        // The log entry keeps the id and UUID, which tie the accepted request to the unmarked row
        // after the dialog is closed.
        TdmData::Bitacora(QStringLiteral("Cancelación aceptada sin marca en el documento %1, UUID %2").arg(nID).arg(uuid));
        return false;
    }
    const bool cancelado = ConsultarEstatusFactura(dm, uuid, strEmail, rfcReceptor, strTotal, nIDTipo, nID);
    if (cancelado)
        TSpanishDialog::MessageDlg(QStringLiteral("Cancelado."), mtInformation, mbOK, 0);
    return cancelado;
}

// The tests run from strongest to weakest and the first match wins, so their order is part of the
// rule. Case and whitespace are levelled first: "Cancelado sin aceptación" is compared as
// "canceladosinaceptación".
EstatusDecision decidirEstatus(const QString &estado, const QString &estatusCancelacion, const QString &estatusFM)
{
    const QString e = estado.trimmed().toUpper();
    QString c = estatusCancelacion;
    c.remove(QRegularExpression(QStringLiteral("\\s")));
    if (e == QLatin1String("CANCELADO"))
        return EstatusDecision::Cancelado;
    // This is tested whatever estado says, so "Vigente" together with "Cancelado con aceptación"
    // still counts as cancelled.
    if (c.toLower() == QStringLiteral("canceladosinaceptación") || c.toLower() == QStringLiteral("canceladoconaceptación"))
        return EstatusDecision::Cancelado;
    if (e == QLatin1String("VIGENTE") && estatusCancelacion.trimmed().isEmpty()) {
        // Only the part before the first hyphen counts: "fmdb01 - texto" becomes "FMDB01" and
        // leaves the state alone, while any other code beside an in-force document gives Vigente.
        const QString fm = estatusFM.trimmed().section(QLatin1Char('-'), 0, 0).trimmed().toUpper();
        return fm == QLatin1String("FMDB01") || fm == QLatin1String("FMDB05") ? EstatusDecision::SinCambio
                                                                              : EstatusDecision::Vigente;
    }
    if (c.toUpper() == QLatin1String("ENPROCESO"))
        return EstatusDecision::EnProceso;
    // The receiver refused the request: the document is in force again.
    if (c.toLower() == QStringLiteral("solicitudrechazada"))
        return EstatusDecision::Vigente;
    // Unknown texts end here, and so does an answer with all fields empty, so a failed query does
    // not move the document to another state.
    return EstatusDecision::SinCambio;
}

bool ConsultarEstatusFactura(TdmData &dm, const QString &uuid, const QString &strEmail, const QString &rfcReceptor,
                             const QString &strTotal, int nIDTipo, int nID)
{
    QString emisor;
    try {
        emisor = column(dm.dbQXV2(), QStringLiteral("select rfc from cat_company where id = ?"), {dm.FIDCompany});
    } catch (const std::exception &e) {
        TSpanishDialog::MessageDlg(
            qv::shownText(QString::fromUtf8(e.what()), QStringLiteral("ConsultarEstatusFactura")), mtError, mbOK, 0);
        return false;
    }
    const QMap<QString, QString> r = consultarEstatusCFDI(dm, uuid, dm.FBillUrl.trimmed(), dm.FBillUser.trimmed(),
                                                          dm.FBillPw.trimmed(), strTotal, rfcReceptor, emisor);
    // QMap::value gives an empty string for an absent key, so an incomplete answer reaches
    // decidirEstatus as empty texts.
    const QString estado = r.value(QStringLiteral("estado")), cancelacion = r.value(QStringLiteral("estatusCancelacion")),
                  fm = r.value(QStringLiteral("EstatusFM"));
    const EstatusDecision d = decidirEstatus(estado, cancelacion, fm);
    const bool bill = nIDTipo == 0;
    QString set = QStringLiteral("str_clave_cancel = ?, str_msg_cancel = ?");
    // The values must stand in the order of the placeholders in set. Whatever is put before set
    // below also goes before these values.
    QVariantList values{fit(estado.trimmed(), 10), fit(cancelacion.trimmed(), 500)};
    const QString stateColumn = bill ? QStringLiteral("status_factura") : QStringLiteral("st_cancelado");
    // -1 means no change: the state column then stays out of the update, though both texts are
    // still stored.
    int state = -1;
    if (d == EstatusDecision::Cancelado)
        state = bill ? 2 : 1;
    else if (d == EstatusDecision::Vigente)
        state = bill ? 1 : 0;
    else if (d == EstatusDecision::EnProceso)
        state = bill ? 3 : 2;
    // For a bill this writes "case when status_factura = 3 then 3 else 1 end": a row at 3 stays at
    // 3 and others become 1. The comparison happens inside the update, so it acts on the state the
    // row has at that moment. A refused request has a non-empty cancelacion and takes the plain
    // branch, which ends the wait.
    if (state >= 0 && d == EstatusDecision::Vigente && cancelacion.trimmed().isEmpty()) {
        // No word on the request yet: a waiting row keeps waiting until it is cancelled or refused.
        const int waiting = bill ? 3 : 2;
        set.prepend(stateColumn + QStringLiteral(" = case when ") + stateColumn +
                    QStringLiteral(" = ? then ? else ? end, "));
        values = QVariantList{waiting, waiting, state} + values;
    } else if (state >= 0) {
        set.prepend(stateColumn + QStringLiteral(" = ?, "));
        values.prepend(state);
    }
    // The id comes last because its placeholder is in the where clause.
    values << nID;
    const QString table = bill ? QStringLiteral("electronic_bill") : QStringLiteral("electronic_comple");
    const bool stored =
        dm.executeScript({{QStringLiteral("update ") + table + QStringLiteral(" set ") + set + QStringLiteral(" where id = ?"),
                           values}});
    // The answer is shown before the result of the update is examined, so the user sees it even
    // when it could not be stored.
    TSpanishDialog::MessageDlg(cancelacion + QStringLiteral("\n\r") + fm, mtInformation, mbOK, 0);
    if (!stored) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo guardar el estatus del documento: ") +
                                       qv::shownText(dm.lastScriptError(), QStringLiteral("Estatus de cancelación")),
                                   mtError, mbOK, 0);
        // A cancelled status that could not be stored also answers false, so no mail goes out and
        // the caller does not act on a state the row lacks.
        return false;
    }
    if (d != EstatusDecision::Cancelado)
        return false;
    send_email_cancelacion(dm, strEmail, uuid);
    return true;
}

// Seconds are cut to whole minutes. A request at 10:00:00 queried at 10:20:30 gives diff 20:
// enough for a bill, which needs 20 or more, but not for a complement, which needs more than 20
// and so waits until 10:21:00.
Espera reglaEspera(int nTipo, int estado, const QDate &fecha, const QTime &hora, const QDate &hoy, const QTime &ahora)
{
    Espera e;
    // Without a request time there is nothing to count from, so the default flag 1 lets the query
    // through. This comes before the state test and holds for any state.
    if (!hora.isValid())
        return e;
    const int waiting = nTipo == 0 ? 3 : 2;
    if (estado != waiting) {
        e.flag = 2;
        return e;
    }
    const int diff = std::abs(hora.secsTo(ahora)) / 60;
    // Only meaningful with flag 0; once the wait is over it can be zero or negative. After 12 full
    // minutes it is 8.
    e.falta = 20 - diff;
    const bool elapsed = nTipo == 0 ? diff >= 20 : diff > 20;
    // The date is needed because the times alone ignore the day: a request at 10:00 yesterday seen
    // at 10:05 today gives diff 5, yet must count as elapsed.
    e.flag = (fecha.isValid() && fecha < hoy) || elapsed ? 1 : 0;
    return e;
}

bool validateconsulta_estatuscancel(TdmData &dm, int nID, int nTipo)
{
    // Other document types have no waiting rule and pass, as does an id without a row.
    if (nTipo != 0 && nTipo != 1)
        return true;
    const QString sql =
        nTipo == 0 ? QStringLiteral("select status_factura, date_solicitud_cancel, time_solicitud_cancel, current_date, "
                                    "current_time from electronic_bill where id = ?")
                   : QStringLiteral("select st_cancelado, date_solicitud_cancel, time_solicitud_cancel, current_date, "
                                    "current_time from electronic_comple where id = ?");
    QSqlQuery q = qv::run(dm.dbQXV2(), sql, {nID});
    if (!q.next())
        return true;
    const int estado = q.value(0).toInt();
    const Espera e = reglaEspera(nTipo, estado, q.value(1).toDate(), q.value(2).toTime(), q.value(3).toDate(),
                                 q.value(4).toTime());
    // The cancelled state needs its own test because reglaEspera does not single it out: it gets
    // flag 2 like any row that is not waiting, or flag 1 without a time. Flag 2 by itself does not
    // block the query.
    if (estado == (nTipo == 0 ? 2 : 1)) {
        TSpanishDialog::MessageDlg(QStringLiteral("La factura se encuentra cancelada."), mtWarning, mbOK, 0);
        return false;
    }
    if (e.flag == 0) {
        TSpanishDialog::MessageDlg(
            nTipo == 0 ? QStringLiteral("Puede consultar el estatus de la factura en %1 minutos.").arg(e.falta)
                       : QStringLiteral("Espere al menos 20 minutos para consultar el estatus de la solicitud de "
                                        "cancelación."),
            mtWarning, mbOK, 0);
        return false;
    }
    return true;
}

bool cancelar_notas_to_Bill(TdmData &dm, int nIDBill, const PedirOpcionesNotas &pedirOpciones)
{
    const QSqlDatabase db = dm.dbQXV2();
    QList<int> docs;
    {
        // The ids are collected first and the query closed with its block, before further queries
        // run for each document.
        QSqlQuery q = qv::run(db, QStringLiteral("select id from documents where id_bill = ? order by id"), {nIDBill});
        while (q.next())
            docs << q.value(0).toInt();
    }
    if (docs.isEmpty())
        return false;
    // A cancelled dialog does not stop the release. The documents are still detached from the
    // invoice, only without cancelling them or returning stock.
    const OpcionesCancelarNotas o = (pedirOpciones ? pedirOpciones() : std::nullopt).value_or(OpcionesCancelarNotas{});
    qv::SqlScript script;
    for (int id : docs) {
        // Both forms set id_bill to 0. Once the script succeeds, a second call finds no documents
        // and answers false, so stock is not returned twice.
        script << (o.notas ? qv::SqlStatement{QStringLiteral("update documents set b_timbrado = 0, id_bill = 0, "
                                                             "b_online = 2, id_status = 2 where id = ?"),
                                              {id}}
                           : qv::SqlStatement{QStringLiteral("update documents set b_timbrado = 0, id_bill = 0 where id = ?"),
                                              {id}});
        script << (o.notas ? qv::SqlStatement{QStringLiteral("update documents_cred_payment set b_facturado = 0, "
                                                             "id_bill = 0, uuid = '', status = 2 where id_doc = ?"),
                                              {id}}
                           : qv::SqlStatement{QStringLiteral("update documents_cred_payment set b_facturado = 0, "
                                                             "id_bill = 0, uuid = '' where id_doc = ?"),
                                              {id}});
        // Stock goes back only together with cancelling the notes; inventario alone has no effect,
        // since a note that stays valid still accounts for its goods.
        if (o.notas && o.inventario) {
            QSqlQuery q = qv::run(db, QStringLiteral("select id_prod, qty, b_talla, id_talla from documents_parts "
                                                     "where id_doc = ?"),
                                  {id});
            while (q.next()) {
                const double qty = q.value(1).toDouble();
                // The quantity is added inside the statement, not computed here, so two lines of 2
                // and 3 of one product add 5 and sales made meanwhile are kept.
                script << qv::SqlStatement{QStringLiteral("update products set inv_qty = inv_qty + ? where id = ?"),
                                           {qty, q.value(0).toInt()}};
                // A line with a size or colour returns its quantity to that variant as well as to
                // the product's total.
                if (q.value(2).toInt() == 1)
                    script << qv::SqlStatement{QStringLiteral("update products_tallascolores set existencia = "
                                                              "existencia + ? where id = ?"),
                                               {qty, q.value(3).toInt()}};
            }
        }
    }
    // All statements run as one script, so a note cannot end up detached while its stock is still
    // missing.
    return dm.executeScript(script);
}

bool consultar_doc_egresos_relacionados(const QSqlDatabase &db, int nID, int nTipo)
{
    // id_rel leads to the related document and id_detail to the one asked about. The join tests
    // the state of the former, so a related document that is already cancelled no longer counts.
    return qv::scalarInt(db,
                         QStringLiteral("select count(*) from electronic_relational r join electronic_bill e on "
                                        "e.id = r.id_rel where r.tipo_master = 2 and r.tipo_ = ? and r.id_detail = ? "
                                        "and e.status_factura in (1, 3)"),
                         {nTipo, nID}) > 0;
}

int Validate_pac(const QSqlDatabase &db)
{
    return qv::scalarInt(db, QStringLiteral("select b_pac_sat from config where id = 1"));
}

} // namespace qv::cfdi
