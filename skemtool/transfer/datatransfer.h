#pragma once
// Moving table data and generator values from the master to the target, and
// the maintenance tools on the target (generator values against MAX(ID),
// dropping constraints).
//
// A data move drops the target's foreign and primary keys and deactivates its
// triggers first, so that rows go in in any order and keep their keys;
// computed fields are never copied. The keys and triggers come back through a
// compare and update with the master: Sync Data runs that itself, Sync Tables
// leaves it to the user and says so. Names from the system tables go into
// statements quoted in dialect 3 and checked as plain identifiers otherwise;
// every value is bound. Generator values are 64-bit.

#include "skemsession.h"

namespace skem::transfer {

class DataTransfer
{
public:
    DataTransfer(session::SkemSession &session, session::CompareHost &host) : m_s(session), m_host(host) {}

    // Asks first, then: generators, keys and triggers, all rows, and the compare
    // and update that restores keys and triggers. False when not confirmed or
    // the connect failed.
    bool SyncData(const session::CompareRequest &request, const exec::RunOptions &run);

    // Connects both databases (left connected) and lists the master's tables.
    QStringList ShowTables(const session::CompareRequest &request);
    // Asks naming the target and the tables, then drops keys and triggers and
    // moves the tables in order; the first error ends the move.
    bool SyncTables(const session::CompareRequest &request, const QStringList &tables);

    // "Generator mask" tool; the target stays connected.
    void UpdateGeneratorValues(const std::optional<config::TDbInfoRec> &target, const QString &mask, bool update);

    struct DropKinds
    {
        bool primaryKeys = true;
        bool uniques = true;
        bool foreignKeys = true;
        bool checks = true;
    };
    void DropSelectedConstraints(const std::optional<config::TDbInfoRec> &target, const DropKinds &kinds);

    // The steps, on connected databases with started transactions.
    bool CopyGeneratorValues();
    bool DropKeysAndTriggers();
    void MoveAllData(bool breakOnError);
    // Throws fb::FbError on the first error.
    void MoveTableData(const QString &table);

private:
    void reconnectTarget();
    void dropFamily(const QString &title, const QString &constraintType);
    void commitBoth();

    session::SkemSession &m_s;
    session::CompareHost &m_host;
};

// The table or generator name as a statement may carry it: quoted in dialect 3,
// else required to be a plain identifier (throws fb::FbError otherwise).
QString sqlName(const QString &name);

} // namespace skem::transfer
