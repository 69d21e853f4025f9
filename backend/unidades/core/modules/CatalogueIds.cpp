/*
 * Resolves a catalogue text to a row id by one select and, when that finds nothing and creation is
 * allowed, one insert. The where-clause, its values, the column names and the inserted values grow
 * side by side, so their order must stay in step. Database errors in findOrCreateNamed end as id
 * 0, while unitIdByKey has no such catch.
 */
#include "core/modules/CatalogueIds.h"

#include "core/db/Query.h"
#include "core/db/SqlScript.h"

#include <QStringList>

namespace qv::catalogue {

FindOrCreate findOrCreateNamed(const QSqlDatabase &main, const NamedLookup &lookup, const QString &wanted)
{
    FindOrCreate r;
    const QString text = wanted.trimmed();
    if (text.isEmpty())
        return r;
    const QString table = QLatin1String(lookup.table), column = QLatin1String(lookup.column);
    // Both sides are reduced alike: " Marca  Uno" is compared as "MARCAUNO" but inserted as "Marca
    // Uno".
    QString where = QStringLiteral("(replace(trim(upper(p.%1)), ' ', '') = ?)").arg(column);
    QVariantList values{QString(text).remove(QLatin1Char(' ')).toUpper()};
    QStringList columns{column};
    QVariantList inserted{text};
    // Parents follow the text in both value lists, matching the order of their question marks.
    for (const auto &[name, value] : lookup.parents) {
        where += QStringLiteral(" and (p.%1 = ?)").arg(QLatin1String(name));
        values << value;
        columns << QLatin1String(name);
        inserted << value;
    }
    for (const auto &[name, value] : lookup.extra) {
        columns << QLatin1String(name);
        inserted << value;
    }
    try {
        r.id = scalarInt(main, QStringLiteral("select first 1 p.id from %1 p where %2 order by p.id").arg(table, where),
                         values);
        if (r.id > 0 || !lookup.create)
            return r;
        QStringList marks;
        for (int i = 0; i < inserted.size(); ++i)
            marks << QStringLiteral("?");
        r.id = insertReturning(main,
                               QStringLiteral("insert into %1 (%2) values (%3)")
                                   .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                               inserted, QStringLiteral("ID"))
                   .toInt();
    } catch (const DbError &) {
        // With creation off, a failed select gives id 0 and no message, just as when no row
        // matches.
        r.id = 0;
        if (lookup.create)
            r.failure = lookup.failure + text;
    }
    return r;
}

int unitIdByKey(const QSqlDatabase &main, const QString &clave)
{
    return scalarInt(main, QStringLiteral("select first 1 coalesce(p.id,0) from CAT_UNITS p where trim(p.clave) = ? "
                                          "order by p.id"),
                     {clave.trimmed()});
}

} // namespace qv::catalogue
