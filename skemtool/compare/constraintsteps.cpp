/*
 * Writes the statements that bring the target's constraints and indexes in line with the master,
 * matching constraints by list key and indexes by name. DropConstraints has to come before
 * CreateConstraints: it takes the foreign keys it drops out of the target's list, and creation
 * then adds the master constraints that list lacks. For indexes the shared state is the Dropped
 * flag: a dropped index counts as missing in CreateIndexes and is skipped by AlterIndexes, which
 * deals with those present on both sides.
 */
#include "machinery.h"
#include "updatescript.h"

namespace skem::compare {

using namespace skem::model;
using namespace skem::script;

namespace {

QString dropConstraintText(const TCtrData &c, const QString &name)
{
    return QStringLiteral("ALTER TABLE ") + QuoteName(c.TableName) + QStringLiteral(" DROP CONSTRAINT ")
           + QuoteName(name) + QLatin1Char(';');
}

// Drops a target foreign key (by its name, else by its server-made name) and
// takes it out of the target's constraints so that the master's can come back.
void dropForeignKey(TCompareRun &run, TCtrData *fk, const QString &commentText)
{
    // Without either name DDL cannot address the key, so nothing is written and it stays in the
    // list.
    const QString name = !fk->ConstraintName.isEmpty() ? fk->ConstraintName : fk->IndexName;
    if (name.isEmpty())
        return;
    run.comment(commentText);
    run.add(dropConstraintText(*fk, name), StmtStatement, ActDrop, ObjForeignKey, fk->GetCaption());
    run.reconnect();
    // Comes last, because the statement and caption above are read from the key that leaves the
    // list here.
    run.target.removeConstraint(fk);
}

void dropReferencingForeignKeys(TCompareRun &run, const TCtrData &key)
{
    TObjList<TCtrData> &all = run.target.Constraints();
    // Runs backwards because dropForeignKey takes entries out of this same list. The test is on
    // the table alone, so a foreign key that references a unique key of the table goes too.
    for (int i = all.count() - 1; i >= 0; --i) {
        TCtrData *fk = all.at(i);
        if (fk->ConstraintType != CtrForeignKey
            || QString::compare(fk->RefTable, key.TableName, Qt::CaseInsensitive) != 0)
            continue;
        dropForeignKey(run, fk, QStringLiteral("Drop: ") + fk->GetCreateText());
    }
}

// The primary key of a table whose name is not known here, found and dropped on the server.
QString dropUnknownPrimaryKey(const QString &table)
{
    // System tables pad names with blanks, hence TRIM. In dialect 3 the name is put in double
    // quotes with inner ones doubled, so A"B becomes "A""B".
    const QString nameExpr = CurrentDialect == 3 ? QStringLiteral("'\"' || REPLACE(TRIM(N), '\"', '\"\"') || '\"'")
                                                 : QStringLiteral("TRIM(N)");
    const QString alter = QStringLiteral("ALTER TABLE ") + QuoteName(table) + QStringLiteral(" DROP CONSTRAINT ");
    // N stays null when the table has no primary key, and the block then does nothing. The ALTER
    // text is itself turned into a string literal, to which the server appends the name it found.
    return QStringLiteral("EXECUTE BLOCK AS") + CRLF + QStringLiteral("DECLARE N VARCHAR(63);") + CRLF
           + QStringLiteral("BEGIN") + CRLF
           + QStringLiteral("  SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS") + CRLF
           + QStringLiteral("  WHERE RDB$RELATION_NAME = ") + QuoteLiteral(table)
           + QStringLiteral(" AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' INTO :N;") + CRLF
           + QStringLiteral("  IF (N IS NOT NULL) THEN") + CRLF + QStringLiteral("    EXECUTE STATEMENT ")
           + QuoteLiteral(alter) + QStringLiteral(" || ") + nameExpr + QLatin1Char(';') + CRLF + QStringLiteral("END");
}

} // namespace

// Foreign keys the master lacks go first, so that they do not hold up the keys they reference. The
// other kinds follow, each only if its mask bit is set. Dropped keys and checks stay in the
// target's list; just the foreign keys are taken out of it.
void DropConstraints(TCompareRun &run)
{
    TObjList<TCtrData> &target = run.target.Constraints();
    TObjList<TCtrData> &master = run.master.Constraints();

    if (run.has(MaskForeignKeys)) {
        for (int i = target.count() - 1; i >= 0; --i) {
            TCtrData *fk = target.at(i);
            if (fk->ConstraintType != CtrForeignKey || master.contains(target.keyAt(i)))
                continue;
            dropForeignKey(run, fk, QStringLiteral("Drop: ") + fk->GetCreateText());
        }
    }

    Section section(run, QStringLiteral("/* Drop Constraints... */"));
    for (int i = 0; i < target.count(); ++i) {
        TCtrData *c = target.at(i);
        if (c->ConstraintType == CtrForeignKey || !run.has(std::uint16_t(c->maskBit()))
            || master.contains(target.keyAt(i)))
            continue;
        section.open();
        const bool named = !c->ConstraintName.isEmpty();
        switch (c->ConstraintType) {
        case CtrUnique:
            if (!named && c->Name.startsWith(QLatin1String("INTEG_"))) {
                // A key the server named is dropped by that name, after the
                // foreign keys that reference its columns.
                run.comment(QStringLiteral("Drop: ") + c->GetCreateText());
                TObjList<TCtrData> &all = run.target.Constraints();
                for (int k = all.count() - 1; k >= 0; --k) {
                    TCtrData *fk = all.at(k);
                    // Only references to exactly these columns are in the way; a foreign key on
                    // other columns of the table is left alone.
                    if (fk->ConstraintType == CtrForeignKey && fk->RefColumns == c->Columns
                        && QString::compare(fk->RefTable, c->TableName, Qt::CaseInsensitive) == 0)
                        dropForeignKey(run, fk, QStringLiteral("Drop: ") + fk->GetCreateText());
                }
                // Removed foreign keys shift the list. If this key was at 5 and two entries before
                // it went, it is now at 3, and the loop must go on with 4 or it would skip two
                // constraints.
                i = target.indexOfObject(c);
                run.add(dropConstraintText(*c, c->Name), StmtStatement, ActDrop, ObjUnique, c->GetCaption());
                run.reconnect();
                break;
            }
            [[fallthrough]];
        case CtrCheck:
            if (named) {
                run.add(dropConstraintText(*c, c->ConstraintName), StmtStatement, ActDrop, c->objectKind(),
                        c->GetCaption());
            } else {
                run.sql.AddComment(QStringLiteral("/* Drop: ") + QString(c->GetCreateText()).replace(
                                       QLatin1String("*/"), QLatin1String("* /"))
                                   + QStringLiteral("*/"));
                if (c->ConstraintType == CtrCheck) {
                    if (!c->IndexName.isEmpty())
                        run.add(dropConstraintText(*c, c->IndexName), StmtStatement, ActDrop, ObjCheck,
                                c->GetCaption());
                    run.reconnect();
                }
            }
            break;
        case CtrPrimaryKey: {
            if (!named)
                run.sql.AddComment(QStringLiteral("/* Drop: ") + QString(c->GetCreateText()).replace(
                                       QLatin1String("*/"), QLatin1String("* /"))
                                   + QStringLiteral("*/"));
            // Foreign keys that reference the key go first, each by DDL.
            dropReferencingForeignKeys(run, *c);
            i = target.indexOfObject(c);
            // The key is addressed by its own name, else by the server-made one, else by a block
            // that looks the name up when the script runs.
            if (named)
                run.add(dropConstraintText(*c, c->ConstraintName), StmtStatement, ActDrop, ObjPrimaryKey,
                        c->GetCaption());
            else if (!c->IndexName.isEmpty())
                run.add(dropConstraintText(*c, c->IndexName), StmtStatement, ActDrop, ObjPrimaryKey,
                        c->GetCaption());
            else
                run.add(dropUnknownPrimaryKey(c->TableName), StmtProcedure, ActDrop, ObjPrimaryKey, c->GetCaption());
            run.reconnect();
            break;
        }
        default:
            break;
        }
        run.emptyLine();
    }
    section.close();
}

// Works on the list DropConstraints left behind. A foreign key that both sides have, but that was
// dropped because its primary key changed, is no longer in the target's list and is created again
// here if its mask bit is set.
void CreateConstraints(TCompareRun &run)
{
    struct Pass
    {
        std::uint16_t bit;
        TObjList<TCtrData> &list;
        const char *comment;
        int objectKind;
    };
    // Foreign keys come after primary and unique keys, since the server accepts a reference only
    // to a key that exists.
    const Pass passes[] = {
        {MaskPrimaryKeys, run.master.PrimaryKeys(), "/* Create Primary Key... */", ObjPrimaryKey},
        {MaskUniques, run.master.UniqueKeys(), "/* Create Unique... */", ObjUnique},
        {MaskForeignKeys, run.master.ForeignKeys(), "/* Create Foreign Key... */", ObjForeignKey},
        {MaskChecks, run.master.Checks(), "/* Create Check... */", ObjCheck},
    };
    bool checksWritten = false;
    for (const Pass &p : passes) {
        if (!run.has(p.bit))
            continue;
        Section section(run, QLatin1String(p.comment));
        for (int i = 0; i < p.list.count(); ++i) {
            TCtrData *c = p.list.at(i);
            if (run.target.Constraints().contains(p.list.keyAt(i)))
                continue;
            section.open();
            run.add(c->GetCreateText(), StmtStatement, ActCreate, p.objectKind, c->GetCaption());
            run.commit();
        }
        // The sections here are not closed, so of the four passes only the last is followed by an
        // empty line, and only if it wrote something.
        if (p.bit == MaskChecks)
            checksWritten = section.isOpen();
    }
    if (checksWritten)
        run.emptyLine();
}

// Indexes

void DropIndexes(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Drop Index... */"));
    for (TIdxData *i : run.target.Indexes()) {
        // Indexes already dropped along with their table are passed over. ScriptDrop sets the flag
        // but does not shorten the list, so the loop can go on.
        if (i->Dropped || run.master.Indexes().contains(i->Name))
            continue;
        section.open();
        ScriptDrop(run, i);
    }
    section.close();
}

namespace {

QString activeText(const TIdxData &index)
{
    return QStringLiteral("ALTER INDEX ") + QuoteName(index.Name)
           + (index.IndexActive ? QStringLiteral(" ACTIVE;") : QStringLiteral(" INACTIVE;"));
}

} // namespace

void CreateIndexes(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Create Index... */"));
    for (TIdxData *i : run.master.Indexes()) {
        // A dropped index counts as missing too, so one that went with its table is made again.
        if (live(run.target.Indexes(), i->Name))
            continue;
        section.open();
        run.add(i->GetCreateText(), StmtStatement, ActCreate, ObjIndex, i->Name);
        if (!i->IndexActive)
            run.add(activeText(*i), StmtStatement, ActAlter, ObjIndex, i->Name);
        if (run.descriptions() && !i->Description.isEmpty())
            run.sql.AddDescription(i->Description, ObjIndex, QString(), i->Name);
    }
    if (section.isOpen())
        run.commit();
    section.close();
}

void AlterIndexes(TCompareRun &run)
{
    Section section(run, QStringLiteral("/* Alter Index (Drop, Create)... */"));
    for (TIdxData *m : run.master.Indexes()) {
        TIdxData *t = live(run.target.Indexes(), m->Name);
        if (!t)
            continue;
        // Any difference in the create text means drop and create, since ALTER INDEX can only
        // switch an index on or off.
        if (m->GetCreateText() != t->GetCreateText()) {
            section.open();
            run.add(QStringLiteral("DROP INDEX ") + QuoteName(t->Name) + QLatin1Char(';'), StmtStatement, ActDrop,
                    ObjIndex, t->Name);
            // The drop is committed first, so that the name is free when the index is created
            // again.
            run.commit();
            run.add(m->GetCreateText(), StmtStatement, ActCreate, ObjIndex, m->Name);
            // A new index is built active; an inactive master index is switched off again.
            if (!m->IndexActive)
                run.add(activeText(*m), StmtStatement, ActAlter, ObjIndex, m->Name);
        } else if (m->IndexActive != t->IndexActive) {
            section.open();
            run.add(activeText(*m), StmtStatement, ActAlter, ObjIndex, m->Name);
        }
        if (run.descriptions() && m->Description != t->Description)
            run.sql.AddDescription(m->Description, ObjIndex, QString(), m->Name);
    }
    if (section.isOpen())
        run.commit();
    section.close();
}

} // namespace skem::compare
