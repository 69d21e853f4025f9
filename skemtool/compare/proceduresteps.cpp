/*
 * Brings the target's procedures in line with the master: surplus ones are emptied and dropped,
 * new ones are created with a placeholder body, and changed ones get new headers and bodies.
 * Placeholders cut the references between procedures, so the list order need not follow who calls
 * whom. The steps pass state on through the two models: Dropped, Done, RestoreBody, the Active
 * mark of links, and target bodies that are overwritten as they are emptied. CreateEmptyProcedures
 * belongs before AlterProcedures, because a body written there may call a procedure that is new.
 */
#include "machinery.h"
#include "updatescript.h"

namespace skem::compare {

using namespace skem::model;
using namespace skem::script;

namespace {

// Scripts whatever body the model holds at this moment, so the caller has to run EmptyProcedure on
// p first; otherwise the old body would be written again.
void alterEmpty(TCompareRun &run, TPrcData *p, int action)
{
    run.add(p->GetAlterText(), StmtProcedure, action, p->objectKind(), p->Name);
    run.commit();
}

// False when either side lacks the procedure: a new or dropped one has no old parameter list for a
// caller to depend on.
bool paramsDiffer(TCompareRun &run, const QString &key)
{
    TPrcData *m = run.master.Procedures().find(key);
    TPrcData *t = live(run.target.Procedures(), key);
    return m && t && m->ParamList() != t->ParamList();
}

} // namespace

// Works in two rounds so that procedures calling each other can go. If A calls B and B calls A,
// the first round empties both and the second drops them in list order.
void DropProcedures(TCompareRun &run)
{
    Section before(run, QStringLiteral("/* Alter Procedure (Before Drop)... */"));
    for (TPrcData *t : run.target.Procedures()) {
        if (t->Dropped || run.master.Procedures().contains(t->ListKey()))
            continue;
        bool uses = false;
        for (auto &l : t->Uses)
            uses = uses || l->Active;
        // The server refuses to alter a procedure that a view over a view reads;
        // such views go before the procedure, with their links to it.
        bool readByView = false;
        for (auto &l : t->UsedIn)
            readByView = readByView || (l->Active && dynamic_cast<TViwData *>(l->Target));
        if (!uses || readByView)
            continue;
        before.open();
        if (!t->hasEmptyBody()) {
            // The model is changed along with the script, so later hasEmptyBody tests see the
            // placeholder and do not empty this procedure again.
            t->Body = t->emptyBody();
            run.add(t->EmptyAlterText(), StmtProcedure, ActEmptyBeforeDrop, t->objectKind(), t->Name);
            run.commit();
        }
        // An emptied body refers to nothing, so its links must not hold up the drop of what it
        // used.
        for (auto &l : t->Uses)
            l->Active = false;
    }
    before.close();

    Section drop(run, QStringLiteral("/* Drop Procedure... */"));
    for (TPrcData *t : run.target.Procedures()) {
        if (t->Dropped || run.master.Procedures().contains(t->ListKey()))
            continue;
        drop.open();
        ScriptDrop(run, t);
    }
    drop.close();
}

void CreateEmptyProcedures(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Create Procedure... */"));
    for (TPrcData *m : run.master.Procedures()) {
        // A procedure may already be Done because another object needed it earlier. One that waits
        // for a view is left out here, since even its header could not be compiled yet.
        if (m->Done || live(run.target.Procedures(), m->ListKey()) || NamesViewToCome(run, m))
            continue;
        section.open();
        run.add(m->EmptyCreateText(), StmtProcedure, ActCreateEmpty, m->objectKind(), m->Name);
        // Pass 3 of AlterProcedures writes the real body of a procedure the target lacks and
        // clears this mark; pass 4 looks at procedures found in the target.
        m->RestoreBody = true;
        m->Done = true;
        if (run.descriptions()) {
            if (!m->Description.isEmpty())
                run.sql.AddDescription(m->Description, m->objectKind(), QString(), m->Name);
            // The body written later keeps the parameters, and with them these.
            for (TObjList<TFldData> *params : {&m->InputParams, &m->OutputParams})
                for (TFldData *param : *params)
                    if (!param->Description.isEmpty())
                        run.sql.AddDescription(param->Description, m->parameterKind(), param->Name, m->Name);
        }
        run.commit();
    }
    section.close();
}

// Example: the target has P(a), the master P(a, b), and Q calls P in both. Pass 1 empties Q, pass
// 2 gives P its two parameters, pass 3 writes the real bodies, and pass 4 restores what was
// emptied after its own turn.
void AlterProcedures(TCompareRun &run)
{
    // Pass 1: callers of a procedure whose parameters change get empty bodies.
    for (TPrcData *m : run.master.Procedures()) {
        TPrcData *t = live(run.target.Procedures(), m->ListKey());
        if (!t || m->ParamList() == t->ParamList())
            continue;
        for (auto &l : t->UsedIn) {
            auto *p = dynamic_cast<TPrcData *>(l->Target);
            if (!l->Active || !p || !live(run.target.Procedures(), p->ListKey()) || p->hasEmptyBody())
                continue;
            // This also marks the master's procedure for restoring; the statement itself comes
            // from alterEmpty below.
            EmptyProcedure(run, p);
            run.comment(QStringLiteral(" Empty ") + p->Name + QStringLiteral(" for ") + t->Name
                        + QStringLiteral("(param list change) "));
            alterEmpty(run, p, ActEmptyBody);
            l->Active = false;
        }
    }

    // Pass 2: such a procedure gets its new parameters with an empty body.
    for (TPrcData *t : run.target.Procedures()) {
        TPrcData *m = run.master.Procedures().find(t->ListKey());
        if (t->Dropped || !m || m->ParamList() == t->ParamList())
            continue;
        bool calledByProcedures = false;
        // The callers are taken from the master, as their new bodies are what needs the new
        // parameters. Without such a caller pass 3 can change header and body in one statement.
        for (auto &l : m->UsedIn)
            calledByProcedures = calledByProcedures || dynamic_cast<TPrcData *>(l->Target);
        if (!calledByProcedures)
            continue;
        run.comment(QStringLiteral("Alter empty procedure ") + m->Name + QStringLiteral(" with new param-list"));
        // The target model keeps the old parameter list, so paramsDiffer still reports this
        // procedure during pass 3.
        run.add(m->EmptyAlterText(), StmtProcedure, ActEmptyBody, m->objectKind(), m->Name);
        run.commit();
    }

    // Pass 3: every new or changed procedure gets its master text.
    Section section(run, QStringLiteral("/* Alter Procedure... */"));
    for (TPrcData *m : run.master.Procedures()) {
        TPrcData *t = live(run.target.Procedures(), m->ListKey());
        if (!m->BodyWritten && (!t || m->GetCreateText() != t->GetCreateText())) {
            section.open();
            if (t) {
                for (auto &l : t->Uses) {
                    auto *used = dynamic_cast<TPrcData *>(l->Target);
                    if (!used || !paramsDiffer(run, used->ListKey()))
                        continue;
                    run.comment(QStringLiteral("Params list changed into ") + used->Name + QStringLiteral("... "));
                    // EmptyProcedure returns false once the placeholder is in place, so a
                    // procedure using two changed ones gets two comments but one ALTER.
                    if (EmptyProcedure(run, t))
                        alterEmpty(run, t, ActEmptyBody);
                }
                for (auto &l : t->UsedIn) {
                    auto *p = dynamic_cast<TPrcData *>(l->Target);
                    // The link's Active mark is not consulted; hasEmptyBody keeps a caller from
                    // being emptied twice. A caller that had its turn earlier in this loop can be
                    // emptied here again, which is why pass 4 has to follow.
                    if (!p || !live(run.target.Procedures(), p->ListKey()) || p->hasEmptyBody())
                        continue;
                    EmptyProcedure(run, p);
                    run.comment(QStringLiteral("empty dependent procedure body"));
                    alterEmpty(run, p, ActEmptyBody);
                    log(QStringLiteral("Clear: ") + p->Name + QStringLiteral(" for: ") + m->Name);
                }
            }
            for (auto &l : m->Uses) {
                if (!l->Active || !l->Target)
                    continue;
                // The body about to be written names these tables and views, so they must exist
                // before it is compiled.
                if (dynamic_cast<TViwData *>(l->Target) || dynamic_cast<TTblData *>(l->Target)) {
                    if (!l->Target->IsDone())
                        ScriptCreate(run, l->Target);
                } else if (auto *used = dynamic_cast<TPrcData *>(l->Target); used && paramsDiffer(run, used->ListKey())) {
                    // The caller's new body passes the new parameters, so the used procedure is
                    // altered first. No flag is set, and it still gets its own turn in this loop.
                    run.add(used->GetAlterText(), StmtProcedure, ActAlter, used->objectKind(), used->Name);
                    run.commit();
                }
            }
            run.add(m->GetAlterText(), StmtProcedure, ActAlter, m->objectKind(), m->Name);
            // The full text is now written; leaving the mark set would make pass 4 write it a
            // second time.
            m->RestoreBody = false;
            m->Done = true;
            run.commit();
        }
        // Stands outside the text comparison, so a procedure whose source is equal still gets a
        // changed description. An empty master description differs from a filled one and is passed
        // on too.
        if (t && run.descriptions()) {
            if (m->Description != t->Description)
                run.sql.AddDescription(m->Description, m->objectKind(), QString(), m->Name);
            for (auto lists : {std::pair{&m->InputParams, &t->InputParams}, std::pair{&m->OutputParams, &t->OutputParams}})
                for (TFldData *mp : *lists.first) {
                    // A parameter new to the target comes without a description.
                    const TFldData *tp = lists.second->find(mp->Name);
                    if (tp ? tp->Description != mp->Description : !mp->Description.isEmpty())
                        run.sql.AddDescription(mp->Description, m->parameterKind(), mp->Name, m->Name);
                }
        }
    }

    // Pass 4: placeholder bodies left in the target get the master's body back.
    for (TPrcData *m : run.master.Procedures()) {
        if (!m->RestoreBody || !live(run.target.Procedures(), m->ListKey()))
            continue;
        run.add(m->GetAlterText(), StmtProcedure, ActRestoreBody, m->objectKind(), m->Name);
        log(QStringLiteral("Restore procedure body: ") + m->Name);
        run.commit();
        m->RestoreBody = false;
    }
    section.close();
}

} // namespace skem::compare
