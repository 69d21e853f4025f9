#pragma once
// Find-or-create of a catalogue row by a text: the one routine behind every
// catalogue look-up of names that arrive from files, the cloud, the preloaded
// catalogue or another database (TdmDatalocal's id_marca family, the inventory's
// CatalogueLookups.h and DatabaseTransfer.h).
//
// The stored text and the wanted one are compared upper-cased, trimmed and
// with every blank removed, so "Marca  Uno" is "MARCA UNO"; a row of a child
// catalogue (a state, a city, a locality) also matches on its parents' ids. The
// first match by id wins. A missing row is inserted with the trimmed text, its
// parents and any extra columns, its key from INSERT ... RETURNING. Table and
// column names come from code; every value is bound. A unit is found by its
// trimmed SAT key and never created. No widget header.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace qv::catalogue {

struct NamedLookup {
    const char *table = nullptr;
    const char *column = "name"; // the compared column
    // Columns that must equal the value to match, written too on creation.
    std::vector<std::pair<const char *, QVariant>> parents;
    // Further columns written on creation only.
    std::vector<std::pair<const char *, QVariant>> extra;
    bool create = true;  // false: not found is 0, nothing written
    QString failure;     // the message of a row that could not be created; the text follows it
};

struct FindOrCreate {
    int id = 0;       // 0 when not found and not created
    QString failure;  // set when the row could not be created
};

// An empty text after trimming is 0 without looking.
FindOrCreate findOrCreateNamed(const QSqlDatabase &main, const NamedLookup &lookup, const QString &wanted);

// CAT_UNITS by trimmed clave; 0 when none.
int unitIdByKey(const QSqlDatabase &main, const QString &clave);

} // namespace qv::catalogue
