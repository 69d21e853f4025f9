#pragma once
// A stamped invoice sent to a phone by WhatsApp through the cloud service
// (operation 25 at the general address).

#include <QString>
#include <optional>

class TdmData;

namespace qv::cloud {

// Posts the envelope, the phone and both files with the shared client IdHTTP_ext.
// The reply's text, or nullopt when the request failed (the failure is logged).
std::optional<QString> sendInvoiceWhatsApp(TdmData &dm, const QString &pdfPath, const QString &xmlPath,
                                           const QString &phone);

} // namespace qv::cloud
