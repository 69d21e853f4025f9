#pragma once
// Rules of TfrmDocEditor, the sales document editor, over the terminal's working
// copy: the totals, discounts and card surcharge of the lines, the change of one
// line's quantity, moving, editing and deleting lines, the conversion of foreign
// currency lines when the kind changes, adding a product the editor's way, and
// loading a parked record or a saved document into the working copy.
//
// Document kinds: 0 note, 2 order, 3 quotation, 4 invoice of notes, 5 layaway.
// Money is four-decimal Currency; "rounded" means to TdmData::FNO_DIGITS, half to
// even. Every value is bound.

#include "core/money/Currency.h"
#include "sales/workingcopy/LineDialogs.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace qv::editor {

enum Kind { Nota = 0, Pedido = 2, Cotizacion = 3, FacturarNotas = 4, Apartado = 5 };

// ---- Totals --------------------------------------------------------------

struct Totals {
    Currency sub, tax, total, sumSubTotalNeto, comparativo;
    double descuento = 0;
    double peso = 0;
    double lines = 0;
};
// Several taxes: the lines' tax rows; kind 4 to the general public: the notes'
// saved taxes by rate; otherwise each line's rate on its net amount less discount.
Totals calcularTotales(int kind, const QString &rfc, bool multiTax);

// ---- Discount and card surcharge -----------------------------------------

// Discount of `percent` on the lines of `ids` (all lines when empty), taken from
// each line's current price. False when a line could not be written.
bool applyDiscount(const std::vector<int> &ids, double percent, bool multiTax);
// Surcharge of `percent` on the gross of the lines of `ids` (all when empty);
// removes their discounts. With several taxes the taxes and tax rows follow the
// product's cascade, so the document's tax is the sum of the lines'.
bool applyCardSurcharge(const std::vector<int> &ids, double percent, bool multiTax);
// Whether a payment form is a card form, the only ones a surcharge applies to.
inline bool isCardForm(int form) { return form == 1 || form == 2; }

// ---- Kind switch -----------------------------------------------------------

// Lines in a currency other than pesos become pesos at the currency's active
// rate (1 when it is not active): one rate for every amount of a line.
void convertLinesToPesos();

// ---- Line operations -------------------------------------------------------

struct LineRef {
    int id = 0, seq = 0, idProd = 0, idTalla = 0, idLote = 0, idTypeInv = 0, idTax = 0;
    bool talla = false, lot = false, weighed = false;
    double qty = 0;
    QString desc, notes;
};
std::optional<LineRef> lineBySeq(int seq);
std::vector<LineRef> allLines();

// "+" / "-": one unit more (when stock allows) or less (never to 0). Returns
// whether the line changed; "+" without stock says "El producto no tiene
// existencias suficientes.".
bool stepQuantity(int seq, bool plus, int kind, bool skipStock, bool multiTax);
// A new quantity typed for a line: refused (false) at 0 or below, or after the
// stock check's message. `notes` replaces the line's notes.
bool setQuantity(int seq, double qty, const QString &notes, int kind, bool skipStock, bool multiTax);
// Moves line `seq` one place up or down with its kit rows; nothing with fewer
// than three lines or at either end. The seq the line moved to, 0 when it stayed.
int moveLine(int seq, bool up);
// Deletes the lines with their parts and tax rows, one batch each, and an audit
// row (code 10) per deleted line.
void deleteLines(const std::vector<int> &seqs, const QString &reason, int idEspera, const QString &name);

// The price edit of "Editar F3": the price B typed, with or without tax.
struct ConceptEdit {
    Currency price;           // B
    bool taxIncluded = false; // chTax
    QString desc, notes, area, objImp, claveSat;
    bool areaShown = false, changeClaveSat = false;
};
struct ConceptAmounts {
    Currency base, tax, gross, price, unitTax, descIndividual;
};
// Base, tax and gross of B, then price and tax after the line's discount.
ConceptAmounts conceptAmounts(int productId, int idTax, Currency b, bool taxIncluded, double percDesc, bool multiTax);
bool applyConcept(int seq, const ConceptEdit &edit, bool multiTax);

// The price with tax as the search tab shows it.
Currency precioNetoProducto(int productId, int idTax, Currency price, bool multiTax);

// ---- Adding a product --------------------------------------------------------

struct AddContext {
    int kind = 0;
    double qty = 1;           // "Cantidad F11"; dialogs may change it
    bool skipStock = false;   // "No descontar existencias" shown and checked
    bool billChecked = false; // "Uso de factura"
    bool mesas = false;       // FBMesas: net stock
    bool multiTax = false;
    QString notes;
    bool noPromotion = false; // from a card or list
};
enum class AddResult { Added, NotAdded, ClearCode };
// The editor's adding of a code (byId false) or product id. The seq of the line
// added or raised in `seq`.
AddResult agregarProducto(AddContext &ctx, bool byId, const QString &code, int *seq = nullptr);

// ---- Loading -----------------------------------------------------------------

struct ParkedHeader {
    QString notas, name;
    int tipoOper = 0, idMesa = 0, idUser = 0, idCliente = 0, bOnline = 0, idOnline = 0;
    QDate date;
    bool found = false;
    std::map<int, int> seqs; // stored seq -> working-copy seq of every item copied
};
// Appends the parked record's items with their stored taxes; an item whose seq
// is taken gets the next number from 100000 on and keeps its taxes. The caller
// holds the record's edit lock (TdmDatalocal::tomar_edicion).
ParkedHeader cargarDataespera(int idEspera);
// Appends the lines of a saved document, converted with one rate per line, in pesos.
void cargarDocumento(int idDocument, bool multiTax);

// ---- Parked records list ------------------------------------------------------

struct ParkedRow {
    int id = 0, idCliente = 0, tipo = 0, idUser = 0, bOnline = 0, idTipoDoc = 0, idFormaPago = 0, idOnline = 0;
    int tipoOper = 0, bEditMode = 0, estatus = 0, idMesa = 0, bPagado = 0;
    QString name, usuario, noCliente, notas, formaPago, descTipo, claseCliente, timeE;
    QDateTime date;
    QDate dateE;
};
std::vector<ParkedRow> selectPedidos(bool byDate, int operFrom, int operTo, const QDate &dateE);
// Deletes parked records with an audit row (code 3) for each one deleted.
int deleteParked(const std::vector<std::pair<int, QString>> &records, const QString &reason);

// ---- Colours of the grids ---------------------------------------------------

// Background and text as 0xRRGGBB; `set` false keeps the grid's style.
struct RowColours {
    bool set = false;
    unsigned background = 0, text = 0;
};
// A line sold through a supplier's pending entry, or a line without product.
RowColours lineColours(int idTypeInv, int idProd);
// A parked record being edited, or an account with items pending in the kitchen or none.
RowColours parkedColours(int bEditMode, int estatus, int tipoOper);

// ---- Client, lists of the editor ---------------------------------------------

struct ClientInfo {
    int id = 0;               // 0: none found
    QString name, cuenta, rfc;
    int tipo = 0;             // 0 natural person, 1 legal person
    int idRetIsr = 0;
    Currency saldo, adeudo;
};
// The client of that id, or the main client for 0.
ClientInfo readClient(int id);

struct IdName {
    int id = 0;
    QString name, clave;
};
std::vector<IdName> paymentMethods();
std::vector<IdName> paymentForms(int idMetodo);
// CFDI uses for a natural (0) or legal (1) person.
std::vector<IdName> cfdiUses(int tipoCliente);
std::vector<IdName> retentionRates();

// A product of the search tab.
struct SearchRow {
    int id = 0, idTax = 0, fVirtual = 0, weighted = 0, bLote = 0;
    QString code, barcode, desc, categoria, marca, grupo1, grupo2, unidad, proveedor, descLong;
    Currency precioVenta;
    double invQty = 0;
};
// Active products of sellable categories whose texts contain `text` (any case).
std::vector<SearchRow> searchProducts(const QString &text);
// Categories shown as cards, and the products of one.
std::vector<IdName> cardCategories();
struct CardProduct {
    int id = 0;
    QString code, name;
    QByteArray picture;
};
std::vector<CardProduct> categoryProducts(int idCat);
// A product's picture for the line cards; empty when it has none.
QByteArray productPicture(int idProd);

// How the cards look (config row 1). Row heights are in text lines; a row
// left at 0 takes one line, the picture four.
struct CardSettings {
    int pictureLines = 4, fit = 0, descLines = 1, codeLines = 1, categoryLines = 1;
    bool showPicture = false, showCode = false;
};
CardSettings cardSettings();
// The picture drawn into a card's picture row of `box` by the fit mode: 0 fill
// (cover the box, cropped), 1 fit (shrunk to fit, never enlarged), 2 normal
// (its own size, centred and cropped), 3 proportional stretch (enlarged or
// shrunk to fit), 4 stretch (the box's shape); other modes draw it as normal.
QImage fitCardPicture(const QImage &picture, const QSize &box, int fit);

// The association picker's rows for a sale: parts in stock or virtual, one row per code.
QString associationQuery();

} // namespace qv::editor
