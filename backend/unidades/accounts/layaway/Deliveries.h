#pragma once
// Rules of TfrmeditorEntrega (handing layaway goods over), TfrmEditorQtyEntrega
// (how many and at which price) and TfrmEditoroutapartado (pending exits
// gathered into one note), without widgets.
//
// The goods handed over are the terminal's working copy (`parts`); each line
// remembers in `id_doc` the layaway line (DOCUMENTS_PARTS.ID) it comes from, so
// two lines of one product are counted apart. A delivery writes, in one
// transaction, the sales note with its payment, the layaway exit tied to it,
// the delivered counts and the layaway's state 5 once nothing is owed; the
// conversion writes the note and moves its exits from 6 to 7 the same way.
// Neither moves stock: the layaway already holds the goods.

#include "accounts/editing/DocumentLines.h"
#include "core/money/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>
#include <vector>

class TdmData;

namespace qv::acct::layaway {

using editing::WorkLine;

// A line of the layaway (memApartados).
struct LayawayLine {
    int id = 0; // DOCUMENTS_PARTS.ID
    int idProd = 0;
    QString code, barcode, codeEx, desc;
    double qty = 0;
    double delivered = 0; // qty_entrega: stored deliveries and this window's
    Currency price, tax, total;
    bool sized = false;
    int idTalla = 0;
    int idMoneda = 1;
    Currency cambio = Currency::fromUnits(1);
    double pending() const { return qty - delivered; }
};
// load_apartado. Throws qv::DbError.
std::vector<LayawayLine> layawayLines(const QSqlDatabase &main, int layaway);

// The states a delivery or a conversion writes its note with.
enum State { Pendiente = 0, Pagado = 1 };
struct PaymentForm {
    int id = 0;
    QString name, clave;
};
// The payment forms of a state: those paid later (id_metodopago 2) for
// "Pendiente", those paid at once (1) for "Pagado".
std::vector<PaymentForm> paymentForms(const QSqlDatabase &main, int state);
// The account box takes the client's account for card, cheque, voucher and transfer forms.
bool accountEnabled(int form);

// ---- Delivery quantity dialog -----------------------------------------------------

struct DeliveryPrice {
    int id = 0;
    QString name;
    Currency price; // with tax
};
// A sized product's retail and wholesale prices of its size, else the product's
// sale prices with their tax (the price levels of the sale screens).
std::vector<DeliveryPrice> deliveryPrices(const QSqlDatabase &main, int product, bool sized, int idTalla);
// "Restante": what stays pending, 0 when the entry exceeds it.
double remaining(double pending, double entered);

struct QtyDialogState {
    double entregar = 0;
    double pending = 0;
    bool modify = false;      // "Modificar precio de venta"
    bool custom = false;      // "Personalizar precio de venta"
    bool listEnabled = true;  // the price list (only for a product not handed over yet)
    Currency free;            // the free price box
    Currency current;         // FPrecioActual
    std::optional<Currency> listPrice; // the selected row of the price list
};
struct QtyDialogVerdict {
    QString message; // empty: accepted
    bool error = false;
    Currency price;  // FPrecio
};
QtyDialogVerdict checkQtyDialog(const QtyDialogState &s);

// ---- The delivery's working copy ---------------------------------------------------

// add_entrega: q of `line` at unit price with tax P. A line already handed over
// in this form grows at its first price. False (nothing changed) when the
// product cannot be read or q is not above 0 or beyond what the line owes.
bool addDelivery(TdmData &dm, LayawayLine &line, Currency priceWithTax, double q);
// "Entregar Todo": every pending line whole at its own price with tax.
bool deliverAll(TdmData &dm, std::vector<LayawayLine> &lines);
// "Eliminar": the working-copy line goes and its layaway line owes it again.
void undoDelivery(TdmData &dm, const WorkLine &handed, std::vector<LayawayLine> &lines);

// ---- Writing --------------------------------------------------------------------------

struct NoteInput {
    int layaway = 0;
    int client = 0;
    int state = Pendiente;
    int pmtForm = 0;
    int user = 0;
    int seller = 0;
    double sellerPercent = 0;
    QDate paymentDate, expires, delivery;
    QString account;
    int vehicle = 0, mechanic = 0;
    // From the charge screen ("Pagado" with form 0); otherwise the whole total
    // is one payment in the chosen form.
    bool charged = false;
    Currency received, change;
    std::array<Currency, 6> tenders{};
    std::vector<WorkLine> lines;
    std::vector<int> exits; // the conversion: the exits the note gathers
};
struct NoteResult {
    int note = 0, exit = 0;
    int noteFolio = 0, exitFolio = 0;
    QString error;
    bool ok() const { return note > 0; }
};

// The delivery sums its lines as the line editor does (editing::lineTotals).
// The conversion's: qty x price and qty x tax, four decimals.
editing::Totals conversionTotals(const std::vector<WorkLine> &lines);

// One transaction: note, exit, delivered counts and the layaway's state.
NoteResult saveDelivery(TdmData &dm, const NoteInput &in);
// The exit's print template: 1004 pending, 1002 paid.
int exitTemplate(int state);

// ---- Conversion of exits -------------------------------------------------------------

struct PendingExit {
    int id = 0, docNo = 0;
    QDate date;
    Currency total;
};
// The layaway's exits still pending payment (state 6). Throws qv::DbError.
std::vector<PendingExit> pendingExits(const QSqlDatabase &main, int layaway);
// load_salida / delete_salida on the working copy. Throw qv::DbError.
void loadExit(TdmData &dm, int exit);
void dropExit(TdmData &dm, int exit);
// One transaction: the note and its payment, and each exit to 7 with the
// note's id; an exit no longer pending fails all of it.
NoteResult saveConversion(TdmData &dm, const NoteInput &in);

} // namespace qv::acct::layaway
