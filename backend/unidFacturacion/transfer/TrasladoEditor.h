#pragma once
// Rules of TfrmCfdiTraslado, the transfer document editor, and of its location and
// goods dialogs: the checks and their messages, the reads of clients, documents,
// vehicles and drivers (every value bound), the single concept line of the working
// copy, the sealed build, and the rows a stamped transfer document leaves.
#include "transfer/CartaPorte.h"

#include <QDate>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <vector>

class TdmData;

namespace qv::cfdi {

// The location dialog's "Guardar": the first missing value's message, empty when complete.
QString validarUbicacion(const Ubicacion &u);
// The goods dialog's "Guardar": the same for goods.
QString validarMercancia(const Mercancia &m);
// "Eliminar" of a location: the refusal's message, empty when it may go.
QString validarEliminarUbicacion(const std::vector<Ubicacion> &list, int index);

// The place's date and time as the complement writes them.
QString fechaHoraTraslado(const QDate &d, const QTime &t);
// "Cargar datos del remitente o destinatario": the client's tax id, name and address
// keys; the distance is 0. Empty values when there is no such client.
Ubicacion ubicacionCliente(const QSqlDatabase &main, int idCliente);

// load_mercancia_documento: one row per line of the sales documents of a stamped
// invoice (`porFactura`, the invoice's id) or of one document; the weight is the
// product's times the quantity, "0" (to be typed) for a product without one.
std::vector<Mercancia> mercanciasDocumento(const QSqlDatabase &main, int id, bool porFactura);
// "Cargar desde archivo": the stored invoice of a stamped CFDI file of kind "I",
// looked up by its UUID; -1 for a file of another kind, without stamp, unreadable,
// unknown, or cancelled (after the look-up's message).
int facturaDeArchivo(const QSqlDatabase &main, const QString &path);
// The goods dialog's "Buscar": the product's SAT keys, names and currency; the value
// is `price` x `qty` to cents, the weight the product's times `qty` ("0" without one).
// False when there is no such product.
bool mercanciaProducto(const QSqlDatabase &main, int idProducto, double qty, double price, Mercancia &m);

// "Aplicar datos seleccionados": the vehicle's plate, model, configuration, insurance
// and permit, with the descriptions of configuration and permit.
struct Vehiculo {
    Autotransporte datos;
    QString descConfig, descPermiso;
};
Vehiculo vehiculoTraslado(const QSqlDatabase &main, int idVehiculo);
// A driver as a transport figure; false when there is no such driver.
bool figuraChofer(const QSqlDatabase &main, int idChofer, FiguraTransporte &f);

// "Agregar" of the concept: the working copy emptied and the product as its one line.
bool conceptoTraslado(TdmData &dm, int idProducto);

// "&Ok": every goods row checked as the goods dialog checks it (the refusal names the
// row), then certificate, folio (the counter is not advanced) and the sealed document.
// The path of the file, empty after the message of a failure.
QString crearTraslado(TdmData &dm, DocumentoTraslado d);
// The same document stamped (kind 2, printed through its template 1031), stored with
// guardarTraslado and shown, as the billing module does with an invoice. The stored
// bill's id; 0 after the message of a failure (a stamp whose rows failed is named
// with its UUID and files).
int timbrarTraslado(TdmData &dm, DocumentoTraslado d, int idVehiculo, int idChofer);

// The rows of a stamped transfer document (`files` is the stamping result map):
// ELECTRONIC_BILL of voucher kind 3 and XML kind 2 with its concept, goods and
// locations in one transaction, then the folio as the last transfer folio. The
// bill's id, 0 after the message of a failure (nothing stored).
int guardarTraslado(TdmData &dm, const DocumentoTraslado &d, const QMap<QString, QString> &files, int idVehiculo,
                    int idChofer);

} // namespace qv::cfdi
