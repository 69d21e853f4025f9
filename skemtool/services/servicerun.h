#pragma once
// Backup, restore and validation of aliases through the server's services
// interface, singly or in batches, with the server's output line by line.
//
// Each step takes server and file from the alias path and the alias's login,
// attaches its service for that step only and detaches it afterwards, also
// after an error. A restore that would replace a database that exists asks
// first; in a batch, an alias whose backup failed gets no restore, so an old
// backup file never replaces a database.

#include "aliasfile.h"
#include "fb_service.h"
#include "workhost.h"

#include <vector>

namespace skem::extract {
class TDataMod;
}

namespace skem::services {

struct ServiceOptions
{
    fb::BackupOptions backup = fb::BackupOption::IgnoreLimbo | fb::BackupOption::NoGarbageCollection;
    fb::RestoreOptions restore = fb::RestoreOption::Replace | fb::RestoreOption::CreateNewDB;
    fb::ValidateOptions validate = fb::ValidateOption::CheckDB | fb::ValidateOption::ValidateDB
                                   | fb::ValidateOption::ValidateFull;
    bool verbose = true;
};

class ServiceHost : public exec::WorkHost
{
public:
    // The compare log pane is emptied before a restore.
    virtual void clearCompareLog() {}
    // A batch moves to the alias at this position / clears its check mark.
    virtual void batchSelect(int index) {}
    virtual void batchItemDone(int index) {}
};

struct ServiceItem
{
    int index = 0;
    config::TDbInfoRec alias;
};

class ServiceRunner
{
public:
    ServiceRunner(extract::TDataMod &data, ServiceHost &host) : m_data(data), m_host(host) {}

    bool Backup(const config::TDbInfoRec &alias, const ServiceOptions &options);
    // `askFirst`: a single restore asks before replacing an existing database.
    bool Restore(const config::TDbInfoRec &alias, const ServiceOptions &options, bool askFirst = true);
    bool Validate(const config::TDbInfoRec &alias, const ServiceOptions &options);

    void BatchBackupRestore(const std::vector<ServiceItem> &items, bool backup, bool restore,
                            const ServiceOptions &options);
    void BatchValidate(const std::vector<ServiceItem> &items, const ServiceOptions &options);

    // Whether the alias's database can be attached with its login.
    bool databaseExists(const config::TDbInfoRec &alias);

private:
    void serverInformation(const QString &server, const config::TDbInfoRec &alias, bool reportErrors);

    extract::TDataMod &m_data;
    ServiceHost &m_host;
};

} // namespace skem::services
