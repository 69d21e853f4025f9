// The tills of the document transaction's server tests. Over the program folder
// QVDESK_HOME names (data source 1 on the server), a till connects like the
// program does and saves notes through writeDocument, each of three lines of
// products 10, 11 and 12 whose descriptions carry the till's tag and the
// note's number, paid in cash.
//
//   checkout_till saves N TAG   saves N notes, prints "saved ID FOLIO" for each, exits 0
//   checkout_till fork          for each "till" line on its input forks a till that
//                               saves until it is killed, in the protocol of
//                               tests/support/ForkedTills.h ("done N" per note)

#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/modules/dm_styles.h"
#include "sales/checkout/DocumentTransaction.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace qv::checkout;
using qv::Currency;

DocumentInput note(const QString &tag, int n)
{
    DocumentInput in;
    in.kind = 0;
    in.client = 1;
    in.status = 1;
    in.pmtForm = 1;
    in.user = 1;
    in.paymentDate = QDate::currentDate();
    in.time = QTime::currentTime();
    in.notes = QStringLiteral("%1-%2").arg(tag).arg(n);
    for (int seq = 1; seq <= 3; ++seq) {
        DocumentLine l;
        l.seq = seq;
        l.idProd = 9 + seq;
        l.descShort = QStringLiteral("%1-%2-%3").arg(tag).arg(n).arg(seq);
        l.qty = 1;
        l.price = Currency::fromUnits(100);
        l.tax = Currency::fromUnits(16);
        l.precioReal = l.total = Currency::fromUnits(116);
        l.kit = seq == 3 ? std::vector<KitRow>{{13, 2, QStringLiteral("parte"), 0}} : std::vector<KitRow>{};
        in.lines.push_back(l);
    }
    in.sub = Currency::fromUnits(300);
    in.tax = Currency::fromUnits(48);
    in.total = Currency::fromUnits(348);
    in.tenders[Efectivo] = Currency::fromUnits(200);
    in.tenders[TarjetaDebito] = Currency::fromUnits(148);
    in.received = Currency::fromUnits(200);
    return in;
}

bool connect()
{
    dmStyles = new TdmStyles;
    dmData = new TdmData;
    dmDatalocal = new TdmDatalocal;
    dmdataPermisos = new TdmdataPermisos;
    dmDatalocal->FolioLockPollMs = 2;
    dmDatalocal->FolioLockMaxWaitMs = 60000;
    if (!dmData->conectar_BD(1))
        return false;
    dmData->FIdUser = 1;
    return true;
}

int saves(int count, const QString &tag)
{
    if (!connect()) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    for (int n = 1; n <= count; ++n) {
        const DocumentResult r = writeDocument(*dmData, note(tag, n));
        if (!r.ok()) {
            std::fprintf(stderr, "note %d: %s\n", n, qPrintable(r.error));
            return 2;
        }
        std::printf("saved %d %d\n", r.id, r.folio);
    }
    std::fflush(stdout);
    return 0;
}

[[noreturn]] void till(int round)
{
    if (!connect()) {
        std::fprintf(stderr, "no connection\n");
        _exit(1);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (int n = 1;; ++n) {
        const DocumentResult r = writeDocument(*dmData, note(QStringLiteral("K%1").arg(round), n));
        if (!r.ok()) {
            std::fprintf(stderr, "note %d: %s\n", n, qPrintable(r.error));
            _exit(2);
        }
        std::printf("done %d\n", n);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "saves") == 0)
        return saves(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc != 2 || std::strcmp(argv[1], "fork") != 0)
        return 64;
    char command[64];
    for (int round = 1; std::fgets(command, sizeof command, stdin); ++round) {
        if (std::strcmp(command, "till\n") != 0)
            continue;
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0)
            till(round);
        if (child < 0)
            return 1;
        std::printf("pid %d\n", int(child));
        std::fflush(stdout);
        int status = 0;
        waitpid(child, &status, 0);
        std::printf("ended %d\n", WIFSIGNALED(status) ? WTERMSIG(status) : -1);
        std::fflush(stdout);
    }
    return 0;
}
