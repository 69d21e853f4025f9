/*
 * Reads, checks and writes one row of cat_employees, together with its rights mask, its on/off
 * switches and its photo. The switch list supplies both the labels and the column names.
 * rowColumns builds on it, so loading, the check for changes made meanwhile and saving share one
 * column order. A caller loads the row, keeps the employeeAsLoaded snapshot, and hands both back
 * to saveEmployee, which filters the rights, writes inside one transaction and reports the mask it
 * stored. Photos pass through photoFromFile first, so the row holds a small opaque bitmap.
 */
#include "products/employees/EmployeeEditor.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/secrets/PasswordHash.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace qv::products {

namespace {

constexpr int kPhotoWidth = 250;
constexpr int kPhotoHeight = 240;
constexpr int kManualDatesRight = 23;
constexpr const char *kBranchSale = "B_VENTAINTRA_SUC";

// Rights that rightEnabled switches off for an employee who uses only the point of sale.
// storedRights doesn't consult this list, so a locked right that is still ticked in the mask can
// be stored.
bool isPosLocked(int bit)
{
    switch (bit) {
    case 0: case 4: case 5: case 6: case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 18:
    case 19: case 20:
        return true;
    default:
        return false;
    }
}

// Tells whether the person editing may hand out this right. The two context checks come first, so
// they bind administrators too; after that, bit 0 in the editor's own mask grants everything.
bool mayGrant(int bit, const RightsContext &c)
{
    if (bit == kManualDatesRight && !c.manualDates)
        return false;
    if ((bit == 19 || bit == 20) && !c.refaccionaria)
        return false;
    if (c.editorPrivileges & 1)
        return true;
    // Others can pass on only rights they hold themselves, and never bit 0. With a mask of 6 (bits
    // 1 and 2), rights 1 and 2 can be granted, while 3 cannot.
    return bit != 0 && (c.editorPrivileges & (1 << bit)) != 0;
}

// The columns of EmployeeRow, in its order: the data, the rights, the photo, the switches.
QStringList rowColumns();

// The text goes only between the names, so a caller completes the last one itself. Joining NAME
// and ADDRESS with " = ?, " gives "NAME = ?, ADDRESS", and the update statement adds the final " =
// ?".
QString columnList(const QStringList &columns, const QString &suffix)
{
    return columns.join(suffix);
}

// Recognises a clash by the name of the unique index in the engine's error text. Renaming that
// index in the database would make users see the raw engine message instead.
bool usernameTaken(const QString &engineText)
{
    return engineText.contains(QLatin1String("UX_CAT_EMPLOYEES_USERNAME"), Qt::CaseInsensitive);
}

QStringList rowColumns()
{
    // loadEmployee reads these eight by position and the switches from position 8 on, and
    // saveEmployee lists its values in the same order. A column added here must be added in both
    // places.
    QStringList columns = {QStringLiteral("NAME"),      QStringLiteral("ADDRESS"), QStringLiteral("PHONE"),
                           QStringLiteral("CELLPHONE"), QStringLiteral("EMAIL"),   QStringLiteral("USERNAME"),
                           QStringLiteral("UPRIVS"),    QStringLiteral("PHOTO")};
    for (const EmployeeSwitch &s : employeeSwitches())
        columns << QString::fromLatin1(s.column);
    return columns;
}

} // namespace

// The position of a text is the bit number of its right: "Captura manual de fecha del documento"
// stands at 23, which is kManualDatesRight. Inserting or moving a text would change the meaning of
// masks already stored.
const QStringList &rightTexts()
{
    static const QStringList texts = {
        QStringLiteral("Es administrador"),
        QStringLiteral("Puede agregar clientes"),
        QStringLiteral("Puede editar clientes"),
        QStringLiteral("Puede eliminar clientes"),
        QStringLiteral("Puede agregar proveedor"),
        QStringLiteral("Puede editar proveedor"),
        QStringLiteral("Puede eliminar proveedor"),
        QStringLiteral("Puede agregar producto"),
        QStringLiteral("Puede editar producto"),
        QStringLiteral("Puede eliminar producto"),
        QStringLiteral("Puede importar producto"),
        QStringLiteral("Puede dar entradas"),
        QStringLiteral("Puede ordenar salidas"),
        QStringLiteral("Puede recalcular precios"),
        QStringLiteral("Puede trabajar con ventas"),
        QStringLiteral("Puede administrar reportes"),
        QStringLiteral("Usar configuraciones"),
        QStringLiteral("Trabajar con catálogos"),
        QStringLiteral("Dar de alta y modificar claves de usuario"),
        QStringLiteral("Lista de mecánicos"),
        QStringLiteral("Lista de vehículos"),
        QStringLiteral("Mostrar lista precio al vender"),
        QStringLiteral("Editar precios en punto de venta"),
        QStringLiteral("Captura manual de fecha del documento"),
        QStringLiteral("Ver resumen de ventas en general"),
    };
    return texts;
}

const std::vector<EmployeeSwitch> &employeeSwitches()
{
    using G = SwitchGroup;
    // Entry i belongs to row.switches[i], and the loops run up to kSwitchCount, so that constant
    // must match the length of this list. The column names are put into the SQL as they stand, so
    // each must exist in cat_employees.
    static const std::vector<EmployeeSwitch> switches = {
        {"B_PTV", QStringLiteral("Usa solo el punto de venta"), G::PuntoDeVenta, {}},
        {"B_FONDOCAJA", QStringLiteral("Solicitar fondo de caja"), G::PuntoDeVenta, {}},
        {"B_DESCUENTO", QStringLiteral("Aplicar descuentos en ventas"), G::PuntoDeVenta, {}},
        {"B_SEARCH_DESC", QStringLiteral("Buscar por descripción "), G::PuntoDeVenta, {}},
        {"B_CHANGE_USER_CLOSE_PTV", QStringLiteral("Cambiar usuario al cerrar"), G::PuntoDeVenta,
         QStringLiteral("Permite cambiar de usuario al cerrar el módulo de ventas.")},
        {"B_MOTIVO_ELIMINACION_TMP", QStringLiteral("Agregar comentario al eliminar productos en el punto de venta"),
         G::PuntoDeVenta, {}},
        {"B_VIEW_DOC_ESPERA", QStringLiteral("Mostrar lista en espera"), G::PuntoDeVenta, {}},
        {"B_SHOW_P_X_USER", QStringLiteral("Lista de documentos en espera por usuario"), G::PuntoDeVenta, {}},
        {"B_DELTMP", QStringLiteral("Eliminar registro temporal (Espera)"), G::PuntoDeVenta,
         QStringLiteral("Permite eliminar los registros en espera")},
        {"B_CANCEL_PTV_CONFIRMACION", QStringLiteral("Cancelar venta con confirmación"), G::PuntoDeVenta,
         QStringLiteral("Permite cancelar la venta con confirmación administrativa")},
        {"B_SHOWALLDOCS", QStringLiteral("Ver todas las notas de venta y otros documentos"), G::PuntoDeVenta, {}},
        {"B_DEV_CONFIRMACION", QStringLiteral("Devolución con confirmación"), G::PuntoDeVenta, {}},
        {"B_EDIT_QTY", QStringLiteral("Modificar existencia de forma directa."), G::Administrativos, {}},
        {"B_VIEW_PRECIOS", QStringLiteral("Mostrar precios de venta en la lista de productos"), G::Administrativos, {}},
        {"B_MANUAL_IN", QStringLiteral("Habilitar entradas manuales"), G::Administrativos,
         QStringLiteral("Permite agregar inventario ")},
        {"B_NOT_VIEW_COSTO", QStringLiteral("No mostrar precio de costo"), G::Administrativos, {}},
        {"B_CANCELAR", QStringLiteral("El usuario puede cancelar"), G::Administrativos,
         QStringLiteral("Permite la cancelación de notas de venta y facturas.")},
        {"B_FACTURA", QStringLiteral("El usuario puede facturar"), G::Administrativos, {}},
        {"B_ACTIVATE_IMPORTADOR", QStringLiteral("Activar importador de productos"), G::Administrativos, {}},
        {"B_ACTIVATE_FORMATOS", QStringLiteral("Activar formatos de importación"), G::Administrativos, {}},
        {"B_VER_UTILIDADES", QStringLiteral("Mostrar utilidad en reporte de ingreso"), G::Administrativos, {}},
        {"B_APPINVENTORY", QStringLiteral("Usar APP de inventarios "), G::AppNube,
         QStringLiteral("Permite que el usuario pueda usar la aplicación android de inventario")},
        {kBranchSale, QStringLiteral("Habilitar venta de sucursal a sucursal"), G::AppNube, {}},
        {"B_VER_ABONOS_ONLINE", QStringLiteral("Mostrar abonos capturados en línea"), G::UnderRights, {}},
        {"B_TRANSFER_COMANDA", QStringLiteral("Transferir comandas"), G::Comandero, {}},
        {"B_DIV_PARTES_IGUALES_COM", QStringLiteral("Dividir en partes iguales"), G::Comandero, {}},
        {"B_UNIR_COMANDAS", QStringLiteral("Unir cuenta"), G::Comandero, {}},
        {"B_COMANDERO_COBRAR", QStringLiteral("Cobrar comanda"), G::Comandero, {}},
        {"B_COMANDERO_CAJA", QStringLiteral("Usar operaciones en caja"), G::Comandero, {}},
        {"B_COMANDERO_CORTE", QStringLiteral("Imprimir corte en comandero"), G::Comandero, {}},
        {"B_COMANDERO_PEDIDOS", QStringLiteral("Capturar cuentas/pedidos"), G::Comandero, {}},
        {"B_COMANDERO_CONFIG", QStringLiteral("Configuración local de  impresoras "), G::Comandero, {}},
    };
    return switches;
}

// Decides whether the box of a right can be changed, from the employee's point-of-sale setting,
// the context and what the editor may grant.
bool rightEnabled(int bit, bool pointOfSaleOnly, const RightsContext &context)
{
    if (bit == kManualDatesRight)
        return context.manualDates && mayGrant(bit, context);
    if (isPosLocked(bit) && pointOfSaleOnly)
        return false;
    if ((bit == 19 || bit == 20) && !context.refaccionaria)
        return false;
    return mayGrant(bit, context);
}

// Builds the mask to store. A ticked right survives if the editor may grant it or the employee
// already had it. An editor holding only bit 1, with ticked 14 (bits 1, 2, 3) and original 4 (bit
// 2), gets 6: bit 1 is granted, bit 2 is kept, bit 3 is dropped.
int storedRights(int ticked, int original, const RightsContext &context)
{
    int mask = 0;
    for (int bit = 0; bit < kRightCount; ++bit) {
        const int b = 1 << bit;
        // An unticked right is removed even if the employee had it and the editor could not grant
        // it, so the caller must include the ticks of disabled boxes as well.
        if (!(ticked & b))
            continue;
        // Without manual dates this right goes even when the employee already had it; the original
        // mask cannot keep it.
        if (bit == kManualDatesRight && !context.manualDates)
            continue;
        if (mayGrant(bit, context) || (original & b))
            mask |= b;
    }
    return mask;
}

// Returns false and leaves the row untouched when no employee has this id. A query that fails
// throws DbError to the caller.
bool loadEmployee(TdmData &dm, int id, EmployeeRow &row)
{
    const QStringList columns = rowColumns();
    QSqlQuery q = run(dm.dbQXV2(),
                      QStringLiteral("select %1 from cat_employees where id = ?").arg(columns.join(QStringLiteral(", "))),
                      {id});
    if (!q.next())
        return false;
    row.id = id;
    row.name = dbText(q.value(0));
    row.address = dbText(q.value(1));
    row.phone = dbText(q.value(2));
    row.cellphone = dbText(q.value(3));
    row.email = dbText(q.value(4));
    row.username = dbText(q.value(5));
    row.uprivs = q.value(6).toInt();
    row.photo = q.value(7).isNull() ? QByteArray() : q.value(7).toByteArray();
    // Anything but 1, NULL included, counts as off.
    for (int i = 0; i < kSwitchCount; ++i)
        row.switches[std::size_t(i)] = q.value(8 + i).toInt() == 1 ? 1 : 0;
    return true;
}

qv::ReadCheck employeeAsLoaded(const QSqlDatabase &db, int id)
{
    return qv::ReadCheck().readRow(db, QStringLiteral("cat_employees"), id, rowColumns());
}

// Creates the employee when row.id is 0 and otherwise changes that row. The row is taken by value,
// so the corrections made here don't reach the caller's copy.
EmployeeOutcome saveEmployee(TdmData &dm, EmployeeRow row, const QString &typedPassword,
                             const EmployeeSaveContext &context)
{
    if (row.name.trimmed().isEmpty())
        return {false, QStringLiteral("Es obligatorio introducir el nombre del empleado.")};
    const auto &switches = employeeSwitches();
    for (int i = 0; i < kSwitchCount; ++i) {
        const EmployeeSwitch &s = switches[std::size_t(i)];
        int &v = row.switches[std::size_t(i)];
        v = v == 1 ? 1 : 0;
        // Switches of a feature that is not in use are stored as off, whatever the caller passed.
        if ((s.group == SwitchGroup::Comandero && !context.mesas) || (qstrcmp(s.column, kBranchSale) == 0 && !context.nube))
            v = 0;
    }
    const int uprivs = storedRights(row.uprivs, context.originalRights, context.rights);
    // Blank user names stay NULL: the column is unique, and several users may have none.
    const QVariant username = row.username.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                                               : QVariant(row.username);
    // An empty photo is written as NULL, so saving without one clears the stored picture.
    const QVariant photo = row.photo.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(row.photo);

    QStringList columns = rowColumns();
    // The order must follow rowColumns. The e-mail and the user name keep the case they were typed
    // in; the other texts are stored in capitals.
    QVariantList values = {row.name.toUpper(),      row.address.toUpper(), row.phone.toUpper(),
                           row.cellphone.toUpper(), row.email,             username,
                           uprivs,                  photo};
    for (int i = 0; i < kSwitchCount; ++i)
        values << row.switches[std::size_t(i)];
    // A blank password leaves PASSWRD out of the statement, so a change keeps the stored hash.
    if (!typedPassword.isEmpty()) {
        const QString hash = hashPassword(typedPassword);
        if (hash.isEmpty())
            return {false, QStringLiteral("No se pudo proteger la contraseña.")};
        columns << QStringLiteral("PASSWRD");
        values << hash;
    }

    const bool isNew = row.id == 0;
    const QString nameInUse =
        QStringLiteral("El usuario «%1» ya es de otro empleado; escriba otro nombre de usuario.").arg(row.username);
    ScriptTransaction tx(dm);
    try {
        // Compares the stored row with the snapshot before anything is written, so that another
        // person's changes are not overwritten. An empty snapshot skips the comparison.
        if (!isNew && !context.loaded.isEmpty() && !context.loaded.holds(dm.dbQXV2())) {
            EmployeeOutcome changed{false, ChangedMeanwhileMessage};
            changed.changedMeanwhile = true;
            return changed;
        }
        // For a new employee row.id is still 0, and for a change the employee's own row is left
        // out, so keeping one's user name is no clash.
        if (!username.isNull() &&
            run(dm.dbQXV2(), QStringLiteral("select first 1 1 from cat_employees where username = ? and id <> ?"),
                {username, row.id})
                .next())
            return {false, nameInUse};
        if (isNew) {
            columns << QStringLiteral("ID_ONLINE");
            values << 0;
            QStringList marks;
            // The marks are counted only after PASSWRD and ID_ONLINE have been added, so there is
            // one for each value.
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            row.id = tx.insertReturning(QStringLiteral("insert into cat_employees (%1) values (%2)")
                                            .arg(columnList(columns, QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                                        values, QStringLiteral("ID"))
                         .toInt();
        } else {
            // The id goes last because the mark of the where clause follows all the column marks.
            values << row.id;
            if (!tx.exec({QStringLiteral("update cat_employees set %1 = ? where id = ?")
                              .arg(columnList(columns, QStringLiteral(" = ?, "))),
                          values}))
                return {false, usernameTaken(tx.error()) ? nameInUse : tx.error()};
        }
    } catch (const DbError &e) {
        // Another till may take the name between the look and the write.
        const QString error = QString::fromUtf8(e.what());
        return {false, usernameTaken(error) ? nameInUse : error};
    }
    // Reached only once the row has been written, since each failure above returns first. The name
    // is logged as typed, not in the capitals of the table.
    dmDatalocal->insert_historial(
        (isNew ? QStringLiteral("SE AGREGO USUARIO : ") : QStringLiteral("SE MODIFICÓ USUARIO : ")) + row.name,
        isNew ? 19 : 20);
    if (!tx.commit())
        return {false, tx.error()};
    // Gives back the filtered mask, which can differ from the one the caller passed in.
    return {true, {}, row.id, uprivs};
}

QByteArray photoBitmap(const QImage &picture)
{
    QImage fitted = picture;
    TdmData::Proporcional(fitted, kPhotoWidth, kPhotoHeight);
    // This format has no transparency, so the white fill below shows wherever the picture is
    // see-through.
    QImage out(fitted.size(), QImage::Format_RGB888);
    out.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&out);
        p.drawImage(0, 0, fitted);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    out.save(&buffer, "BMP");
    return bytes;
}

// On failure the bitmap keeps its earlier content, and the reason is given only if the caller
// passed an error string.
bool photoFromFile(const QString &path, QByteArray &bitmap, QString *error)
{
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        if (error)
            *error = reader.errorString();
        return false;
    }
    bitmap = photoBitmap(picture);
    return true;
}

} // namespace qv::products
