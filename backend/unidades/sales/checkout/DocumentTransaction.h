#pragma once
// The one transaction that writes a sales document: the header, its lines with
// their serial numbers, kit rows and line taxes, the stock, size and lot
// decrements, the supplier receipts a line consumes, the payments, the applied
// balances in favour, the tip, the closed workshop sheet, the totals by tax, the
// audit row, the company counter and the parked record the sale came from.
//
// Everything commits together or not at all. The folio lock of the company is
// taken before the folio is read and released after the commit or rollback; the
// counter advances inside the transaction, so a till stopped at any point never
// leaves a saved document behind an unadvanced counter, nor a used folio behind
// a counter that a later sale would read again. The parked record is deleted in
// the same transaction and must still be there, so an account can be charged
// once only. The save opens its own transaction under the script lock and
// refuses to run inside one another caller holds on the connection.
//
// The editor's finish, the charge of a waiting account and the conversion of a
// parked record into a note fill DocumentInput and call writeDocument. No widget
// header; every value is bound.

#include "core/db/ReadCheck.h"
#include "core/money/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class TdmData;

namespace qv::checkout {

// Tender codes of DOCUMENTS_CRED_PAYMENT.ID_FORMAPAGO and DOCUMENTS_PROPINAS.ID_PMT.
enum Tender { Efectivo = 0, TarjetaCredito = 1, TarjetaDebito = 2, Cheque = 3, Vales = 4, Transferencia = 5 };
inline constexpr int TenderCount = 6;
inline constexpr int BalanceTender = 1000;

// One component or ingredient of a kit line, as held in the working copy.
struct KitRow {
    int idProducto = 0; // 0 or below: recorded, moves no stock
    double qty = 0;     // per unit of the line
    QString desc;
    int tipo = 0;
};

// One tax of a line (several taxes per product).
struct LineTax {
    Currency importe, base;
    QString tasaOCuota, tipoFactor, impuesto;
    int order = 0;
};

// One DOCUMENTS_PARTS row with what its stock movement needs.
struct DocumentLine {
    int seq = 0;
    int idProd = 0;
    QString code, codeEx, barcode, claveUnidad, claveProducto, unid;
    double qty = 0;
    Currency price, total, tax;
    QString descShort, descLong;
    double comPerc = 0;
    QString marca;
    Currency unitarioNeto, importeNeto, precioReal, precioComparativo, montoDesc, descIndividual;
    double percDesc = 0;
    Currency priceEx;
    int idMoneda = 1;
    Currency cambio = Currency::fromUnits(1);
    QString claveIva, tasaCuotaIva, factorIva;
    bool talla = false;
    int idTalla = 0;
    QString obs;
    int idTypeInv = 0; // supplier whose pending receipts the line consumes
    bool serial = false;
    QString serials;   // numbers separated by "|"
    QString impuestos;
    bool prestamo = false;
    int idTax = 0;
    QString noLote;
    bool lote = false; // handled by lots with expiry: the lot's quantity decreases
    std::optional<QDate> caducidad;
    int idLote = 0;
    int idProveedor = 0;
    int idPrecio = 0;
    QString strPrecio;
    QString areaEntrega;
    bool rentaActiva = false;
    bool cuentaPredial = false;
    QString noCuentaPredial;
    bool isVirtual = false;
    std::vector<KitRow> kit;
    std::vector<LineTax> taxes;
};

// One DOCUMENTS_TOTAL_IMP row.
struct TaxTotal {
    Currency importe, base;
    QString tasaOCuota, tipoFactor, impuesto;
    bool retencion = false;
};

struct AppliedBalance {
    int id = 0;    // SALDOS row
    int idDoc = 0; // the document that generated it
    Currency monto; // its amount as the balance list showed it; the sale is refused when it is no longer so
};

struct DocumentInput {
    int company = 0; // 0: TdmData::FIDCompany
    int kind = 0;    // id_class: 0 note, 2 order, 3 quotation, 5 layaway, 7 layaway delivery
    int client = 0;
    int terminal = 1; // id_terminal: the fixed TermID; a charged or converted parked record writes 0
    int status = 0;
    int pmtForm = 0;       // id_pmtmtd
    int paymentMethod = 1; // 1 paid at once, 2 deferred
    int user = 0;
    int seller = 0;
    double sellerPercent = 0;
    int turno = 0;
    Currency total, sub, tax, totalComparativo;
    std::optional<QDate> captureDate; // doc_date; none: the server's current_date
    QDate paymentDate;                // the terminal's date at the finish
    QTime time;                       // the terminal's time at the finish
    QDate expires, delivery;
    int wordsCurrency = 0; // 0: the highest currency of the lines (1 when none)
    Currency cambioG = Currency::fromUnits(1);
    bool stamped = false;
    int billId = 0;
    QString uuid;
    int vehicle = 0, mechanic = 0;
    QString account; // no_cuenta
    QString notes;
    int retention = 0, usoCfdi = 0;
    int orderInTaller = 0;
    int noOrder = 0;     // no_order: the layaway a delivery or its note comes from
    int comprobante = 0; // ID_COMPROBANTE
    // ID_COMPROBANTE is the id of the document written just before this one in
    // the same writeDocuments call (a layaway exit and its note).
    bool comprobanteIsPrevious = false;
    bool ordenEntrega = false; // goods leave through a delivery order
    bool stockByOrder = false; // ... and those sales move stock all the same
    bool noStock = false;      // "No descontar existencias"
    // A kit line's rows are written also when no stock moves (an account charged
    // without decrement, a parked record converted); the editor's finish writes
    // them only with the stock.
    bool kitRowsWithoutStock = false;
    // B_DESCONTADO says whether this sale moved stock (an account charged with
    // or without its decrement), so that a later cancellation restocks only
    // goods that left.
    bool descontadoFollowsStock = false;
    int idOnline = 0;
    QDate dateOnline;
    int tipoServicio = 0; // B_TIPO
    int mesa = 0, userComanda = 0, chofer = 0;
    int userOnline = 0; // ID_USER_ONLINE: the online user of a converted parked record
    std::optional<QDate> pickupDate;
    QTime pickupTime;

    std::vector<DocumentLine> lines;
    std::vector<TaxTotal> taxTotals;

    // Payments, written only for status 1.
    std::array<Currency, TenderCount> tenders{};
    Currency balanceAmount;
    Currency received, change;
    std::vector<AppliedBalance> balances;
    int tipTender = 0;
    Currency tipAmount;
    int closeWorkshopSheet = 0; // documents_in_taller row whose vehicle leaves
    int parkedId = 0;           // TBL_ESPERA record to delete with the sale
    // Orders, quotations or notes whose lines the sale took over: marked
    // processed (B_ORDERPROCESS 1, ID_DOCRELACION the sale) with it, only while
    // `takenAsLoaded` (takenAsLoaded()) holds.
    std::vector<int> takenOrders;
    ReadCheck takenAsLoaded;
    // The clean-up of cleanUpAfterSale inside the sale's transaction instead of after it.
    bool cleanUpWithSale = false;
    // The audit row (code 26) written with the sale: the text before the folio
    // and after it; none when both are empty.
    QString auditBeforeFolio, auditAfterFolio;
    // The audit row (code 9) of the parked record charged, with its item list.
    QString parkedAuditReason, parkedAuditDetail;
};

struct DocumentResult {
    int id = 0;    // 0: nothing was written
    int folio = 0;
    QString error; // the database's text, for the log
    // Nothing was written because another till changed what the sale rests on
    // (a ticked balance applied, cancelled or split since it was listed, a
    // taken-over order processed or cancelled since it was loaded).
    bool changedMeanwhile = false;
    // Products whose stock the sale decremented, in order, each once (the cloud push).
    std::vector<int> stockProducts;
    // The documents that generated the applied balances, comma-separated.
    QString balanceDocs;
    bool ok() const { return id > 0; }
};

// A document whose lines a sale takes over, as the editor loaded it: its
// processed mark, the sale that took it and its status. Throws qv::DbError.
ReadCheck takenAsLoaded(const QSqlDatabase &db, int document);

// Writes the document on the main connection. A failure rolls back all of it
// and leaves the counter as it was; the lock is free again either way.
DocumentResult writeDocument(TdmData &dm, const DocumentInput &in);

// Statements that belong to the same save as the documents, run after the last
// of them with their ids in order; a thrown exception rolls everything back
// with its text as the error.
using DocumentsTail = std::function<void(const QSqlDatabase &db, const std::vector<int> &ids)>;
// Several documents in one transaction under one hold of the folio lock, in
// order, each numbered by its kind's counter; then `tail`. All are written or
// none: every result then carries the same error and id 0.
std::vector<DocumentResult> writeDocuments(TdmData &dm, const std::vector<DocumentInput> &docs,
                                           const DocumentsTail &tail = {});

// Subtotal and tax of one payment of `amount` in a sale of `sub` + `tax`: an
// all-16 % VAT sale splits as amount / 1.16; any other by the sale's own ratio
// (all of it subtotal when the sale has no tax). Four decimals.
struct PaymentSplit {
    Currency subtotal, iva;
};
PaymentSplit splitPayment(Currency amount, Currency sub, Currency tax, bool allVat16);
// Whether every line carries 16 % VAT and no other tax.
bool allVat16(const std::vector<DocumentLine> &lines);

// After a saved sale, outside its transaction: lots at 0 or below that no
// document line refers to are deleted, and the client's last purchase is
// today; false when the script failed (the sale stays saved).
bool cleanUpAfterSale(TdmData &dm, int client);

// The document's totals by tax from its lines, for a sale that no invoice
// grouped: one row per tax, rate and factor, the line's tax rows when it has
// them, else its VAT on its net amount after the discount.
std::vector<TaxTotal> lineTaxTotals(const std::vector<DocumentLine> &lines);

} // namespace qv::checkout
