#pragma once
// Water-jug filling (TfrmconfigAddbotellones): each jug type has an empty-jug and a
// full-jug product; filling moves stock from the first to the second in one
// transaction that reads the empties' stock and takes it with a decrement that
// needs it still there, so two tills never fill from the same empties; a
// product another till took out of the module's empties since the list was
// read is not filled from. Products take part through b_favoritos, are empties
// (b_tipo_botellones 0) or fulls (1), and an empty names its full product in
// ID_BOTELLA_LLENA.
//
// Filling an empty whose full product is not set is refused: the empties would
// leave the stock and arrive nowhere. The settings editor starts from the stored
// relation, so saving other settings keeps it; the save writes them only while
// they are as the editor read them. No widget header.

#include "core/db/ReadCheck.h"
#include "core/money/Currency.h"

#include <QString>
#include <optional>

class TdmData;

namespace qv {
class MemoryTable;
}

namespace qv::cashier {

enum class JugField { None, Product, Quantity };

struct JugFill {
    bool done = false;
    QString message;          // the refusal (plain message box), empty when done or declined
    JugField focus = JugField::None;
    QString filled;           // lbLleno on success
    bool changedMeanwhile = false;
};

// "Aplicar llenado": the checks, the confirmation and the script.
JugFill fillJugs(TdmData &dm, int emptyId, int qty);

// sqlConfigProd (every active product) and sqlVacios (active empties of the module).
bool loadJugProducts(TdmData &dm, qv::MemoryTable &into);
bool loadEmptyJugs(TdmData &dm, qv::MemoryTable &into);

struct JugSettings {
    int favoritos = 0;
    int tipo = 0;           // b_tipo_botellones
    int llena = 0;          // ID_BOTELLA_LLENA
    QString llenaDesc;      // its description, empty when none
    qv::Currency comision;
    qv::ReadCheck::Columns loaded; // the stored columns the save writes, as read
};
std::optional<JugSettings> readJugSettings(TdmData &dm, int productId);

// The editor's answer: a field left out (its control disabled) keeps its value.
struct JugSettingsEdit {
    int favoritos = 0;
    std::optional<int> tipo;
    std::optional<int> llena;
    qv::Currency comision;
};
// Writes the edit while the product's settings are still `read`.
qv::CheckedSave saveJugSettings(TdmData &dm, int productId, const JugSettings &read, const JugSettingsEdit &edit);

} // namespace qv::cashier
