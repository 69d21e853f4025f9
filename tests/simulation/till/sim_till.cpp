// A second till of the shop simulator, a process of its own over its copy of the
// program folder (data source 1 on the server). It opens what its save needs,
// prints "ready", waits until the file GO exists, then saves and prints
// "saved ID" or "refused MESSAGE". The simulator kills it at any point.
//
//   sim_till GO sell         a cash note of 2 units of product 10 at 100 + 16
//   sim_till GO edit DOC     the line editor of DOC loaded, then "&Finalizar"

#include "TillProgram.h"
#include "accounts/editing/DocumentLines.h"
#include "sales/checkout/DocumentTransaction.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace {

qv::checkout::DocumentInput cashNote()
{
    using qv::Currency;
    qv::checkout::DocumentInput in;
    in.kind = 0;
    in.client = 1;
    in.status = 1;
    in.pmtForm = 1;
    in.paymentMethod = 1;
    in.user = 1;
    qv::checkout::DocumentLine l;
    l.seq = 1;
    l.idProd = 10;
    l.code = QStringLiteral("C10");
    l.descShort = QStringLiteral("SENCILLO");
    l.qty = 2;
    l.price = Currency::fromUnits(100);
    l.tax = Currency::fromUnits(16);
    l.unitarioNeto = l.price;
    l.importeNeto = l.price * Currency::fromUnits(2);
    l.precioReal = l.price + l.tax;
    l.total = l.precioReal * Currency::fromUnits(2);
    l.claveIva = QStringLiteral("002");
    l.tasaCuotaIva = QStringLiteral("0.160000");
    l.factorIva = QStringLiteral("Tasa");
    in.lines.push_back(l);
    in.sub = l.importeNeto;
    in.tax = l.tax * Currency::fromUnits(2);
    in.total = l.total;
    in.tenders[qv::checkout::Efectivo] = in.total;
    in.received = in.total;
    in.notes = QStringLiteral("SEGUNDA CAJA");
    return in;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 64;
    if (!qvtest::till::connect())
        return 1;
    if (std::strcmp(argv[2], "sell") == 0) {
        const qv::checkout::DocumentInput in = cashNote();
        qvtest::till::readyThenWait(argv[1]);
        const qv::checkout::DocumentResult r = qv::checkout::writeDocument(*dmData, in);
        if (r.ok())
            std::printf("saved %d\n", r.id);
        else
            std::printf("refused\n");
    } else if (std::strcmp(argv[2], "edit") == 0 && argc == 4) {
        namespace ed = qv::acct::editing;
        const int doc = std::atoi(argv[3]);
        ed::Ledger ledger;
        ed::loadLines(*dmData, doc, ledger);
        qvtest::till::readyThenWait(argv[1]);
        const ed::SaveResult r = ed::saveDocument(*dmData, {doc, ed::Note, 1, QString()}, ledger);
        if (r.saved)
            std::printf("saved %d\n", doc);
        else
            std::printf("refused %s\n", qPrintable(r.error));
    } else {
        return 64;
    }
    std::fflush(stdout);
    return 0;
}
