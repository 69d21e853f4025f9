// The tills of the layaway delivery server tests. Over the program folder the
// test made (data source 1 on the server), a till connects like the program
// does and hands layaway goods over as pending deliveries:
//
//   layaway_till GO LAYAWAY   reads what LAYAWAY owes, waits until the file GO
//                             exists, hands all of it over and prints
//                             "saved NOTE_FOLIO EXIT_FOLIO" or "refused MESSAGE"
//   layaway_till fork LAYAWAY for each "till" line on its input forks a till
//                             that hands LAYAWAY's first line over one unit at
//                             a time until it is killed, in the protocol of
//                             tests/support/ForkedTills.h ("done N" per delivery)
//
// The goods are held in memory: the tills share the program folder's terminal file.

#include "TillProgram.h"
#include "accounts/layaway/Deliveries.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace lay = qv::acct::layaway;

// A pending delivery of the layaway's lines, each `each` units (0: all it owes).
lay::NoteInput delivery(int layaway, double each, bool firstOnly)
{
    lay::NoteInput in;
    in.layaway = layaway;
    in.client = 7;
    in.state = lay::Pendiente;
    in.pmtForm = 7;
    in.user = 1;
    in.paymentDate = in.delivery = QDate::currentDate();
    in.expires = QDate::currentDate().addDays(15);
    for (const lay::LayawayLine &l : lay::layawayLines(dmData->dbQXV2(), layaway)) {
        qv::acct::editing::WorkLine w;
        w.seq = int(in.lines.size()) + 1;
        w.idProd = l.idProd;
        w.idDoc = l.id;
        w.qty = each > 0 ? each : l.pending();
        w.descShort = l.desc;
        w.price = w.unitarioNeto = l.price;
        w.tax = l.tax;
        w.precioReal = l.price + l.tax;
        w.tasaCuotaIva = QStringLiteral("0.160000");
        qv::acct::editing::recomputeAmounts(w, dmData->FNO_DIGITS);
        in.lines.push_back(w);
        if (firstOnly)
            break;
    }
    return in;
}

[[noreturn]] void till(int layaway)
{
    if (!qvtest::till::connect())
        _exit(1);
    std::printf("ready\n");
    std::fflush(stdout);
    const lay::NoteInput in = delivery(layaway, 1, true);
    for (int n = 1;; ++n) {
        const lay::NoteResult r = lay::saveDelivery(*dmData, in);
        if (!r.ok()) {
            std::fprintf(stderr, "delivery %d: %s\n", n, qPrintable(r.error));
            _exit(2);
        }
        std::printf("done %d\n", n);
        std::fflush(stdout);
    }
}

int forked(int layaway)
{
    char command[64];
    while (std::fgets(command, sizeof command, stdin)) {
        if (std::strcmp(command, "till\n") != 0)
            continue;
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0)
            till(layaway);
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 64;
    if (std::strcmp(argv[1], "fork") == 0)
        return forked(std::atoi(argv[2]));
    if (!qvtest::till::connect())
        return 1;
    const lay::NoteInput in = delivery(std::atoi(argv[2]), 0, false);
    qvtest::till::readyThenWait(argv[1]);
    const lay::NoteResult r = lay::saveDelivery(*dmData, in);
    if (r.ok())
        std::printf("saved %d %d\n", r.noteFolio, r.exitFolio);
    else
        std::printf("refused %s\n", qPrintable(r.error));
    std::fflush(stdout);
    return 0;
}
