#pragma once
// List replies read object by object: each element of the reply's array is handed
// over as soon as it has been read whole, its member values in member order, so a
// reply that breaks off keeps the elements before the break. "null" has none.

#include <QByteArray>
#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

namespace qv::cloud {

using ListValues = std::vector<const nlohmann::ordered_json *>;
// `take` returns false to stop the reading (the element it refused is not kept).
// True when the reply was read to its end as such a list ("null" included) or
// `take` stopped it; false when it broke off or is no list of objects.
bool readListObjects(const QByteArray &reply, const std::function<bool(const ListValues &values)> &take);

// A value as text with every double quote removed; numbers as JSON writes them.
QString listText(const nlohmann::ordered_json &value);
// A whole number, from a number or a numeric text; 0 otherwise.
qint64 listInt(const nlohmann::ordered_json &value);

} // namespace qv::cloud
