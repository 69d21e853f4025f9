/*
 * Scripts the differences in the kinds of object that need little ordering among themselves:
 * database settings, collations, domains, external functions, generators, exceptions, roles and
 * grants. The steps match master and target by name or key, add statements to the run and commit
 * them; most write under a Section heading that is opened at the first difference. What one step
 * did reaches the next through the models, chiefly the Dropped flag. That makes the order matter:
 * collations can go once their users are marked Dropped, and the grant steps need the marks of
 * dropped tables, views, procedures and triggers.
 */
#include "machinery.h"
#include "updatescript.h"

namespace skem::compare {

using namespace skem::model;
using namespace skem::script;

// Compares the names exactly. With UTF8 in the master and NONE in the target the ALTER is written;
// with equal names, or the option switched off, nothing is.
void ScriptDatabaseCharSet(TCompareRun &run)
{
    // A master whose character set is unknown (a script without a CREATE
    // DATABASE) leaves the target's alone.
    const QString master = run.master.CharacterSet;
    if (!run.options.databaseCharSet || master.isEmpty() || master == run.target.CharacterSet)
        return;
    const QString target = run.target.CharacterSet;
    // A target that states no character set counts as NONE, so NONE against an empty name is no
    // difference.
    if (master == QLatin1String("NONE") && (target.isEmpty() || target == QLatin1String("NONE")))
        return;
    run.add(QStringLiteral("ALTER DATABASE SET DEFAULT CHARACTER SET ") + BareOrQuotedName(master) + QLatin1Char(';'));
    run.commit();
}

void ScriptDatabaseDescription(TCompareRun &run)
{
    // Tests for a difference and not for content, so an empty master description is passed on when
    // the target has one.
    if (!run.descriptions() || run.master.Description == run.target.Description)
        return;
    run.sql.AddDescription(run.master.Description, ObjDatabase, QString(), QString());
    run.commit();
}

// Collations

namespace {

// Ignores case, so a column that names a collation in other letter case still counts as its user.
// An empty collation name does not match a named one.
bool sameCollation(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// What in the target still names the collation (none of it scripted for dropping).
QString collationUser(TCompareRun &run, const QString &collation)
{
    // The first user found is returned, with domains before columns and columns before routines.
    // Objects marked Dropped are passed over, so the answer depends on how far the run has got: a
    // collation held by a surplus domain becomes free once that domain's drop is scripted.
    for (TDmnData *d : run.target.Domains())
        if (!d->Dropped && sameCollation(d->Body->Collation, collation))
            return QStringLiteral("domain ") + d->Name;
    for (TTblData *t : run.target.Tables()) {
        if (t->Dropped)
            continue;
        for (TFldData *f : t->Fields)
            if (!f->Dropped && sameCollation(f->Collation, collation))
                return QStringLiteral("column ") + t->Name + QLatin1Char('.') + f->Name;
    }
    for (TPrcData *p : run.target.Procedures()) {
        if (p->Dropped)
            continue;
        // Parameters can carry a collation of their own, without a domain or column in between, so
        // both lists are searched.
        for (const TObjList<TFldData> *params : {&p->InputParams, &p->OutputParams})
            for (TFldData *f : *params)
                if (sameCollation(f->Collation, collation))
                    return (p->IsFunction ? QStringLiteral("function ") : QStringLiteral("procedure ")) + p->Name;
        // The return value of a function is kept apart from its parameters and needs its own look.
        if (p->Result && sameCollation(p->Result->Collation, collation))
            return QStringLiteral("function ") + p->Name;
    }
    // An empty string means that nothing holds the collation; keptInUse relies on that.
    return QString();
}

// A target collation that something still uses stays: the script and the
// compare log say what holds it, and `what` the server could not do.
bool keptInUse(TCompareRun &run, TColData *t, const QString &what)
{
    // On true the caller has to leave the collation alone, as the reason is already written. On
    // false nothing has been written and the caller goes on with the drop.
    const QString user = collationUser(run, t->Name);
    if (user.isEmpty())
        return false;
    run.comment(QStringLiteral("Not ") + what + QStringLiteral(": collation ") + t->Name + QStringLiteral(" is used by ")
                + user);
    run.note(QStringLiteral("-- Collation: ") + t->Name + QStringLiteral(" not ") + what + QStringLiteral(", used by ")
             + user);
    return true;
}

// Meant for a collation just created, which has no description yet, so an empty one needs no
// statement. Changed descriptions of existing collations are compared in CreateCollations itself.
void describeCollation(TCompareRun &run, const TColData *c)
{
    if (run.descriptions() && !c->Description.isEmpty()) {
        run.sql.AddDescription(c->Description, ObjCollation, QString(), c->Name);
        run.commit();
    }
}

} // namespace

// Before the domains and tables that use them: new collations, and changed ones
// that nothing of the target uses (the server has no ALTER COLLATION).
void CreateCollations(TCompareRun &run)
{
    // A changed collation is replaced by a drop and a create under the same name. If column T.C
    // still uses it, the script gets the explanation in place of both statements and the target
    // keeps its old definition.
    Section section(run, QStringLiteral("/* Create Collation... */"));
    for (TColData *m : run.master.Collations()) {
        TColData *t = run.target.Collations().find(m->Name);
        // With equal definitions the description is the one thing left to compare, and the
        // collation itself is not touched.
        if (t && m->GetCreateText() == t->GetCreateText()) {
            if (run.descriptions() && m->Description != t->Description) {
                section.open();
                run.sql.AddDescription(m->Description, ObjCollation, QString(), m->Name);
                run.commit();
            }
            continue;
        }
        // Opened ahead of the usage test, so the explanation for a kept collation stands under the
        // heading too.
        section.open();
        if (t) {
            run.note(QStringLiteral("COLLATION difference: ") + m->Name);
            run.note(QStringLiteral("  [Master]: ") + m->GetCreateText());
            run.note(QStringLiteral("  [Target]: ") + t->GetCreateText());
            // The server has no ALTER COLLATION.
            if (keptInUse(run, t, QStringLiteral("changed")))
                continue;
            run.add(t->GetDropText(), StmtStatement, ActDrop, ObjCollation, t->Name);
            run.commit();
            // Marks the old definition as gone. DropCollations skips this name in any case,
            // because the master has it.
            t->Dropped = true;
        }
        run.add(m->GetCreateText(), StmtStatement, ActCreate, ObjCollation, m->Name);
        run.commit();
        describeCollation(run, m);
        m->Done = true;
    }
    section.close();
}

// After the domains, tables and routines that used them are gone.
void DropCollations(TCompareRun &run)
{
    // Depends on the Dropped marks of domains, tables, columns and procedures. Run before those
    // drops, it would find the doomed users still in place and keep the collation.
    Section section(run, QStringLiteral("/* Drop Collation... */"));
    for (TColData *t : run.target.Collations()) {
        if (t->Dropped || run.master.Collations().contains(t->Name))
            continue;
        section.open();
        if (keptInUse(run, t, QStringLiteral("dropped")))
            continue;
        run.add(t->GetDropText(), StmtStatement, ActDrop, ObjCollation, t->Name);
        run.commit();
        t->Dropped = true;
    }
    section.close();
}

// Domains

void DropDomains(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Drop Domain... */"));
    for (TDmnData *d : run.target.Domains()) {
        // A domain that the master also has by name stays, however much it differs; its changes
        // are left to AlterDomains.
        if (d->Dropped || run.master.Domains().contains(d->Name))
            continue;
        section.open();
        ScriptDrop(run, d);
    }
    section.close();
}

void CreateDomains(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Create Domain... */"));
    for (TDmnData *d : run.master.Domains()) {
        // Presence by name is enough to skip a domain here, since AlterDomains compares the
        // definitions of those found on both sides.
        if (run.target.Domains().contains(d->Name))
            continue;
        section.open();
        // Goes through the general create machinery, which first creates what the domain uses; the
        // descriptions must come after it because they name the domain.
        ScriptCreate(run, d);
        if (run.descriptions()) {
            if (!d->Body->Description.isEmpty()) {
                run.sql.AddDescription(d->Body->Description, ObjDomain, QString(), d->Name);
                run.commit();
            }
            if (!d->Description.isEmpty()) {
                run.sql.AddDescription(d->Description, ObjDomain, QString(), d->Name);
                run.commit();
            }
        }
    }
    section.close();
}

namespace {

// Picks out the types whose conversion has to be checked with dateTimestampConversion before an
// ALTER is written.
bool isDateTime(int type)
{
    return type == FtDate || type == FtTime || type == FtTimestamp;
}

// The data type of a column or domain body with its character set, as ALTER ... TYPE takes it.
QString typeWithCharSet(const TFldData &f, const QString &charSet)
{
    // A type text of VARCHAR(40) with the character set UTF8 gives VARCHAR(40) CHARACTER SET UTF8.
    // With an empty character set the clause is left out and the type stands alone.
    QString text = f.TypeText();
    if (!charSet.isEmpty())
        text += QStringLiteral(" CHARACTER SET ") + charSet;
    return text;
}

} // namespace

// Compares one property after another, and each difference gets its own statement and commit. A
// domain that differs in default and nullability thus gets two separate ALTERs. The target model
// is left as it was read, so later comparisons in the loop still see the old values.
void AlterDomains(TCompareRun &run)
{
    for (TDmnData *m : run.master.Domains()) {
        TDmnData *t = run.target.Domains().find(m->Name);
        if (!t)
            continue;
        const TFldData &mb = *m->Body;
        const TFldData &tb = *t->Body;
        const QString name = QuoteName(m->Name);
        const QString mText = m->GetCreateText();
        const QString tText = t->GetCreateText();
        // The whole declarations are compared just for the log; the statements come from the
        // comparisons of single properties below.
        if (mText != tText) {
            run.note(QStringLiteral("DOMAIN declaration difference:"));
            run.note(QStringLiteral("  [Master]: ") + mText);
            run.note(QStringLiteral("  [Target]: ") + tText);
        }
        if (mb.CheckSource != tb.CheckSource) {
            run.comment(QStringLiteral("Alter Domain: ") + m->Name + QStringLiteral(" - Check(...)"));
            // A domain holds one CHECK, so the old one has to go before the new one is added. A
            // check new in the master gives the ADD alone, one missing there the DROP alone, and a
            // changed one both.
            if (!tb.CheckSource.isEmpty())
                run.add(QStringLiteral("ALTER DOMAIN ") + name + QStringLiteral(" DROP CONSTRAINT;"));
            if (!mb.CheckSource.isEmpty())
                run.add(QStringLiteral("ALTER DOMAIN ") + name + QStringLiteral(" ADD CONSTRAINT CHECK")
                        + EndSource(mb.CheckSource) + QLatin1Char(';'));
            run.commit();
        }
        if (mb.DefaultText() != tb.DefaultText()) {
            run.note(QStringLiteral("DOMAIN default difference:"));
            run.note(QStringLiteral("  [Master]: ") + mb.DefaultText());
            run.note(QStringLiteral("  [Target]: ") + tb.DefaultText());
            // An empty text means that the master has no default, which takes a DROP DEFAULT, as
            // SET DEFAULT needs a value.
            if (mb.DefaultText().isEmpty())
                run.add(QStringLiteral("ALTER DOMAIN ") + name + QStringLiteral(" DROP DEFAULT;"));
            else
                run.add(QStringLiteral("ALTER DOMAIN ") + name + QStringLiteral(" SET DEFAULT ") + EndSource(mb.DefaultText())
                        + QLatin1Char(';'));
            run.commit();
        }
        // An unknown character set (a script without one) is no difference.
        if (run.options.fieldsCharSetCollate && !mb.CharSet.isEmpty() && mb.CharSet != tb.CharSet) {
            run.note(QStringLiteral("DOMAIN CharSet difference:"));
            run.note(QStringLiteral("  [Master]: ") + mb.CharSet);
            run.note(QStringLiteral("  [Target]: ") + tb.CharSet);
            // The TYPE clause takes a whole data type, so the character set is sent together with
            // the master's type.
            run.add(QStringLiteral("ALTER DOMAIN ") + name + QStringLiteral(" TYPE ") + typeWithCharSet(mb, mb.CharSet)
                    + QLatin1Char(';'));
            run.commit();
        }
        if (mb.Nullable != tb.Nullable) {
            if (!mb.Nullable)
                run.comment(QStringLiteral("The server refuses NOT NULL while a column of domain ") + m->Name
                            + QStringLiteral(" holds NULLs"));
            // Nullable in the master means that the target's NOT NULL is lifted, which stored rows
            // cannot prevent. The other direction depends on the data, hence the warning above it.
            run.add(QStringLiteral("ALTER DOMAIN ") + name
                    + (mb.Nullable ? QStringLiteral(" DROP NOT NULL;") : QStringLiteral(" SET NOT NULL;")));
            run.commit();
        }
        // In dialect 3 DATE, TIME and TIMESTAMP are three distinct types, while in dialect 1 DATE
        // holds a time of day as well. The comparison is therefore limited to dialect 3.
        if (mb.FieldType != tb.FieldType && isDateTime(mb.FieldType) && isDateTime(tb.FieldType)
            && CurrentDialect == 3) {
            // The direction counts: the first argument is the type the target has now, the second
            // the one the master wants.
            if (dateTimestampConversion(tb.FieldType, mb.FieldType)) {
                run.add(QStringLiteral("ALTER DOMAIN ") + name + QStringLiteral(" TYPE ") + mb.TypeText()
                        + QLatin1Char(';'));
                run.commit();
            } else {
                run.comment(QStringLiteral("Not changed: the server cannot convert domain ") + m->Name
                            + QStringLiteral(" from ") + tb.TypeText() + QStringLiteral(" to ") + mb.TypeText());
            }
        }
        // A longer text domain is widened in place; a shorter one would cut stored values.
        if (mb.FieldType == tb.FieldType && mb.isText() && mb.Length != tb.Length) {
            // From 20 characters in the target to 40 in the master the ALTER is written; from 40
            // to 20 the script gets a comment and the domain keeps its 40.
            if (mb.Length > tb.Length) {
                run.add(QStringLiteral("ALTER DOMAIN ") + name + QStringLiteral(" TYPE ")
                        + typeWithCharSet(mb, mb.CharSet) + QLatin1Char(';'));
                run.commit();
            } else {
                run.comment(QStringLiteral("Not changed: the server cannot shorten domain ") + m->Name
                            + QStringLiteral(" from ") + tb.TypeText() + QStringLiteral(" to ") + mb.TypeText());
            }
        }
        if (run.descriptions() && m->Description != t->Description)
            run.sql.AddDescription(m->Description, ObjDomain, QString(), m->Name);
    }
}

// External functions

void DropFunctions(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Drop UDF */"));
    for (TUdfData *f : run.target.Functions()) {
        // Functions known to the master by name are kept here; a differing declaration is handled
        // by AlterFunctions.
        if (f->Dropped || run.master.Functions().contains(f->Name))
            continue;
        section.open();
        ScriptDrop(run, f);
    }
    section.close();
}

void DeclareFunctions(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Declare UDF */"));
    for (TUdfData *f : run.master.Functions()) {
        // Declares just the missing names. One that exists with another declaration must first be
        // dropped, which AlterFunctions does after clearing its users.
        if (run.target.Functions().contains(f->Name))
            continue;
        section.open();
        ScriptCreate(run, f);
        if (run.descriptions() && !f->Description.isEmpty())
            run.sql.AddDescription(f->Description, ObjFunction, QString(), f->Name);
    }
    section.close();
}

// Replaces a changed function by a drop and a new declaration. The server refuses to drop a
// function in use, so the target objects linked to it are dealt with first: procedures and
// triggers lose their bodies, computed columns are dropped. It belongs before AlterProcedures,
// which gives the emptied procedures their master bodies.
void AlterFunctions(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Alter UDF(Drop/Declare) */"));
    for (TUdfData *m : run.master.Functions()) {
        TUdfData *t = run.target.Functions().find(m->Name);
        if (!t)
            continue;
        if (m->GetCreateText() != t->GetCreateText()) {
            section.open();
            for (auto &l : t->UsedIn) {
                if (auto *p = dynamic_cast<TPrcData *>(l->Target); p && run.target.Procedures().contains(p->ListKey())) {
                    // Besides setting the placeholder, this marks the master's procedure so that
                    // its body is restored later.
                    EmptyProcedure(run, p);
                    run.comment(QStringLiteral("Empty dependent procedure body before Function Alter (Drop/Create)"));
                    run.add(p->GetAlterText(), StmtProcedure, ActNone, p->objectKind(), p->Name);
                    run.commit();
                } else if (auto *trg = dynamic_cast<TTrgData *>(l->Target);
                           trg && run.target.Triggers().contains(trg->Name)) {
                    // Has to be set before GetAlterText is called below, so that the script gets
                    // the placeholder and not the body that calls the function.
                    trg->Body = TTrgData::EmptyBody;
                    run.comment(QStringLiteral("Empty dependent trigger body before Function Alter (Drop/Create)"));
                    run.add(trg->GetAlterText(), StmtTrigger, ActNone, ObjTrigger, trg->Name);
                    run.commit();
                } else if (l->Kind == DepTable) {
                    // A link of this kind is followed by its table and field names, and either
                    // lookup may find nothing. A plain column is left alone, as only the
                    // expression of a computed one can call the function.
                    TTblData *table = run.target.Tables().find(l->Name);
                    TFldData *column = table ? table->Fields.find(l->FieldName) : nullptr;
                    if (column && column->isComputed()) {
                        run.comment(QStringLiteral("Drop Computed field before Function Alter (Drop/Create)"));
                        ScriptDrop(run, column);
                    }
                }
            }
            run.add(QStringLiteral("DROP EXTERNAL FUNCTION ") + QuoteName(t->Name) + QLatin1Char(';'), StmtStatement,
                    ActDrop, ObjFunction, t->Name);
            run.commit();
            // The new declaration takes the same name, so it can come only after the drop above
            // has been committed.
            run.add(m->GetCreateText(), StmtStatement, ActCreate, ObjFunction, m->Name);
            run.commit();
        }
        if (run.descriptions() && m->Description != t->Description)
            run.sql.AddDescription(m->Description, ObjFunction, QString(), m->Name);
    }
    section.close();
}

// Generators

void CreateGenerators(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Create Generator... */"));
    for (TGnrData *g : run.master.Generators()) {
        const TGnrData *t = run.target.Generators().find(g->Name);
        // An existing generator is not created again, and its description is the one thing
        // compared.
        if (t) {
            if (run.descriptions() && g->Description != t->Description) {
                section.open();
                run.sql.AddDescription(g->Description, ObjGenerator, QString(), g->Name);
            }
            continue;
        }
        section.open();
        run.add(g->GetCreateText(), StmtStatement, ActCreate, ObjGenerator, g->Name);
        if (run.descriptions() && !g->Description.isEmpty()) {
            // The new generator is committed before the statement that describes it, so that the
            // description finds it in place.
            run.commit();
            run.sql.AddDescription(g->Description, ObjGenerator, QString(), g->Name);
        }
    }
    // The CREATE statements share this commit, apart from those already committed for a
    // description. With no difference the section stays closed and no commit is written.
    if (section.isOpen())
        run.commit();
    section.close();
}

void DropGenerators(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Drop Generators... */"));
    for (TGnrData *g : run.target.Generators()) {
        // A generator may already have been dropped on behalf of another object; the flag prevents
        // a second DROP.
        if (g->Dropped || run.master.Generators().contains(g->Name))
            continue;
        section.open();
        ScriptDrop(run, g);
    }
    section.close();
}

// Exceptions

void DropExceptions(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Drop Exception... */"));
    for (TExcData *e : run.target.Exceptions()) {
        // Dropping goes through ScriptDrop because procedures and triggers may still raise the
        // exception, and their bodies have to be emptied first.
        if (e->Dropped || run.master.Exceptions().contains(e->Name))
            continue;
        section.open();
        ScriptDrop(run, e);
    }
    section.close();
}

void CreateExceptions(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Create Exception... */"));
    for (TExcData *e : run.master.Exceptions()) {
        // An exception with the same name but another text is not touched here; AlterExceptions
        // changes it in place.
        if (run.target.Exceptions().contains(e->Name))
            continue;
        section.open();
        run.add(e->GetCreateText(), StmtStatement, ActCreate, ObjException, e->Name);
        if (run.descriptions() && !e->Description.isEmpty())
            run.sql.AddDescription(e->Description, ObjException, QString(), e->Name);
    }
    // The exceptions are committed together, and a run without new ones adds neither a commit nor
    // empty lines.
    if (section.isOpen()) {
        run.emptyLine();
        run.commit();
        run.emptyLine();
    }
}

void AlterExceptions(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Alter Exception... */"));
    for (TExcData *m : run.master.Exceptions()) {
        TExcData *t = run.target.Exceptions().find(m->Name);
        if (!t)
            continue;
        if (m->GetCreateText() != t->GetCreateText()) {
            section.open();
            // An exception can be altered in place, so the procedures and triggers that use it
            // keep their bodies, unlike those that use a changed external function.
            run.add(m->GetAlterText(), StmtStatement, ActAlter, ObjException, m->Name);
        }
        if (run.descriptions() && m->Description != t->Description)
            run.sql.AddDescription(m->Description, ObjException, QString(), m->Name);
    }
    if (section.isOpen()) {
        run.emptyLine();
        run.commit();
        run.emptyLine();
    }
}

// Roles and grants

namespace {

// A name missing from the list gives false, the same as a living object: what the target did not
// have cannot have been dropped by this run.
template<class T>
bool droppedIn(TObjList<T> &list, const QString &name)
{
    const T *object = list.find(name);
    return object && object->Dropped;
}

// Whether this run drops the grant's object or grantee from the target, which
// takes the target's grant with it: nothing is left to revoke, and a master
// grant on a view dropped and created again has to be given anew.
bool goneWithItsObject(TCompareRun &run, const TGntData &grant)
{
    bool gone = false;
    if (grant.ObjectType == GranteeProcedure)
        gone = droppedIn(run.target.Procedures(), grant.GrantObject);
    else if (grant.ObjectType == 0 || grant.ObjectType == GranteeView)
        gone = droppedIn(run.target.Tables(), grant.GrantObject) || droppedIn(run.target.Views(), grant.GrantObject);
    // The grantee counts as well: when a dropped procedure held a right on a table that stays, the
    // grant is gone all the same. For the other grantee types the object alone decides.
    switch (grant.GranteeType) {
    case GranteeProcedure: return gone || droppedIn(run.target.Procedures(), grant.Grantee);
    case GranteeView: return gone || droppedIn(run.target.Views(), grant.Grantee);
    case GranteeTrigger: return gone || droppedIn(run.target.Triggers(), grant.Grantee);
    default: return gone;
    }
}

} // namespace

// Has to run after the steps that drop objects, because it reads their Dropped marks. Run earlier,
// it would script a REVOKE for a grant that the drop of a table or view removes anyway.
void RevokeGrants(TCompareRun &run)
{
    for (TGntData *t : run.target.Grants()) {
        TGntData *m = run.master.Grants().find(t->KeyText());
        if ((m && m->GetCreateText() == t->GetCreateText()) || goneWithItsObject(run, *t))
            continue;
        // The old grant is kept in the script as a comment, so a reader can see what is taken
        // away.
        run.comment(QStringLiteral("DROP: -- ") + t->GetCreateText());
        run.add(t->GetDropText(), StmtStatement, ActDrop, ObjGrant, t->GetCreateText());
        run.commit();
    }
}

// Covers existing roles too, when their description differs. Such a role gets the description
// statement without a CREATE.
void CreateRoles(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Create Role */"));
    for (TRolData *r : run.master.Roles()) {
        const TRolData *t = run.target.Roles().find(r->Name);
        if (t && (!run.descriptions() || r->Description == t->Description))
            continue;
        section.open();
        if (!t) {
            run.add(r->GetCreateText(), StmtStatement, ActCreate, ObjRole, r->Name);
            run.commit();
        }
        // A new role needs a statement only for a filled description. For an existing role the
        // texts are known to differ at this point, so an empty one is passed on as well.
        if (run.descriptions() && (t || !r->Description.isEmpty())) {
            run.sql.AddDescription(r->Description, ObjRole, QString(), r->Name);
            run.commit();
        }
    }
    section.close();
}

void DropRoles(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Drop Role */"));
    for (TRolData *r : run.target.Roles()) {
        if (run.master.Roles().contains(r->Name))
            continue;
        section.open();
        // Roles are dropped with their own text and not through ScriptDrop, and no Dropped mark is
        // set for them here.
        run.add(r->GetDropText(), StmtStatement, ActDrop, ObjRole, r->Name);
        run.commit();
    }
    section.close();
}

// Belongs after the views have been dropped and created again. If the target's view V was dropped,
// its old grant no longer counts and the master's grant on V is written anew; run too early, that
// grant would be taken as still present.
void CreateGrants(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Create(Add) Crant */"));
    for (TGntData *g : run.master.Grants()) {
        const TGntData *t = run.target.Grants().find(g->KeyText());
        if (t && !goneWithItsObject(run, *t))
            continue;
        section.open();
        // A grant has no name of its own, so its caption identifies the statement in the run.
        run.add(g->GetCreateText(), StmtStatement, ActCreate, ObjGrant, g->GetCaption());
        run.commit();
    }
    section.close();
}

} // namespace skem::compare
