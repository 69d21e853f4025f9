/*
 * Reads the sat_cat_* catalogue one level at a time, from type through division, group and class
 * to key, and converts product pictures to and from stored bytes. Each list query takes the id
 * picked one level up and goes through items(), which fills SatItem by column position. The order
 * of a select list therefore matters as much as its contents.
 */
#include "products/editor/SatKeys.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QBuffer>
#include <QImageReader>

namespace qv::products {

namespace {

// Columns are read as id, description, clave, tipo. With two columns clave stays empty and tipo 0;
// a third fills clave and a fourth tipo.
std::vector<SatItem> items(const QSqlDatabase &main, const QString &sql, const QVariantList &values = {})
{
    std::vector<SatItem> out;
    QSqlQuery q = run(main, sql, values);
    const bool wide = q.record().count() > 2;
    while (q.next()) {
        SatItem i{q.value(0).toInt(), dbText(q.value(1)).trimmed(), {}, 0};
        if (wide) {
            i.clave = dbText(q.value(2)).trimmed();
            if (q.record().count() > 3)
                i.tipo = q.value(3).toInt();
        }
        out.push_back(i);
    }
    return out;
}

// The trailing blank lets a where clause be appended directly. tipo is 0 only on the row whose own
// id equals its id_clase.
const char *KeySelect = "select id, desc_, str_clave, iif(id = id_clase, 0, 1) tipo from sat_cat_clvprod ";

} // namespace

std::vector<SatItem> satTypes(const QSqlDatabase &main)
{
    return items(main, QStringLiteral("select id, desc_, clave from sat_cat_tipo order by id"));
}

std::vector<SatItem> satDivisions(const QSqlDatabase &main, int tipo)
{
    return items(main, QStringLiteral("select id, desc_ from sat_cat_division where id_tipo = ? order by id"), {tipo});
}

std::vector<SatItem> satGroups(const QSqlDatabase &main, int division)
{
    return items(main, QStringLiteral("select id, desc_ from sat_cat_grupo where id_division = ? order by id"), {division});
}

std::vector<SatItem> satClasses(const QSqlDatabase &main, int group)
{
    return items(main, QStringLiteral("select id, desc_ from sat_cat_clase where id_grupo = ? order by id"), {group});
}

std::vector<SatItem> satKeysOfClass(const QSqlDatabase &main, int satClass)
{
    return items(main, QLatin1String(KeySelect) + QStringLiteral("where id_clase = ? order by id"), {satClass});
}

// The phrase is bound between two wildcards, so a blank one matches every key that has a
// description.
std::vector<SatItem> satKeysLike(const QSqlDatabase &main, const QString &phrase)
{
    return items(main, QLatin1String(KeySelect) + QStringLiteral("where lower(desc_) like ('%' || lower(?) || '%') order by id"),
                 {phrase.trimmed()});
}

QString satSubclass(const QSqlDatabase &main, const QString &key)
{
    // A blank key returns at once, without a query.
    if (key.trimmed().isEmpty())
        return {};
    // If several rows share the key, the lowest id wins.
    return dbText(scalar(main, QStringLiteral("select first 1 p.desc_ from sat_cat_clvprod p "
                                              "where upper(trim(p.str_clave)) = upper(trim(?)) order by p.id"),
                         {key}))
        .trimmed();
}

QByteArray productPicture(const QString &file, QString *error)
{
    QImageReader reader(file);
    // Applies the orientation stored in the file, so a rotated photo is turned upright before it
    // is scaled.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        // The reason is written only on failure and only if the caller passed a pointer.
        if (error)
            *error = reader.errorString();
        return {};
    }
    const QImage scaled = image.scaled(300, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    scaled.save(&buffer, "BMP");
    return bytes;
}

// The format is detected from the bytes themselves; empty or unreadable bytes give a null image.
QImage pictureImage(const QByteArray &bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image;
}

} // namespace qv::products
