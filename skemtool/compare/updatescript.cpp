/*
 * Builds the update script by running a fixed sequence of routines over one shared TCompareRun.
 * The table pre-pass, the header callback if one is given, and the two database-level routines
 * come first and depend on no mask bit. After them a table pairs each routine with mask bits, and
 * a loop calls the routines whose bits the run has. The routines pass state on through the run,
 * such as the Dropped and Done marks on its objects, so a later step relies on what earlier ones
 * did.
 */
#include "updatescript.h"

namespace skem::compare {

using namespace skem::model;

void BuildUpdateScript(TCompareRun &run, const std::function<void(TCompareRun &)> &writeHeader)
{
    TablePrePass(run);
    if (writeHeader)
        writeHeader(run);
    ScriptDatabaseCharSet(run);
    ScriptDatabaseDescription(run);

    const std::uint16_t constraints = MaskPrimaryKeys | MaskForeignKeys | MaskUniques | MaskChecks;
    struct Step
    {
        std::uint16_t bits;
        void (*routine)(TCompareRun &);
    };
    // Rows run from top to bottom, so moving one changes the script's order. Drops of dependent
    // objects stand before drops of what they use: triggers are emptied before procedures go, and
    // views go before tables.
    static const Step steps[] = {
        {constraints, DropConstraints},
        {MaskTriggers, EmptyTriggersBeforeDrop},
        {MaskProcedures, DropProcedures},
        {MaskTriggers, DropTriggers},
        {MaskIndexes, DropIndexes},
        {MaskViews, DropViews},
        {MaskTables, DropTables},
        {MaskExceptions, DropExceptions},
        {MaskDomains, DropDomains},
        {MaskFunctions, DropFunctions},
        {MaskDomains, CreateCollations},
        {MaskDomains, CreateDomains},
        {MaskDomains, AlterDomains},
        {MaskFunctions, DeclareFunctions},
        // Before any procedure body: bodies read by views are written before the views.
        {MaskGenerators, CreateGenerators},
        {MaskExceptions, CreateExceptions},
        {MaskTables, RecreateTemporaryTables},
        {MaskTables, CreateTables},
        {MaskProcedures, CreateEmptyProcedures},
        {MaskTables, AlterTables},
        {MaskViews, CreateViews},
        {MaskViews, AlterViews},
        {MaskProcedures, CreateEmptyProcedures}, // the headers typed after views' columns
        {MaskIndexes, CreateIndexes},
        {MaskIndexes, AlterIndexes},
        {MaskExceptions, AlterExceptions},
        {MaskFunctions, AlterFunctions},
        {constraints, CreateConstraints},
        {MaskProcedures, AlterProcedures},
        {MaskTriggers, CreateTriggers},
        {MaskTriggers, AlterTriggers},
        {MaskGenerators, DropGenerators},
        {MaskDomains, DropCollations},
        {MaskGrants, RevokeGrants},
        {MaskRoles, CreateRoles},
        {MaskRoles, DropRoles},
        {MaskGrants, CreateGrants},
    };
    for (const Step &s : steps)
        if (run.has(s.bits))
            s.routine(run);
}

} // namespace skem::compare
