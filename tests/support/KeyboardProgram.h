#pragma once
// The on-screen keyboard a till names in its installation settings: an empty
// file is enough for the windows that only offer "Teclado" when it exists.

#include "core/secrets/InstallationSettings.h"

#include <QFile>

namespace qvtest {

inline bool installKeyboardProgram(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.close();
    qv::InstallationSettings settings = qv::InstallationSettings::load();
    settings.keyboardProgram = path;
    return settings.save();
}

} // namespace qvtest
