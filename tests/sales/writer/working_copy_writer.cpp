// The tills of the working-copy kill test. The program starts once and, for
// each line "till" read on its standard input, forks a till: a child that opens
// the terminal's file of the program folder QVDESK_HOME names through the data
// module and adds lines to the sale's working copy through its script runner,
// one batch per line (the line, its two tax rows and one component), numbered
// on from the highest line there. The child prints "ready" once the file is
// open and "done" with each line's number once its batch is committed, and runs
// until it is killed; the program prints "pid N" for it and "ended" with the
// signal once it is gone (the protocol of tests/support/ForkedTills.h).

#include "core/modules/dm_data.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

qv::SqlScript line(int seq)
{
    return {{QStringLiteral("insert into parts (seq, id, id_prod, qty, desc_short, price, tax, total) "
                            "values (?, ?, 1, 1, 'linea', 100, 25.28, 125.28)"),
             {seq, seq}},
            {QStringLiteral("insert into parts_impuestos (id, id_parts, importe, impuesto, base, order_) "
                            "values (?, ?, 8, '003', 100, 1)"),
             {2 * seq - 1, seq}},
            {QStringLiteral("insert into parts_impuestos (id, id_parts, importe, impuesto, base, order_) "
                            "values (?, ?, 17.28, '002', 108, 0)"),
             {2 * seq, seq}},
            {QStringLiteral("insert into parts_parts (id, seq, qty, tipo, desc_, id_producto) "
                            "values (?, ?, 2, 0, 'parte', 2)"),
             {seq, seq}}};
}

[[noreturn]] void till()
{
    TdmData dm;
    QSqlQuery q(dm.dbLocal());
    if (!q.exec(QStringLiteral("select coalesce(max(seq), 0) from parts")) || !q.next()) {
        std::fprintf(stderr, "cannot read the working copy\n");
        _exit(1);
    }
    int seq = q.value(0).toInt();
    q.finish();
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        ++seq;
        if (!dm.executeScriptLocal(line(seq))) {
            std::fprintf(stderr, "line %d: %s\n", seq, qPrintable(dm.lastScriptError()));
            _exit(2);
        }
        std::printf("done %d\n", seq);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The driver is loaded here once, so that a forked till starts on its own work.
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("warm"));
    QSqlDatabase::removeDatabase(QStringLiteral("warm"));
    char command[64];
    while (std::fgets(command, sizeof command, stdin)) {
        if (std::strcmp(command, "till\n") != 0)
            continue;
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0)
            till();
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
