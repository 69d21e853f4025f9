#pragma once
// The SAT product and service keys (sat_cat_* tables) as the product editor and
// its key picker read them, and the product's picture.

#include <QByteArray>
#include <QImage>
#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace qv::products {

struct SatItem {
    int id = 0;
    QString desc;
    QString clave; // types and keys
    int tipo = 0;  // keys: 0 the class's own key ("PRINCIPAL"), 1 a subclass
};
std::vector<SatItem> satTypes(const QSqlDatabase &main);
std::vector<SatItem> satDivisions(const QSqlDatabase &main, int tipo);
std::vector<SatItem> satGroups(const QSqlDatabase &main, int division);
std::vector<SatItem> satClasses(const QSqlDatabase &main, int group);
std::vector<SatItem> satKeysOfClass(const QSqlDatabase &main, int satClass);
// Every key whose description holds the trimmed phrase, in any case.
std::vector<SatItem> satKeysLike(const QSqlDatabase &main, const QString &phrase);
// The subclass name of a key (upper case, blanks aside); empty when the key is unknown.
QString satSubclass(const QSqlDatabase &main, const QString &key);

// The picture file read whatever its format, scaled to 300 × 300 (smooth, the
// aspect not kept) and held as BMP bytes for PIC_BIG; empty when it cannot be read.
QByteArray productPicture(const QString &file, QString *error = nullptr);
QImage pictureImage(const QByteArray &bytes);

} // namespace qv::products
