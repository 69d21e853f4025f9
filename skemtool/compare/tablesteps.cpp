/*
 * Turns the differences between the tables of a master and a target schema into update script
 * statements, notes and comments. TablePrePass pairs tables and columns by name and leaves the
 * flags InTarget, Done and Unchanged on the master objects. It has to run first, because the later
 * steps choose their work by these flags and RecreateTemporaryTables overwrites some of them.
 * Target objects that are gone are marked Dropped, and later steps pass over them. Columns found
 * only in the target must be dropped before AlterTables, whose last pass works out the final
 * column order from what is left.
 */
#include "machinery.h"
#include "updatescript.h"

#include <QSet>

#include <algorithm>

namespace skem::compare {

using namespace skem::model;
using namespace skem::script;

namespace {

// The collation of a computed column is known where its type is: a script's
// untyped expression leaves it to the server.
bool sameComputedCollation(const TFldData &m, const TFldData &t)
{
    return m.FieldType == FtUnknown || t.FieldType == FtUnknown || m.Collation == t.Collation;
}

// Tells whether the definitions agree, testing the most decisive property first. Computed columns
// are judged by source and collation alone, and two domain-based columns by collation and domain
// name, since the type then comes from the domain. If just one side uses a domain, the plain
// attributes are compared. Defaults and descriptions are not looked at here, so a true result does
// not mean that AlterTables has nothing to do.
bool sameColumn(const TFldData &m, const TFldData &t)
{
    if (m.isComputed() || t.isComputed())
        return m.ComputedSource == t.ComputedSource && sameComputedCollation(m, t);
    if (m.Collation != t.Collation)
        return false;
    if (m.isDomainBased() && t.isDomainBased())
        return QString::compare(m.DomainName, t.DomainName, Qt::CaseInsensitive) == 0;
    return m.FieldType == t.FieldType && m.Length == t.Length && m.Nullable == t.Nullable
           && m.Dimensions == t.Dimensions && m.Precision == t.Precision && m.Scale == t.Scale
           && m.Identity == t.Identity;
}

// A domain that is not found in the set counts as nullable, and so does a column without a domain.
bool notNullDomain(TObjs &set, const TFldData &f)
{
    const TDmnData *domain = f.isDomainBased() ? set.Domains().find(f.DomainName) : nullptr;
    return domain && !domain->Body->Nullable;
}

// A column of a NOT NULL domain takes no NULL whatever its own flag says; the
// server sets the flag for a key made with its table and not for one added
// later, and a script need not tell which.
bool onNotNullDomains(const TCompareRun &run, const TFldData &m, const TFldData &t)
{
    // Each column is looked up in its own side's domains, because a domain of the same name may
    // differ between master and target. Both must be NOT NULL: with just one, the difference in
    // nullability is real.
    return notNullDomain(run.master, m) && notNullDomain(run.target, t);
}

// Integer storage of an exact number (SMALLINT, INTEGER, BIGINT and the NUMERIC
// and DECIMAL kept in them): its rank and its digits; 0 for any other type.
int integerRank(const TFldData &f)
{
    switch (f.FieldType) {
    case FtSmallInt: return 1;
    case FtInteger: return 2;
    case FtBigInt: return 3;
    default: return 0;
    }
}

// A precision of 0 means that none was declared, so the count falls back to the digits that fit
// the storage for any value: SMALLINT ends at 32767, so only 4 digits are certain. Types of rank 0
// give 0 digits.
int digits(const TFldData &f)
{
    static const int byRank[] = {0, 4, 9, 18};
    return f.Precision != 0 ? f.Precision : byRank[integerRank(f)];
}

// The server keeps every value when an exact number gets at least as many
// digits before and after the point in a storage at least as wide.
bool numericWidening(const TFldData &from, const TFldData &to)
{
    // From NUMERIC(9,2) to NUMERIC(18,4) the digits before the point go from 7 to 14, so it
    // widens. From NUMERIC(9,2) to NUMERIC(9,4) they fall from 7 to 5, so it does not, although
    // the scale grew. The last condition makes identical types return false, so that no statement
    // is written for them.
    return integerRank(from) != 0 && integerRank(to) >= integerRank(from) && to.Scale >= from.Scale
           && digits(to) - to.Scale >= digits(from) - from.Scale
           && (to.FieldType != from.FieldType || to.Precision != from.Precision || to.Scale != from.Scale);
}

// Gives only the head of the statement; the caller adds the clause and, at the end, the semicolon.
QString alterColumn(const TTblData &table, const TFldData &column)
{
    return QStringLiteral("ALTER TABLE ") + QuoteName(table.Name) + QStringLiteral(" ALTER COLUMN ")
           + QuoteName(column.Name);
}

QString nullText(bool nullable)
{
    return nullable ? QStringLiteral("NULL") : QStringLiteral("NOT NULL");
}

} // namespace

bool dateTimestampConversion(int from, int to)
{
    // The server converts between DATE and TIMESTAMP only; TIME stays apart.
    return (from == FtDate && to == FtTimestamp) || (from == FtTimestamp && to == FtDate);
}

namespace {

// Sorts a copy of the pointers, so the table's own field order stays as it is and the columns
// still belong to the table. The sort is stable: columns with equal positions keep their order in
// the table.
std::vector<TFldData *> byPosition(const TTblData &table)
{
    std::vector<TFldData *> columns(table.Fields.begin(), table.Fields.end());
    std::stable_sort(columns.begin(), columns.end(),
                     [](const TFldData *a, const TFldData *b) { return a->Position < b->Position; });
    return columns;
}

} // namespace

// Master tables without a partner in the target keep Done as it was, and this is how CreateTables
// finds the ones to create. For paired tables Done means that no CREATE TABLE is needed, not that
// the columns agree.
void TablePrePass(TCompareRun &run)
{
    for (TTblData *m : run.master.Tables()) {
        TTblData *t = run.target.Tables().find(m->Name);
        if (!t)
            continue;
        m->InTarget = true;
        m->Done = true;
        // Unchanged starts from the table's own properties and is then cleared by a missing or
        // different column. A column that exists only in the target does not clear it; DropTables
        // finds those by itself.
        m->Unchanged = m->Description == t->Description && m->TemporaryType == t->TemporaryType;
        for (TFldData *mf : m->Fields) {
            TFldData *tf = t->Fields.find(mf->Name);
            // The column keeps InTarget unset, which marks it as one to add to the existing table.
            if (!tf) {
                m->Unchanged = false;
                continue;
            }
            mf->InTarget = true;
            mf->Done = true;
            mf->Unchanged = sameColumn(*mf, *tf);
            if (!mf->Unchanged)
                m->Unchanged = false;
        }
    }
}

namespace {

bool sameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// What of the target, other than the table's own triggers and keys, still uses
// the table or one of its columns.
QString tableUser(TCompareRun &run, TTblData *t)
{
    // Triggers, constraints and columns belong to the table when their table name matches,
    // whatever the case of the letters. Any other kind of object is an outside user unless it is
    // the table itself.
    auto ownPart = [t](const TDbObj *user) {
        if (auto *trg = dynamic_cast<const TTrgData *>(user))
            return sameName(trg->RelationName, t->Name);
        if (auto *c = dynamic_cast<const TCtrData *>(user))
            return sameName(c->TableName, t->Name);
        if (auto *f = dynamic_cast<const TFldData *>(user))
            return sameName(f->TableName, t->Name);
        return user == t;
    };
    // A dependency may be recorded on the table or on one of its columns, so the links of both are
    // searched.
    std::vector<const std::vector<std::unique_ptr<TDependObj>> *> lists{&t->UsedIn};
    for (TFldData *f : t->Fields)
        lists.push_back(&f->UsedIn);
    for (const auto *links : lists)
        for (const auto &l : *links)
            if (l->Active && l->Target && !l->Target->Dropped && !ownPart(l->Target))
                return l->Target->Name.isEmpty() ? l->Name : l->Target->Name;
    // Foreign keys are searched separately, by the table they refer to. A key from the table to
    // itself does not count, because it goes away with the table.
    for (TCtrData *k : run.target.ForeignKeys())
        if (!k->Dropped && sameName(k->RefTable, t->Name) && !sameName(k->TableName, t->Name))
            return k->TableName;
    return QString();
}

} // namespace

// A global temporary table that changes between ON COMMIT DELETE and PRESERVE
// ROWS holds no rows of its own to keep, so it is made again (RECREATE) when
// nothing else uses it; its indices, keys, triggers, comments and grants then
// come from the master like those of a new table. A permanent table never
// changes kind: its rows would go.
void RecreateTemporaryTables(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Recreate Temporary Table... */"));
    for (TTblData *m : run.master.Tables()) {
        TTblData *t = live(run.target.Tables(), m->Name);
        // Goes on only when both sides are temporary and of different kinds; a TemporaryType of 0
        // is a permanent table, which AlterTables reports instead.
        if (!t || m->TemporaryType == t->TemporaryType || m->TemporaryType == 0 || t->TemporaryType == 0)
            continue;
        // Opened before the check for users, so that a refusal also appears under the section
        // heading.
        section.open();
        const QString user = tableUser(run, t);
        if (!user.isEmpty()) {
            run.note(QStringLiteral("-- Table: ") + m->Name + QStringLiteral(" [Temporary table difference] not made: ")
                     + QStringLiteral("used by ") + user);
            run.comment(QStringLiteral("Not changed: temporary table ") + m->Name + QStringLiteral(" is used by ") + user
                        + QStringLiteral("; it is made again only when nothing else uses it"));
            continue;
        }
        run.note(QStringLiteral("-- Table: ") + m->Name + QStringLiteral(" [Temporary table difference] made again"));
        // The prefix turns the CREATE of the statement into RECREATE, which drops the old table
        // and creates the new one in a single statement.
        run.add(QStringLiteral("RE") + m->GetCreateStatement(), StmtStatement, ActCreate, ObjTable, m->Name);
        run.commit();
        // The server dropped the old table with its own indices, keys and triggers.
        t->Dropped = true;
        // From here on DropTables and the attribute pass of AlterTables skip these columns, so no
        // statement refers to the old table's columns.
        for (TFldData *f : t->Fields)
            f->Dropped = true;
        for (TIdxData *i : run.target.Indexes())
            if (sameName(i->TableName, t->Name))
                i->Dropped = true;
        for (TTrgData *trg : run.target.Triggers())
            if (sameName(trg->RelationName, t->Name))
                trg->Dropped = true;
        // The keys are collected before any is removed, so that the list of constraints does not
        // change while it is being walked.
        std::vector<TCtrData *> keys;
        for (TCtrData *c : run.target.Constraints())
            if (sameName(c->TableName, t->Name))
                keys.push_back(c);
        for (TCtrData *c : keys)
            run.target.removeConstraint(c);
        // The table now matches the master, and with this flag AlterTables adds neither its
        // columns nor its description a second time.
        m->Unchanged = true;
        for (TFldData *f : m->Fields) {
            f->InTarget = true;
            // Computed columns stay open because they are created one by one in the loop below,
            // after the table itself.
            f->Done = !f->isComputed();
        }
        if (run.descriptions() && !m->Description.isEmpty())
            run.sql.AddDescription(m->Description, ObjTable, QString(), m->Name);
        for (TFldData *f : m->Fields) {
            if (f->isComputed())
                ScriptCreate(run, f);
            if (run.descriptions() && !f->Description.isEmpty())
                run.sql.AddDescription(f->Description, ObjField, f->Name, m->Name);
        }
        run.commit();
    }
    section.close();
}

// Works in two rounds: first the surplus columns of tables that exist on both sides, then whole
// tables that the master does not have. Each drop is preceded by a data loss note, so that the
// reader sees it before running the script.
void DropTables(TCompareRun &run)
{
    Section fields(run, QStringLiteral("/* Drop Fields on Table... */"));
    for (TTblData *t : run.target.Tables()) {
        // A table missing from the master is left to the second round; dropping its columns one by
        // one first would be pointless.
        TTblData *m = run.master.Tables().find(t->Name);
        if (!m)
            continue;
        for (TFldData *f : t->Fields) {
            if (f->Dropped || m->Fields.contains(f->Name))
                continue;
            fields.open();
            run.note(QStringLiteral("-- Data loss: column ") + t->Name + QLatin1Char('.') + f->Name
                     + QStringLiteral(" is only in the target: the update drops it with its values"));
            ScriptDrop(run, f);
        }
    }
    fields.close();

    Section tables(run, QStringLiteral("/* Drop Tables... */"));
    for (TTblData *t : run.target.Tables()) {
        if (t->Dropped || run.master.Tables().contains(t->Name))
            continue;
        // The connect line goes in once, before the first dropped table. The test must come before
        // open(), after which the section counts as open for all further tables.
        if (!tables.isOpen())
            run.add(run.target.ConnectLine(), StmtConnect);
        tables.open();
        run.note(QStringLiteral("-- Data loss: table ") + t->Name
                 + QStringLiteral(" is only in the target: the update drops it with its rows"));
        ScriptDrop(run, t);
    }
    tables.close();
}

// Tables that TablePrePass found in the target get their missing columns first; tables the target
// lacks are then created whole, with their descriptions.
void CreateTables(TCompareRun &run)
{
    for (TTblData *m : run.master.Tables()) {
        if (!m->Done)
            continue;
        for (TFldData *f : m->Fields)
            if (!f->Done)
                ScriptCreate(run, f);
    }
    Section section(run, QStringLiteral("/* Create Table... */"));
    for (TTblData *m : run.master.Tables()) {
        if (m->Done)
            continue;
        section.open();
        ScriptCreate(run, m);
        if (run.descriptions()) {
            if (!m->Description.isEmpty()) {
                run.sql.AddDescription(m->Description, ObjTable, QString(), m->Name);
                run.commit();
            }
            for (TFldData *f : m->Fields)
                if (!f->Description.isEmpty()) {
                    run.sql.AddDescription(f->Description, ObjField, f->Name, m->Name);
                    run.commit();
                }
        }
    }
    section.close();
}

// Runs three passes over the master's tables. The third depends on the second, which records the
// computed columns it dropped and created again, because these end up last in the table.
void AlterTables(TCompareRun &run)
{
    // Pass 1: table descriptions and new columns.
    Section newFields(run, QStringLiteral("/* Alter Table (Field)... */"));
    for (TTblData *m : run.master.Tables()) {
        TTblData *t = run.target.Tables().find(m->Name);
        // Only this pass may skip unchanged tables: a new column, another description or another
        // temporary kind has already cleared the flag. The second pass looks at every paired
        // table, since sameColumn ignores defaults and descriptions.
        if (!t || m->Unchanged)
            continue;
        // An empty master description is passed on too, so that a description found only in the
        // target is also treated as a difference.
        if (run.descriptions() && m->Description != t->Description)
            run.sql.AddDescription(m->Description, ObjTable, QString(), m->Name);
        if (m->TemporaryType != t->TemporaryType && (m->TemporaryType == 0 || t->TemporaryType == 0)) {
            // Between permanent and temporary the server has no DDL, and making the
            // table again would lose a permanent table's rows.
            run.note(QStringLiteral("-- Table: ") + m->Name + QStringLiteral(" [Temporary table difference]"));
            run.comment(QStringLiteral("Not changed: the server cannot turn table ") + m->Name
                        + QStringLiteral(" between permanent and global temporary in place"));
        }
        for (TFldData *f : m->Fields) {
            if (f->InTarget)
                continue;
            newFields.open();
            ScriptCreate(run, f);
            if (run.descriptions() && !f->Description.isEmpty())
                run.sql.AddDescription(f->Description, ObjField, f->Name, m->Name);
        }
    }
    newFields.close();

    // Pass 2: attributes of columns on both sides.
    QSet<const TFldData *> recreated;
    bool commented = false;
    // Remembers that something was written, so that one blank line can close the pass. Code that
    // writes comments by another route has to set the flag itself.
    auto comment = [&](const QString &text) {
        run.comment(text);
        commented = true;
    };
    for (TTblData *mt : run.master.Tables()) {
        TTblData *tt = run.target.Tables().find(mt->Name);
        if (!tt)
            continue;
        for (TFldData *m : mt->Fields) {
            TFldData *t = tt->Fields.find(m->Name);
            if (!t || t->Dropped)
                continue;
            const QString head = QStringLiteral("-- Table: ") + mt->Name + QStringLiteral(" Field: ") + m->Name;
            const QString alter = alterColumn(*mt, *m);
            bool recreateComputed = false;

            // Only the first matching branch of this chain runs, so a column whose type and length
            // both differ is handled as a type change. The separate checks after the chain run in
            // any case. A pair of types that no inner branch covers, such as text against integer,
            // gets the note but no statement.
            if (m->FieldType != t->FieldType && !m->isComputed() && !m->isDomainBased()) {
                run.note(head + QStringLiteral(" [Type difference] >") + CRLF + QStringLiteral(" Master: ")
                         + m->TypeText() + CRLF + QStringLiteral(" Target: ") + t->TypeText());
                const bool dateTimes = (m->FieldType == FtDate || m->FieldType == FtTime
                                        || m->FieldType == FtTimestamp)
                                       && (t->FieldType == FtDate || t->FieldType == FtTime
                                           || t->FieldType == FtTimestamp);
                // The arguments run from target to master, the direction in which the stored
                // values move. A target INTEGER against a master BIGINT goes from rank 2 to 3 and
                // from 9 to 18 digits, so the statement is written; the reverse falls into the
                // next branch and is only reported.
                if (numericWidening(*t, *m)) {
                    run.add(alter + QStringLiteral(" TYPE ") + m->TypeText() + QLatin1Char(';'));
                    run.commit();
                } else if (integerRank(*t) != 0 && integerRank(*m) != 0) {
                    comment(QStringLiteral("Not changed: the server cannot narrow ") + mt->Name + QLatin1Char('.')
                            + m->Name + QStringLiteral(" from ") + t->TypeText() + QStringLiteral(" to ")
                            + m->TypeText());
                } else if (m->FieldType == FtDoublePrecision && t->FieldType == FtFloat) {
                    comment(QStringLiteral("Alter Field (Float -> Double Precision)..."));
                    run.add(alter + QStringLiteral(" TYPE DOUBLE PRECISION;"));
                    run.commit();
                } else if (m->FieldType == FtFloat && t->FieldType == FtDoublePrecision) {
                    comment(QStringLiteral("Alter Field (Double Precision -> Float)..."));
                    comment(QStringLiteral("Not changed: the server cannot narrow ") + mt->Name + QLatin1Char('.')
                            + m->Name + QStringLiteral(" from DOUBLE PRECISION to FLOAT"));
                } else if (dateTimes && CurrentDialect == 3) {
                    if (dateTimestampConversion(t->FieldType, m->FieldType)) {
                        run.add(alter + QStringLiteral(" TYPE ") + m->TypeText() + QLatin1Char(';'));
                        run.commit();
                    } else {
                        comment(QStringLiteral("Not changed: the server cannot convert ") + mt->Name
                                + QLatin1Char('.') + m->Name + QStringLiteral(" from ") + t->TypeText()
                                + QStringLiteral(" to ") + m->TypeText());
                    }
                }
            } else if (m->isDomainBased() && t->isDomainBased()
                       && QString::compare(m->DomainName, t->DomainName, Qt::CaseInsensitive) != 0) {
                run.note(head + QStringLiteral(" [Domain-defined difference] > Master: ") + m->DomainName
                         + QStringLiteral(" Target: ") + t->DomainName);
                run.add(alter + QStringLiteral(" TYPE ") + QuoteName(m->DomainName) + QLatin1Char(';'));
                run.commit();
            } else if (m->ComputedSource != t->ComputedSource
                       || (m->isComputed() && !sameComputedCollation(*m, *t))) {
                // Only a mark at this point: the column is dropped and created at the end of the
                // loop body, after the remaining checks.
                recreateComputed = true;
            } else if (!m->isDomainBased() && !t->isDomainBased() && !m->isComputed() && integerRank(*m) != 0
                       && (m->Precision != t->Precision || m->Scale != t->Scale)) {
                run.note(head + QStringLiteral(" [Precision difference] > Master: ") + m->TypeText()
                         + QStringLiteral(" Target: ") + t->TypeText());
                if (numericWidening(*t, *m)) {
                    run.add(alter + QStringLiteral(" TYPE ") + m->TypeText() + QLatin1Char(';'));
                    run.commit();
                } else {
                    comment(QStringLiteral("Not changed: the server cannot narrow ") + mt->Name + QLatin1Char('.')
                            + m->Name + QStringLiteral(" from ") + t->TypeText() + QStringLiteral(" to ")
                            + m->TypeText());
                }
            } else if (m->Length != t->Length && !m->isComputed() && m->isText()) {
                run.note(head + QStringLiteral(" [Length difference] > Master: ") + m->TypeText()
                         + QStringLiteral(" Target: ") + t->TypeText());
                comment(QStringLiteral("Alter Field (Length)..."));
                // Only growth is sent to the server: a target of 20 characters against a master of
                // 40 is altered, 40 against 20 is reported.
                if (m->Length > t->Length) {
                    // Without a CHARACTER SET clause the column keeps its own.
                    run.add(alter + QStringLiteral(" TYPE ") + m->TypeText() + QLatin1Char(';'));
                    run.commit();
                } else {
                    comment(QStringLiteral("Not changed: the server cannot shorten ") + mt->Name + QLatin1Char('.')
                            + m->Name + QStringLiteral(" to ") + QString::number(m->Length)
                            + QStringLiteral(" characters"));
                }
            } else if (run.options.fieldsCharSetCollate && !m->CharSet.isEmpty() && m->CharSet != t->CharSet
                       && m->isText()) {
                // The server takes ALTER COLUMN ... CHARACTER SET and keeps the old set: a
                // statement would report success and be asked for again by every compare.
                run.note(head);
                run.note(QStringLiteral(" - CharSet Difference: ") + m->CharSet + QLatin1Char(' ') + t->CharSet);
                comment(QStringLiteral("Not changed: the server does not change the character set of ") + mt->Name
                        + QLatin1Char('.') + m->Name + QStringLiteral(" from ") + t->CharSet + QStringLiteral(" to ")
                        + m->CharSet + QStringLiteral(" in place"));
            }

            if (m->Identity != t->Identity && !m->isComputed()) {
                run.note(head + QStringLiteral(" [Identity difference] > Master: ")
                         + (m->Identity ? QStringLiteral("IDENTITY") : QStringLiteral("no identity")));
                // The server has no DDL to add or drop an identity (RESTART only moves its counter).
                comment(QStringLiteral("Not changed: the server cannot add or drop the identity of ") + mt->Name
                        + QLatin1Char('.') + m->Name + QStringLiteral(" in place"));
            }
            if (m->Collation != t->Collation && !m->isComputed()) {
                // ALTER COLUMN ... TYPE takes no COLLATE on this server.
                run.note(head + QStringLiteral(" [Collation difference] > Master: [") + m->Collation
                         + QStringLiteral("] Target: [") + t->Collation + QLatin1Char(']'));
                comment(QStringLiteral("Not changed: the server cannot change the collation of ") + mt->Name
                        + QLatin1Char('.') + m->Name + QStringLiteral(" in place"));
            }
            if (m->Dimensions != t->Dimensions && !m->isComputed() && !m->isDomainBased()) {
                run.note(head + QStringLiteral(" [Array difference] > Master: ") + m->TypeText()
                         + QStringLiteral(" Target: ") + t->TypeText());
                comment(QStringLiteral("Not changed: the server cannot change the array bounds of ") + mt->Name
                        + QLatin1Char('.') + m->Name);
            }
            // When both columns rest on NOT NULL domains, their own flags have no effect, and
            // comparing them would report a difference that is not there.
            if (m->Nullable != t->Nullable && !m->isComputed() && !onNotNullDomains(run, *m, *t)) {
                run.note(head + QStringLiteral("[Nullable difference] > Master: ") + nullText(m->Nullable)
                         + QStringLiteral(" Target: ") + nullText(t->Nullable));
                // Existing NULLs stand in the way of NOT NULL, so AskForValues takes over and no
                // SET NOT NULL is written here. The opposite change, DROP NOT NULL, fits any
                // stored value and needs no such check.
                if (!m->Nullable && t->HoldsNulls) {
                    AskForValues(run, mt->Name, m->Name);
                    // AskForValues does not go through the local comment helper, so the flag is
                    // set by hand.
                    commented = true;
                } else {
                    comment(QStringLiteral("Alter Field (Null / Not Null)..."));
                    run.add(alter + (m->Nullable ? QStringLiteral(" DROP NOT NULL;") : QStringLiteral(" SET NOT NULL;")));
                    run.commit();
                }
            }
            if (m->DefaultText() != t->DefaultText() && !m->isComputed()) {
                run.note(head + QStringLiteral(" [Default difference] > Master: [") + m->DefaultText()
                         + QStringLiteral("] Target: [") + t->DefaultText() + QLatin1Char(']'));
                // An empty default on the master's side means that it has none, so the target's
                // default is removed and not set to an empty text.
                if (m->DefaultText().isEmpty())
                    run.add(alter + QStringLiteral(" DROP DEFAULT;"));
                else
                    run.add(alter + QStringLiteral(" SET DEFAULT ") + EndSource(m->DefaultText()) + QLatin1Char(';'));
                run.commit();
            }
            if (run.descriptions() && m->Description != t->Description) {
                run.note(head + QStringLiteral(" [Description difference] > Master: [") + m->Description
                         + QStringLiteral("] Target: [") + t->Description + QLatin1Char(']'));
                run.sql.AddDescription(m->Description, ObjField, m->Name, mt->Name);
                run.commit();
            }
            // Handles columns where just one side uses a domain; two different domains were dealt
            // with in the chain above. Going to a domain names only the domain, while leaving one
            // needs the type written out.
            if (m->isDomainBased() && !t->isDomainBased()) {
                run.add(alter + QStringLiteral(" TYPE ") + QuoteName(m->DomainName) + QLatin1Char(';'));
                run.commit();
            } else if (!m->isDomainBased() && !m->isComputed() && t->isDomainBased()) {
                QString type = m->TypeText();
                // Unlike the length change above, this names the character set, because the
                // column's present one comes from the domain it is leaving.
                if (!m->CharSet.isEmpty())
                    type += QStringLiteral(" CHARACTER SET ") + m->CharSet;
                run.add(alter + QStringLiteral(" TYPE ") + type + QLatin1Char(';'));
                run.commit();
            }
            // The drop must come before the create, as both use the same column name. The third
            // pass expects the old target column to be marked Dropped and the master column to be
            // Done again; otherwise it leaves the whole table's order alone.
            if (recreateComputed) {
                recreated.insert(m);
                comment(QStringLiteral("Alter Field (Computed)..."));
                ScriptDrop(run, t);
                m->Done = false;
                ScriptCreate(run, m);
            }
        }
    }
    if (commented)
        run.emptyLine();

    // Pass 3: column positions. The order the target's columns will have after
    // this run (its columns kept, then those added by it, then computed columns
    // created again) is set to the master's when the two differ; a new table's
    // computed columns were added after it and may need moving too.
    Section positions(run, QStringLiteral("/* Alter Table (Field position)... */"));
    for (TTblData *mt : run.master.Tables()) {
        TTblData *tt = run.target.Tables().find(mt->Name);
        QStringList expected;
        QStringList resulting;
        bool complete = true;
        // Names are put in upper case on both sides, so that a difference in letter case alone
        // does not look like a different order.
        for (TFldData *m : byPosition(*mt)) {
            expected << m->Name.toUpper();
            // One master column that was not made is enough to give up on the table, because a
            // position could then refer to a column that does not exist.
            complete = complete && m->Done;
        }
        if (tt) {
            for (TFldData *t : tt->Fields)
                if (!t->Dropped)
                    resulting << t->Name.toUpper();
            // The order of these loops mirrors the order of the statements: columns added by this
            // run follow the kept ones, and computed columns created again come last.
            for (TFldData *m : mt->Fields)
                if (!m->InTarget)
                    resulting << m->Name.toUpper();
            for (TFldData *m : mt->Fields)
                if (recreated.contains(m))
                    resulting << m->Name.toUpper();
        } else {
            // A new table gets its stored columns first and its computed ones afterwards. With a
            // master order of A, B, C and B computed, the result is A, C, B, which differs from
            // the master and leads to moves.
            for (bool computed : {false, true})
                for (TFldData *m : mt->Fields)
                    if (m->isComputed() == computed)
                        resulting << m->Name.toUpper();
        }
        if (!complete || resulting == expected)
            continue;
        // The sorted lists must hold the same names. If the target still has a column that the
        // master lacks, or a name is missing or counted twice, the positions could not be relied
        // on and nothing is moved.
        QStringList sorted = resulting;
        QStringList wanted = expected;
        sorted.sort();
        wanted.sort();
        if (sorted != wanted)
            continue;
        // The notes name only columns whose recorded positions differ, while the statements below
        // cover every column of the table. A new table has no target positions to compare and gets
        // no notes.
        if (tt)
            for (TFldData *m : mt->Fields)
                if (TFldData *t = tt->Fields.find(m->Name); t && m->Position != t->Position)
                    run.note(QStringLiteral("-- Table: ") + mt->Name + QStringLiteral(" Field: ") + m->Name
                             + QStringLiteral(" [Position difference] > Master: ") + QString::number(m->Position)
                             + QStringLiteral(" Target: ") + QString::number(t->Position));
        positions.open();
        // Positions are set in master order, so each move leaves the earlier ones in place.
        int position = 0;
        for (TFldData *m : byPosition(*mt)) {
            // Positions count from 1 without gaps, whatever numbers the master has stored. For A,
            // C, B wanted as A, B, C, the statement for A changes nothing, B moves to 2 and pushes
            // C to 3, and the last one confirms C.
            run.add(alterColumn(*mt, *m) + QStringLiteral(" POSITION ") + QString::number(++position)
                        + QLatin1Char(';'),
                    StmtStatement, ActAlter, ObjField, mt->Name + QLatin1Char('(') + m->Name + QLatin1Char(')'));
            run.commit();
        }
    }
    positions.close();
}

} // namespace skem::compare
