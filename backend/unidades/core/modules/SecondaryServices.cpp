/*
 * A set of independent helpers around parked records, rentals, printers and files, not one flow.
 * They read through the connections they are given, while database changes are returned as
 * statements or scripts for the caller to run, so the caller decides when they take effect. Only
 * saveJsonStringToFile writes something itself, a file on disk.
 */
#include "core/modules/SecondaryServices.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QFile>
#include <nlohmann/json.hpp>

namespace qv::permisos {

// Null and invalid values count as off, and so does every number other than 1.
bool switchOn(const QVariant &value)
{
    return !value.isNull() && value.isValid() && value.toInt() == 1;
}

// An empty text means the dates agree.
QString dateMismatchMessage(const QDate &server, const QDate &local, const QLocale &locale)
{
    if (server == local)
        return {};
    const QString sep = QStringLiteral("\n\r");
    return QStringLiteral("La fecha del servidor es diferente al de la computadora actual.") + sep
           + QStringLiteral("Servidor : ") + locale.toString(server, QLocale::ShortFormat) + sep
           + QStringLiteral("Computadora actual : ") + locale.toString(local, QLocale::ShortFormat);
}

QString customPrinter(const QSqlDatabase &main, int areaId, int userId)
{
    QSqlQuery q = run(main,
                      QStringLiteral("select u.no_printer, a.print_name, a.print_name2 from tbl_app_pinteruser u "
                                     "join cat_print_area a on a.id = u.id_area "
                                     "where u.id_area = ? and u.id_user = ?"),
                      {areaId, userId});
    if (!q.next())
        return {};
    // no_printer selects the area's first or second printer. Any other number, like a user without
    // a row for the area, gives an empty name.
    switch (q.value(0).toInt()) {
    case 0: return dbText(q.value(1));
    case 1: return dbText(q.value(2));
    default: return {};
    }
}

// With an inv_max of 10 and 7 booked for the date, a request for 3 leaves 0 and is accepted, while
// 4 leaves -1 and is refused. message and pendingStock are filled only on a refusal.
RentalCheck checkRental(const QSqlDatabase &main, int productId, const QDate &date, double qty,
                        const QString &description, int userId)
{
    RentalCheck r;
    r.requested = qty;
    r.capacity = scalar(main, QStringLiteral("select inv_max from products where id = ?"), {productId}).toDouble();
    // Only rental lines of records dated exactly on that day count as booked.
    r.booked = scalar(main,
                      QStringLiteral("select coalesce(sum(i.qty), 0) from tbl_espera_items i "
                                     "join tbl_espera e on e.id = i.id_espera "
                                     "where i.id_prod = ? and i.b_tarifarenta = 1 and e.date_e = ?"),
                      {productId, date})
                   .toDouble();
    r.available = r.capacity - (r.booked + qty) >= 0;
    if (r.available)
        return r;
    const QString sep = QStringLiteral("\n\r");
    const QString name = dbText(scalar(main, QStringLiteral("select desc_short from products where id = ?"), {productId}));
    // Up to 15 significant digits without trailing zeros, so 3 prints as "3" and 2.5 as "2.5".
    auto num = [](double v) { return QString::number(v, 'g', 15); };
    r.message = QStringLiteral("El producto ") + name + sep
                + QStringLiteral("no cuenta con productos suficientes para la fecha seleccionada") + sep
                + QStringLiteral("Inventario : ") + num(r.capacity) + QStringLiteral("\r") + sep
                + QStringLiteral("Apartados para la fecha : ") + QLocale().toString(date, QLocale::ShortFormat) + sep
                + QStringLiteral("Apartado : ") + num(r.booked) + QStringLiteral("\r") + sep
                + QStringLiteral("Solicitado : ") + num(qty) + QStringLiteral("\r") + sep
                + QStringLiteral("Disponibles : ") + num(r.capacity - r.booked);
    // The quantity recorded is the shortfall: for 4 requested with 10 - 7 = 3 left, it is 1. The
    // insert is only prepared here.
    r.pendingStock = {QStringLiteral("insert into tbl_inventario_x_actualizar (date_captura, id_producto, qty, desc_, "
                                     "max_date, b_finalizado, id_user) values (current_date, ?, ?, ?, ?, 0, ?)"),
                      {productId, qty - (r.capacity - r.booked), description, date, userId}};
    return r;
}

PurchaseItems purchaseItems(const QSqlDatabase &main, int esperaId)
{
    // A sum over no lines is null in SQL; coalesce turns it into 0 for a record without items.
    QSqlQuery q = run(main,
                      QStringLiteral("select coalesce(sum(case when b_estatus_existencia = 0 then 1 else 0 end), 0), "
                                     "coalesce(sum(case when b_estatus_existencia = 2 then 1 else 0 end), 0) "
                                     "from tbl_espera_items where id_espera = ?"),
                      {esperaId});
    PurchaseItems p;
    if (q.next()) {
        p.unchecked = q.value(0).toInt();
        p.toBuy = q.value(1).toInt();
    }
    return p;
}

SqlScript purchaseReadyScript(int esperaId)
{
    return {{QStringLiteral("update tbl_espera set id_estatus_venta = 3 where id = ?"), {esperaId}}};
}

// Closing the purchase touches the record and all its lines, so both statements belong in one run
// of the script.
SqlScript purchaseFinishedScript(int esperaId)
{
    return {{QStringLiteral("update tbl_espera set id_estatus_venta = 3, b_finalizado = 1 where id = ?"), {esperaId}},
            {QStringLiteral("update tbl_espera_items set b_estatus_cocina = 2 where id_espera = ?"), {esperaId}}};
}

SqlScript purchaseToBuyScript(int esperaId)
{
    return {{QStringLiteral("update tbl_espera set id_estatus_venta = 2 where id = ?"), {esperaId}}};
}

SqlScript kitPartsToLocalScript(const QSqlDatabase &main, const QSqlDatabase &local, int esperaId)
{
    // The local ids continue from the highest one in use: after 41 the first row gets 42. The
    // highest id is read while building, so run the script before building another, or both would
    // carry the same ids.
    int next = scalar(local, QStringLiteral("select coalesce(max(id), 0) from parts_parts")).toInt();
    QSqlQuery q = run(main,
                      QStringLiteral("select seq, qty, ntipo, desc_, id_producto, b_print, unitario, precio, "
                                     "no_frac_unidad, notas_, no_comanda from tbl_espera_items_kit "
                                     "where id_espera = ? order by seq"),
                      {esperaId});
    SqlScript script;
    while (q.next()) {
        script.append({QStringLiteral("insert into parts_parts (id, seq, qty, tipo, desc_, id_producto, b_print, "
                                      "unitario, precio, no_frac_unidad, notas_, no_comanda) "
                                      "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {++next, q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toInt(), dbText(q.value(3)),
                        q.value(4).toInt(), q.value(5).toInt(), Currency::fromVariant(q.value(6)).toSql(),
                        Currency::fromVariant(q.value(7)).toSql(), q.value(8).toInt(), dbText(q.value(9)),
                        q.value(10).toInt()}});
    }
    return script;
}

bool saveJsonStringToFile(const QString &jsonString, const QString &path)
{
    QByteArray raw = jsonString.toUtf8();
    // Text that does not begin with a quote is taken as the inside of a JSON string and wrapped,
    // so that the parser decodes its escapes: a backslash followed by n becomes a line break.
    if (!raw.startsWith('"'))
        raw = '"' + raw + '"';
    std::string value;
    try {
        // An unescaped quote or a raw line break inside the text is not valid JSON and ends in
        // false.
        const nlohmann::json j = nlohmann::json::parse(raw.constData(), raw.constData() + raw.size());
        if (!j.is_string())
            return false;
        value = j.get<std::string>();
    } catch (const nlohmann::json::exception &) {
        return false;
    }
    // The file is opened only after decoding has succeeded, so a bad string leaves an existing
    // file as it was.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure, though the file has already been replaced by then.
    return f.write(value.data(), qint64(value.size())) == qint64(value.size());
}

} // namespace qv::permisos
