/*
 * Builds both sides of an update-script test: Firebird files created from DDL and read back as a
 * normalised statement list, and metadata sets filled by hand without a database. createDatabase()
 * runs the DDL through isql, and extractedShape() turns a file into a list by which two databases
 * can be compared. SetBuilder opens a load on the set it is given, its methods add objects to that
 * set, and finish() closes the load, so it is the last call.
 */
#pragma once
// Helpers of the update-script tests: real Firebird files made by isql-fb with the
// embedded engine, and a terse way to fill a metadata set the way an extraction
// would (names upper-case, sources as the server stores them).

#include "skemmodel.h"
#include "skem_test_db.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace skemtest {

using namespace skem::model;

// One isql run takes CREATE DATABASE, the DDL and a COMMIT. The DDL must terminate its last
// statement, or COMMIT would be read as part of it; the newline before COMMIT keeps a closing "--"
// comment from swallowing it. The path is put between single quotes as it is, so it must hold no
// apostrophe.
inline IsqlResult createDatabase(const QString &path, const QString &ddl, const QString &folder)
{
    return runIsql(QString(), QStringLiteral("CREATE DATABASE '") + path + QStringLiteral("' DEFAULT CHARACTER SET UTF8;\n")
                                  + ddl + QStringLiteral("\nCOMMIT;\n"),
                   folder);
}

// The database's metadata as the server's own tool writes it, one statement per
// entry, blanks folded so that layout does not count, the file name left out.
inline QStringList extractedShape(const QString &path)
{
    QProcess p;
    // Error output joins the same stream, so a complaint from isql can show up in the returned
    // list.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), path});
    p.waitForFinished(120000);
    QStringList kept;
    for (const QString &line : QString::fromUtf8(p.readAll()).split(QLatin1Char('\n'))) {
        if (line.contains(path) || line.startsWith(QLatin1String("/*")))
            continue;
        kept << line;
    }
    QString text = kept.join(QLatin1Char(' '));
    // Blanks are folded before the one in front of a bracket is dropped, so a bracket on a new
    // line matches too: "T", a newline and "  (A INTEGER)" become "T (A INTEGER)" and then "T(A
    // INTEGER)".
    text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    text.replace(QStringLiteral(" ("), QStringLiteral("("));
    QStringList statements;
    // isql -x switches the terminator to ^ around procedure and trigger code, so both signs split.
    // A body is thereby cut at its inner semicolons into several entries, in the same way for each
    // database.
    for (const QString &s : text.split(QRegularExpression(QStringLiteral("[;^]"))))
        if (!s.trimmed().isEmpty() && !isServerPrivilege(s.trimmed()))
            statements << s.trimmed();
    return statements;
}

// Fills one set through the model's own API.
class SetBuilder
{
public:
    explicit SetBuilder(TObjs &set) : m_set(set) { m_set.beginLoad(); }

    // Position is the number of columns already there, so the order of calls is the order in the
    // table: the first column gets 0, the second 1. The table takes the field over; the returned
    // pointer is for further edits.
    TFldData *column(TTblData *table, const QString &name, int type, int length = 0)
    {
        auto f = std::make_unique<TFldData>();
        f->Name = name;
        f->FieldType = type;
        f->Length = length;
        f->Position = table->Fields.count();
        return table->addField(std::move(f));
    }
    // Changes the field in place and hands it back, so it can wrap another call: numeric(column(t,
    // name, type), 10, 2) stores 10 and 2 as given, with no change of sign.
    static TFldData *numeric(TFldData *f, int precision, int scale)
    {
        f->Precision = precision;
        f->Scale = scale;
        return f;
    }
    TFldData *domainColumn(TTblData *table, const QString &name, const QString &domain)
    {
        TFldData *f = column(table, name, FtDomain);
        f->DomainName = domain;
        // The index is looked up in the set as it stands now, so the domain has to be added first.
        f->DomainIndex = m_set.Domains().indexOf(domain);
        return f;
    }
    TFldData *computed(TTblData *table, const QString &name, const QString &expression)
    {
        TFldData *f = column(table, name, FtUnknown);
        f->ComputedSource = expression;
        return f;
    }
    TTblData *table(const QString &name)
    {
        auto t = std::make_unique<TTblData>();
        t->Name = name;
        return m_set.add(std::move(t));
    }
    TDmnData *domain(const QString &name, int type, int length = 0)
    {
        auto d = std::make_unique<TDmnData>();
        d->Name = name;
        d->Body->FieldType = type;
        d->Body->Length = length;
        return m_set.add(std::move(d));
    }
    void generator(const QString &name)
    {
        auto g = std::make_unique<TGnrData>();
        g->Name = name;
        m_set.add(std::move(g));
    }
    TExcData *exception(const QString &name, const QString &message)
    {
        auto e = std::make_unique<TExcData>();
        e->Name = name;
        e->Message = message;
        return m_set.add(std::move(e));
    }
    TCtrData *key(int type, const QString &name, const QString &table, const QStringList &columns)
    {
        return m_set.add(keyConstraint(type, name, table, columns));
    }
    // Shares keyConstraint() with key(), so a foreign key also names an index after itself.
    TCtrData *foreignKey(const QString &name, const QString &table, const QStringList &columns,
                         const QString &refTable, const QStringList &refColumns, int onDelete = RuleNone)
    {
        auto c = keyConstraint(CtrForeignKey, name, table, columns);
        c->RefTable = refTable;
        c->RefColumns = refColumns;
        c->OnDelete = onDelete;
        return m_set.add(std::move(c));
    }
    // Does not go through keyConstraint(), so no columns and no index name are filled in for a
    // check.
    TCtrData *check(const QString &name, const QString &table, const QString &condition)
    {
        auto c = std::make_unique<TCtrData>();
        c->ConstraintType = CtrCheck;
        c->ConstraintName = name;
        c->TableName = table;
        c->CheckSource = condition;
        return m_set.add(std::move(c));
    }
    TIdxData *index(const QString &name, const QString &table, const QStringList &segments)
    {
        auto i = std::make_unique<TIdxData>();
        i->Name = name;
        i->TableName = table;
        i->Segments = segments;
        return m_set.add(std::move(i));
    }
    TViwData *view(const QString &name, const QStringList &columns, const QString &source)
    {
        auto v = std::make_unique<TViwData>();
        v->Name = name;
        v->Source = source;
        TViwData *kept = m_set.add(std::move(v));
        // The columns go in through the pointer add() returned, as v is empty once it has been
        // moved from.
        for (const QString &c : columns)
            kept->addColumn(c);
        return kept;
    }
    TPrcData *procedure(const QString &name, const QString &body)
    {
        auto p = std::make_unique<TPrcData>();
        p->Name = name;
        p->Body = body;
        // Both body fields start out equal, here and in trigger().
        p->InitialBody = body;
        return m_set.add(std::move(p));
    }
    static TFldData *param(TPrcData *p, bool input, const QString &name, int type)
    {
        auto f = std::make_unique<TFldData>();
        f->Name = name;
        f->FieldType = type;
        return input ? p->addInput(std::move(f)) : p->addOutput(std::move(f));
    }
    TTrgData *trigger(const QString &name, const QString &relation, bool before, const QList<int> &events,
                      int position, const QString &body)
    {
        auto t = std::make_unique<TTrgData>();
        t->Name = name;
        t->RelationName = relation;
        t->TriggerType = TTrgData::encodeType(before, events);
        t->Sequence = position;
        t->Body = body;
        t->InitialBody = body;
        return m_set.add(std::move(t));
    }
    void role(const QString &name)
    {
        auto r = std::make_unique<TRolData>();
        r->Name = name;
        m_set.add(std::move(r));
    }
    TGntData *grant(int privileges, const QString &object, int objectType, const QString &grantee, int granteeType,
                    int option = 0)
    {
        auto g = std::make_unique<TGntData>();
        g->Privileges = privileges;
        g->GrantObject = object;
        g->ObjectType = objectType;
        g->Grantee = grantee;
        g->GranteeType = granteeType;
        g->GrantOption = option;
        return m_set.add(std::move(g));
    }

    // A dependency as the system tables record it.
    static void uses(TDbObj *user, int userType, TDbObj *used, int usedType, const QString &field = QString())
    {
        TDbObj::link(user, userType, used, usedType, field);
    }

    void finish() { m_set.finishLoad(); }

private:
    // A key with its index of the same name, not yet in the set.
    static std::unique_ptr<TCtrData> keyConstraint(int type, const QString &name, const QString &table,
                                                   const QStringList &columns)
    {
        auto c = std::make_unique<TCtrData>();
        c->ConstraintType = type;
        c->ConstraintName = name;
        c->IndexName = name;
        c->TableName = table;
        c->Columns = columns;
        return c;
    }

    // Held by reference: the set belongs to the caller and must outlive the builder.
    TObjs &m_set;
};

} // namespace skemtest
