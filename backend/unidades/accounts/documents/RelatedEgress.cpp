/*
 * Reads the notes linked to one document with a single joined query and copies each result row
 * into a RelatedEgressRow, so an empty vector means that no live note is linked.
 */
#include "accounts/documents/RelatedEgress.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QSqlQuery>

namespace qv::acct {

std::vector<RelatedEgressRow> relatedEgress(const QSqlDatabase &main, int kind, int id)
{
    // The status test in the where clause also drops links whose electronic_bill row is missing,
    // while a missing client only leaves rfc and email null. Values bind in placeholder order, id
    // before kind, the reverse of the parameters.
    QSqlQuery q = run(main, QStringLiteral("select el.id, el.no_folio, el.uid, el.amount_total, c.rfc, c.email, "
                                           "trim(case el.status_factura when 1 then 'Vigente' when 3 then "
                                           "'Esperando confirmación' else '' end) Estatus "
                                           "from electronic_relational e "
                                           "left join electronic_bill el on el.id = e.id_rel "
                                           "left join cat_clients c on c.id = el.id_cliente "
                                           "where e.id_detail = ? and el.status_factura in (1, 3) and e.tipo_ = ? "
                                           "and e.tipo_master = 2 order by el.id"),
                      {id, kind});
    std::vector<RelatedEgressRow> rows;
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toInt(), dbText(q.value(2)).trimmed(),
                        Currency::fromVariant(q.value(3)), dbText(q.value(4)).trimmed(), dbText(q.value(5)).trimmed(),
                        dbText(q.value(6))});
    return rows;
}

} // namespace qv::acct
