// Catalogue ids by name of TdmDatalocal (CatalogueIds.h).
#include "core/modules/CatalogueIds.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"

#include "core/db/SqlScript.h"

namespace {
int idOrMessage(qv::catalogue::NamedCatalogue which, const QString &name, const QString &failure)
{
    QSqlDatabase main = dmData->dbQXV2();
    try {
        return qv::catalogue::idByName(main, which, name);
    } catch (const qv::DbError &) {
        TSpanishDialog::MessageDlg(failure + QStringLiteral("\n\r") + name, mtError, mbOK);
        return 0;
    }
}
} // namespace

int TdmDatalocal::id_marca(const QString &name)
{
    return idOrMessage(qv::catalogue::NamedCatalogue::Brands, name, QStringLiteral("No se guardó la marca del producto."));
}

int TdmDatalocal::id_categoria(const QString &name)
{
    return idOrMessage(qv::catalogue::NamedCatalogue::Categories, name,
                       QStringLiteral("No se guardo la categoría de producto."));
}

int TdmDatalocal::id_proveedor(const QString &name)
{
    return idOrMessage(qv::catalogue::NamedCatalogue::Suppliers, name, QStringLiteral("No se guardó el proveedor."));
}

int TdmDatalocal::id_unidad(const QString &clave)
{
    return qv::catalogue::unitIdByKey(dmData->dbQXV2(), clave);
}
