/*
 * Makes the small requests to the general cloud service and prepares the rows some of them send. A
 * request is a form with the envelope of a branch key, an operation number in tipoLista and the
 * fields of that operation; the checks and notices are true only when isSaveReply accepts the
 * answer. A sale from other branches goes in two stages: insert_tmpventaremota copies the cart
 * lines from the local database into a master and a detail table, and send_ventaremota later posts
 * them one folio and branch at a time. The last two functions only look up a single number.
 */
#include "cloud/calls/OtherCalls.h"

#include "cloud/CloudSettings.h"
#include "cloud/sync/Step.h"
#include "cloud/upload/Payload.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"

#include <QSqlQuery>

namespace qv::cloud {

namespace {

QString failureText(const QString &lead, const Failure &why)
{
    return lead + why.className + QStringLiteral("\n\r") + why.message;
}

// An unchecked-key request on IdHTTP_ext: true on "SAVE", false on any failure.
bool notice(TdmData &dm, const CloudForm &fields)
{
    try {
        const QString key = branchKey(dm);
        const Envelope e = envelope(key);
        CloudForm form = envelopeForm(e);
        form.append(fields);
        QByteArray reply;
        // The post has to come first, because isSaveReply judges the reply it fills. No Failure is
        // passed, so this function neither shows nor logs why a notice failed.
        return httpExt().post(serviceUrl(dm, GeneralService), form, reply) && isSaveReply(reply);
    } catch (const DbError &) {
        return false;
    }
}

} // namespace

bool validate_claveSucursal(TdmData &dm, const QString &key)
{
    if (key.trimmed().isEmpty())
        return false;
    const Envelope e = envelope(key);
    const QString word = CloudSettings::load().keyWord;
    QString url;
    try {
        url = serviceUrl(dm, GeneralService);
    } catch (const DbError &) {
    }
    Failure why;
    QByteArray reply;
    bool posted = false;
    // strPassnube is built from this word, so without it no request goes out. Filling why by hand
    // lets the message box below report the missing setting in the same way as a failed post.
    if (word.isEmpty()) {
        why = {QStringLiteral("ConfigurationError"), QStringLiteral("No está configurada la palabra de la nube.")};
    } else {
        CloudForm form;
        form.field("dataCadena", e.digest.trimmed())
            .field("datatm", e.time.trimmed())
            .field("clave", key.trimmed())
            .field("tipoLista", "12")
            .field("strPassnube", encryptMD5(key + word));
        posted = httpRemote().post(url, form, reply, &why);
    }
    if (!posted) {
        TSpanishDialog::MessageDlg(failureText(QStringLiteral("No se pudo verificar clave de sucursal :"), why),
                                   mtInformation, mbOK);
        return false;
    }
    // A service that answers but does not accept the key gives false without a message box; the
    // box above is only for a request that was not completed.
    return isSaveReply(reply);
}

bool validate_cancel(TdmData &dm)
{
    // Both keep these values when the company has no row or the query throws, so the check for the
    // RFC below then ends the call with its message.
    QString rfc;
    bool keyPassword = false;
    try {
        QSqlQuery q = run(dm.dbQXV2(), QStringLiteral("select rfc, clave_key from cat_company where id = ?"),
                          {dm.FIDCompany});
        if (q.next()) {
            rfc = dbText(q.value(0)).trimmed();
            // Only the fact that a password is on file is kept, and one made of blanks counts as
            // missing.
            keyPassword = !dbText(q.value(1)).trimmed().isEmpty();
        }
    } catch (const DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
    }
    if (rfc.isEmpty()) {
        TSpanishDialog::MessageDlg(QStringLiteral("Es necesario capturar su RFC en configuraciones y datos de empresa."),
                                   mtInformation, mbOK);
        return false;
    }
    if (!keyPassword) {
        TSpanishDialog::MessageDlg(
            QStringLiteral("Es necesario capturar la clave del archivo .key en configuraciones y datos de empresa."),
            mtInformation, mbOK);
        return false;
    }
    // Stays false for a blank key, a failed post, a refusal and a database error alike, so all
    // four end in the same message. Only the failed post and the database error also leave their
    // details in the log.
    bool served = false;
    try {
        const QString key = branchKey(dm);
        if (!key.trimmed().isEmpty()) {
            CloudForm form = envelopeForm(envelope(key));
            form.field("tipoLista", "11").field("rfc", rfc);
            QByteArray reply;
            Failure why;
            if (httpExt().post(serviceUrl(dm, GeneralService), form, reply, &why))
                served = isSaveReply(reply);
            else
                TdmData::Bitacora(failureText(QStringLiteral("Servicio de cancelación : "), why));
        }
    } catch (const DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
    }
    if (!served)
        TSpanishDialog::MessageDlg(
            QStringLiteral("No cuenta con el servicio de cancelación.\n\rPuede comunicarse a soporte técnico de Orvalis"),
            mtInformation, mbOK);
    return served;
}

// Handles the branches found in the cart one after another. Lines of branches 2, 2 and 5 give two
// scripts: one master and two details for branch 2, then one master and one detail for branch 5.
// Without such lines nothing is written and the result is true. A DbError from the queries here is
// not caught and reaches the caller.
bool insert_tmpventaremota(TdmData &dm, const QString &clientName, int folio)
{
    std::vector<int> branches;
    {
        QSqlQuery q = run(dm.dbLocal(), QStringLiteral("select distinct id_sucursal from parts where id_sucursal > 0 "
                                                       "order by id_sucursal"));
        while (q.next())
            branches.push_back(q.value(0).toInt());
    }
    bool ok = true;
    for (int branch : branches) {
        // One folio can have a master row for several branches, so folio and branch together tie
        // the detail rows to their master.
        SqlScript script = {{QStringLiteral("insert into tbl_ventaremotamaster (folio, cliente, id_sucursal) values "
                                            "(?, ?, ?)"),
                             {folio, clientName, branch}}};
        QSqlQuery lines = run(dm.dbLocal(), QStringLiteral("select id_prodonline, seq, code, desc_short, qty from parts "
                                                           "where id_sucursal = ? order by seq"),
                              {branch});
        while (lines.next())
            script.append({QStringLiteral("insert into tbl_ventaremotadetail (folio, id_sucursal, id_producto, seq, "
                                          "code, desc_, qty) values (?, ?, ?, ?, ?, ?, ?)"),
                           {folio, branch, lines.value(0).toInt(), lines.value(1).toInt(), dbText(lines.value(2)),
                            dbText(lines.value(3)), lines.value(4).toDouble()}});
        // The script stands before ok so that it runs even after an earlier failure. If branch 2
        // fails and branch 5 succeeds, branch 5 is still staged and the result is false.
        ok = dm.executeScript(script) && ok;
    }
    return ok;
}

// Counts lines, not branches, with the same filter as the staging: 0 means insert_tmpventaremota
// would find nothing to write.
int count_ventasremota(TdmData &dm)
{
    return scalarInt(dm.dbLocal(), QStringLiteral("select count(*) from parts where id_sucursal > 0"));
}

bool send_ventaremota(const SyncContext &ctx)
{
    const auto step = openStep(ctx, GeneralService);
    if (!step)
        return false;
    // The masters are read in full before the first send, because the statements passed to sendRow
    // delete from the table they come from.
    std::vector<QSqlRecord> masters;
    try {
        masters = readRows(ctx.main, QStringLiteral("select folio, cliente, id_sucursal from tbl_ventaremotamaster "
                                                    "order by folio, id_sucursal"));
    } catch (const DbError &) {
        return false;
    }
    for (const QSqlRecord &m : masters) {
        const QVariant folio = m.value(0);
        const QVariant branch = m.value(2);
        Json items = Json::array();
        try {
            for (const QSqlRecord &d : readRows(ctx.main,
                                                QStringLiteral("select id_sucursal, id_producto, seq, code, desc_, qty "
                                                               "from tbl_ventaremotadetail where folio = ? and "
                                                               "id_sucursal = ? order by seq"),
                                                {folio, branch})) {
                Json o = Json::object();
                // The JSON keys are the column names in lower case, so they do not depend on the
                // case the database reports. The values go as strings, numbers included.
                for (int i = 0; i < d.count(); ++i)
                    o[d.fieldName(i).toLower().toStdString()] = columnText(d.value(i)).toStdString();
                items.push_back(o);
            }
        } catch (const DbError &) {
            // Only this sale is skipped; its rows stay staged and the loop goes on with the next
            // one.
            continue;
        }
        CloudForm form = step->form();
        form.field("tipoLista", 3)
            .field("cliente", dbText(m.value(1)))
            .field("Folio", columnText(folio))
            .field("id_sucursal", columnText(branch))
            .field("dataItems", arrayText(items));
        // Both deletes name the branch as well as the folio. By folio alone, sending the part of
        // branch 2 would also remove the rows of branch 5 that are still waiting.
        sendRow(ctx, httpExt(), *step, form,
                {{QStringLiteral("delete from tbl_ventaremotamaster where folio = ? and id_sucursal = ?"), {folio, branch}},
                 {QStringLiteral("delete from tbl_ventaremotadetail where folio = ? and id_sucursal = ?"), {folio, branch}}},
                QString());
    }
    return false;
}

bool send_ventaremota(TdmData &dm)
{
    return send_ventaremota(mainThreadContext(dm));
}

bool updateestatusonline(TdmData &dm, int outputId, int branchId)
{
    CloudForm fields;
    fields.field("tipoLista", 16).field("id_out", outputId).field("id_sucursal", branchId);
    return notice(dm, fields);
}

bool updateestatusonlineNotif(TdmData &dm, int recordId, int status, const QString &title)
{
    CloudForm fields;
    fields.field("tipoLista", 24).field("nID", recordId).field("nEstatus", status).field("strTitle", title);
    return notice(dm, fields);
}

// Both sides are trimmed and put in upper case, so " pesos " finds "Pesos". If rows 3 and 7 share
// a description, the order by id makes the result 3.
int id_moneda(TdmData &dm, const QString &description)
{
    return scalarInt(dm.dbQXV2(),
                     QStringLiteral("select first 1 id from cat_stmoneda where upper(trim(desc_)) = ? order by id"),
                     {description.trimmed().toUpper()});
}

// Reads the table on every call, so a changed interval is seen at the next one. A stored 0 looks
// the same as a missing row.
int refresh_minutossincronizar(TdmData &dm)
{
    return scalarInt(dm.dbQXV2(), QStringLiteral("select min_sincronizar from cat_company where id = ?"),
                     {dm.FIDCompany});
}

} // namespace qv::cloud
