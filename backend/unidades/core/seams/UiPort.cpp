/*
 * Holds the process's one UI port and wraps some of its members, so that calling one left unset
 * gives an empty value or a line on standard error instead of throwing std::bad_function_call.
 */
#include "core/seams/UiPort.h"

#include <cstdio>

namespace qv {

UiPort &uiPort()
{
    static UiPort port;
    return port;
}

QString defaultPrinterName()
{
    return uiPort().defaultPrinterName ? uiPort().defaultPrinterName() : QString();
}

QStringList printerNames()
{
    return uiPort().printerNames ? uiPort().printerNames() : QStringList();
}

QString askFileName(const FileRequest &request)
{
    return uiPort().fileName ? uiPort().fileName(request) : QString();
}

void showWizardMessage(int tag, const QString &text)
{
    if (uiPort().wizardMessage) {
        uiPort().wizardMessage(tag, text);
        return;
    }
    std::fprintf(stderr, "%d: %s\n", tag, text.toLocal8Bit().constData());
}

} // namespace qv
