/*
 * Runs named steps in order and turns either kind of failure, a false return or a std::exception,
 * into one log line and a false result.
 */
#include "main/navigation/AfterSteps.h"

#include "core/modules/dm_data.h"

namespace qv::mainwin {

bool runAfterSteps(const QString &sequence, const std::vector<AfterStep> &steps)
{
    for (const AfterStep &step : steps) {
        QString failure;
        try {
            // An empty run throws std::bad_function_call, which the handler below logs like any
            // other exception.
            if (!step.run())
                failure = QStringLiteral("no se completó");
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty()) {
            TdmData::Bitacora(
                QStringLiteral("%1, paso \"%2\": %3").arg(sequence, QString::fromUtf8(step.name), failure));
            return false;
        }
    }
    return true;
}

} // namespace qv::mainwin
