/*
 * Moves the mail account between row 1 of config_databills and the form, and turns the row into an
 * API account once tokens have been obtained. Loading takes a snapshot of the columns a save
 * writes, and saving hands it back so that a row changed in between is refused. Both writers run
 * `ensureRow` first in the same script, then the update. Secrets pass through `storeSecret` and
 * `readSecret`, so the row holds no clear password or token.
 */
#include "cloud/mail/MailAccount.h"

#include "cloud/mail/MailSender.h"
#include "cloud/mail/MailSettings.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qv::cloud::mail {

namespace {

// Has to precede the update, which would match nothing on an empty table. When row 1 exists, its
// other columns stay as they are.
qv::SqlStatement ensureRow()
{
    return {QStringLiteral("update or insert into config_databills (id) values (1) matching (id)"), {}};
}

bool runSave(TdmData &dm, const qv::SqlScript &script, QString *error)
{
    if (dm.executeScript(script))
        return true;
    if (error)
        *error = dm.lastScriptError();
    return false;
}

// Keep in step with the columns `saveMailAccount` sets: one missing here could be overwritten
// without the change by another till being noticed.
QStringList writtenColumns()
{
    return {QStringLiteral("str_usuario"), QStringLiteral("str_server"), QStringLiteral("no_puerto"),
            QStringLiteral("email"), QStringLiteral("b_send_copia"), QStringLiteral("email_copy"),
            QStringLiteral("b_dsslversion"), QStringLiteral("b_dsslmode"), QStringLiteral("str_asunto"),
            QStringLiteral("tipo"), QStringLiteral("b_connect"), QStringLiteral("b_auth"),
            QStringLiteral("str_password")};
}

} // namespace

ReadCheck mailAccountAsLoaded(TdmData &dm)
{
    return ReadCheck().readRow(dm.dbQXV2(), QStringLiteral("config_databills"), 1, writtenColumns());
}

MailAccountForm loadMailAccount(TdmData &dm)
{
    MailAccountForm f;
    // Taken before the select on purpose. A change falling between the two reads then makes the
    // save refuse; in the opposite order the form would show old values under a fresh snapshot.
    f.loaded = mailAccountAsLoaded(dm);
    QSqlQuery q = run(dm.dbQXV2(), QStringLiteral("select * from config_databills where id = 1"));
    if (!q.next())
        return f;
    const QSqlRecord r = q.record();
    const auto v = [&r](const char *c) { return r.value(QLatin1String(c)); };
    f.tipo = v("tipo").toInt();
    f.user = dbText(v("str_usuario"));
    // For an API account this column holds the access token, so the field stays blank.
    if (f.tipo == 0)
        f.password = readSecret(dm, dbText(v("str_password")));
    f.server = dbText(v("str_server"));
    f.port = v("no_puerto").toInt();
    f.sendCopy = v("b_send_copia").toInt() == 1;
    f.copies = dbText(v("email_copy"));
    f.sslVersion = v("b_dsslversion").toInt();
    f.sslMode = v("b_dsslmode").toInt();
    f.subject = dbText(v("str_asunto"));
    f.connect = v("b_connect").toInt();
    // Stored 5 becomes position 6 here, and the save turns 6 back into 5.
    f.auth = v("b_auth").toInt() + 1;
    return f;
}

bool saveMailAccount(TdmData &dm, const MailAccountForm &f, QString *error)
{
    QString sql = QStringLiteral("update config_databills set str_usuario = ?, str_server = ?, no_puerto = ?, email = ?, "
                                 "b_send_copia = ?, email_copy = ?, b_dsslversion = ?, b_dsslmode = ?, str_asunto = ?, "
                                 "tipo = ?, b_connect = ?, b_auth = ?");
    // Values are bound by position, so their order must follow the question marks above. `f.user`
    // appears twice, for str_usuario and for email.
    QVariantList values = {f.user, f.server, f.port, f.user, f.sendCopy ? 1 : 0, f.copies, f.sslVersion,
                           f.sslMode, f.subject, f.tipo, f.connect, f.auth - 1};
    // Column and value are added together to keep the counts equal. With any other tipo
    // str_password is left out, and the token in it survives.
    if (f.tipo == 0) {
        sql += QStringLiteral(", str_password = ?");
        values.append(storeSecret(dm, f.password));
    }
    const CheckedSave saved = executeChecked(dm, f.loaded, {ensureRow(), {sql + QStringLiteral(" where id = 1"), values}});
    if (!saved.saved() && error)
        *error = saved.changedMeanwhile() ? ChangedMeanwhileMessage : saved.error;
    return saved.saved();
}

bool saveAuthorisation(TdmData &dm, const QString &user, const QString &accessToken, const QString &refreshToken,
                       QString *error)
{
    // Sealed once and bound twice: sending reads the token from str_password, and
    // access_token_gmail gets the same text.
    const QString access = storeSecret(dm, accessToken);
    return runSave(dm,
                   {ensureRow(),
                    {QStringLiteral("update config_databills set str_usuario = ?, email = ?, email_copy = ?, "
                                    "str_password = ?, access_token_gmail = ?, refresh_token_gmail = ?, str_server = ?, "
                                    "no_puerto = 587, b_send_copia = 1, b_dsslversion = 6, b_dsslmode = 1, "
                                    "str_asunto = 'OrvalisTools Email', tipo = 1, b_connect = 1, b_auth = 5, "
                                    "time_end_token = dateadd(50 minute to current_timestamp) where id = 1"),
                     {user, user, user, access, access, storeSecret(dm, refreshToken), MailSettings::load().smtpHost}}},
                   error);
}

} // namespace qv::cloud::mail
