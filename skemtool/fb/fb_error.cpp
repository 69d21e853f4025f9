/*
 * Turns the client library's status vector into an exception: checkStatus() lets success pass and
 * throws an FbError with the text and codes of a failure.
 */
#include "fb_error.h"

namespace skem::fb {

FbError::FbError(const QString &message, long sqlCode, long gdsCode)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_sqlCode(sqlCode)
    , m_gdsCode(gdsCode)
{
}

QString statusText(const ISC_STATUS *status)
{
    QStringList lines;
    const ISC_STATUS *vector = status;
    char buffer[1024];
    // Each fb_interpret() call moves the vector pointer past one message and returns 0 after the
    // last.
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0)
        lines << QString::fromUtf8(buffer);
    return lines.join(QLatin1Char('\n'));
}

void checkStatus(const ISC_STATUS *status)
{
    if (status[0] != 1 || status[1] == 0)
        return;
    throw FbError(statusText(status), isc_sqlcode(status), status[1]);
}

} // namespace skem::fb
