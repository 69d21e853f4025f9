#include "core/db/DbValues.h"

namespace qv {

QString dbText(const QVariant &raw)
{
    if (raw.isNull())
        return {};
    if (raw.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(raw.toByteArray());
    return raw.toString();
}

} // namespace qv
