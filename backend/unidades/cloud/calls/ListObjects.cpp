/*
 * Parses a JSON array and hands the member values of its objects to a callback as soon as an
 * object closes, and converts such values to text or to a whole number.
 */
#include "cloud/calls/ListObjects.h"

#include "core/modules/JsonNesting.h"

#include <QString>
#include <cmath>

namespace qv::cloud {

bool readListObjects(const QByteArray &reply, const std::function<bool(const ListValues &values)> &take)
{
    if (reply.trimmed() == "null")
        return true;
    if (!jsonNestedWithin(reply, ListReplyDepth))
        return false;
    bool stopped = false;
    const auto element = [&](int depth, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json &parsed) {
        if (stopped)
            return false;
        // Depth 1 is an element of the outer array. In [{"a":{"b":1}}] the inner object ends at
        // depth 2 and stays part of its element, so take is called once.
        if (depth != 1 || event != nlohmann::ordered_json::parse_event_t::object_end)
            return true;
        ListValues values;
        for (const auto &item : parsed.items())
            values.push_back(&item.value());
        if (!take(values))
            stopped = true;
        return !stopped;
    };
    // The last argument turns parse exceptions off: broken text gives a discarded value, after
    // take has already received the elements before the break.
    const auto whole =
        nlohmann::ordered_json::parse(reply.constData(), reply.constData() + reply.size(), element, false);
    return stopped || (!whole.is_discarded() && whole.is_array());
}

QString listText(const nlohmann::ordered_json &value)
{
    QString t = value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
    return t.remove(QLatin1Char('"'));
}

qint64 listInt(const nlohmann::ordered_json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number()) {
        // Only a value the integer holds converts; 1e300 or a NaN is no whole number.
        const double d = value.get<double>();
        // The upper bound is 2^63, one more than a qint64 holds, so it is excluded. Fractions are
        // cut: the number 12.7 gives 12, while the text "12.7" gives 0.
        return std::isfinite(d) && d > -9223372036854775808.0 && d < 9223372036854775808.0 ? qint64(d) : 0;
    }
    return listText(value).trimmed().toLongLong();
}

} // namespace qv::cloud
