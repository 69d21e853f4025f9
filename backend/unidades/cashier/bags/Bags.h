#pragma once
// Rules of TfrmMainEtiquetado, "Módulo de etiquetado": the lines of a finished
// order packed into numbered bags (tbl_espera_items.NO_ETIQUETA; below 1 for a
// line in no bag), one label printed per bag from template 1040, 1041 or 1042.
//
// - Bags are numbered per order from 1 and kept consecutive: a new bag is the
//   highest number + 1; removing one frees its lines and numbers the rest
//   1..n again in their previous order. Each of these is one transaction, so
//   a failure leaves the numbering as it was.
// - A bag made of no ticked line writes nothing.
// Every value is bound.

#include "report_pipeline.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace qv::bags {

struct BagLine
{
    int seq = 0;
    double qty = 0;
    QString desc;
    bool selected = false;
};
// Lines in no bag, by seq. Throws qv::DbError.
std::vector<BagLine> unlabelledLines(const QSqlDatabase &main, int idEspera);
// The order's bag numbers, ascending.
std::vector<int> bagNumbers(const QSqlDatabase &main, int idEspera);
std::vector<BagLine> bagLines(const QSqlDatabase &main, int idEspera, int bag);

struct LabelTemplate
{
    int idInternal = 0;
    QString name2;
};
// The bag-label templates present in REPORTS, by internal number.
std::vector<LabelTemplate> bagTemplates(const QSqlDatabase &main);
inline constexpr int BagTemplates[] = {1040, 1041, 1042};

// The lines `seqs` put into a new bag; its number, 0 when nothing was written
// (no line, or the transaction failed: `error` says why). `db` must have no
// transaction open.
int makeBag(QSqlDatabase db, int idEspera, const QList<int> &seqs, QString *error = nullptr);
// Frees bag `bag` and renumbers the others; false when nothing changed.
bool removeBag(QSqlDatabase db, int idEspera, int bag, QString *error = nullptr);

// The data the label templates read for one bag: CodebarTmp, MainEspera and
// ProductosEnEtiqueta (the company is added by the template print).
std::vector<QvReport::Pipeline> bagPipelines(const QSqlDatabase &main, int idEspera, int bag);

inline constexpr char SinFormato[] = "No ha seleccionado el formato de impresión.";
inline constexpr char SinEtiquetas[] = "Es necesario, al menos, tener un registro para impresión.";

} // namespace qv::bags
