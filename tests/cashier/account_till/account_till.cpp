// A second cashier terminal for the account lock's server test. Over the
// program folder QVDESK_HOME names (data source 1 on the server, a working copy
// of its own) it answers one command per input line:
//   take ID     loads account ID at the till, answering yes when another
//               terminal holds it; prints "taken", "refused" or "missing"
//   charge ID   what the till does once the sale of account ID is saved (the
//               account removed); prints "charged"
//   release ID  lets the account go; prints "released"
// and exits 0 at the end of its input.

#include "cashier/till/Till.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/modules/dm_styles.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace tl = qv::till;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    dmStyles = new TdmStyles;
    dmData = new TdmData;
    dmDatalocal = new TdmDatalocal;
    dmdataPermisos = new TdmdataPermisos;
    if (!dmData->conectar_BD(1)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    dmData->FIdUser = 1;
    std::printf("ready\n");
    std::fflush(stdout);
    QTextStream in(stdin);
    for (QString line; in.readLineInto(&line);) {
        const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.size() != 2)
            continue;
        const int id = w[1].toInt();
        const char *answer = "?";
        if (w[0] == QLatin1String("take")) {
            const tl::OrderLock l = tl::takeOrderLock(id, [] { return true; });
            if (l == tl::OrderLock::Taken)
                tl::loadOrder(id);
            answer = l == tl::OrderLock::Taken ? "taken" : l == tl::OrderLock::Refused ? "refused" : "missing";
        } else if (w[0] == QLatin1String("charge")) {
            tl::recordCharge(id, QStringLiteral("CLIENTE"), QString());
            answer = "charged";
        } else if (w[0] == QLatin1String("release")) {
            tl::releaseOrder(id);
            answer = "released";
        }
        std::printf("%s\n", answer);
        std::fflush(stdout);
    }
    return 0;
}
