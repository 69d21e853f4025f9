#pragma once

#include "fb_database.h"
#include "fb_service.h"
#include "fb_statement.h"

namespace skem::extract {

// The two connections of a compare (master `MDb`, target `TDb`) with their
// transactions and statements, and the service handles of the maintenance
// tools. None carries credentials of its own: every connect and service start
// applies the alias's user name and password.
class TDataMod
{
public:
    fb::Database MDb;
    fb::Database TDb;
    fb::Transaction MTransaction{MDb};
    fb::Transaction TTransaction{TDb};
    fb::Statement MrSQL{MDb, MTransaction};
    fb::Statement TrSQL{TDb, TTransaction};
    fb::Service IBServerProperties;
    fb::Service IBValidationService;
    fb::Service BackupService;
    fb::Service RestoreService;
};

} // namespace skem::extract
