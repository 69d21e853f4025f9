#pragma once
// TfrmEditorEntregaAlmacen's and TfrmAreaEntrega's rules: sale documents marked
// for a warehouse hand-over, the lines still owed (the terminal's
// tbl_ordenentrega), the hand-over itself and the list of orders written.
//
// A hand-over is one transaction: the order with its items, each sale line's
// delivered count (matched by its DOCUMENTS_PARTS.ID and refused when it would
// pass what was sold, so two terminals cannot hand the same units over twice),
// the stock when the sale did not take it, and the pending mark cleared once
// nothing is owed. No widget header; every value is bound.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <vector>

class TdmData;

namespace qv::acct::warehouse {

// sqlPendiente: documents still to hand over.
struct PendingDocument {
    int id = 0, idClient = 0, descontado = 0, idChofer = 0;
    QString docNo, client;
    QDate docDate;
};
std::vector<PendingDocument> pendingDocuments(const QSqlDatabase &main);
// "Eliminar": the document leaves the list; its lines and stock stay.
bool removePending(TdmData &dm, int idDoc);

// A driver or a truck of the transport lists.
struct Choice {
    int id = 0;
    QString name;
};
std::vector<Choice> drivers(const QSqlDatabase &main);
std::vector<Choice> trucks(const QSqlDatabase &main);

// One row of tbl_ordenentrega.
struct OrderLine {
    int idParts = 0, idProd = 0;
    double qty = 0, qtyEntregado = 0, qtySalida = 0;
    bool procesar = false;
    QString desc, unidad, code;
    int isKit = 0, bTalla = 0, fVirtual = 0, idTalla = 0, idTypeInv = 0;
    double owed() const { return qty - qtyEntregado; }
};
// tbl_ordenentrega refilled with the document's lines still owed; false when
// the terminal's table could not be written (the local failure shown).
bool loadOrderLines(TdmData &dm, int idDoc);
std::vector<OrderLine> orderLines(const QSqlDatabase &local);
// "Seleccionar/Deseleccionar productos": every line ticked for all it owes, or none.
bool selectAll(TdmData &dm, bool on);
// One line's tick and quantity leaving now.
bool setLine(TdmData &dm, int idParts, bool procesar, double qtySalida);

inline constexpr char NothingToProcess[] = "No se encontró información para procesar.";
inline constexpr char NothingSelected[] = "No ha seleccionado productos.";
// The quantity message of one line.
QString tooMuchMessage(const QString &desc);

struct Delivery {
    int idDoc = 0, idClient = 0;
    bool descontado = false; // the sale already took the goods out of stock
    QDate date;              // "Fecha de entrega"
    int idChofer = 0, idCamion = 0;
    std::vector<OrderLine> lines;
};

// The checks of "Guardar" in their order: a message for the user (already shown
// by the stock checks when they refuse) and the line the grid moves to; -1 and
// an empty message when the hand-over may go on.
struct Refusal {
    int line = -1;
    QString message;
    bool refused() const { return line >= 0 || !message.isEmpty(); }
};
Refusal checkDelivery(TdmData &dm, const Delivery &d);

struct DeliveryResult {
    int id = 0;       // DOCUMENTS_ENTREGA.ID
    bool completed = false;
    QString error;
    bool saved() const { return id > 0; }
};
// The hand-over in one transaction; nothing is written when it fails.
DeliveryResult saveDelivery(TdmData &dm, const Delivery &d);

// The delivery area's list and its filter.
struct AreaFilter {
    bool dates = false;
    QDate from, to;
    bool client = false;
    int idClient = 0;
};
struct DeliveryOrder {
    int id = 0;
    QString client, address;
    QDate date;
    QTime time;
    QDate datePayment;
    QString driver, plate, year, brand, model, user, folioNota;
    QDate docDate;
    QTime docTime;
};
std::vector<DeliveryOrder> deliveryOrders(const QSqlDatabase &main, int company, const AreaFilter &f);
// "&Aceptar" of the filter: its message, empty when it may close.
QString filterRefusal(const AreaFilter &f, const QString &clientName);

} // namespace qv::acct::warehouse
