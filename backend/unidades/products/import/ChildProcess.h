#pragma once
// Work on files from outside that a library could mishandle runs in a child
// process: whatever the library reads or writes out of bounds, it ends that
// process and never the program.

#include <QByteArray>
#include <QDataStream>

#include <functional>

namespace qv::products {

// Forks, runs `work` in the child and hands back what it wrote. False when the
// child died, ended other than by finishing `work`, or outlived `milliseconds`
// (it is then killed).
bool runInChild(const std::function<void(QDataStream &out)> &work, QByteArray &result, int milliseconds);

} // namespace qv::products
