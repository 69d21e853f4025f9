#pragma once
// The data of the kitchen tickets (template 1025) and the account ticket
// (template 1020) of a parked record, and which lines a kitchen ticket takes.
//
// A kitchen ticket goes to one print area: the area (CAT_PRINT_AREA, with a
// printer name) of a category whose B_IMPRESORA is 1. The lines a kitchen
// printing takes are selected and marked printed (B_PRINT = 1) in one
// transaction while the record's edit lock is held, and only then printed: two
// terminals sending one record to the kitchen at once never print the same
// lines twice. Kit rows of NTIPO 100 never reach the kitchen or the account
// ticket.
//
// Pipelines: "MainEspera" (the header), "MainEsperaItems" (lines with their
// kit rows), "CodebarTmp" and "ProductosEnEtiqueta" (bag labels).

#include "report_pipeline.h"
#include "sales/parking/ParkedRecords.h"

#include <QList>
#include <QSqlDatabase>
#include <vector>

namespace qv::parking {

// Value of ID_PRDKIT for a line without kit row on a kitchen ticket.
inline constexpr int NoKitRow = 1000000;

QvReport::Pipeline mainEspera(const QSqlDatabase &db, int idEspera);
// Every line of the record, with its kit rows when `kitParts` (NTIPO 100 left out).
QvReport::Pipeline accountItems(const QSqlDatabase &db, int idEspera, bool kitParts);
QvReport::Pipeline codebarTmp(const QSqlDatabase &db, int idEspera);
QvReport::Pipeline productosEtiqueta(const QSqlDatabase &db, int idEspera, int noEtiqueta);

struct AreaTicket {
    int area = 0;
    QString printer;
    QvReport::Pipeline items;
};
struct KitchenBatch {
    Lock lock = Lock::Won; // Busy: another terminal holds the record; nothing taken
    std::vector<AreaTicket> tickets; // areas with rows only
};

// The unprinted lines of each area (first the lines at their category's area,
// then, with `kitParts`, the kit components at their own category's area),
// marked printed. With `lockHeld` the caller holds the edit lock.
KitchenBatch takeKitchenLines(QSqlDatabase db, int idEspera, bool kitParts, bool lockHeld);
// A round again (round > 0), or the listed lines (round -100), per area, all
// kit rows joined with `kitParts`, whatever their marks; marked printed. An
// empty list with round -100 takes nothing.
KitchenBatch takeRoundLines(QSqlDatabase db, int idEspera, int round, const QList<int> &seqs, bool kitParts,
                            bool lockHeld);
// The tickets takeRoundLines would print, read as they stand (inside the
// caller's transaction, if any) and marked nothing.
std::vector<AreaTicket> roundTickets(const QSqlDatabase &db, int idEspera, int round, const QList<int> &seqs,
                                     bool kitParts);
// Prints the tickets of a batch with template 1025 on the main data modules,
// each on its area's printer (or the user's printer for that area, when
// `userPrinters`).
void printKitchenBatch(int idEspera, const KitchenBatch &batch, bool kitParts, bool userPrinters);

} // namespace qv::parking
