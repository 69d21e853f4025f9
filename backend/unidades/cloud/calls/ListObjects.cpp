#include "cloud/calls/ListObjects.h"

#include <QString>

namespace qv::cloud {

bool readListObjects(const QByteArray &reply, const std::function<bool(const ListValues &values)> &take)
{
    if (reply.trimmed() == "null")
        return true;
    bool stopped = false;
    const auto element = [&](int depth, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json &parsed) {
        if (stopped)
            return false;
        if (depth != 1 || event != nlohmann::ordered_json::parse_event_t::object_end)
            return true;
        ListValues values;
        for (const auto &item : parsed.items())
            values.push_back(&item.value());
        if (!take(values))
            stopped = true;
        return !stopped;
    };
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
    if (value.is_number())
        return qint64(value.get<double>());
    return listText(value).trimmed().toLongLong();
}

} // namespace qv::cloud
