#pragma once
// Rules of the print areas per user (Tfrmconfigimp, TfrmEditorApp): which of
// the two printers of a kitchen print area a user's kitchen tickets use
// (TBL_APP_PINTERUSER). NO_PRINTER names the printer itself, 0 for the area's
// PRINT_NAME and 1 for PRINT_NAME2, whichever blank names the choice leaves
// out. One user has at most one row per area. No widget header; every value
// is bound.

#include <QSqlDatabase>
#include <QString>
#include <vector>

class TdmData;

namespace qv::accounts {

struct PrintAssignment {
    int id = 0;
    QString area, printName, printName2, user;
    QString printerApp; // the printer NO_PRINTER names
};
// The assignments of `idUser`, of every user for 0; by area, then user. Throws qv::DbError.
std::vector<PrintAssignment> printAssignments(const QSqlDatabase &main, int idUser);

struct AreaPrinter {
    QString name;
    int noPrinter = 0;
};
// The area's printers that have a name, first then second. Throws qv::DbError.
std::vector<AreaPrinter> areaPrinters(const QSqlDatabase &main, int idArea);

struct AssignmentRow {
    int idArea = 0, idUser = 0, noPrinter = 0;
};
// The stored row `id`; nullopt-like: idArea 0 when there is none. Throws qv::DbError.
AssignmentRow readAssignment(const QSqlDatabase &main, int id);

enum class SaveOutcome { Saved, Duplicate, ChangedMeanwhile, Failed };
struct AssignmentSave {
    SaveOutcome outcome = SaveOutcome::Failed;
    QString message; // the duplicate refusal or the database's error
};
// "Guardar": adds (id 0) or updates row `id`, which the editor read as
// `loaded`; an area already assigned to the user (the row itself left out) is
// refused. Changed meanwhile when another till changed or deleted the row since
// it was read, or assigned the same area to the user meanwhile.
AssignmentSave saveAssignment(TdmData &dm, int id, const AssignmentRow &row, const AssignmentRow &loaded = {});
// "Eliminar": false when the script failed.
bool deleteAssignment(TdmData &dm, int id);

inline constexpr char AreaRepetida[] = "No se puede asignar nuevamente el área de impeesión";

} // namespace qv::accounts
