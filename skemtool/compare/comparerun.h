#pragma once
// One comparison run: the master and target sets, the update statement list it
// fills, the difference notes, the object-kind mask and the two options.
//
// The target server is Firebird 3, whose system tables are read-only: every change
// is made with DDL (ALTER DOMAIN, ALTER TABLE ... ALTER COLUMN, COMMENT ON, ...).
// A change the server cannot make safely (a shorter text column, DOUBLE PRECISION
// to FLOAT) is noted in the script as a comment instead. Generated statements are
// named through QuoteName in CurrentDialect, which the caller sets to the target's
// dialect before the run. A run is used once: the flags it sets on the objects
// (Done, Dropped, link Active) start fresh only with freshly loaded sets.

#include "objs.h"
#include "sqlexec.h"

#include <QStringList>

#include <cstdint>

namespace skem::compare {

struct TCompareOptions
{
    bool databaseCharSet = false;     // "Database: DEFAULT CHARACTER SET"
    bool fieldsCharSetCollate = false; // "Fields: CHARACTER SET && COLLATE"
};

class TCompareRun
{
public:
    // Throws model::TObjsNotLoaded unless both sets have finished loading.
    TCompareRun(model::TObjs &master, model::TObjs &target, script::TSQLExec &statements,
                std::uint16_t mask = model::CompareMask, TCompareOptions options = {});

    model::TObjs &master;
    model::TObjs &target;
    script::TSQLExec &sql;
    QStringList diffLines; // difference notes for the log
    std::uint16_t mask;
    TCompareOptions options;

    bool has(std::uint16_t bits) const { return (mask & bits) != 0; }
    bool descriptions() const { return has(model::MaskDescriptions); }

    script::TStatement *add(const QString &text, int kind = script::StmtStatement, int action = script::ActNone,
                            int objectKind = 0, const QString &name = QString());
    void commit() { sql.AddCommit(); }
    // A comment "/* text */"; a "*/" inside the text is broken up so that no name
    // can end the comment early.
    void comment(const QString &text);
    void emptyLine() { sql.AddComment(model::CRLF); }
    // A commit, then the target's CONNECT line.
    void reconnect();
    void note(const QString &line) { diffLines << line; }
};

// Writes a section comment once, before the first statement of a routine, and
// an empty line after its last when it was written.
class Section
{
public:
    Section(TCompareRun &run, const QString &commentText) : m_run(run), m_text(commentText) {}
    void open();
    bool isOpen() const { return m_open; }
    // The empty comment line when the section was opened; tells whether it was.
    bool close();

private:
    TCompareRun &m_run;
    QString m_text;
    bool m_open = false;
};

// The object of a list unless it is missing or already scripted for dropping.
template<class T>
T *live(model::TObjList<T> &list, const QString &name)
{
    T *object = list.find(name);
    return object && !object->Dropped ? object : nullptr;
}

} // namespace skem::compare
