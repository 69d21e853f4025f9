#pragma once

#include "report.h"

class QPrinter;

namespace QvReportUi {

// Name of the system's default printer (CUPS's default queue); empty when
// there is none.
QString defaultPrinterName();

// Prints a report on a CUPS queue by its name (the default printer when the
// name is empty), copies times. False with the reason when the queue does not
// exist or the job cannot be started; nothing is printed then.
bool printReport(const QvReport::Report &report, const QString &printerName, int copies = 1, QString *error = nullptr);

// Paints an already laid-out document on a prepared printer (also used for a
// printer the print dialog set up). The printer's page is set to the
// document's, from the paper's corner.
bool printDocument(const QvReport::Document &document, QPrinter &printer, int copies = 1, QString *error = nullptr);

} // namespace QvReportUi
