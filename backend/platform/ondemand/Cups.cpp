/*
 * Binds the libcups functions on the first cupsLibrary() call and keeps the table, or the reason
 * it is absent, until the process ends.
 */
#include "Cups.h"

#include "OnDemand.h"

namespace QvOnDemand {

namespace {

Loaded<Cups> load()
{
    Loaded<Cups> loaded;
    Library library("libcups.so.2", "libcups2", "enviar datos directamente a la impresora");
// One name serves as field and as symbol, so each bound function needs its field in Cups.
#define QV_BIND(f) library.bind(loaded.api.f, #f)
    QV_BIND(cupsGetNamedDest);
    QV_BIND(cupsFreeDests);
    QV_BIND(cupsCreateJob);
    QV_BIND(cupsStartDocument);
    QV_BIND(cupsWriteRequestData);
    QV_BIND(cupsFinishDocument);
    QV_BIND(cupsCancelJob2);
    QV_BIND(cupsLastErrorString);
#undef QV_BIND
    loaded.error = library.error();
    return loaded;
}

} // namespace

const Cups *cupsLibrary(QString *error)
{
    static const Loaded<Cups> loaded = load();
    return loaded.get(error);
}

} // namespace QvOnDemand
