// qvinit FOLDER: lays out a program folder (binPTV and its subfolders) and creates
// the main and embedded databases from the schema files when they are absent.
// Used by `make run` for the demo folder and by the tests for their template.

#include "core/db/DbSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: qvinit FOLDER\n");
        return 2;
    }
    const QString root = QDir(args[1]).absolutePath();
    for (const char *sub : {"binPTV/BD", "binPTV/tmp", "binPTV/Logo", "binPTV/Tools"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));

    QString error;
    const QString main = root + QStringLiteral("/binPTV/BD/QXDATA.FDB");
    if (!QFileInfo::exists(main) && !qv::createMainDatabase(main, &error)) {
        std::fprintf(stderr, "main database: %s\n", qPrintable(error));
        return 1;
    }
    const QString local = root + QStringLiteral("/binPTV/BD/local.ABS");
    if (!QFileInfo::exists(local) && !qv::createLocalDatabase(local, &error)) {
        std::fprintf(stderr, "terminal database: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
