/*
 * Turns database values into the two payload styles and dumps them as array text. columnText and
 * columnObject make every value a string, the typed helpers keep numbers as JSON numbers, and both
 * styles end in arrayText, which fixes the output format.
 */
#include "cloud/upload/Payload.h"

#include "core/db/DbValues.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlField>
#include <QTime>

namespace qv::cloud {

namespace {

QString numberText(double d)
{
    // The C locale writes '.' whatever the system's language, and the shortest form still reads
    // back to the same double: 12.50 goes as 12.5.
    return QLocale::c().toString(d, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString columnText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return dbText(value);
    }
}

Json columnObject(const QSqlRecord &record)
{
    Json object = Json::object();
    for (int i = 0; i < record.count(); ++i)
        object[record.fieldName(i).toUpper().toStdString()] = columnText(record.value(i)).toStdString();
    return object;
}

Json jsonText(const QVariant &value)
{
    return dbText(value).toStdString();
}

Json jsonInt(const QVariant &value)
{
    // Null becomes 0, so a missing identifier and a stored zero look alike to the receiver.
    return value.isNull() ? 0 : value.toLongLong();
}

Json jsonNumber(const QVariant &value)
{
    if (value.isNull())
        return 0.0;
    // Stored four-decimal amounts go as those four decimals, not the driver's double artefacts.
    return Currency::fromVariant(value).toDouble();
}

Json jsonQuantity(const QVariant &value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

Json jsonDate(const QVariant &value)
{
    const QDate d = value.toDate();
    // A null or unreadable date goes as an empty string, not as JSON null.
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")).toStdString() : std::string();
}

Json jsonTime(const QVariant &value)
{
    const QTime t = value.toTime();
    return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")).toStdString() : std::string();
}

QByteArray arrayText(const Json &array)
{
    // By default dump throws on bytes that are not valid UTF-8; with replace, one bad character
    // does not stop its row.
    return QByteArray::fromStdString(array.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QByteArray singleArrayText(const Json &object)
{
    return arrayText(Json::array({object}));
}

} // namespace qv::cloud
