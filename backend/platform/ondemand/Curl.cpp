/*
 * Opens libcurl, fills its function table and runs the global initialisation, all inside the first
 * curlLibrary() call. The static local there makes threads that arrive meanwhile wait for the
 * finished result.
 */
#include "Curl.h"

#include "OnDemand.h"

namespace QvOnDemand {

namespace {

Loaded<Curl> load()
{
    Loaded<Curl> loaded;
    Library library("libcurl.so.4", "libcurl4", "conectarse por internet");
// Only the symbol gets the prefix: easy_init fills api.easy_init from "curl_easy_init".
#define QV_BIND(f) library.bind(loaded.api.f, "curl_" #f)
    QV_BIND(global_init);
    QV_BIND(easy_init);
    QV_BIND(easy_cleanup);
    QV_BIND(easy_reset);
    QV_BIND(easy_setopt);
    QV_BIND(easy_perform);
    QV_BIND(easy_getinfo);
    QV_BIND(easy_strerror);
    QV_BIND(slist_append);
    QV_BIND(slist_free_all);
    QV_BIND(mime_init);
    QV_BIND(mime_free);
    QV_BIND(mime_addpart);
    QV_BIND(mime_name);
    QV_BIND(mime_data);
    QV_BIND(mime_filedata);
    QV_BIND(mime_filename);
    QV_BIND(mime_type);
#undef QV_BIND
    // Taken before global_init is called: after a failed bind that pointer may be null, and the
    // non-empty error skips the call.
    loaded.error = library.error();
    // Once, before any handle exists: curl_global_init is not thread-safe.
    if (loaded.error.isEmpty() && loaded.api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        loaded.error = QStringLiteral("No se pudieron iniciar las conexiones por internet (libcurl.so.4). "
                                      "Reinicie el programa y vuelva a intentarlo.");
    return loaded;
}

} // namespace

const Curl *curlLibrary(QString *error)
{
    static const Loaded<Curl> loaded = load();
    return loaded.get(error);
}

} // namespace QvOnDemand
