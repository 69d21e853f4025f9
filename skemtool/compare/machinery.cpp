/*
 * Works out the order in which objects are created, emptied and dropped so that the server accepts
 * the statements. ScriptCreate and CreatePrerequisites call each other to follow an object's Uses
 * links, and ScriptDrop and DropDependants do the same along its UsedIn links. The state lives on
 * the shared objects: Done and Dropped mark finished work, Active marks links still to follow, and
 * RestoreBody marks procedures whose real body is still owed. The recursion can come back to an
 * object, so some flags are set before a descent or tested again after it.
 */
#include "machinery.h"

namespace skem::compare {

using namespace skem::model;
using script::ActCreate;
using script::ActCreateEmpty;
using script::ActDrop;
using script::ActEmptyBody;
using script::StmtProcedure;
using script::StmtStatement;
using script::StmtTrigger;

namespace {

QString columnCaption(const TFldData *f)
{
    return f->TableName + QLatin1Char('(') + f->Name + QLatin1Char(')');
}

// Links are switched off and not erased, so that loops further up the recursion can go on over the
// same vectors.
void deactivateAll(std::vector<std::unique_ptr<TDependObj>> &links)
{
    for (auto &l : links)
        l->Active = false;
}

void createTable(TCompareRun &run, TTblData *table)
{
    // A repeated call adds the computed columns that had to wait and whose prerequisites are now
    // met.
    if (table->Done) {
        for (TFldData *f : table->Fields)
            if (f->isComputed() && !f->Done && !f->HasPendingPrerequisites())
                ScriptCreate(run, f);
        return;
    }
    CreatePrerequisites(run, table);
    run.add(table->GetCreateStatement(), StmtStatement, ActCreate, ObjTable, table->Name);
    run.commit();
    // Set before AfterCreate, because a computed column created there may lead back to this table,
    // which must then count as present.
    table->Done = true;
    AfterCreate(run, table);
}

// The server refuses to alter a procedure that a view over a view reads: the
// placeholders of this run that a view reads get their bodies before the view.
void writeBodiesFirst(TCompareRun &run, TViwData *view)
{
    for (size_t i = 0; i < view->Uses.size(); ++i) {
        auto *p = dynamic_cast<TPrcData *>(view->Uses[i]->Target);
        if (!p || !p->RestoreBody || p->BodyWritten || !run.master.Procedures().contains(p->ListKey()))
            continue;
        // Set before the descent, so that a prerequisite view reading the same procedure does not
        // write the body a second time.
        p->BodyWritten = true;
        CreatePrerequisites(run, p);
        run.add(p->GetAlterText(), StmtProcedure, script::ActRestoreBody, p->objectKind(), p->Name);
        run.commit();
        p->RestoreBody = false;
    }
}

void createView(TCompareRun &run, TViwData *view)
{
    if (view->Done) {
        CreateViewTriggersEmpty(run, view);
        return;
    }
    // A view still standing in the target is taken as it is; one that is to be replaced must have
    // been dropped before.
    if (live(run.target.Views(), view->Name)) {
        view->Done = true;
        return;
    }
    CreatePrerequisites(run, view);
    writeBodiesFirst(run, view);
    // Both calls above can reach this view by recursion and create it.
    if (!view->Done) {
        run.add(view->GetCreateText(), StmtStatement, ActCreate, ObjView, view->Name);
        run.commit();
        view->Done = true;
    }
    CreateViewTriggersEmpty(run, view);
}

// A NOT NULL column without a default cannot be added to a table that has rows:
// it is added without NOT NULL, which is then set on its own on an empty table;
// on a table with rows the script asks for values instead of a statement the
// server refuses on every run. The statement is named "TABLE(COLUMN)" so that a
// run can tell which table did not get all its columns.
void addColumn(TCompareRun &run, TFldData *f)
{
    const TDmnData *domain = f->isDomainBased() ? run.master.Domains().find(f->DomainName) : nullptr;
    const bool hasDefault = !f->DefaultSource.isEmpty() || (domain && !domain->Body->DefaultSource.isEmpty());
    // A table the target lacks is new in this run and has no rows, so one statement is enough for
    // its column.
    const TTblData *existing = run.target.Tables().find(f->TableName);
    if (f->Nullable || hasDefault || f->isComputed() || !existing) {
        run.add(f->GetCreateStatement(), StmtStatement, ActCreate, 0, columnCaption(f));
        return;
    }
    // A copy is changed so that the master's column keeps its NOT NULL. For CODE VARCHAR(20) NOT
    // NULL without a default, an empty table gets the nullable column, a commit and SET NOT NULL;
    // a table with rows gets the nullable column and a request for values.
    TFldData nullable;
    nullable.CopyFrom(*f);
    nullable.TableName = f->TableName;
    nullable.Nullable = true;
    run.add(nullable.GetCreateStatement(), StmtStatement, ActCreate, 0, columnCaption(f));
    run.commit();
    if (existing->HasRows) {
        AskForValues(run, f->TableName, f->Name);
        return;
    }
    run.add(QStringLiteral("ALTER TABLE ") + QuoteName(f->TableName) + QStringLiteral(" ALTER COLUMN ")
                + QuoteName(f->Name) + QStringLiteral(" SET NOT NULL;"),
            StmtStatement, script::ActAlter, ObjField, columnCaption(f));
}

void addDescriptions(TCompareRun &run, TDbObj *object)
{
    if (!run.descriptions())
        return;
    if (auto *f = dynamic_cast<TFldData *>(object)) {
        if (!f->Description.isEmpty()) {
            run.sql.AddDescription(f->Description, ObjField, f->Name, f->TableName);
            run.commit();
        }
    } else if (auto *p = dynamic_cast<TPrcData *>(object)) {
        if (!p->Description.isEmpty()) {
            run.sql.AddDescription(p->Description, p->objectKind(), QString(), p->Name);
            run.commit();
        }
        for (TObjList<TFldData> *params : {&p->InputParams, &p->OutputParams})
            for (TFldData *param : *params)
                if (!param->Description.isEmpty()) {
                    run.sql.AddDescription(param->Description, p->parameterKind(), param->Name, p->Name);
                    run.commit();
                }
    }
}

} // namespace

// Changes only the model; the caller writes the ALTER when the result is true, so a second request
// for the same procedure adds no statement. The Uses links go off because an empty body needs
// nothing, and the master's procedure of the same key is marked as owing its real body.
bool EmptyProcedure(TCompareRun &run, TPrcData *procedure)
{
    if (procedure->hasEmptyBody())
        return false;
    procedure->Body = procedure->emptyBody();
    deactivateAll(procedure->Uses);
    if (TPrcData *m = run.master.Procedures().find(procedure->ListKey()))
        m->RestoreBody = true;
    return true;
}

// True when a parameter is typed after a column of a master view that the target does not yet have
// in the master's shape. Views already Done count as present.
bool NamesViewToCome(TCompareRun &run, const TPrcData *procedure)
{
    for (const TObjList<TFldData> *params : {&procedure->InputParams, &procedure->OutputParams})
        for (const TFldData *param : *params) {
            if (param->TypeOfTable.isEmpty())
                continue;
            const TViwData *view = run.master.Views().find(param->TypeOfTable);
            if (!view || view->Done)
                continue;
            // A view the target lacks, or has in another shape and makes again.
            const TViwData *now = live(run.target.Views(), view->Name);
            if (!now || now->GetCreateText() != view->GetCreateText())
                return true;
        }
    return false;
}

// Leaves nothing to execute: a log note, and a script comment holding the ALTER to use once the
// rows have values.
void AskForValues(TCompareRun &run, const QString &table, const QString &column)
{
    run.note(table + QLatin1Char('.') + column + QStringLiteral(" [NOT NULL] needs a value in every existing row"));
    run.comment(QStringLiteral("Not set: ") + table + QLatin1Char('.') + column
                + QStringLiteral(" is NOT NULL in the master; give its existing rows a value, then ALTER TABLE ")
                + QuoteName(table) + QStringLiteral(" ALTER COLUMN ") + QuoteName(column) + QStringLiteral(" SET NOT NULL"));
}

// Unlike EmptyProcedure this writes the statement itself, and the body is replaced first so that
// the ALTER carries the empty one.
void EmptyTrigger(TCompareRun &run, TTrgData *trigger, int action)
{
    if (trigger->Body == TTrgData::EmptyBody)
        return;
    trigger->Body = TTrgData::EmptyBody;
    deactivateAll(trigger->Uses);
    run.add(trigger->GetAlterText(), StmtTrigger, action, ObjTrigger, trigger->Name);
    run.commit();
}

// Gives a view its master triggers with empty bodies, so that they depend on nothing still to be
// created. CreatedEmpty tells them apart from triggers written in full, as Done is set for both.
void CreateViewTriggersEmpty(TCompareRun &run, TViwData *view)
{
    for (TTrgData *t : run.master.Triggers()) {
        if (t->Done || QString::compare(t->RelationName, view->Name, Qt::CaseInsensitive) != 0
            || live(run.target.Triggers(), t->Name))
            continue;
        run.add(t->EmptyCreateText(), StmtTrigger, ActCreateEmpty, ObjTrigger, t->Name);
        run.commit();
        t->CreatedEmpty = true;
        t->Done = true;
    }
}

void ScriptCreate(TCompareRun &run, TDbObj *object)
{
    if (auto *table = dynamic_cast<TTblData *>(object))
        return createTable(run, table);
    if (auto *view = dynamic_cast<TViwData *>(object))
        return createView(run, view);

    CreatePrerequisites(run, object);
    // Creating the prerequisites may already have created this object; AfterCreate below runs in
    // either case.
    if (!object->IsDone()) {
        if (auto *p = dynamic_cast<TPrcData *>(object)) {
            run.add(p->GetCreateStatement(), StmtProcedure, ActCreate, p->objectKind(), p->Name);
        } else if (auto *t = dynamic_cast<TTrgData *>(object)) {
            run.add(t->GetCreateStatement(), StmtTrigger, ActCreate, ObjTrigger, t->Name);
            t->SavedBody = t->Body;
            deactivateAll(t->UsedIn);
        } else if (auto *f = dynamic_cast<TFldData *>(object)) {
            addColumn(run, f);
        } else {
            run.add(object->GetCreateStatement(), StmtStatement, ActCreate, objectKindOf(object->Kind), object->Name);
        }
        run.commit();
        addDescriptions(run, object);
        object->Done = true;
    }
    AfterCreate(run, object);
}

void ScriptDrop(TCompareRun &run, TDbObj *object)
{
    if (object->Dropped)
        return;
    // A table or generator that the master also has is not dropped, whichever dependency asks for
    // it, and its dependants are then left alone too.
    if ((object->Kind == KindTable && run.master.Tables().contains(object->Name))
        || (object->Kind == KindGenerator && run.master.Generators().contains(object->Name)))
        return;
    if (auto *t = dynamic_cast<TTrgData *>(object)) {
        // A trigger of a view goes with the view.
        if (run.target.Views().contains(t->RelationName)) {
            run.comment(QStringLiteral("Skip dropping trigger ") + t->Name + QStringLiteral(" for view ")
                        + t->RelationName);
            // Flagged although no DROP is written, so that live() treats it as missing and
            // CreateViewTriggersEmpty makes the master's trigger again with the new view.
            t->Dropped = true;
            return;
        }
    }

    // The server refuses to drop what others still use, so the users are dealt with first. That
    // recursion can drop this object as well, hence the second test.
    DropDependants(run, object);
    if (!object->Dropped) {
        QString name = object->Name;
        if (auto *table = dynamic_cast<TTblData *>(object)) {
            for (TFldData *f : table->Fields)
                f->Dropped = true;
        } else if (auto *view = dynamic_cast<TViwData *>(object)) {
            for (TFldData *f : view->ViewColumns)
                f->Dropped = true;
        } else if (auto *f = dynamic_cast<TFldData *>(object)) {
            name = columnCaption(f);
        }
        run.add(object->GetDropText(), StmtStatement, ActDrop, objectKindOf(object->Kind), name);
        run.commit();
    }
    object->Dropped = true;
}

// Procedures and triggers that use the object get empty bodies and go on existing, while views and
// computed columns are dropped through ScriptDrop, which sees to their own users first. A column
// has a part of its own, then come the triggers and indexes of a view or table, then the remaining
// links.
void DropDependants(TCompareRun &run, TDbObj *object)
{
    auto *field = dynamic_cast<TFldData *>(object);
    auto *table = dynamic_cast<TTblData *>(object);
    auto *view = dynamic_cast<TViwData *>(object);
    auto *procedure = dynamic_cast<TPrcData *>(object);

    if (field) {
        // What uses this column: procedure bodies are emptied, computed columns
        // built on it dropped, and views on its table dropped.
        for (auto &l : field->UsedIn) {
            if (!l->Active || !l->Target || l->Target->Dropped)
                continue;
            if (auto *p = dynamic_cast<TPrcData *>(l->Target)) {
                if (EmptyProcedure(run, p)) {
                    run.comment(QStringLiteral("Empty ") + p->Name + QStringLiteral(" for drop ")
                                + columnCaption(field));
                    run.add(p->EmptyAlterText(), StmtProcedure, script::ActAlter, p->objectKind(), p->Name);
                    run.commit();
                }
                l->Active = false;
            } else if (auto *c = dynamic_cast<TFldData *>(l->Target); c && l->Kind == DepField && c->isComputed()) {
                run.comment(QStringLiteral("Drop ") + columnCaption(c) + QStringLiteral(" for drop ")
                            + columnCaption(field));
                // Switched off before the descent, so that a walk returning to this column does
                // not follow the same link again.
                l->Active = false;
                ScriptDrop(run, c);
            }
        }
        for (TViwData *v : run.target.Views()) {
            if (v->Dropped)
                continue;
            for (auto &l : v->Uses) {
                // The match is by table, not by column: dropping T_0003(NOTE) also drops a view
                // that reads only CODE of that table.
                if (l->Active && l->Kind == DepTable
                    && QString::compare(l->Name, field->TableName, Qt::CaseInsensitive) == 0) {
                    l->Active = false;
                    ScriptDrop(run, v);
                    break;
                }
            }
        }
    }

    if (view) {
        // For a view's triggers ScriptDrop writes just a skip comment and sets the flag, whereas a
        // table's triggers and indexes below get real DROP statements.
        for (TTrgData *t : run.target.Triggers())
            if (!t->Dropped && QString::compare(t->RelationName, view->Name, Qt::CaseInsensitive) == 0)
                ScriptDrop(run, t);
    } else if (table) {
        for (TTrgData *t : run.target.Triggers())
            if (!t->Dropped && QString::compare(t->RelationName, table->Name, Qt::CaseInsensitive) == 0)
                ScriptDrop(run, t);
        for (TIdxData *i : run.target.Indexes())
            if (!i->Dropped && QString::compare(i->TableName, table->Name, Qt::CaseInsensitive) == 0)
                ScriptDrop(run, i);
    }

    for (auto &l : object->UsedIn) {
        if (!l->Active || !l->Target)
            continue;
        TDbObj *user = l->Target;
        if (user->Dropped)
            continue;
        // This and the next two tests pass over links that carry the name of the object's own
        // table or view, so that the walk does not turn back on it.
        if (field && l->Kind == DepTable && QString::compare(l->Name, field->TableName, Qt::CaseInsensitive) == 0)
            continue;
        if (table && l->Kind == DepTable && QString::compare(l->Name, table->Name, Qt::CaseInsensitive) == 0)
            continue;
        if (view && l->Kind == DepView && QString::compare(l->Name, view->Name, Qt::CaseInsensitive) == 0)
            continue;

        if (auto *p = dynamic_cast<TPrcData *>(user)) {
            if (EmptyProcedure(run, p)) {
                run.add(p->GetAlterText(), StmtProcedure, ActEmptyBody, p->objectKind(), p->Name);
                run.commit();
            }
        } else if (auto *c = dynamic_cast<TFldData *>(user)) {
            if (view && c->isComputed()) {
                ScriptDrop(run, c);
            } else if (l->Kind == DepTable || l->Kind == DepField) {
                // If the master has the other table too, ScriptDrop leaves it standing, and only
                // the computed column below goes.
                if (l->ViaTable && QString::compare(l->ViaTable->Name, object->Name, Qt::CaseInsensitive) != 0)
                    ScriptDrop(run, l->ViaTable);
                // A computed column over the object cannot outlive it.
                if (c->isComputed())
                    ScriptDrop(run, c);
            } else if (procedure && l->ViaView) {
                ScriptDrop(run, l->ViaView);
            }
        } else if (auto *v = dynamic_cast<TViwData *>(user)) {
            ScriptDrop(run, v);
        } else if (auto *t = dynamic_cast<TTblData *>(user)) {
            // Through a computed column ("TABLE > COLUMN"): only that column goes.
            TFldData *computed = l->Indirect && l->ViaTable == t
                                     ? t->Fields.find(l->Name.section(QStringLiteral(" > "), 1))
                                     : nullptr;
            // A link named "T_0001 > TOTAL" gives TOTAL here; if that is a computed column of the
            // table, the table itself stays.
            if (computed && computed->isComputed())
                ScriptDrop(run, computed);
            else
                ScriptDrop(run, t);
        } else if (auto *trg = dynamic_cast<TTrgData *>(user)) {
            EmptyTrigger(run, trg, ActEmptyBody);
        }
        l->Active = false;
    }

    if (procedure) {
        if (!procedure->hasEmptyBody()) {
            // No ALTER is written, since the DROP follows. With the body empty, EmptyProcedure
            // returns false for this procedure from now on.
            procedure->Body = procedure->emptyBody();
            deactivateAll(procedure->Uses);
        }
        for (auto &l : procedure->UsedIn) {
            if (!l->Active || !l->Target || l->Target->Dropped)
                continue;
            l->Active = false;
            if (auto *c = dynamic_cast<TFldData *>(l->Target); c && l->ViaView)
                ScriptDrop(run, l->ViaView);
            else
                ScriptDrop(run, l->Target);
        }
    }
}

// Missing tables and views are created in full, missing procedures only as placeholders, which
// breaks circles. If two new procedures call each other, creating the first writes an empty second
// one, then the first with its real body; the body of the second is still owed.
void CreatePrerequisites(TCompareRun &run, TDbObj *object)
{
    if (auto *table = dynamic_cast<TTblData *>(object)) {
        // Its plain columns come with CREATE TABLE.
        for (TFldData *f : table->Fields)
            if (!f->isComputed())
                f->Done = true;
        // The table's own links are not followed, so what its plain columns need, such as domains,
        // must be there already.
        return;
    }
    auto *field = dynamic_cast<TFldData *>(object);
    // Following the column's link to its own table would lead back to creating that table.
    if (field)
        for (auto &l : field->Uses)
            if (l->Kind == DepTable && QString::compare(l->Name, field->TableName, Qt::CaseInsensitive) == 0)
                l->Active = false;

    for (size_t i = 0; i < object->Uses.size(); ++i) {
        TDependObj *l = object->Uses[i].get();
        if (!l->Active || !l->Target || l->Target == object)
            continue;
        TDbObj *used = l->Target;
        if (used->IsDone())
            continue;
        if (auto *t = dynamic_cast<TTblData *>(used)) {
            ScriptCreate(run, t);
        } else if (auto *p = dynamic_cast<TPrcData *>(used)) {
            // A procedure the target already has can be referred to as it stands, whatever its
            // body.
            if (!run.target.Procedures().contains(p->ListKey())) {
                // A header typed after a view's column waits for that view.
                for (const TObjList<TFldData> *params : {&p->InputParams, &p->OutputParams})
                    for (const TFldData *param : *params)
                        if (TViwData *v = param->TypeOfTable.isEmpty() ? nullptr : run.master.Views().find(param->TypeOfTable))
                            if (!v->Done && !live(run.target.Views(), v->Name))
                                ScriptCreate(run, v);
                if (p->IsDone())
                    continue;
                run.add(p->EmptyCreateText(), StmtProcedure, ActCreateEmpty, p->objectKind(), p->Name);
                run.commit();
                // The body written later keeps the parameters, and with them their comments.
                addDescriptions(run, p);
                // Done means here that the header exists. RestoreBody keeps the real body owed,
                // and writeBodiesFirst supplies it when a view reads the procedure.
                p->Done = true;
                p->RestoreBody = true;
            }
        } else if (auto *v = dynamic_cast<TViwData *>(used)) {
            ScriptCreate(run, v);
        } else if (auto *c = dynamic_cast<TFldData *>(used)) {
            // A column of another table: that table must be there first.
            if (auto *owner = dynamic_cast<TTblData *>(c->Parent))
                ScriptCreate(run, owner);
        } else {
            // Other kinds are not created from here, and their links stay active.
            continue;
        }
        l->Active = false;
    }
}

// Trigger links to the new object are switched off because that need is met. For a new table such
// as T_0001, CreatePrerequisites has marked ID, CODE and the other plain columns Done; TOTAL,
// being computed, is not, and goes through ScriptCreate here as a column of its own.
void AfterCreate(TCompareRun &run, TDbObj *object)
{
    for (TTrgData *t : run.master.Triggers())
        for (auto &l : t->Uses)
            if (l->Target == object)
                l->Active = false;
    if (auto *table = dynamic_cast<TTblData *>(object))
        for (TFldData *f : table->Fields)
            if (f->isComputed() && !f->Done)
                ScriptCreate(run, f);
}

} // namespace skem::compare
