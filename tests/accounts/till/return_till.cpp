// A till of the return server tests. Over the program folder the test made (data
// source 1 on the server), it connects like the program does, loads the sale
// into its working tables as the return editor does, moves every unit of its
// lines to the returned list, waits until the file GO exists and saves the
// return as money back:
//
//   return_till GO SALE
//
// and prints "saved ID FOLIO", "taken MESSAGE" (another till returned from the
// sale first) or "refused MESSAGE".

#include "TillProgram.h"
#include "accounts/returns/ReturnSave.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 64;
    if (!qvtest::till::connect())
        return 1;
    namespace acct = qv::acct;
    const int saleId = std::atoi(argv[2]);
    acct::ReturnInput in;
    try {
        const auto sale = acct::returnSale(dmData->dbQXV2(), saleId);
        if (!sale)
            return 2;
        dmData->Load_parts(saleId);
        acct::clearReturned(dmData->dbLocal());
        for (const acct::SaleLine &l : acct::saleLines(dmData->dbLocal()))
            acct::moveToReturn(dmData->dbLocal(), l, l.qty, true);
        in = acct::returnInput(dmData->dbQXV2(), dmData->dbLocal(), *sale, 1, 1);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
    in.kind = acct::MoneyBack;
    in.note = QStringLiteral("devolución en caja");
    qvtest::till::readyThenWait(argv[1]);
    const acct::ReturnResult r = acct::saveReturn(*dmData, in);
    if (r.ok())
        std::printf("saved %d %d\n", r.id, r.folio);
    else
        std::printf("%s %s\n", r.taken ? "taken" : "refused", qPrintable(r.error));
    std::fflush(stdout);
    return 0;
}
