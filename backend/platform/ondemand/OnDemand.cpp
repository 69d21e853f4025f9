/*
 * Opens a shared library, looks up its symbols and keeps the first failure as a message for the
 * user. Callers bind the whole table first and read error() afterwards.
 */
#include "OnDemand.h"

#include <QDebug>
#include <dlfcn.h>

namespace QvOnDemand {

Library::Library(const char *soname, const char *package, const char *use)
    : m_soname(soname), m_package(package), m_use(use)
{
    // RTLD_NOW makes unresolved functions fail here instead of at a later call. The handle is not
    // closed, so bound addresses outlive this object.
    m_handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        qWarning("%s", ::dlerror());
        m_error = QStringLiteral("No se encontró la biblioteca %1, que el programa necesita para %2. "
                                 "Instale el paquete %3 y vuelva a intentarlo.")
                      .arg(QLatin1String(soname), QLatin1String(use), QLatin1String(package));
    }
}

void *Library::symbol(const char *name)
{
    if (!m_handle)
        return nullptr;
    void *address = ::dlsym(m_handle, name);
    // Only the first missing symbol is named; later ones still come back null.
    if (!address && m_error.isEmpty())
        m_error = QStringLiteral("La biblioteca %1 instalada es demasiado antigua para %2 (le falta %3). "
                                 "Actualice el paquete %4 y vuelva a intentarlo.")
                      .arg(QLatin1String(m_soname), QLatin1String(m_use), QLatin1String(name),
                           QLatin1String(m_package));
    return address;
}

QString Library::error() const
{
    return m_error;
}

} // namespace QvOnDemand
