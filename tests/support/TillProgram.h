#pragma once
// The set-up every till program of the server tests shares. Over the program
// folder the test made (data source 1 on the server) a till connects as the
// program does, with its data modules, messages on its error output instead of
// a screen, and folio-lock waits short enough for a test; it then tells the test
// it is ready and waits until the test's go file exists, so that two tills act
// at the same moment.

#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/modules/dm_styles.h"
#include "core/seams/UiPort.h"

#include <QFile>
#include <QThread>
#include <cstdio>

namespace qvtest::till {

// The data modules, with messages on the error output and short folio-lock
// waits, not yet connected.
inline void createModules()
{
    qv::uiPort().message = [](const TMessageRequest &r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.msg));
        return int(mrOk);
    };
    dmStyles = new TdmStyles;
    dmData = new TdmData;
    dmDatalocal = new TdmDatalocal;
    dmdataPermisos = new TdmdataPermisos;
    dmDatalocal->FolioLockPollMs = 5;
    dmDatalocal->FolioLockMaxWaitMs = 60000;
}

// The data modules and the connection as the logged user 1; false after "no
// connection" on the error output.
inline bool connect()
{
    createModules();
    if (!dmData->conectar_BD(1)) {
        std::fprintf(stderr, "no connection\n");
        return false;
    }
    dmData->FIdUser = 1;
    return true;
}

// Prints "ready", then waits until the file `go` exists.
inline void readyThenWait(const char *go)
{
    std::printf("ready\n");
    std::fflush(stdout);
    const QString path = QString::fromLocal8Bit(go);
    while (!QFile::exists(path))
        QThread::msleep(2);
}

} // namespace qvtest::till
