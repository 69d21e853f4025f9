#include "RawPrinter.h"

#include <cups/cups.h>

namespace QvRawPrint {

namespace {

QString lastCupsError()
{
    const char *text = cupsLastErrorString();
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

bool queueExists(const QString &queue)
{
    if (queue.isEmpty())
        return false;
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), nullptr);
    if (!dest)
        return false;
    cupsFreeDests(1, dest);
    return true;
}

int printRaw(const QString &queue, const QString &title, const QByteArray &data, QString *error)
{
    const QByteArray name = queue.toUtf8();
    const QByteArray docName = title.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), docName.constData(), 0, nullptr);
    if (job <= 0) {
        if (error)
            *error = lastCupsError();
        return 0;
    }
    bool ok = cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, docName.constData(), CUPS_FORMAT_RAW, 1)
              == HTTP_STATUS_CONTINUE;
    // One write for the whole document: a device reads a command split over
    // two writes as two commands on some printers.
    if (ok)
        ok = cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size())) == HTTP_STATUS_CONTINUE;
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    if (!ok || finished > IPP_STATUS_OK_CONFLICTING) {
        if (error)
            *error = lastCupsError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return 0;
    }
    return job;
}

} // namespace QvRawPrint
