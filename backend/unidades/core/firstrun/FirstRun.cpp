/*
 * Reads one flag from the terminal's file over a short-lived read-only connection; a step that
 * fails leaves the answer at false.
 */
#include "core/firstrun/FirstRun.h"

#include "core/db/TerminalFile.h"
#include "core/modules/dm_data.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

bool read_first_run_flag()
{
    const QString file = TdmData::programFolder() + QStringLiteral("binPTV/BD/local.ABS");
    if (!QFileInfo::exists(file))
        return false;
    bool flag = false;
    {
        // db and q live in an inner block so that both are gone before removeDatabase, which must
        // not meet a connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("localdatafirstrun"));
        if (qv::openTerminalFile(db, file, qv::TerminalFileAccess::ReadOnly)) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select  bFirstRun from config_firstrun")) && q.next())
                flag = q.value(0).toInt() == 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("localdatafirstrun"));
    return flag;
}
