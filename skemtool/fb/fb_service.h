#pragma once

// The server's own backup, restore and validation, and its version, through
// the services interface: attach to "service_mgr" (on a server, or locally when
// the server name is empty), start one action, then read its output line by
// line until the service says it has ended. A failure of the action itself
// reaches the reader as an FbError from nextLine(), never as a quiet end.

#include "fb_error.h"

#include <QtCore/QFlags>
#include <QtCore/QString>

#include <optional>

namespace skem::fb {

enum class BackupOption : quint32 {
    IgnoreChecksums = isc_spb_bkp_ignore_checksums,
    IgnoreLimbo = isc_spb_bkp_ignore_limbo,
    MetadataOnly = isc_spb_bkp_metadata_only,
    NoGarbageCollection = isc_spb_bkp_no_garbage_collect,
    OldMetadataDesc = isc_spb_bkp_old_descriptions,
    NonTransportable = isc_spb_bkp_non_transportable,
    ConvertExtTables = isc_spb_bkp_convert,
};
Q_DECLARE_FLAGS(BackupOptions, BackupOption)

enum class RestoreOption : quint32 {
    DeactivateIndexes = isc_spb_res_deactivate_idx,
    NoShadow = isc_spb_res_no_shadow,
    NoValidityCheck = isc_spb_res_no_validity,
    OneRelationAtATime = isc_spb_res_one_at_a_time,
    Replace = isc_spb_res_replace,
    CreateNewDB = isc_spb_res_create,
    UseAllSpace = isc_spb_res_use_all_space,
};
Q_DECLARE_FLAGS(RestoreOptions, RestoreOption)

enum class ValidateOption : quint32 {
    LimboTransactions = isc_spb_rpr_list_limbo_trans,
    CheckDB = isc_spb_rpr_check_db,
    IgnoreChecksum = isc_spb_rpr_ignore_checksum,
    KillShadows = isc_spb_rpr_kill_shadows,
    MendDB = isc_spb_rpr_mend_db,
    SweepDB = isc_spb_rpr_sweep_db,
    ValidateDB = isc_spb_rpr_validate_db,
    ValidateFull = isc_spb_rpr_full,
};
Q_DECLARE_FLAGS(ValidateOptions, ValidateOption)

struct ServerVersion
{
    QString version;
    QString implementation;
};

class Service
{
public:
    Service() = default;
    ~Service();
    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    // An empty server reaches the local service manager. Throws FbError on a
    // refused login or an unreachable server.
    void attach(const QString &server, const QString &userName, const QString &password);
    void detach();
    bool isAttached() const { return m_handle != 0; }

    ServerVersion serverVersion();

    // Database names are as the server sees them (the file part of an alias path).
    void startBackup(const QString &database, const QString &backupFile,
                     BackupOptions options, bool verbose);
    void startRestore(const QString &backupFile, const QString &database,
                      RestoreOptions options, bool verbose);
    void startValidation(const QString &database, ValidateOptions options);

    // Waits for the next output line of the running action; nullopt once it
    // has ended. Throws FbError when the action failed.
    std::optional<QString> nextLine();
    bool isRunning() const { return m_running; }

private:
    void start(const QByteArray &request);

    isc_svc_handle m_handle = 0;
    bool m_running = false;
};

} // namespace skem::fb

Q_DECLARE_OPERATORS_FOR_FLAGS(skem::fb::BackupOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(skem::fb::RestoreOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(skem::fb::ValidateOptions)
