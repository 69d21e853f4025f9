// Catalogue ids by name of TdmDatalocal (CatalogueIds.h).
#include "core/modules/CatalogueIds.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"

namespace {
// An empty name is "S/D"; a longer one is cut to the column, as the preloaded catalogue's texts may be.
int idOrMessage(const char *table, int length, const QString &name, const QString &failure)
{
    QString use = name.trimmed().isEmpty() ? QStringLiteral("S/D") : name.trimmed();
    use.truncate(length);
    qv::catalogue::NamedLookup lookup;
    lookup.table = table;
    const qv::catalogue::FindOrCreate r = qv::catalogue::findOrCreateNamed(dmData->dbQXV2(), lookup, use);
    if (!r.failure.isEmpty() || r.id == 0)
        TSpanishDialog::MessageDlg(failure + QStringLiteral("\n\r") + name, mtError, mbOK);
    return r.id;
}
} // namespace

int TdmDatalocal::id_marca(const QString &name)
{
    return idOrMessage("cat_brands", 40, name, QStringLiteral("No se guardó la marca del producto."));
}

int TdmDatalocal::id_categoria(const QString &name)
{
    return idOrMessage("cat_cats", 30, name, QStringLiteral("No se guardo la categoría de producto."));
}

int TdmDatalocal::id_proveedor(const QString &name)
{
    return idOrMessage("cat_provs", 150, name, QStringLiteral("No se guardó el proveedor."));
}

int TdmDatalocal::id_unidad(const QString &clave)
{
    return qv::catalogue::unitIdByKey(dmData->dbQXV2(), clave);
}
