#pragma once
// The workshop's vehicles (VEHICULOS) and service sheets (documents_in_taller):
// the vehicle editor (TfrmVehicleEditor), a vehicle's history (Tfrmhistvehiculos),
// the exit of a sheet (Tfrmoutvehiculo) and the intake (TfrminTaller).
//
// - A plate may repeat across clients, never for one client: plates compare
//   upper-cased with every blank removed, so "ABC 123" is "abc123"; a dash
//   still makes another plate. Serials compare trimmed and upper-cased, inner
//   blanks kept. A vehicle being edited is not its own duplicate.
// - Texts are stored trimmed and upper-cased; catalogue ids not chosen are 0.
// - A new sheet's folio is the key its insert returns, so two terminals taking
//   vehicles in at once never print each other's sheet.

#include "core/db/ReadCheck.h"
#include "core/db/SqlScript.h"
#include "core/money/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

class TdmData;

namespace qv::products {

// The client shown in a vehicle window: row `id`, or the main client (the
// general public) for 0; id 0 and no name when none is found. Throws qv::DbError.
struct ShownClient {
    int id = 0;
    QString name;
};
ShownClient shownClient(const QSqlDatabase &main, int id);
// The unpaid balance of the client's pending notes and class-1 documents.
Currency clientDebt(const QSqlDatabase &main, int clientId);

struct VehicleData {
    int cliente = 0, marca = 0, modelo = 0, color = 0;
    QString year, placa, kilometraje, serie;
};
// False when there is no such vehicle. Throws qv::DbError.
bool loadVehicle(const QSqlDatabase &main, int id, VehicleData &data);

enum class VehicleField { None, Placa, Serie };
struct VehicleRefusal {
    VehicleField field = VehicleField::None;
    QString message;
    bool information = false; // a missing datum; a duplicate is an error
    bool ok() const { return field == VehicleField::None; }
};
// The editor's checks in order (tag 0 new, 1 edit of `id`). Throws qv::DbError.
VehicleRefusal checkVehicle(const QSqlDatabase &main, int tag, int id, const VehicleData &data);
// The insert (tag 0) or the update of vehicle `id`.
SqlStatement vehicleSaveSql(int tag, int id, const VehicleData &data);
// The columns a change writes, as vehicle `id` holds them now. Throws qv::DbError.
ReadCheck vehicleAsLoaded(const QSqlDatabase &main, int id);

// A vehicle's header in the history.
struct VehicleHeader {
    QString placa, serie, year, marca, modelo, color, cliente;
};
VehicleHeader vehicleHeader(const QSqlDatabase &main, int id);

struct DateRange {
    QDate from, to; // both inclusive
};
struct SheetRow {
    int folio = 0, estatus = 0;
    QString estatusText, placa, gasolina, km, cliente, capturo, servicio, notas, notasOut, phone, email;
    QDate date, dateOut;
    QTime time, timeOut;
};
// The vehicle's sheets, by entry date when a range is given. Throws qv::DbError.
std::vector<SheetRow> vehicleSheets(const QSqlDatabase &main, int vehicle, const std::optional<DateRange> &range);

struct HistoryLine {
    QString folio, tipo, estatus, code, codeEx, barcode, desc, usuario, proveedor, cliente, clase;
    QDate date;
    QTime time;
    double qty = 0;
    Currency price, tax, total, descuento;
};
// The sales lines of the vehicle's documents, by document date when a range is given.
std::vector<HistoryLine> vehicleLines(const QSqlDatabase &main, int vehicle, const std::optional<DateRange> &range);

// Tfrmoutvehiculo: a missing date or comment refuses the exit.
QString checkExit(const QDate &date, const QString &comments);
SqlStatement exitSql(int sheet, const QDate &date, const QTime &time, const QString &comments);

// TfrminTaller "&Ok": the sheet of the client's vehicle, entered now by `user`
// with status 0; its folio, or 0 with the reason when it was not stored.
struct Intake {
    int client = 0, vehicle = 0, user = 0;
    QString km, gasolina, servicio, notas;
};
int insertIntake(TdmData &dm, const Intake &intake, QString *error = nullptr);

} // namespace qv::products
