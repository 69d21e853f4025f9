/*
 * Lets the rest of the program ask how many records wait for upload without handling database
 * errors. The counters pass the matching function of the cloud upload code to one of two helpers,
 * which run it on the main connection, and pendingTotal adds them up.
 */
#include "cloud/dm_dataremote.h"

#include "cloud/upload/Uploads.h"
#include "core/modules/dm_data.h"

Tdmdataremote *dmdataremote = nullptr;

namespace {

// Gives 0 when dmData does not exist yet or the query throws, so 0 does not prove that nothing is
// pending.
int counted(int (*counter)(const QSqlDatabase &))
{
    try {
        return dmData ? counter(dmData->dbQXV2()) : 0;
    } catch (const qv::DbError &) {
        return 0;
    }
}

int countedToday(int (*counter)(const QSqlDatabase &, const QDate &))
{
    try {
        // The date is taken at each call, so the count moves to the new day after midnight.
        return dmData ? counter(dmData->dbQXV2(), QDate::currentDate()) : 0;
    } catch (const qv::DbError &) {
        return 0;
    }
}

} // namespace

Tdmdataremote::Tdmdataremote(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmdataremote"));
    DataModuleCreate();
}

int Tdmdataremote::count_clientessubir() { return counted(qv::cloud::count_clientessubir); }
int Tdmdataremote::count_productossubir() { return counted(qv::cloud::count_productossubir); }
int Tdmdataremote::count_ingresossubir() { return countedToday(qv::cloud::count_ingresossubir); }
int Tdmdataremote::count_egresossubir() { return countedToday(qv::cloud::count_egresossubir); }
int Tdmdataremote::count_entradassubir() { return countedToday(qv::cloud::count_entradassubir); }
int Tdmdataremote::count_salidassubir() { return countedToday(qv::cloud::count_salidassubir); }
int Tdmdataremote::count_ventasOnline() { return counted(qv::cloud::count_ventasOnline); }

int Tdmdataremote::pendingTotal()
{
    // A counter that cannot be read adds 0, so the total can be lower than what is really waiting.
    return count_clientessubir() + count_productossubir() + count_ingresossubir() + count_egresossubir()
        + count_entradassubir() + count_salidassubir() + count_ventasOnline();
}
