#pragma once
// The outgoing mail account as the mail settings window edits it (config_databills
// row 1). Saves are bound updates; the password is stored scrambled and an access
// token of the provider's API never comes back into the password field.

#include "core/db/ReadCheck.h"

#include <QString>

class TdmData;

namespace qv::cloud::mail {

struct MailAccountForm {
    int tipo = 0; // 0 SMTP, 1 mail API
    QString user;
    QString password; // SMTP only; blank for an API account
    QString server;
    int port = 0;
    bool sendCopy = false;
    QString copies;
    int sslVersion = 0; // list positions
    int sslMode = 0;
    QString subject;
    int connect = 0;
    int auth = 0; // list position (stored minus one)
    // Row 1 as loadMailAccount read it: the save writes every setting back.
    ReadCheck loaded;
};

// Row 1, or an empty form when there is none. Throws qv::DbError.
MailAccountForm loadMailAccount(TdmData &dm);
// What the save writes of row 1, as stored now. Throws qv::DbError.
ReadCheck mailAccountAsLoaded(TdmData &dm);
// The window's "&Guardar": row 1 updated (made when missing). An API account keeps its
// stored token. False with the runner's error, or with ChangedMeanwhileMessage when
// another till changed the row since `form.loaded` was read.
bool saveMailAccount(TdmData &dm, const MailAccountForm &form, QString *error = nullptr);
// After an authorisation: the account becomes an API account of `user` with both
// tokens and an end time 50 minutes ahead.
bool saveAuthorisation(TdmData &dm, const QString &user, const QString &accessToken, const QString &refreshToken,
                       QString *error = nullptr);

} // namespace qv::cloud::mail
