// qvinit [--bare] FOLDER [PROGRAM]: lays out a program folder (binPTV and its
// subfolders), creates the main and embedded databases from the schema files when
// they are absent and puts the copy of the program that the server's backup zips
// into binPTV/versionSoft (PROGRAM, by default the qvdesk beside this tool; skipped
// when that is not built). Used by `make run` for the demo folder (a shop that can
// sell at once) and, with --bare (the seed rows only), by the tests for their template.

#include "core/db/DbSetup.h"
#include "core/firstrun/WizardSteps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    const bool bare = args.removeAll(QStringLiteral("--bare")) > 0;
    if (args.size() != 1 && args.size() != 2) {
        std::fprintf(stderr, "usage: qvinit [--bare] FOLDER [PROGRAM]\n");
        return 2;
    }
    const QString root = QDir(args[0]).absolutePath();
    for (const char *sub : {"binPTV/BD", "binPTV/tmp", "binPTV/Logo", "binPTV/Tools"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));

    QString error;
    const QString main = root + QStringLiteral("/binPTV/BD/QXDATA.FDB");
    if (!QFileInfo::exists(main) && !qv::createMainDatabase(main, &error, {},
                                                                bare ? qv::StarterRows::Bare : qv::StarterRows::Shop)) {
        std::fprintf(stderr, "main database: %s\n", qPrintable(error));
        return 1;
    }
    const QString local = root + QStringLiteral("/binPTV/BD/local.ABS");
    if (!QFileInfo::exists(local) && !qv::createLocalDatabase(local, &error)) {
        std::fprintf(stderr, "terminal database: %s\n", qPrintable(error));
        return 1;
    }
    const QString program = args.size() == 2 ? QFileInfo(args[1]).absoluteFilePath()
                                             : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qvdesk"));
    if ((args.size() == 2 || QFileInfo::exists(program)) && !qv::wizard::layOutProgramCopy(root, program, &error)) {
        std::fprintf(stderr, "program copy: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
