#pragma once

#include "report.h"

namespace QvReport {

// Encodes data as a symbol of the given kind ("code128", "code39", "ean13",
// "ean8", "upca", "qr"); nullptr with the reason when the data cannot be
// encoded in it (letters in an EAN, for instance).
std::shared_ptr<BarcodeShape> encodeBarcode(const QString &symbology, const QString &data, QString *error);

} // namespace QvReport
