#pragma once
// The generic create and drop machinery with its dependency handling.
//
// Creating a master object first creates what it uses (tables, views, procedures
// with a placeholder body); dropping a target object first deals with what uses
// it (procedure and trigger bodies are emptied, dependent views and computed
// columns dropped). Links become inactive once honoured.

#include "comparerun.h"

namespace skem::compare {

void ScriptCreate(TCompareRun &run, model::TDbObj *object);
void ScriptDrop(TCompareRun &run, model::TDbObj *object);
void DropDependants(TCompareRun &run, model::TDbObj *object);
void CreatePrerequisites(TCompareRun &run, model::TDbObj *object);
void AfterCreate(TCompareRun &run, model::TDbObj *object);

// Gives a target procedure the placeholder body (nothing when it has it already):
// its links to what it used become inactive and the master procedure of the same
// name is marked to get its body restored. Tells whether the body changed.
bool EmptyProcedure(TCompareRun &run, model::TPrcData *procedure);
// Whether a parameter of the procedure is typed after a column of a master view
// that the target does not have yet (its header waits for the view).
bool NamesViewToCome(TCompareRun &run, const model::TPrcData *procedure);
// A column the master has NOT NULL that rows of the target leave empty: a note
// and a comment that ask for values, no statement.
void AskForValues(TCompareRun &run, const QString &table, const QString &column);
// Gives a target trigger the placeholder body and scripts it with `action`.
void EmptyTrigger(TCompareRun &run, model::TTrgData *trigger, int action);
// Creates, with the placeholder body, every master trigger on the view that is
// not Done and that the target lacks.
void CreateViewTriggersEmpty(TCompareRun &run, model::TViwData *view);

// Whether the server converts a column or domain between these date/time types.
bool dateTimestampConversion(int fromType, int toType);

} // namespace skem::compare
