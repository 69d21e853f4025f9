/*
 * Fills a memory table with the clients, suppliers, vehicles or users, and deletes single records
 * of these kinds. The deletes show their own questions and messages and return true only once the
 * record is gone, so a caller need only act on the result. Client, vehicle and user checks come
 * before the question, and the local delete comes last; supplier rules are left to the supplier
 * unit. Clients may also have a cloud copy, reached through the functions in ClientCloud, which
 * hold a reference to the data module.
 */
#include "main/lists/RecordLists.h"
#include "core/db/EngineError.h"

#include "cloud/CloudRequest.h"
#include "core/db/DbValues.h"
#include "core/db/MemoryTable.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"
#include "inventory/outputs/Drivers.h"
#include "products/suppliers/Suppliers.h"

namespace qv::mainwin {

namespace {

bool confirmed(const QString &question)
{
    // Any answer other than Yes counts as a no.
    return TSpanishDialog::MessageDlg(question, mtConfirmation, mbYes | mbNo) == mrYes;
}

void inform(const QString &text)
{
    TSpanishDialog::MessageDlg(text, mtInformation, mbOK);
}

// Returns false in every case, so a caller can report and leave in one statement. It has to follow
// the failed script directly, because it reads the last script error from dm.
bool failed(TdmData &dm)
{
    TSpanishDialog::MessageDlg(QStringLiteral("No se pudo eliminar el registro: ") +
                                   qv::shownText(dm.lastScriptError(), QStringLiteral("Eliminar registro")),
                               mtError, mbOK);
    return false;
}

} // namespace

bool loadRecordList(TdmData &dm, RecordList list, qv::MemoryTable &into)
{
    // The enum value is used as the index, so these queries must stand in the order of RecordList,
    // and a new list needs its query at the matching place. The left joins keep records whose
    // city, state, brand or other reference is missing.
    static const char *const queries[] = {
        // Clients
        "select c.id, cl.name clase, c.name, c.rfc, c.curp, ci.name ciudad, s.name estado, co.name pais, c.address, "
        "c.phone_1, c.email, c.fax, c.codepost, c.colonia, c.no_int, c.no_ext, c.limit_credito, c.no_cliente, "
        "c.b_retisr, c.name_contact_position, c.name_contact, c.phone_2, c.b_main, c.b_online, c.b_send "
        "from cat_clients c left join cat_client_class cl on cl.id = c.id_class "
        "left join cat_cities ci on ci.id = c.id_city left join cat_states s on s.id = c.id_state "
        "left join cat_countries co on co.id = c.id_country order by c.name",
        // Suppliers
        "select p.id, p.name, p.address, p.address_additional, p.name_contact, p.name_contact_position, p.phone_1, "
        "p.phone_2, p.phone_3, p.rfc, p.curp, p.email, co.name pais, s.name estado, ci.name ciudad "
        "from cat_provs p left join cat_cities ci on ci.id = p.id_city left join cat_states s on s.id = p.id_state "
        "left join cat_countries co on co.id = p.id_country order by p.name",
        // Vehicles
        "select v.id, c.name cliente, v.placa, v.year_, v.kilometraje, v.serie, m.name marca, mo.name modelo, "
        "col.name color, col.desc_ descripcion_color from vehiculos v left join cat_clients c on c.id = v.id_cliente "
        "left join cat_brands m on m.id = v.id_marca left join cat_modelo mo on mo.id = v.id_modelo "
        "left join cat_color col on col.id = v.id_color order by v.id",
        // Users
        "select id, name, address, phone, email, cellphone, username from cat_employees order by name",
    };
    try {
        QSqlQuery q = qv::run(dm.dbQXV2(), QLatin1String(queries[int(list)]));
        into.copyFrom(q);
        return true;
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("Listas: ") + QString::fromUtf8(e.what()));
        // Clears whatever the table held, including rows of an earlier list or a copy broken off
        // halfway, so that a failed load is not shown as data.
        into.clear();
        return false;
    }
}

ClientCloud clientCloud(TdmData &dm)
{
    ClientCloud c;
    c.moduleOn = dm.FBNubeOrvalisTools;
    // Clients are kind 2 for this call; productCloud uses 1 for products. The lambda keeps a
    // reference to dm, which must outlive the returned object.
    c.deleteClient = [&dm](int id) { return qv::cloud::delete_registro_online(dm, id, 2); };
    return c;
}

bool deleteClient(TdmData &dm, int clientId, const ClientCloud &cloud)
{
    QSqlQuery q = qv::run(dm.dbQXV2(),
                          QStringLiteral("select name, coalesce(b_main,0), coalesce(b_online,0) from cat_clients where id = ?"),
                          {clientId});
    // An id that is no longer in the table ends here without a message.
    if (!q.next())
        return false;
    const QString name = qv::dbText(q.value(0));
    // The main client is refused before anything else is checked. The coalesce in the query makes
    // a null flag count as 0, an ordinary client.
    if (q.value(1).toInt() == 1) {
        inform(QStringLiteral("El cliente seleccionado no puede ser eliminado de la base de datos, puesto que es\n"
                              "necesario para el funcionamiento del sistema."));
        return false;
    }
    // Asked before the confirmation, so the user does not confirm a delete that would then be
    // refused.
    if (dm.validateUseCliente(clientId)) {
        inform(QStringLiteral("El cliente no puede ser eliminado por que tiene acciones asociadas."));
        return false;
    }
    if (!confirmed(QStringLiteral("¿Está seguro de eliminar al cliente seleccionado?")))
        return false;
    const int online = q.value(2).toInt();
    // Only clients with b_online 1 or 2 go through the cloud. There is no separate test for a
    // connection, as there is for products: any false, or a missing function, keeps the client in
    // the local database too.
    if (cloud.moduleOn && (online == 1 || online == 2) && !(cloud.deleteClient && cloud.deleteClient(clientId))) {
        inform(QStringLiteral("El cliente en línea no pudo ser eliminado."));
        return false;
    }
    if (!dm.executeScript({{QStringLiteral("delete from cat_clients where id = ?"), {clientId}}}))
        return failed(dm);
    // The name was read before the delete, because the row is gone by the time the log entry and
    // the message are written.
    dmDatalocal->insert_historial(QStringLiteral("Se elimino al cliente : ") + name, 16);
    inform(QStringLiteral("El cliente fue eliminado de la base de datos."));
    return true;
}

bool resendEditedClient(TdmData &dm, int clientId, const ClientCloud &cloud)
{
    // Removes the cloud copy first and only then sets b_online back to 0, so a client whose copy
    // could not be removed keeps its mark. Nothing is uploaded here. False covers a module that is
    // off, a refusal and a failed update alike.
    if (!cloud.moduleOn || !cloud.deleteClient || !cloud.deleteClient(clientId))
        return false;
    return dm.executeScript({{QStringLiteral("update CAT_CLIENTS set b_online = 0 where id = ?"), {clientId}}});
}

bool deleteSupplierRecord(TdmData &dm, int supplierId)
{
    if (!confirmed(QStringLiteral("¿Está seguro de eliminar al proveedor seleccionado?")))
        return false;
    // The question comes first here because the rules are checked inside deleteSupplier, which
    // returns the reason for a refusal as text.
    const qv::products::SupplierOutcome out = qv::products::deleteSupplier(dm, supplierId);
    if (!out.ok) {
        TSpanishDialog::MessageDlg(out.message, mtError, mbOK);
        return false;
    }
    inform(QStringLiteral("El proveedor fue eliminado de la base de datos."));
    return true;
}

bool deleteVehicle(TdmData &dm, int vehicleId)
{
    // A vehicle with related documents is refused before the question is asked.
    if (qv::inventory::vehiculo_con_documentos(dm.dbQXV2(), vehicleId)) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se puede eliminar por que tiene registros relacionados."), mtError,
                                   mbOK);
        return false;
    }
    if (!confirmed(QStringLiteral("¿Está seguro de eliminar al vehículo seleccionado?")))
        return false;
    if (!dm.executeScript({{QStringLiteral("delete from VEHICULOS where id = ?"), {vehicleId}}}))
        return failed(dm);
    inform(QStringLiteral("El vehículo fue eliminado de la base de datos."));
    return true;
}

bool deleteUser(TdmData &dm, int userId)
{
    QSqlQuery q = qv::run(dm.dbQXV2(), QStringLiteral("select name, coalesce(uprivs,0) from cat_employees where id = ?"),
                          {userId});
    if (!q.next())
        return false;
    const QString name = qv::dbText(q.value(0));
    // The logged-in user is compared by id and refused whatever rights the account has.
    if (userId == dm.FIdUser) {
        TSpanishDialog::MessageDlg(QStringLiteral("No puede eliminar al usuario con el que inició la sesión."), mtError,
                                   mbOK);
        return false;
    }
    // The lowest bit of uprivs marks an administrator: 7 has it, 6 does not. A null counts as 0,
    // without rights.
    const bool administrator = (q.value(1).toInt() & 1) != 0;
    // Counts the other administrators, and only when the user to delete is one. Since nobody can
    // delete the account in use, this refusal matters when the person logged in is not an
    // administrator; otherwise at least that one would remain.
    if (administrator
        && qv::scalarInt(dm.dbQXV2(),
                         QStringLiteral("select count(*) from cat_employees where bin_and(coalesce(uprivs,0), 1) = 1 "
                                        "and id <> ?"),
                         {userId})
               == 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("No puede eliminar al último usuario administrador."), mtError, mbOK);
        return false;
    }
    if (!confirmed(QStringLiteral("¿Está seguro de eliminar al usuario seleccionado?")))
        return false;
    if (!dm.executeScript({{QStringLiteral("delete from cat_employees where id = ?"), {userId}}}))
        return failed(dm);
    dmDatalocal->insert_historial(QStringLiteral("SE ELIMINO AL USUARIO : ") + name, 21);
    inform(QStringLiteral("El usuario fue eliminado de la base de datos."));
    return true;
}

} // namespace qv::mainwin
