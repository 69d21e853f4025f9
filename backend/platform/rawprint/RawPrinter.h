#pragma once
// Raw print jobs on CUPS queues: the bytes go to the queue as they are, with
// no filter or text conversion, so a device command (the cash drawer's opening
// codes) reaches the printer byte for byte. Every call talks to the local CUPS
// scheduler and blocks until it has answered.

#include <QByteArray>
#include <QString>

namespace QvRawPrint {

// True when CUPS knows a queue of that name (false too when the scheduler
// cannot be reached, or, with the reason in `error`, when libcups is missing).
bool queueExists(const QString &queue, QString *error = nullptr);

// Sends the bytes as one job of one document in the raw format. Returns the
// job id, or 0 with the reason when the queue refused the job or the data.
int printRaw(const QString &queue, const QString &title, const QByteArray &data, QString *error = nullptr);

} // namespace QvRawPrint
