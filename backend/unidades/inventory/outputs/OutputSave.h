#pragma once
// Saving an inventory output (the main window's "&Salida" after the output editor
// closed with OK): goods leave for another warehouse, a route, a branch or a client.
//
// The header (DEPOT_OUT, key from RETURNING), one DEPOT_OUT_ITEMS row per line of
// the terminal's in_items, every stock change and the removal of emptied lots are
// one transaction: an output is written whole or not at all, so stock never moves
// for an output that does not exist. Stock rules:
// - a kit line lowers its stocked parts (kind 0, not virtual) by part quantity x
//   line quantity; the kit product, its sizes and lots are not touched;
// - any other line lowers the product (never a kit or virtual one), its size when
//   the line has one and its lot when it has one;
// - a product whose upload state was 1 (sent) becomes 2 (changed).
// The audit row (code 24) follows the commit. No widget header.

#include "core/money/Currency.h"

#include <QDate>
#include <QString>
#include <vector>

class QSqlDatabase;
class TdmData;

namespace qv::inventory {

// The editor's header fields.
struct OutputHeader {
    int type = 0;          // FType
    int from = 0, to = 0;  // FWH1, FWH2
    QDate date;            // FDate
    QString notes;         // FNotes
    int idUser = 0;        // the logged user
    bool transaction = false; // chTransaccion (counts only with the cloud module on)
    int branchDest = 0;    // lucbProvider when a transfer
    int idRecibio = 0;     // FIDUserOut
    int ruta = 0;          // FBRuta
    int idVendedor = 0, idChofer = 0;
    int idOnline = 0;      // FIDOnline: the online sale served, 0 when none
};

// One line of in_items as the save reads it.
struct OutputLine {
    int idProd = 0;
    double qty = 0;
    QString descShort;
    Currency price, tax, total, priceOrig, precioCosto, precioVenta;
    QString obs, noLote;
    int bCaducidad = 0;
    QDate dtCaducidad;
    int idLote = 0;
    int isKit = 0, bTalla = 0, idTalla = 0;
};
std::vector<OutputLine> readOutputLines(const QSqlDatabase &local);

struct OutputResult {
    int id = 0;     // the new output, 0 when nothing was written
    QString error;  // why not
};

// Writes the output of the lines in one transaction, then the audit row. With
// `cloudOn` false the transfer fields are written as 0.
OutputResult saveOutput(TdmData &dm, const OutputHeader &header, const std::vector<OutputLine> &lines, bool cloudOn);

// The audit detail: per line its quantity, two blanks and its description.
QString outputAuditDetail(const std::vector<OutputLine> &lines);

} // namespace qv::inventory
