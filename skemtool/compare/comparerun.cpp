/*
 * Feeds statements and comments into a list that the run holds by reference along with both sets,
 * so all three must outlive it. A section heading is held back until the first open(), and its
 * closing empty line depends on that, so a step with nothing to do leaves no trace in the script.
 */
#include "comparerun.h"

namespace skem::compare {

TCompareRun::TCompareRun(model::TObjs &masterSet, model::TObjs &targetSet, script::TSQLExec &statements,
                         std::uint16_t kindMask, TCompareOptions runOptions)
    : master(masterSet), target(targetSet), sql(statements), mask(kindMask), options(runOptions)
{
    master.requireLoaded("master");
    target.requireLoaded("target");
}

script::TStatement *TCompareRun::add(const QString &text, int kind, int action, int objectKind, const QString &name)
{
    script::TStatement *statement = sql.Add(text, kind, action, objectKind, name);
    // A working procedure of the target that this statement empties can be put
    // back as it was when the run cannot give it a real body again.
    if (kind == script::StmtProcedure && (action == script::ActEmptyBody || action == script::ActAlter)) {
        const model::TPrcData *t =
            target.Procedures().find(model::TPrcData::listKey(name, objectKind == model::ObjPsqlFunction));
        // Only a text that ends in one of the two placeholder bodies counts as emptying; an ALTER
        // with a real body gets no undo text.
        const bool emptying = text.endsWith(model::TPrcData::EmptyBody)
                              || text.endsWith(model::TPrcData::SelectableEmptyBody);
        // A body that was empty from the start has nothing to put back.
        if (t && emptying && !t->InitialBody.isEmpty()
            && t->InitialBody.trimmed() != t->emptyBody().trimmed())
            statement->UndoText = t->InitialAlterText();
    }
    return statement;
}

void TCompareRun::comment(const QString &text)
{
    QString safe = text;
    safe.replace(QLatin1String("*/"), QLatin1String("* /"));
    sql.AddComment(QStringLiteral("/* ") + safe + QStringLiteral(" */"));
}

void TCompareRun::reconnect()
{
    commit();
    sql.Add(target.ConnectLine(), script::StmtConnect);
}

void Section::open()
{
    if (m_open)
        return;
    m_open = true;
    m_run.sql.AddComment(m_text);
}

bool Section::close()
{
    if (m_open)
        m_run.emptyLine();
    return m_open;
}

} // namespace skem::compare
