#pragma once
// The cloud calls of the output editor, at the general address with the
// request envelope (cloud/CloudRequest.h); replies are read by member position:
// - operation 0, the company's branches: id and name;
// - operation 4, other branches' online sales waiting to be served here;
// - operation 5, the lines of one of those sales: product id and quantity.
// A blank branch key sends nothing. No widget header.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TdmData;

namespace qv::cloud {
class CloudForm;
}

namespace qv::inventory {

// One list request at the general address, the envelope before `fields`; the
// reply's rows. nullopt when nothing was sent (blank key), the reply was
// "null" or no list, or the transport failed: `failure` is then `unreachable` when given,
// else the transport's own text.
std::optional<std::vector<QStringList>> cloudList(TdmData &dm, const cloud::CloudForm &fields, QString &failure,
                                                  const QString &unreachable = {});

struct Branch {
    int id = 0;
    QString name;
};
// Operation 0; empty on a blank key, a transport failure or a reply that is no array.
std::vector<Branch> branchList(TdmData &dm);

struct OnlineSale {
    int id = 0, folio = 0;
    QString client, branchOfSale, branchToDiscount, date;
};
struct OnlineSaleLine {
    int product = 0;
    double qty = 0;
};

// A list request's outcome: the rows, or why the transport failed (empty when
// nothing was sent or the reply was unreadable, which gives no rows).
template <typename Row>
struct CloudList {
    std::vector<Row> rows;
    QString failure;
    bool answered = false; // the reply was a JSON array (maybe empty)
};
// Operation 4.
CloudList<OnlineSale> onlineSales(TdmData &dm);
// Operation 5 for the sale; elements whose id or quantity do not read are skipped.
CloudList<OnlineSaleLine> onlineSaleLines(TdmData &dm, int sale);

} // namespace qv::inventory
