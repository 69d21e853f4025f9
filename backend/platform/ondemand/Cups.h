#pragma once
// libcups, opened on the first raw print job of the process (see OnDemand.h).

#include <QString>
#include <cups/cups.h>

namespace QvOnDemand {

// The functions of libcups the program calls.
struct Cups {
    decltype(&::cupsGetNamedDest) cupsGetNamedDest;
    decltype(&::cupsFreeDests) cupsFreeDests;
    decltype(&::cupsCreateJob) cupsCreateJob;
    decltype(&::cupsStartDocument) cupsStartDocument;
    decltype(&::cupsWriteRequestData) cupsWriteRequestData;
    decltype(&::cupsFinishDocument) cupsFinishDocument;
    decltype(&::cupsCancelJob2) cupsCancelJob2;
    decltype(&::cupsLastErrorString) cupsLastErrorString;
};

// libcups loaded once per process; nullptr, with what to tell the user in `error`,
// when it is missing.
const Cups *cupsLibrary(QString *error = nullptr);

} // namespace QvOnDemand
