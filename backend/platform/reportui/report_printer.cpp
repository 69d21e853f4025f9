/*
 * Finds a printer by name, or the default one, and paints a laid-out report on it, with
 * printReport preparing the printer and printDocument doing the part shared with the preview
 * window.
 */
#include "report_printer.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace QvReportUi {

QString defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

bool printDocument(const QvReport::Document &document, QPrinter &printer, int copies, QString *error)
{
    printer.setFullPage(true);
    printer.setCopyCount(std::max(1, copies));
    // Dots per inch over 25.4 gives dots per mm: 600 dpi makes about 23.6.
    return QvReport::paintDocument(document, printer, printer.resolution() / 25.4, error);
}

bool printReport(const QvReport::Report &report, const QString &printerName, int copies, QString *error)
{
    const QString name = printerName.isEmpty() ? defaultPrinterName() : printerName;
    // Still empty when the system has no default printer.
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("No hay impresora predeterminada.");
        return false;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull()) {
        if (error)
            *error = QStringLiteral("No se encontró la impresora: %1").arg(name);
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    // A report without a template prints under an empty job name.
    printer.setDocName(report.reportTemplate() ? report.reportTemplate()->name : QString());
    return printDocument(report.layout(), printer, copies, error);
}

} // namespace QvReportUi
