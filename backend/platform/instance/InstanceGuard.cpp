#include "InstanceGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv {

QString InstanceGuard::lockPath(const QString &executableFileName)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(QFileInfo(executableFileName).fileName() + QStringLiteral(".lock"));
}

InstanceGuard::InstanceGuard(const QString &executableFileName)
    : m_lock(std::make_unique<QLockFile>(lockPath(executableFileName)))
{
    m_lock->setStaleLockTime(0); // held for the whole run, never stale while its owner lives
    m_acquired = m_lock->tryLock(0);
}

} // namespace qv
