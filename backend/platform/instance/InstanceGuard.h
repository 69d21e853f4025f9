#pragma once
// Single-instance guard: a lock file in the runtime folder named after the
// executable's file name, held for the life of the process. A renamed copy of the
// executable takes another lock, as a second program would.

#include <QLockFile>
#include <QString>
#include <memory>

namespace qv {

class InstanceGuard {
public:
    explicit InstanceGuard(const QString &executableFileName);
    // False when another process holds the lock or the lock cannot be made.
    bool acquired() const { return m_acquired; }
    static QString lockPath(const QString &executableFileName);

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_acquired = false;
};

} // namespace qv
