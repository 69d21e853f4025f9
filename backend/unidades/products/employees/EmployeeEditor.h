#pragma once
// The rules of TfrmEmpEditor ("Captura de Empleados"): one CAT_EMPLOYEES row
// with its rights (UPRIVS, bit n = right n), 32 switches and a photo.
//
// - A typed password is stored as qv::hashPassword; an empty box keeps the
//   stored hash when editing, and a new user saved without one has none, so he
//   cannot log in until given one. A user name another employee has is refused
//   (the column is unique); blank ones are stored as none.
// - An edit writes back only the row it read: when another till changed any
//   column the editor writes (rights above all) since it opened, nothing is
//   written and the editor says so.
// - Whoever edits may only grant what he holds: a user who is not an
//   administrator can neither tick right 0 nor set a right he lacks himself
//   (so right 18 does not open every right); he may still remove them.
// - A point-of-sale-only user may not hold the back-office rights; ticking the
//   mark clears the whole mask at once.
// - The row and its audit row (BITACORA, 19 added, 20 changed) are one
//   transaction: a row the database refuses leaves no audit row.
// - The photo is fitted into 250 x 240 keeping its proportions and stored as a
//   24-bit bitmap; transparent parts are white.

#include "core/db/ReadCheck.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class QImage;
class QSqlDatabase;
class TdmData;

namespace qv::products {

constexpr int kRightCount = 25;
constexpr int kSwitchCount = 32;

// The texts of the rights list, bit order.
const QStringList &rightTexts();

enum class SwitchGroup { PuntoDeVenta, Administrativos, AppNube, UnderRights, Comandero };

struct EmployeeSwitch {
    const char *column;
    QString caption;
    SwitchGroup group;
    QString hint;
};
// The 32 switches in screen order.
const std::vector<EmployeeSwitch> &employeeSwitches();

struct RightsContext {
    int editorPrivileges = 0; // the logged user's mask
    bool refaccionaria = false;
    bool manualDates = false; // TdmData::Habilitar_edicionFechaDoc
};

// Whether right `bit` may be changed on screen.
bool rightEnabled(int bit, bool pointOfSaleOnly, const RightsContext &context);
// The mask stored from the one ticked on screen: a right that may not be granted
// stays only where the row already had it; right 23 needs manual document dates.
int storedRights(int ticked, int original, const RightsContext &context);

struct EmployeeRow {
    int id = 0;
    QString name, address, phone, cellphone, email, username;
    int uprivs = 0;
    std::array<int, kSwitchCount> switches{};
    QByteArray photo; // bitmap bytes; empty for none
};

// The row `id`; false when it is gone.
bool loadEmployee(TdmData &dm, int id, EmployeeRow &row);
// The columns an edit writes as row `id` holds them now, for its save to check.
// Throws qv::DbError.
qv::ReadCheck employeeAsLoaded(const QSqlDatabase &db, int id);

struct EmployeeSaveContext {
    bool nube = false;  // "Habilitar venta de sucursal a sucursal" shown
    bool mesas = false; // the waiter tab shown
    RightsContext rights;
    int originalRights = 0; // the mask the row had when the editor opened (0 for a new row)
    qv::ReadCheck loaded;   // an edit's row as the editor read it (employeeAsLoaded)
};

struct EmployeeOutcome {
    bool ok = false;
    QString message;
    int id = 0;
    int rights = 0; // the mask stored
    bool changedMeanwhile = false;
};

// Writes the row (a new one when row.id is 0) with its audit row in one
// transaction. An empty name is refused with the editor's message.
EmployeeOutcome saveEmployee(TdmData &dm, EmployeeRow row, const QString &typedPassword,
                             const EmployeeSaveContext &context);

// A picture file fitted into the photo box and encoded as a 24-bit bitmap; false
// with the reader's message when the file cannot be read.
bool photoFromFile(const QString &path, QByteArray &bitmap, QString *error = nullptr);
QByteArray photoBitmap(const QImage &picture);

} // namespace qv::products
