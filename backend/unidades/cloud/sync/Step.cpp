/*
 * Provides the common parts of a cloud step. openStep gathers the branch key, address and
 * envelope, readRows loads the local rows, and sendRow posts a form and then records the result
 * locally. Database access goes through SyncContext, which mainThreadContext builds on top of a
 * TdmData.
 */
#include "cloud/sync/Step.h"

#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>

namespace qv::cloud {

std::optional<Step> openStep(const SyncContext &ctx, int service)
{
    Step step;
    try {
        step.key = branchKey(ctx.main);
        // A blank key ends the step quietly, before the address is looked up; only a database
        // error is logged.
        if (step.key.trimmed().isEmpty())
            return std::nullopt;
        step.url = serviceUrl(ctx.local, service);
    } catch (const DbError &e) {
        TdmData::Bitacora(QStringLiteral("Nube: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    step.envelope = envelope(step.key);
    return step;
}

// Copies the whole result into memory, so the query is gone before the caller starts working
// through the rows.
std::vector<QSqlRecord> readRows(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = run(db, sql, values);
    std::vector<QSqlRecord> rows;
    while (q.next())
        rows.push_back(q.record());
    return rows;
}

// The marks run only after a save reply, so a refused or unsent row is never marked. Failed covers
// both a failed post and marks that could not be stored, even though the service has accepted the
// row in the second case.
Outcome sendRow(const SyncContext &ctx, CloudClient &client, const Step &step, const CloudForm &form,
                const SqlScript &marks, const QString &logText, QByteArray *reply)
{
    QByteArray body;
    Failure why;
    const bool posted = client.post(step.url, form, body, &why);
    // Handed over before the outcome is judged, so the caller can read the body of a refusal too.
    if (reply)
        *reply = body;
    if (!posted) {
        if (!logText.isEmpty())
            logFailure(logText, why);
        return Outcome::Failed;
    }
    if (!isSaveReply(body))
        return Outcome::Refused;
    if (marks.isEmpty())
        return Outcome::Saved;
    QString error;
    if (!ctx.script(marks, &error)) {
        TdmData::Bitacora(QStringLiteral("Nube: marca no guardada: ") + error);
        return Outcome::Failed;
    }
    return Outcome::Saved;
}

// The lambdas hold dm by reference, so it must outlive the context. roundDigit is a copy and does
// not follow later changes to FNO_DIGITS.
SyncContext mainThreadContext(TdmData &dm)
{
    SyncContext ctx;
    ctx.main = dm.dbQXV2();
    ctx.local = dm.dbLocal();
    ctx.runScript = [&dm](const SqlScript &s, QString *error) {
        const bool ok = dm.executeScript(s);
        if (!ok && error)
            *error = dm.lastScriptError();
        return ok;
    };
    ctx.transact = [&dm](const std::function<void(QSqlDatabase &)> &work, QString *error) {
        ScriptTransaction tx(dm);
        if (!tx.active()) {
            if (error)
                *error = tx.error();
            return false;
        }
        try {
            QSqlDatabase db = dm.dbQXV2();
            work(db);
        } catch (const DbError &e) {
            // A DbError thrown by work undoes the transaction and becomes a false result with its
            // text; other exception types pass through to the caller.
            tx.rollback();
            if (error)
                *error = QString::fromUtf8(e.what());
            return false;
        }
        if (!tx.commit()) {
            if (error)
                *error = tx.error();
            return false;
        }
        return true;
    };
    ctx.roundDigit = dm.FNO_DIGITS;
    ctx.onlineEmployee = [&dm](const QString &name, int onlineId) { return dm.id_clienteonline(name, onlineId); };
    return ctx;
}

} // namespace qv::cloud
