/*
 * Writes the view and trigger steps of the update script by comparing the master's objects with
 * the target's by name. Objects found in the target alone are dropped, those found in the master
 * alone are created, and those whose create texts differ are dropped and created again. The steps
 * share marks on the model objects: Dropped on a target object takes it out of later comparisons,
 * and Done on a master object says it needs no further creation. They therefore depend on running
 * in the order of the step table, drops first and alters last.
 */
#include "machinery.h"
#include "updatescript.h"

#include <QSet>

namespace skem::compare {

using namespace skem::model;
using namespace skem::script;

void DropViews(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Drop View... */"));
    for (TViwData *v : run.target.Views()) {
        if (v->Dropped || run.master.Views().contains(v->Name))
            continue;
        // Opened at the first view that needs a drop, not before the loop, so the section is tied
        // to real work.
        section.open();
        ScriptDrop(run, v);
        run.commit();
    }
    section.close();
}

void CreateViews(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Create View... */"));
    for (TViwData *v : run.master.Views()) {
        // A target view dropped earlier in this run (with a column it used) counts as missing.
        if (v->Done || live(run.target.Views(), v->Name)) {
            // A view that already stands in the target is marked too, so after this step every
            // master view carries Done.
            v->Done = true;
            continue;
        }
        section.open();
        ScriptCreate(run, v);
        if (run.descriptions() && !v->Description.isEmpty())
            run.sql.AddDescription(v->Description, ObjView, QString(), v->Name);
    }
    // One commit covers all the views created here, unlike the drops, which commit one by one.
    if (section.isOpen())
        run.commit();
    section.close();
}

void AlterViews(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Alter View (Drop, Create)... */"));
    QSet<TViwData *> rewritten;
    // Replaces one view: drops the target's copy if it still stands, creates the master's, then
    // calls CreateViewTriggersEmpty for its triggers. AlterTriggers later fills in bodies that
    // differ from what was saved. A null t means the old view is already gone.
    auto rewrite = [&](TViwData *m, TViwData *t) {
        section.open();
        if (t && !t->Dropped) {
            ScriptDrop(run, t);
            run.commit();
        }
        run.add(m->GetCreateText(), StmtStatement, ActCreate, ObjView, m->Name);
        m->Done = true;
        if (run.descriptions() && !m->Description.isEmpty())
            run.sql.AddDescription(m->Description, ObjView, QString(), m->Name);
        run.commit();
        CreateViewTriggersEmpty(run, m);
        rewritten.insert(m);
    };
    // Snapshot taken before the first rewrite. It tells views lost during this step from those
    // dropped earlier in the run, which CreateViews has already made again.
    QSet<TViwData *> standing;
    for (TViwData *t : run.target.Views())
        if (!t->Dropped)
            standing.insert(t);
    for (TViwData *m : run.master.Views()) {
        TViwData *t = live(run.target.Views(), m->Name);
        // The target is looked up afresh for each master view, so one that an earlier rewrite
        // dropped is no longer live here and is left to the loop below.
        if (t && m->GetCreateText() != t->GetCreateText())
            rewrite(m, t);
    }
    // Views that a rewrite took with it (they used a rewritten view) come back too.
    for (bool again = true; again;) {
        // Creating a view again can drop nothing, but the passes repeat until one finds no work.
        // The rewritten set ends the loop, since each master view can be restored here at most
        // once.
        again = false;
        for (TViwData *m : run.master.Views()) {
            TViwData *t = run.target.Views().find(m->Name);
            if (t && t->Dropped && standing.contains(t) && !rewritten.contains(m)) {
                rewrite(m, nullptr);
                again = true;
            }
        }
    }
    if (run.descriptions())
        for (TViwData *m : run.master.Views()) {
            TViwData *t = run.target.Views().find(m->Name);
            // Rewritten views got their description with the new view. For the others an empty
            // master text is passed on as well, so a comment removed in the master is also a
            // difference.
            if (t && m->Description != t->Description && !rewritten.contains(m))
                run.sql.AddDescription(m->Description, ObjView, QString(), m->Name);
        }
    section.close();
}

// Runs before DropProcedures, so a trigger about to be dropped no longer holds references in its
// body to procedures that go first. A trigger whose body is already empty, surrounding blanks
// aside, is skipped.
void EmptyTriggersBeforeDrop(TCompareRun &run)
{
    for (TTrgData *t : run.target.Triggers()) {
        if (t->Dropped || run.master.Triggers().contains(t->Name)
            || t->Body.trimmed() == TTrgData::EmptyBody.trimmed())
            continue;
        // The body is replaced in the target model first because GetAlterText is called on that
        // same object.
        t->Body = TTrgData::EmptyBody;
        run.sql.AddComment(QStringLiteral("/* Empty trigger body before drop... */"));
        run.add(t->GetAlterText(), StmtTrigger, ActEmptyBeforeDrop, ObjTrigger, t->Name);
        run.commit();
    }
}

void DropTriggers(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Drop Trigger... */"));
    for (TTrgData *t : run.target.Triggers()) {
        if (t->Dropped || run.master.Triggers().contains(t->Name))
            continue;
        section.open();
        ScriptDrop(run, t);
        run.commit();
    }
    section.close();
}

void CreateTriggers(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Create Trigger... */"));
    for (TTrgData *t : run.master.Triggers()) {
        // Done covers triggers made earlier in the run, for example with an empty body beside a
        // rewritten view; AlterTriggers completes those.
        if (t->Done || live(run.target.Triggers(), t->Name))
            continue;
        section.open();
        ScriptCreate(run, t);
        if (run.descriptions() && !t->Description.isEmpty())
            run.sql.AddDescription(t->Description, ObjTrigger, QString(), t->Name);
    }
    section.close();
}

void AlterTriggers(TCompareRun &run)
{
    // Handles two cases: a live target trigger whose text differs, and a trigger created in this
    // run with a body other than its final one. Both are replaced by a drop and a create.
    for (TTrgData *m : run.master.Triggers()) {
        TTrgData *t = live(run.target.Triggers(), m->Name);
        if (t && m->GetCreateText() != t->GetCreateText())
            run.comment(QStringLiteral("Alter exist trigger..."));
        else if (!t && m->Done && m->SavedBody != m->Body)
            run.comment(QStringLiteral("Alter created trigger..."));
        else
            continue;
        run.add(m->GetDropText(), StmtStatement, ActDrop, ObjTrigger, m->Name);
        run.commit();
        run.add(m->GetCreateText(), StmtTrigger, ActCreate, ObjTrigger, m->Name);
        run.commit();
        // Records that the full body is now in the script, so the SavedBody comparison above no
        // longer finds a difference.
        m->SavedBody = m->Body;
        if (run.descriptions()) {
            if (!m->Description.isEmpty())
                run.sql.AddDescription(m->Description, ObjTrigger, QString(), m->Name);
            if (t && m->Description != t->Description)
                run.sql.AddDescription(m->Description, ObjTrigger, QString(), m->Name);
        }
    }
}

} // namespace skem::compare
