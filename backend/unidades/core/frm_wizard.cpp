#include "frm_wizard.h"

#include "dm_data.h"

#include <QSqlDatabase>
#include <QSqlQuery>

// Until the set-up pages exist a new terminal is taken as set up: the flag is
// cleared so start-up goes on to the login.
bool runSetupWizard()
{
    const QString file = TdmData::programFolder() + QStringLiteral("binPTV/BD/local.ABS");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("localdatawizard"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("update config_firstrun set bFirstRun = 0, dtLast = date('now')"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("localdatawizard"));
    return ok;
}
