// A till of the two-tills test: the program's wiring over the program folder the
// test made (data source 1 on the server), the login window answered with the
// cashier's name and password typed as keys, then its actions in order, each
// printing one line:
//
//   park PRODUCT QTY    an order on hold of the product, left for later: "parked ID"
//   go FILE             "ready", then waits until FILE exists
//   sell PRODUCT QTY    a counter note paid in cash: "sold DOC FOLIO"
//   charge ID           the parked order charged at the till: "charged DOC FOLIO"
//
// A refused write prints "refused MESSAGE" and the till goes on.
//
//   program_till USER PASSWORD ACTION ARG... [ACTION ARG...]

#include "TillProgram.h"
#include "app/ProgramWiring.h"
#include "core/session/frm_login.h"
#include "cashier/accounts/AccountCharge.h"
#include "core/db/Query.h"
#include "sales/checkout/DocumentTransaction.h"
#include "sales/parking/ChargeAccount.h"
#include "sales/parking/ParkedRecords.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {

using qv::Currency;

Currency price(int product)
{
    return Currency::fromDouble(qv::scalar(dmData->dbQXV2(),
                                           QStringLiteral("select price from products_prices where id_product = ? "
                                                          "and is_main = 1"),
                                           {product})
                                    .toDouble());
}

int client()
{
    const auto c = qv::accounts::chargeClient(dmData->dbQXV2(), 0);
    return c ? c->id : 0;
}

void refused(const QString &why)
{
    std::printf("refused %s\n", qPrintable(why));
}

void park(int product, double qty)
{
    const Currency p = price(product), total = p * Currency::fromDouble(qty);
    dmData->ClearTempParts();
    qv::run(dmData->dbLocal(),
            QStringLiteral("insert into parts (seq, id, id_prod, qty, desc_short, is_kit, price, tax, precio_real, total, "
                           "unitario_neto, importe_neto, tasa_cuota_iva, clv_iva, factor_iva, f_virtual, clv_producto, "
                           "clv_unidad, id_moneda) values (1, 1, ?, ?, (select 'LINEA'), 0, ?, 0, ?, ?, ?, ?, "
                           "'0.000000', '002', 'Tasa', 0, '01010101', 'H87', 1)"),
            {product, qty, p.toSql(), p.toSql(), total.toSql(), p.toSql(), total.toSql()});
    qv::parking::ParkRequest r;
    r.idCliente = client();
    r.idUser = dmData->FIdUser;
    r.name = QStringLiteral("PEDIDO EN ESPERA");
    r.date = r.today = r.dateE = QDate::currentDate();
    r.timeE = QTime::currentTime();
    const qv::parking::ParkResult out =
        qv::parking::park(dmData->dbQXV2(), r, qv::parking::readWorkingCopy(dmData->dbLocal()));
    dmData->ClearTempParts();
    if (out.idEspera > 0)
        std::printf("parked %d\n", out.idEspera);
    else
        refused(out.error);
}

void sell(int product, double qty)
{
    namespace co = qv::checkout;
    const Currency p = price(product), total = p * Currency::fromDouble(qty);
    co::DocumentInput in;
    in.kind = 0;
    in.client = client();
    in.status = 1;
    in.user = dmData->FIdUser;
    in.total = in.sub = total;
    in.paymentDate = QDate::currentDate();
    in.time = QTime::currentTime();
    co::DocumentLine l;
    l.seq = 1;
    l.idProd = product;
    l.qty = qty;
    l.price = l.unitarioNeto = l.precioReal = p;
    l.total = l.importeNeto = total;
    l.descShort = QStringLiteral("LINEA");
    l.claveIva = QStringLiteral("002");
    l.tasaCuotaIva = QStringLiteral("0.000000");
    l.factorIva = QStringLiteral("Tasa");
    in.lines.push_back(l);
    in.tenders[co::Efectivo] = total;
    in.received = total;
    const co::DocumentResult r = co::writeDocument(*dmData, in);
    if (r.ok())
        std::printf("sold %d %d\n", r.id, r.folio);
    else
        refused(r.error);
}

// As the cashier's "Cobrar" does: the order copied into the working copy under
// its edit lock, charged in cash from there, the copy emptied again.
void charge(int idEspera)
{
    namespace ac = qv::accounts;
    const ac::Opening opened = ac::openAccountCopy(idEspera);
    if (opened != ac::Opening::Opened) {
        refused(QString::fromUtf8(opened == ac::Opening::Busy ? ac::EnEdicion : ac::NoExisteCuenta));
        return;
    }
    qv::parking::AccountCharge c;
    c.idEspera = idEspera;
    c.client = client();
    c.total = c.sub = Currency::fromDouble(
        qv::scalar(dmData->dbLocal(), QStringLiteral("select coalesce(sum(total), 0) from parts")).toDouble());
    c.cuenta = QStringLiteral("PEDIDO EN ESPERA");
    c.tenders[qv::checkout::Efectivo] = c.received = c.total;
    const qv::parking::NoteResult r = qv::parking::writeAccountNote(*dmData, c);
    ac::closeAccountCopy(idEspera);
    if (r.ok())
        std::printf("charged %d %d\n", r.idDoc, r.folio);
    else
        refused(r.error);
}

// The login as start-up shows it: the name (unless remembered), Tab, the
// password, Enter, into whatever has the focus.
bool login(const QString &user, const QString &password)
{
    qvtest::till::createModules();
    Tfrmpassword window;
    QTimer::singleShot(50, &window, [&] {
        const auto focused = [&] { return window.focusWidget() ? window.focusWidget() : &window; };
        auto *box = qobject_cast<QLineEdit *>(focused());
        if (!box || box->text() != user)
            QTest::keyClicks(focused(), user);
        QTest::keyClick(focused(), Qt::Key_Tab);
        QTest::keyClicks(focused(), password);
        QTest::keyClick(focused(), Qt::Key_Return);
        if (window.isVisible())
            window.reject();
    });
    return window.exec() == QDialog::Accepted && dmData->FIdUser > 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::app::installProgramWiring();
    if (argc < 3)
        return 64;
    if (!login(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "no login\n");
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const char *a = argv[i];
        const bool two = i + 2 < argc;
        try {
            if (std::strcmp(a, "go") == 0 && i + 1 < argc) {
                qvtest::till::readyThenWait(argv[++i]);
            } else if (std::strcmp(a, "park") == 0 && two) {
                park(std::atoi(argv[i + 1]), std::atof(argv[i + 2]));
                i += 2;
            } else if (std::strcmp(a, "sell") == 0 && two) {
                sell(std::atoi(argv[i + 1]), std::atof(argv[i + 2]));
                i += 2;
            } else if (std::strcmp(a, "charge") == 0 && i + 1 < argc) {
                charge(std::atoi(argv[++i]));
            } else {
                return 64;
            }
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 3;
        }
        std::fflush(stdout);
    }
    return 0;
}
