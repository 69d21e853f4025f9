#include "core/modules/CatalogueIds.h"

#include "core/db/SqlScript.h"
#include "core/db/Query.h"

namespace qv::catalogue {

namespace {
struct Table {
    const char *name;
    int nameLength;
};
Table tableOf(NamedCatalogue which)
{
    switch (which) {
    case NamedCatalogue::Brands: return {"cat_brands", 40};
    case NamedCatalogue::Categories: return {"cat_cats", 30};
    case NamedCatalogue::Suppliers: break;
    }
    return {"cat_provs", 150};
}
} // namespace

int idByName(QSqlDatabase &main, NamedCatalogue which, const QString &name)
{
    const Table t = tableOf(which);
    QString n = name.trimmed();
    if (n.isEmpty())
        n = QStringLiteral("S/D");
    n.truncate(t.nameLength);
    const QString key = n.toUpper().remove(QLatin1Char(' '));
    const QVariant found = scalar(
        main, QStringLiteral("select first 1 id from %1 where replace(upper(trim(name)), ' ', '') = ? order by id")
                  .arg(QLatin1String(t.name)),
        {key});
    if (found.isValid())
        return found.toInt();
    return insertReturning(main, QStringLiteral("insert into %1 (name) values (?)").arg(QLatin1String(t.name)), {n},
                           QStringLiteral("ID"))
        .toInt();
}

int unitIdByKey(const QSqlDatabase &main, const QString &clave)
{
    return scalar(main, QStringLiteral("select first 1 id from cat_units where trim(clave) = ? order by id"),
                  {clave.trimmed()})
        .toInt();
}

} // namespace qv::catalogue
