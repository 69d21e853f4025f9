/*
 * Looks up print queues and sends raw bytes to them through a table of CUPS functions that
 * cupsLibrary() supplies. A print creates a job, opens its one document, writes the data and
 * finishes the document, in that order. A failure after the job exists cancels it, so no half-sent
 * job stays in the queue.
 */
#include "RawPrinter.h"

#include "Cups.h"

namespace QvRawPrint {

namespace {

QString lastCupsError(const QvOnDemand::Cups &cups)
{
    const char *text = cups.cupsLastErrorString();
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

bool queueExists(const QString &queue, QString *error)
{
    // Asked for before the queue name is checked, so a missing library is reported even for an
    // empty name.
    const QvOnDemand::Cups *cups = QvOnDemand::cupsLibrary(error);
    if (queue.isEmpty() || !cups)
        return false;
    cups_dest_t *dest = cups->cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), nullptr);
    if (!dest)
        return false;
    cups->cupsFreeDests(1, dest);
    return true;
}

int printRaw(const QString &queue, const QString &title, const QByteArray &data, QString *error)
{
    const QvOnDemand::Cups *cups = QvOnDemand::cupsLibrary(error);
    if (!cups)
        return 0;
    const QByteArray name = queue.toUtf8();
    const QByteArray docName = title.toUtf8();
    const int job = cups->cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), docName.constData(), 0, nullptr);
    if (job <= 0) {
        if (error)
            *error = lastCupsError(*cups);
        return 0;
    }
    bool ok = cups->cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, docName.constData(), CUPS_FORMAT_RAW, 1)
              == HTTP_STATUS_CONTINUE;
    // One write for the whole document: a device reads a command split over
    // two writes as two commands on some printers.
    if (ok)
        ok = cups->cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size()))
             == HTTP_STATUS_CONTINUE;
    const ipp_status_t finished = cups->cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    // Statuses up to IPP_STATUS_OK_CONFLICTING are the successful ones.
    if (!ok || finished > IPP_STATUS_OK_CONFLICTING) {
        // The text is fetched before the cancel, which is a CUPS request itself and would replace
        // the last error.
        if (error)
            *error = lastCupsError(*cups);
        cups->cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return 0;
    }
    return job;
}

} // namespace QvRawPrint
