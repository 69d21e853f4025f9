#pragma once
// TfrmEditorApartado's rules, without widgets: a stored sales document copied
// into the terminal's working copy (`parts`), changed there, and written back.
//
// The working copy holds the document's lines; a per-product ledger remembers
// what was stored, added and removed while the window is open, so that a
// layaway (kind 5) moves stock by the difference only. Loaded lines keep the
// prices, currency and rate they were stored with.
//
// The save is one transaction: the old lines deleted, the header rewritten,
// the lines inserted and a layaway's stock moved; a failure keeps the stored
// document as it was. Every value is bound.

#include "core/db/ReadCheck.h"
#include "core/money/Currency.h"
#include "sales/workingcopy/LineDialogs.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

class TdmData;

namespace qv::acct::editing {

// Document kinds (DOCUMENTS.id_class) these windows treat apart.
enum Kind { Note = 0, Sale = 1, Order = 2, Quotation = 3, NotesInvoice = 4, Layaway = 5, Return = 6, LayawayExit = 7 };

// A row of the working copy with the columns these windows use.
struct WorkLine {
    int seq = 0;
    int idProd = 0;
    // The stored line (DOCUMENTS_PARTS.ID) a line comes from, 0 for one added
    // here; the conversion: the exit whose lines it copies.
    int idDoc = 0;
    QString code, codeEx, barcode, claveUnidad, claveProducto, unid;
    double qty = 0, qtyReturn = 0, qtyReal = 0, qtyEntregado = 0;
    QString descShort, descLong, marca;
    Currency price, tax, precioReal, unitarioNeto, importeNeto, descIndividual, montoDesc, total, priceEx;
    double percDesc = 0, comPerc = 0;
    QString claveIva, tasaCuotaIva = QStringLiteral("0.000000"), factorIva = QStringLiteral("Tasa");
    bool isKit = false, isVirtual = false, talla = false;
    int idTalla = 0;
    int idMoneda = 1;
    Currency cambio = Currency::fromUnits(1);
    QString moneda, obs;
    int isNew = 0; // b_new: 0 loaded, 1 added here, 2 quantity removed here
    QVariant foto;
};

// Appends the line with the next seq and id, which it sets. Throws qv::DbError.
void appendWorkLine(QSqlDatabase local, WorkLine &line);
// Rewrites line `seq`'s quantities, amounts and descriptions. Throws qv::DbError.
void updateWorkLine(QSqlDatabase local, const WorkLine &line);
void deleteWorkLine(QSqlDatabase local, int seq);
// The working copy in seq order. Throws qv::DbError.
std::vector<WorkLine> workLines(const QSqlDatabase &local);

// The unit tax of a net price at a rate written as text ("0.160000"); a rate
// that is not a number counts as 0.
Currency taxAtRate(Currency net, const QString &rate);
// total = (price + tax) x qty to the rounding digit; importe_neto and monto_desc follow qty.
void recomputeAmounts(WorkLine &line, int noDigits);

// One record of the per-product ledger (memProductos).
struct LedgerRow {
    int idProd = 0;
    int action = 0; // 0 the product was in the stored document, 1 added here
    double existe = 0, nuevo = 0, eliminado = 0;
    double tmpNuevo = 0;  // added quantity that still needs stock
    double tmpExiste = 0; // removed stored quantity not added back
    bool talla = false;
    int idTalla = 0;
};

class Ledger {
public:
    // Found by size for sized products, else by product; the first match wins.
    LedgerRow *find(int idProd, bool talla, int idTalla);
    void loaded(int idProd, double qty, bool talla, int idTalla);
    void added(int idProd, bool talla, int idTalla, double q);
    void removed(int idProd, bool talla, int idTalla, double q);
    // Pending added quantity of a product, 0 without a record.
    double pendingAdded(int idProd, bool talla, int idTalla);

    struct StockMove {
        int idProd = 0;
        bool talla = false;
        int idTalla = 0;
        double qty = 0; // above 0 goes back into stock, below 0 is taken out
    };
    // A layaway's stock moves at the save: for a stored product what was removed
    // less what was added, for an added one what was added less what was removed
    // taken out. Zero moves are left out.
    std::vector<StockMove> stockMoves() const;

    std::vector<LedgerRow> rows;
    // What the stored document held when it was loaded (its amounts, state,
    // payments, returns and each line's counts); the save requires it unchanged.
    ReadCheck stored;
};

// The header the window shows (sqlDocs).
struct DocumentHeader {
    int id = 0, kind = 0, status = 0, client = 0;
    QString folio, date, time, clientName, rfc, userName, kindName, notes, account;
};
// nullopt when there is no such document. Throws qv::DbError.
std::optional<DocumentHeader> documentHeader(const QSqlDatabase &main, int id);

// load_cliente: the client's name, empty (and `id` 0) when there is none.
QString clientName(const QSqlDatabase &main, int &id);

// A stored document's lines as stored, with the product's current unit,
// brand, SAT key and picture (the stored unit and brand when it has none).
// Throws qv::DbError.
std::vector<WorkLine> storedLines(const QSqlDatabase &main, int docId);

// load_partidas: empties the working copy and copies the stored lines into it
// with one ledger record each.
void loadLines(TdmData &dm, int docId, Ledger &ledger);

// add_producto.
struct AddRequest {
    int docId = 0;
    int kind = 0;
    QString key; // product id or barcode
    bool byBarcode = false;
    double qty = 1;
};
// Empty when the product went in (or a dialog was cancelled, `cancelled` then
// set); otherwise the message to show. `error` marks the message as an error.
struct AddOutcome {
    QString message;
    bool error = false;
    bool cancelled = false;
    bool added() const { return message.isEmpty() && !cancelled; }
};
AddOutcome addProduct(TdmData &dm, const AddRequest &req, Ledger &ledger, const qv::sales::LineDialogs &dialogs);

// "Editar": the line repriced from an entered price; `taxBox` says it includes
// tax, `ratePercent` is the product's current tax.
void reprice(WorkLine &line, Currency entered, bool taxBox, double ratePercent, int noDigits);

// The same at the product's current tax, with the new description (and
// notes), written to the working copy. Throws qv::DbError.
void editWorkLine(TdmData &dm, WorkLine line, const QString &desc, Currency entered, bool taxBox);

// "Eliminar" on a layaway line: what may still be removed (ordered less delivered).
double removable(const WorkLine &line);
// Takes q off the line (the caller checked it against removable) and records it
// in the ledger; a line left with nothing is deleted. Throws qv::DbError.
void removeQuantity(QSqlDatabase local, WorkLine line, double q, Ledger &ledger);

struct Totals {
    Currency sub, tax, total, discount, net;
};
// calcula_totales over the lines, every term to the rounding digit.
Totals lineTotals(const std::vector<WorkLine> &lines, int noDigits);
// The same over the working copy. Throws qv::DbError.
Totals workingCopyTotals(const QSqlDatabase &local, int noDigits);

struct SaveInput {
    int docId = 0;
    int kind = 0;
    int client = 0;
    QString notes;
};
struct SaveResult {
    bool saved = false;
    QString error;
};
// save_data: one transaction; nothing changes when it fails. Refused with
// DeliveredMeanwhile when a line's delivered count is no longer what was loaded,
// with ChangedMeanwhile when anything else the editor loaded was changed.
SaveResult saveDocument(TdmData &dm, const SaveInput &in, const Ledger &ledger);
inline constexpr char ChangedMeanwhile[] = "Otra terminal modificó este documento; vuelva a abrirlo.";
inline constexpr char DeliveredMeanwhile[] =
    "Otra terminal entregó productos de este documento mientras se editaba. Cierre el editor y ábralo de nuevo.";

// The template a kind prints with after the save; 0 for none.
int printTemplate(int kind);

} // namespace qv::acct::editing
