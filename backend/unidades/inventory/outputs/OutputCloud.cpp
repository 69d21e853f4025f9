/*
 * Fetches lists from the cloud service. The three typed requests put their own tipoLista in a form
 * and hand it to cloudList, which adds the envelope, posts it and returns rows of text; they then
 * pick members by position into typed rows. A returned list, even one with no rows, is what sets
 * answered.
 */
#include "inventory/outputs/OutputCloud.h"

#include "cloud/CloudRequest.h"
#include "core/db/Query.h"
#include "inventory/outputs/OutputLines.h"

namespace qv::inventory {

namespace {

using cloud::member;
using cloud::memberInt;

} // namespace

std::optional<std::vector<QStringList>> cloudList(TdmData &dm, const cloud::CloudForm &fields, QString &failure,
                                                  const QString &unreachable)
{
    try {
        const QString key = cloud::branchKey(dm);
        // A blank key ends the request before anything is posted and leaves failure as it was, so
        // the caller must start with an empty text.
        if (key.trimmed().isEmpty())
            return std::nullopt;
        cloud::CloudForm form = cloud::envelopeForm(cloud::envelope(key));
        form.append(fields);
        QByteArray reply;
        cloud::Failure why;
        if (!cloud::httpExt().post(cloud::serviceUrl(dm, cloud::GeneralService), form, reply, &why)) {
            // The caller's own text wins, then the transport's message, then its class name when
            // the message is empty.
            failure = !unreachable.isEmpty() ? unreachable : why.message.isEmpty() ? why.className : why.message;
            return std::nullopt;
        }
        if (reply.trimmed() == "null")
            return std::nullopt;
        return cloud::readListReply(reply);
    } catch (const DbError &e) {
        failure = !unreachable.isEmpty() ? unreachable : QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

std::vector<Branch> branchList(TdmData &dm)
{
    cloud::CloudForm fields;
    fields.field("tipoLista", 0);
    QString failure;
    std::vector<Branch> branches;
    // The failure text is dropped here, so a failed request and an empty list look the same to the
    // caller.
    if (const auto rows = cloudList(dm, fields, failure))
        for (const QStringList &r : *rows)
            branches.push_back({int(memberInt(r, 0)), member(r, 1)});
    return branches;
}

CloudList<OnlineSale> onlineSales(TdmData &dm)
{
    cloud::CloudForm fields;
    fields.field("tipoLista", 4);
    CloudList<OnlineSale> list;
    if (const auto rows = cloudList(dm, fields, list.failure)) {
        list.answered = true;
        for (const QStringList &r : *rows)
            list.rows.push_back({int(memberInt(r, 0)), int(memberInt(r, 1)), member(r, 2), member(r, 3), member(r, 4),
                                 member(r, 5)});
    }
    return list;
}

CloudList<OnlineSaleLine> onlineSaleLines(TdmData &dm, int sale)
{
    cloud::CloudForm fields;
    fields.field("id_ventas", sale).field("tipoLista", 5);
    CloudList<OnlineSaleLine> list;
    if (const auto rows = cloudList(dm, fields, list.failure)) {
        list.answered = true;
        for (const QStringList &r : *rows) {
            const int product = int(memberInt(r, 0));
            const std::optional<double> qty = readQuantity(member(r, 1));
            // Quantities may use either decimal separator, so "2,5" reads as 2.5; an id of 0 or
            // below or an unreadable quantity drops only that element.
            if (product > 0 && qty)
                list.rows.push_back({product, *qty});
        }
    }
    return list;
}

} // namespace qv::inventory
