#pragma once
// Rules of the small dialogs around open accounts: the deletion reason
// (Tfrmmotivocancelregtmp), the data of a new parked record (TfrmEditorsaveTmp),
// and the kitchen state of an account's lines (TfrmEditorEnespera with its
// picker TfrmEditorOptions). No widget header; every value is bound.

#include "core/db/ReadCheck.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class TdmData;

namespace qv::accounts {

// CAT_MOTIVO_DEL_REG_TMP, one card per reason, in id order. Throws qv::DbError.
QStringList deletionReasons(const QSqlDatabase &main);

// TfrmEditorsaveTmp "Guardar F5": the error of a description, empty when it will do.
QString parkDescriptionError(const QString &description);

// Kitchen state of a line (tbl_espera_items.B_ESTATUS_COCINA).
struct KitchenState {
    int value;
    const char *text;   // in the list
    const char *button; // in the picker
    int red, green, blue;
    bool whiteText;
};
inline constexpr std::array<KitchenState, 4> KitchenStates{{
    {0, "Pendiente de atender", "Pendiente ", 241, 127, 99, true},
    {1, "En progreso", "En progreso", 242, 167, 101, true},
    {2, "Finalizado sin entregar", "Finalizado", 245, 222, 15, false},
    {3, "Entregado a cliente", "Entregado", 190, 207, 190, false},
}};
// The state of `value`; nullptr for a null or unknown state (no colour).
const KitchenState *kitchenState(int value);
inline constexpr int NoState = -1;

struct KitchenLine {
    int seq = 0;
    double qty = 0;
    QString desc, categoria;
    double precioReal = 0;
    int state = NoState; // NoState when null
};
// The lines of the record with their category and state, by seq. Throws qv::DbError.
std::vector<KitchenLine> kitchenLines(const QSqlDatabase &main, int idEspera);

// A delivered line keeps its state: the refusal, empty when the line may change.
QString kitchenStateRefusal(int state);
// The kitchen states of the order's lines as a window listed them (seq and
// state, `noState` where the line had none): what a change of kitchen state
// rests on. The order's row is locked with them.
ReadCheck kitchenAsShown(int idEspera, const std::vector<std::pair<int, int>> &states, int noState = -1);
// Sets the line's state while `read` holds; the engine's text goes to the log.
CheckedSave setKitchenState(TdmData &dm, int idEspera, int seq, int state, const ReadCheck &read = {});

inline constexpr char DescripcionObligatoria[] = "La descripción es obligatoria";
inline constexpr char YaEntregado[] = "No se puede realizar la operación por que ya se tiene estatus de entregado.";

} // namespace qv::accounts
