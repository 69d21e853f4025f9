#pragma once
// The update script: the table pre-pass, the database character set and comment,
// and the ordered steps, each under its mask bit.

#include "comparerun.h"

#include <functional>

namespace skem::compare {

// Runs the whole update build into run.sql; `writeHeader` (the window's script
// header) runs between the pre-pass and the character-set statement.
void BuildUpdateScript(TCompareRun &run, const std::function<void(TCompareRun &)> &writeHeader = {});

void TablePrePass(TCompareRun &run);
void ScriptDatabaseCharSet(TCompareRun &run);
void ScriptDatabaseDescription(TCompareRun &run);

// Steps in run order.
void DropConstraints(TCompareRun &run);            // 1
void EmptyTriggersBeforeDrop(TCompareRun &run);    // 2
void DropProcedures(TCompareRun &run);             // 3
void DropTriggers(TCompareRun &run);               // 4
void DropIndexes(TCompareRun &run);                // 5
void DropViews(TCompareRun &run);                  // 6
void DropTables(TCompareRun &run);                 // 7 (columns, then tables)
void DropExceptions(TCompareRun &run);             // 8
void DropDomains(TCompareRun &run);                // 9
void DropFunctions(TCompareRun &run);              // 10
void CreateCollations(TCompareRun &run);           // before the domains
void DropCollations(TCompareRun &run);             // after every other drop and alter
void CreateDomains(TCompareRun &run);              // 11
void AlterDomains(TCompareRun &run);               // 12
void DeclareFunctions(TCompareRun &run);           // 13
void RecreateTemporaryTables(TCompareRun &run);    // global temporary tables of another ON COMMIT kind
void CreateTables(TCompareRun &run);               // 14
void CreateEmptyProcedures(TCompareRun &run);      // 15
void AlterTables(TCompareRun &run);                // 16
void CreateViews(TCompareRun &run);                // 17
void AlterViews(TCompareRun &run);                 // 18
void CreateIndexes(TCompareRun &run);              // 19
void AlterIndexes(TCompareRun &run);               // 20
void CreateGenerators(TCompareRun &run);           // 21
void CreateExceptions(TCompareRun &run);           // 22
void AlterExceptions(TCompareRun &run);            // 23
void AlterFunctions(TCompareRun &run);             // 24
void CreateConstraints(TCompareRun &run);          // 25
void AlterProcedures(TCompareRun &run);            // 26
void CreateTriggers(TCompareRun &run);             // 27
void AlterTriggers(TCompareRun &run);              // 28
void DropGenerators(TCompareRun &run);             // 29
void RevokeGrants(TCompareRun &run);               // 30
void CreateRoles(TCompareRun &run);                // 31
void DropRoles(TCompareRun &run);                  // 32
void CreateGrants(TCompareRun &run);               // 33

} // namespace skem::compare
