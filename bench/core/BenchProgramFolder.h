#pragma once
// The program folder the core benchmarks run in: a temporary home with the
// main and local databases made from the schema, as a fresh installation has.
// Dialogs go to the log, so a benchmark never waits on a message box.

#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/UiPort.h"
#include "core/db/DbSetup.h"
#include "core/seams/SpanishMessageDialog.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace qvbench {

// Makes the folders and databases below path and points the program at it;
// stops the run when a database cannot be made. With QV_BENCH_TEMPLATE naming a
// program folder of fresh databases (the smoke runs name the tests' template),
// the databases are copies of its own, made alike.
inline void prepareProgramFolder(const QString &path)
{
    for (const char *sub : {"binPTV/BD", "binPTV/tmp"})
        QDir().mkpath(path + "/" + sub);
    qputenv("QVDESK_HOME", path.toUtf8());
    const QString from = qEnvironmentVariable("QV_BENCH_TEMPLATE");
    if (!from.isEmpty()) {
        for (const char *f : {"/binPTV/BD/QXDATA.FDB", "/binPTV/BD/local.ABS"})
            if (!QFile::copy(from + QLatin1String(f), path + QLatin1String(f))
                || !QFile::setPermissions(path + QLatin1String(f), QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                qFatal("no template database %s%s", qPrintable(from), f);
    } else {
        QString error;
        if (!qv::createMainDatabase(path + "/binPTV/BD/QXDATA.FDB", &error)
            || !qv::createLocalDatabase(path + "/binPTV/BD/local.ABS", &error))
            qFatal("%s", qPrintable(error));
    }
    qv::uiPort().message = [](const TMessageRequest &r) {
        qWarning("%s", qPrintable(r.msg));
        return int(mrOk);
    };
}

// The main and local data modules over the prepared folder, connected to data source 1.
struct DataModules {
    DataModules()
    {
        dmData = new TdmData;
        dmDatalocal = new TdmDatalocal;
        if (!dmData->conectar_BD(1))
            qFatal("no connection");
    }
    ~DataModules()
    {
        delete dmDatalocal;
        dmDatalocal = nullptr;
        delete dmData;
        dmData = nullptr;
    }
    DataModules(const DataModules &) = delete;
    DataModules &operator=(const DataModules &) = delete;
};

} // namespace qvbench
