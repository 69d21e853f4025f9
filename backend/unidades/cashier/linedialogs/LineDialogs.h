#pragma once
// Rules of three small dialogs of the sale screens: the picture list
// (TfrmImagenes), the line-total editor (TfrmadminEdditTotal) and the mechanic
// and vehicle picker of a workshop sale (TfrmselectmecanicoAuto).
//
// - Pictures are stored as BMP bytes, scaled to fit 550 x 540 with their
//   proportions (TdmData::Proporcional; smaller pictures grow too). A client's
//   pictures are CAT_CLIENTES_FOTOS; a product's extra pictures PRODUCTS_IMG,
//   listed after its main picture (PRODUCTS.PIC_BIG, id -1, never deleted
//   here) unless the list is being edited.
// - The unit price of a typed total is total / quantity, unrounded; a
//   quantity of 0 gives none.
// No widget header; every value is bound.

#include <QByteArray>
#include <QImage>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

class TdmData;

namespace qv::linedialogs {

// ---- Pictures ---------------------------------------------------------------------------

inline constexpr int PictureWidth = 550;
inline constexpr int PictureHeight = 540;
inline constexpr int MainPicture = -1;

struct Picture
{
    int id = 0;
    QByteArray bytes;
};
// The pictures the list shows. Throws qv::DbError.
std::vector<Picture> pictures(const QSqlDatabase &main, int id, bool client, bool editing);
// The picture scaled to fit 550 x 540, as BMP bytes; empty for a null image.
QByteArray storedPicture(QImage image);
// Reads a picture file: ".png" in any case as PNG, any other through the
// image reader's own detection. A null image when it cannot be read.
QImage readPictureFile(const QString &path);
// Adds and deletes rows; false when the script failed.
bool addPicture(TdmData &dm, int id, bool client, const QByteArray &bmp);
bool deletePicture(TdmData &dm, int pictureId, bool client);

// ---- Line total ------------------------------------------------------------------------

std::optional<double> unitOfTotal(double total, double qty);
inline constexpr char CantidadCero[] = "La cantidad del concepto es cero; no se puede calcular el unitario.";

// ---- Workshop data of a sale -------------------------------------------------------------

struct ServiceOrder
{
    int id = 0, vehicle = 0;
    QString marca, modelo, color, year, placa, serie;
    QString fecha, hora;
};
// The client's open service orders (DOCUMENTS_IN_TALLER, ESTATUS 0). Throws qv::DbError.
std::vector<ServiceOrder> openServiceOrders(const QSqlDatabase &main, int client);

struct Vehicle
{
    int id = 0;
    QString placa, serie, marca, modelo, color;
};
std::vector<Vehicle> clientVehicles(const QSqlDatabase &main, int client);

struct Mechanic
{
    int id = 0;
    QString name;
};
// Active mechanics (STATUS 1) by id.
std::vector<Mechanic> activeMechanics(const QSqlDatabase &main);

// "&Aplicar": the error of the boxes that are enabled and empty, first the
// order, then the vehicle, then the mechanic; empty when the choice will do.
QString workshopChoiceError(bool orderEnabled, bool orderChosen, bool vehicleEnabled, bool vehicleChosen,
                            bool mechanicEnabled, bool mechanicChosen);
inline constexpr int Omitir = 5; // the modal result of "&Omitir"

} // namespace qv::linedialogs
