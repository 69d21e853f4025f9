/*
 * Works out which serial numbers of a product can still be picked and checks a picked set against
 * the units sold. The two functions share no state.
 */
#include "sales/checkout/SerialCodes.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QSet>
#include <QSqlQuery>

namespace qv::checkout {

QStringList availableSerials(const QSqlDatabase &main, const QSqlDatabase &local, int product)
{
    QSet<QString> taken;
    // The id_prod filter keeps an equal number on another product's line from hiding a serial of
    // this one.
    QSqlQuery cart = run(local, QStringLiteral("select no_serial from parts where no_serial <> '' and no_serial is not "
                                               "null and id_prod = ?"),
                         {product});
    // One line can carry several numbers: "A1|A2|" adds A1 and A2, and the trailing separator adds
    // nothing.
    while (cart.next())
        for (const QString &s : dbText(cart.value(0)).split(QLatin1Char('|'), Qt::SkipEmptyParts))
            taken.insert(s);
    QStringList serials;
    QSqlQuery q = run(main, QStringLiteral("select serial from PRODUCTS_SERIALS where id_prod = ? and f_used = 0 "
                                           "order by serial"),
                      {product});
    while (q.next()) {
        const QString s = dbText(q.value(0));
        // With A1, A2 and A3 unused and A2 in the cart, the result is A1, A3.
        if (!taken.contains(s))
            serials << s;
    }
    return serials;
}

QString serialChoiceError(int qty, const QStringList &ticked)
{
    const QString n = QString::number(qty);
    if (ticked.size() > qty)
        return QStringLiteral("Se ha selecionado mas de ") + n + QStringLiteral(" número(s) de serie.");
    if (ticked.size() < qty)
        return QStringLiteral("No se ha selecionado ") + n + QStringLiteral(" número(s) de serie.");
    // Only equal counts get this far, so an empty list here means qty is 0, and that is refused
    // too.
    if (ticked.isEmpty())
        return QStringLiteral("No se han introducido ni seleccionado códigos; necesita usar la opción manual o bien\r\n"
                              "buscarlos automáticamente para poder continuar. ");
    return {};
}

} // namespace qv::checkout
