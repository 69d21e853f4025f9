#pragma once
// The metadata set of one side of a comparison (a database or a master script).
//
// Lists are keyed by object name, found without regard to letter case, and sorted;
// `Constraints` is keyed by each constraint's KeyText and `Grants` by each grant's
// KeyText. `PrimaryKeys`, `ForeignKeys`, `UniqueKeys` and `Checks` share the
// objects of `Constraints`, split by type; every other list owns its objects.
// Adding a key that a list already holds is ignored and the newcomer freed.
//
// A set is filled between beginLoad() and finishLoad(). Until beginLoad() after
// construction or Clear(), the lists are not there to read: their accessors throw
// TObjsNotLoaded, so an extraction that never ran cannot pass for an empty database.
// The comparison wants a finished load (isLoaded()).

#include "constraints.h"
#include "indexes.h"
#include "procedures.h"
#include "roles.h"
#include "simpleobjs.h"
#include "views.h"

#include <QStringList>

#include <stdexcept>

namespace skem::model {

class TObjsNotLoaded : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

class TObjs
{
public:
    TObjs();
    ~TObjs();
    TObjs(const TObjs &) = delete;
    TObjs &operator=(const TObjs &) = delete;

    QString DatabaseFile;
    QString CharacterSet;
    QString Description; // the database's own comment
    QString ClientNames;
    int PageSize = 0;
    QString UserName;
    QString Password; // in memory only; never written into a script
    int Dialect = 0;
    QString ServerVersion;
    int OdsMajor = 0;
    int OdsMinor = 0;
    int ForcedWrites = 0;

    TObjList<TDmnData> &Domains() { return checked(m_domains); }
    TObjList<TUdfData> &Functions() { return checked(m_functions); }
    TObjList<TTrgData> &Triggers() { return checked(m_triggers); }
    TObjList<TPrcData> &Procedures() { return checked(m_procedures); }
    TObjList<TTblData> &Tables() { return checked(m_tables); }
    TObjList<TExcData> &Exceptions() { return checked(m_exceptions); }
    TObjList<TGnrData> &Generators() { return checked(m_generators); }
    TObjList<TCtrData> &Constraints() { return checked(m_constraints); }
    TObjList<TCtrData> &PrimaryKeys() { return checked(m_primaryKeys); }
    TObjList<TCtrData> &ForeignKeys() { return checked(m_foreignKeys); }
    TObjList<TCtrData> &UniqueKeys() { return checked(m_uniqueKeys); }
    TObjList<TCtrData> &Checks() { return checked(m_checks); }
    TObjList<TIdxData> &Indexes() { return checked(m_indexes); }
    TObjList<TViwData> &Views() { return checked(m_views); }
    TObjList<TRolData> &Roles() { return checked(m_roles); }
    TObjList<TGntData> &Grants() { return checked(m_grants); }
    TObjList<TColData> &Collations() { return checked(m_collations); }
    QStringList ScriptLines;

    // Adders keyed by name (constraints and grants by KeyText); each returns the
    // object the key names afterwards (an earlier one when the key was taken).
    TDmnData *add(std::unique_ptr<TDmnData> object);
    TUdfData *add(std::unique_ptr<TUdfData> object);
    TTrgData *add(std::unique_ptr<TTrgData> object);
    TPrcData *add(std::unique_ptr<TPrcData> object);
    TTblData *add(std::unique_ptr<TTblData> object);
    TExcData *add(std::unique_ptr<TExcData> object);
    TGnrData *add(std::unique_ptr<TGnrData> object);
    TIdxData *add(std::unique_ptr<TIdxData> object);
    TViwData *add(std::unique_ptr<TViwData> object);
    TRolData *add(std::unique_ptr<TRolData> object);
    TGntData *add(std::unique_ptr<TGntData> object);
    TColData *add(std::unique_ptr<TColData> object);
    // Also files the constraint in the list of its type.
    TCtrData *add(std::unique_ptr<TCtrData> object);
    // Takes a constraint out of `Constraints` and its type list. The object lives
    // on until Clear(), since dependency links may still point at it.
    void removeConstraint(TCtrData *constraint);

    void beginLoad();
    void finishLoad();
    bool isLoaded() const { return m_state == State::Loaded; }
    // Throws TObjsNotLoaded unless a load has finished.
    void requireLoaded(const char *what) const;

    // Frees every object, empties every list, restores the defaults; the set is
    // then not loaded.
    void Clear();

    // "CONNECT 'file' USER 'name';", commented out when no file is known. Never
    // holds the password.
    QString ConnectLine() const;
    // The whole set as a DDL script, one entry of ScriptLines per part.
    void BuildScript();

private:
    enum class State { NotLoaded, Loading, Loaded };
    template<class L>
    L &checked(L &list)
    {
        if (m_state == State::NotLoaded)
            throw TObjsNotLoaded("metadata set not loaded");
        return list;
    }

    State m_state = State::NotLoaded;
    TObjList<TDmnData> m_domains;
    TObjList<TUdfData> m_functions;
    TObjList<TTrgData> m_triggers;
    TObjList<TPrcData> m_procedures;
    TObjList<TTblData> m_tables;
    TObjList<TExcData> m_exceptions;
    TObjList<TGnrData> m_generators;
    TObjList<TCtrData> m_constraints;
    TObjList<TCtrData> m_primaryKeys{TObjList<TCtrData>::Sorted, TObjList<TCtrData>::Shared};
    TObjList<TCtrData> m_foreignKeys{TObjList<TCtrData>::Sorted, TObjList<TCtrData>::Shared};
    TObjList<TCtrData> m_uniqueKeys{TObjList<TCtrData>::Sorted, TObjList<TCtrData>::Shared};
    TObjList<TCtrData> m_checks{TObjList<TCtrData>::Sorted, TObjList<TCtrData>::Shared};
    TObjList<TIdxData> m_indexes;
    TObjList<TViwData> m_views;
    TObjList<TRolData> m_roles;
    TObjList<TGntData> m_grants;
    TObjList<TColData> m_collations;
    std::vector<std::unique_ptr<TCtrData>> m_removed;
};

} // namespace skem::model
