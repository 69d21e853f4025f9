/*
 * Supplies the data and rules behind the dialogs: queries that turn rows into plain structs, the
 * conversion of images to stored bytes, and checks that need no database. Reads take a connection,
 * while writes go through the script of TdmData and report success as a bool. A new picture passes
 * through readPictureFile, storedPicture and addPicture in that order; a null image becomes empty
 * bytes, which addPicture refuses.
 */
#include "cashier/linedialogs/LineDialogs.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QSqlQuery>

namespace qv::linedialogs {

std::vector<Picture> pictures(const QSqlDatabase &main, int id, bool client, bool editing)
{
    std::vector<Picture> out;
    // The main picture is added even when its bytes are empty, so a product viewed without editing
    // has at least one entry. An editing list holds just the rows that deletePicture can remove.
    if (!client && !editing)
        out.push_back({MainPicture,
                       scalar(main, QStringLiteral("select pic_big from products where id = ?"), {id}).toByteArray()});
    QSqlQuery q =
        run(main,
            client ? QStringLiteral("select id, fotobd_ from cat_clientes_fotos where id_cliente = ? order by id")
                   : QStringLiteral("select id, img_ from products_img where id_producto = ? order by id"),
            {id});
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toByteArray()});
    return out;
}

QByteArray storedPicture(QImage image)
{
    if (image.isNull())
        return {};
    // Scales the image in place, which is why the parameter is taken by value and the caller's
    // image stays as it was.
    TdmData::Proporcional(image, PictureWidth, PictureHeight);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // RGB32 has no alpha channel, so transparency is not stored.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
    return bytes;
}

QImage readPictureFile(const QString &path)
{
    QImageReader reader(path);
    if (QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
        reader.setFormat("png");
    else
        reader.setDecideFormatFromContent(true);
    // For names other than ".png" the content decides, so a JPEG saved as ".bmp" still loads.
    return reader.read();
}

bool addPicture(TdmData &dm, int id, bool client, const QByteArray &bmp)
{
    if (bmp.isEmpty())
        return false;
    return dm.executeScript(
        {{client ? QStringLiteral("insert into cat_clientes_fotos (id_cliente, fotobd_) values (?, ?)")
                 : QStringLiteral("insert into products_img (id_producto, img_) values (?, ?)"),
          {id, bmp}}});
}

bool deletePicture(TdmData &dm, int pictureId, bool client)
{
    // The main picture is a column of products and not a row of products_img, so there is no row
    // to delete. The caller sees the same false as for a failed script.
    if (pictureId == MainPicture)
        return false;
    return dm.executeScript({{client ? QStringLiteral("delete from cat_clientes_fotos where id = ?")
                                     : QStringLiteral("delete from products_img where id = ?"),
                              {pictureId}}});
}

std::optional<double> unitOfTotal(double total, double qty)
{
    // Only an exact 0 is refused; a negative quantity divides normally, so 50 over -2 gives -25.
    if (qty == 0)
        return std::nullopt;
    return total / qty;
}

std::vector<ServiceOrder> openServiceOrders(const QSqlDatabase &main, int client)
{
    std::vector<ServiceOrder> out;
    // The left joins keep an order whose vehicle, brand, model or colour is missing; a null
    // vehicle id reads as 0. The columns are read by position and fill ServiceOrder in field
    // order, so query, indexes and struct must change together. A null date or time gives an empty
    // text.
    QSqlQuery q = run(main,
                      QStringLiteral("select t.id, t.id_vehiculo, b.name, m.name, c.desc_, v.year_, v.placa, v.serie, "
                                     "t.date_, t.time_ from documents_in_taller t "
                                     "left join vehiculos v on v.id = t.id_vehiculo "
                                     "left join cat_brands b on b.id = v.id_marca "
                                     "left join cat_modelo m on m.id = v.id_modelo "
                                     "left join cat_color c on c.id = v.id_color "
                                     "where t.id_cliente = ? and t.estatus = 0 order by t.id"),
                      {client});
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toInt(), dbText(q.value(2)), dbText(q.value(3)),
                       dbText(q.value(4)), dbText(q.value(5)), dbText(q.value(6)), dbText(q.value(7)),
                       q.value(8).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                       q.value(9).toTime().toString(QStringLiteral("hh:mm"))});
    return out;
}

std::vector<Vehicle> clientVehicles(const QSqlDatabase &main, int client)
{
    std::vector<Vehicle> out;
    // The column order differs from openServiceOrders: plate and serial number come before the
    // brand. No year is read.
    QSqlQuery q = run(main,
                      QStringLiteral("select v.id, v.placa, v.serie, b.name, m.name, c.desc_ from vehiculos v "
                                     "left join cat_brands b on b.id = v.id_marca "
                                     "left join cat_modelo m on m.id = v.id_modelo "
                                     "left join cat_color c on c.id = v.id_color where v.id_cliente = ? order by v.id"),
                      {client});
    while (q.next())
        out.push_back({q.value(0).toInt(), dbText(q.value(1)), dbText(q.value(2)), dbText(q.value(3)),
                       dbText(q.value(4)), dbText(q.value(5))});
    return out;
}

std::vector<Mechanic> activeMechanics(const QSqlDatabase &main)
{
    std::vector<Mechanic> out;
    // Ascending ids put the highest last, which TfrmselectmecanicoAuto::addMechanic relies on to
    // select a new mechanic.
    QSqlQuery q = run(main, QStringLiteral("select id, name from mecanicos where status = 1 order by id"));
    while (q.next())
        out.push_back({q.value(0).toInt(), dbText(q.value(1))});
    return out;
}

QString workshopChoiceError(bool orderEnabled, bool orderChosen, bool vehicleEnabled, bool vehicleChosen,
                            bool mechanicEnabled, bool mechanicChosen)
{
    // A disabled box counts as satisfied, and the first failure hides the rest: with the order box
    // disabled and neither vehicle nor mechanic chosen, just the vehicle message comes back.
    if (orderEnabled && !orderChosen)
        return QStringLiteral("Debe de seleccionar una orden de servicio.");
    if (vehicleEnabled && !vehicleChosen)
        return QStringLiteral("Debe de seleccionar un vehículo.");
    if (mechanicEnabled && !mechanicChosen)
        return QStringLiteral("Debe de seleccionar un mecánico del listado correspondiente.");
    return {};
}

} // namespace qv::linedialogs
