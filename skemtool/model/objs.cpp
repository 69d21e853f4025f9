/*
 * Fills, empties and writes out one set of database metadata. Objects arrive through the add()
 * overloads, which take a key from the object and hand ownership to the matching list; constraints
 * are also entered in a list for their type. beginLoad() opens the lists and finishLoad() marks
 * the set complete, which BuildScript() requires before it walks the lists to fill ScriptLines.
 * Clear() takes the set back to the not-loaded state.
 */
#include "objs.h"

namespace skem::model {

TObjs::TObjs()
{
    UserName = QStringLiteral("SYSDBA");
    Password = DefaultAdminPassword;
}

TObjs::~TObjs()
{
    Clear();
}

// The name is copied first because the move in the add() call may empty the pointer before another
// argument is evaluated. Before beginLoad() checked() throws, and the object is freed with its
// unique_ptr.
#define SKEM_ADD_BY_NAME(Type, list)                           \
    Type *TObjs::add(std::unique_ptr<Type> object)             \
    {                                                          \
        const QString key = object->Name;                      \
        return checked(list).add(key, std::move(object));      \
    }
SKEM_ADD_BY_NAME(TDmnData, m_domains)
SKEM_ADD_BY_NAME(TUdfData, m_functions)
SKEM_ADD_BY_NAME(TTrgData, m_triggers)
SKEM_ADD_BY_NAME(TTblData, m_tables)
SKEM_ADD_BY_NAME(TExcData, m_exceptions)
SKEM_ADD_BY_NAME(TGnrData, m_generators)
SKEM_ADD_BY_NAME(TIdxData, m_indexes)
SKEM_ADD_BY_NAME(TViwData, m_views)
SKEM_ADD_BY_NAME(TRolData, m_roles)
SKEM_ADD_BY_NAME(TColData, m_collations)
#undef SKEM_ADD_BY_NAME

TPrcData *TObjs::add(std::unique_ptr<TPrcData> object)
{
    // Keyed by ListKey(), not the bare Name, so lookups in Procedures() need that same key.
    const QString key = object->ListKey();
    return checked(m_procedures).add(key, std::move(object));
}

TGntData *TObjs::add(std::unique_ptr<TGntData> object)
{
    const QString key = object->KeyText();
    return checked(m_grants).add(key, std::move(object));
}

TCtrData *TObjs::add(std::unique_ptr<TCtrData> object)
{
    // This has to be a copy: if the key is taken, add() frees the newcomer, yet the key is still
    // needed below. A duplicate is then filed by the type of the earlier object, whose type list
    // already holds it and stays unchanged.
    const QString key = object->KeyText();
    TCtrData *kept = checked(m_constraints).add(key, std::move(object));
    switch (kept->ConstraintType) {
    case CtrPrimaryKey: m_primaryKeys.addShared(key, kept); break;
    case CtrUnique: m_uniqueKeys.addShared(key, kept); break;
    case CtrCheck: m_checks.addShared(key, kept); break;
    default: m_foreignKeys.addShared(key, kept); break;
    }
    return kept;
}

void TObjs::removeConstraint(TCtrData *constraint)
{
    // The type need not be known, since removeObject() does nothing in a list that lacks the
    // pointer.
    m_primaryKeys.removeObject(constraint);
    m_uniqueKeys.removeObject(constraint);
    m_checks.removeObject(constraint);
    m_foreignKeys.removeObject(constraint);
    const int i = m_constraints.indexOfObject(constraint);
    if (i < 0)
        return;
    // take() is used because removeAt() would free the object; m_removed now owns it.
    m_removed.emplace_back(m_constraints.take(i));
}

void TObjs::beginLoad()
{
    // Only the state changes. Objects of an earlier load stay and would win over newcomers with
    // the same key, so a fresh load needs Clear() first.
    m_state = State::Loading;
}

void TObjs::finishLoad()
{
    m_state = State::Loaded;
}

void TObjs::requireLoaded(const char *what) const
{
    // Stricter than checked(): a set that is still loading is refused too.
    if (m_state != State::Loaded)
        throw TObjsNotLoaded(std::string(what) + ": metadata set not loaded");
}

void TObjs::Clear()
{
    // The sharing lists are emptied before m_constraints, so they never hold pointers to freed
    // objects.
    m_primaryKeys.clear();
    m_foreignKeys.clear();
    m_uniqueKeys.clear();
    m_checks.clear();
    m_constraints.clear();
    m_removed.clear();
    m_domains.clear();
    m_functions.clear();
    m_triggers.clear();
    m_procedures.clear();
    m_tables.clear();
    m_exceptions.clear();
    m_generators.clear();
    m_indexes.clear();
    m_views.clear();
    m_roles.clear();
    m_grants.clear();
    m_collations.clear();
    ScriptLines.clear();
    Dialect = 0;
    DatabaseFile.clear();
    CharacterSet.clear();
    Description.clear();
    ClientNames.clear();
    PageSize = 0;
    UserName = QStringLiteral("SYSDBA");
    Password = DefaultAdminPassword;
    m_state = State::NotLoaded;
}

QString TObjs::ConnectLine() const
{
    const QString line = QStringLiteral("CONNECT ") + QuoteLiteral(DatabaseFile) + QStringLiteral(" USER ")
                         + QuoteLiteral(UserName) + QLatin1Char(';');
    return DatabaseFile.isEmpty() ? QStringLiteral("/* ") + line + QStringLiteral(" */") : line;
}

void TObjs::BuildScript()
{
    requireLoaded("BuildScript");
    // The set's script is written in the set's own dialect and says which it is,
    // so a dialect-1 set reads back as one: its names bare, its types as dialect 1 stores them.
    DialectScope dialect(Dialect > 0 ? Dialect : CurrentDialect);
    QStringList &out = ScriptLines;
    out.clear();
    // The header takes five entries whatever is known: character set, dialect, database, server
    // version and a blank. A missing part leaves an empty string, so the objects start at index 5.
    out << (CharacterSet.isEmpty() ? QString() : QStringLiteral("SET NAMES ") + CharacterSet + QLatin1Char(';') + CRLF);
    out << (Dialect >= 1 && Dialect <= 3 ? QStringLiteral("SET SQL DIALECT %1;\r\n").arg(Dialect) : QString());
    if (!DatabaseFile.isEmpty()) {
        QString create = QStringLiteral("CREATE DATABASE ") + QuoteLiteral(DatabaseFile) + CRLF
                         + QStringLiteral("USER ") + QuoteLiteral(UserName) + CRLF + QStringLiteral("PAGE_SIZE ")
                         + QString::number(PageSize);
        if (!CharacterSet.isEmpty())
            create += QStringLiteral("  DEFAULT CHARACTER SET ") + CharacterSet;
        out << create + QLatin1Char(';');
    } else {
        out << QString();
    }
    out << (OdsMajor != 0 ? QStringLiteral("/* Server Version: ") + ServerVersion + QStringLiteral(".  ODS Version: ")
                                + QString::number(OdsMajor) + QLatin1Char('.') + QString::number(OdsMinor)
                                + QStringLiteral(". */")
                          : QString());
    out << QString();

    for (TColData *c : m_collations)
        out << c->GetCreateText() << QString();
    for (TUdfData *f : m_functions)
        out << f->GetCreateText() << QString();
    out << QString();
    for (TDmnData *d : m_domains)
        out << d->GetCreateText() << QString();
    for (TTblData *t : m_tables)
        out << t->GetCreateText() << QString();
    for (TIdxData *i : m_indexes)
        out << i->GetCreateText();

    // Primary and unique keys precede foreign keys because the key a foreign key refers to must
    // exist when it is created.
    for (const TObjList<TCtrData> *list : {&m_primaryKeys, &m_uniqueKeys, &m_foreignKeys, &m_checks}) {
        for (TCtrData *c : *list) {
            if (!c->ConstraintName.isEmpty())
                out << QStringLiteral("/* ") + c->ConstraintName + QStringLiteral(" */");
            if (!c->IndexName.isEmpty())
                out << QStringLiteral("/* ") + c->IndexName + QStringLiteral(" */");
            out << c->GetCreateText() << QString();
        }
    }

    for (TExcData *e : m_exceptions)
        out << e->GetCreateText() << QString();
    out << QString();
    for (TGnrData *g : m_generators)
        out << g->GetCreateText() << QString();
    out << QString();
    for (TViwData *v : m_views)
        out << v->GetCreateText();

    // Bodies contain semicolons, so ^ ends the statements here until the last SET TERM restores
    // the semicolon. An empty list writes neither switch.
    if (!m_procedures.isEmpty()) {
        out << QStringLiteral("SET TERM ^ ;\r\n");
        for (TPrcData *p : m_procedures)
            out << p->GetCreateText() << QStringLiteral("^\r\n");
        out << QStringLiteral("SET TERM ; ^\r\n");
    }
    if (!m_triggers.isEmpty()) {
        out << QStringLiteral("SET TERM ^ ;\r\n");
        for (TTrgData *t : m_triggers)
            out << t->GetCreateText() << QStringLiteral("^\r\n");
        out << QStringLiteral("SET TERM ; ^\r\n");
    }

    out << QString();
    for (TRolData *r : m_roles)
        out << r->GetCreateStatement();
    out << QString();
    for (TGntData *g : m_grants)
        out << g->GetCreateStatement();
    out << QString();
}

} // namespace skem::model
