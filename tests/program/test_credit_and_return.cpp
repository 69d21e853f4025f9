// A client's account over a day: a sale on credit at the till, a part payment
// and the rest from the list of sales documents, one line returned for a
// balance in favour, and that balance spent in the client's next sale.

#include "journey_helpers2.h"
#include "number_boxes.h"

#include "accounts/clients/frm_ClientAdmin.h"
#include "accounts/payments/frm_credpayment.h"
#include "accounts/returns/frm_EditorReturn.h"
#include "accounts/returns/frm_dialogreturn.h"
#include "cashier/checkout/frm_formapagocajero.h"
#include "cashier/till/frm_ModuloCaja.h"
#include "core/money/Currency.h"
#include "core/settings/frm_config_general.h"
#include "main/documents/frm_filter_docs.h"
#include "sales/balances/frm_Editorsaldos.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

using namespace qvtest::shop;
using qv::Currency;

namespace {

class CreditAndReturn : public ShopDay {
protected:
    void addProduct(int id, const char *code, const char *desc, double price)
    {
        addShelfProduct(id, QString::fromUtf8(code), QString::fromUtf8(code), QString::fromUtf8(desc), price);
    }
    static Currency money(const QString &sql, const QVariantList &values = {})
    {
        return Currency::fromVariant(qvtest::mainValue(sql, values));
    }
    // The lines of the tickets printed since `from`, each with single blanks.
    static QStringList linesFrom(const PrintedTickets &tickets, int from)
    {
        QStringList lines;
        for (const QString &l : tickets.textFrom(from).split(QLatin1Char('\n')))
            if (!l.trimmed().isEmpty())
                lines << l.simplified();
        return lines;
    }
    // "Clientes" at the till: the client found by name (F3, the name, Enter) and chosen with F4.
    static void pickClient(TfrmModuloCaja *till, const QString &name)
    {
        whenOpen<TfrmClientAdmin>([name](TfrmClientAdmin *) {
            pressKey(Qt::Key_F3);
            typeText(name);
            pressKey(Qt::Key_Return);
            pressKey(Qt::Key_F4);
        });
        clickOn(till, "cmdCliente");
    }
    // A sale at the till: the client, the codes scanned, then `charge` on the screen.
    void sellAtTheTill(const QString &client, const QStringList &codes, std::function<void(TfrmModuloCaja *)> charge)
    {
        whenOpen<TfrmModuloCaja>([=, this](TfrmModuloCaja *till) {
            pickClient(till, client);
            EXPECT_EQ(till->lbCliente->text(), client);
            for (const QString &code : codes) {
                typeText(code);
                pressKey(Qt::Key_Return);
            }
            EXPECT_EQ(till->partsModel->rowCount(), codes.size()) << qPrintable(said(*messages));
            charge(till);
            EXPECT_EQ(till->partsModel->rowCount(), 0) << qPrintable(said(*messages));
            pressKey(Qt::Key_Escape);
        });
        mainWindow->action(QStringLiteral("cmdCajero"))->trigger();
    }
    void showTab(const char *name) { clickTab(mainWindow->findChild<QTabWidget *>(QStringLiteral("dxRibbon")), name); }
    // "Configuración general": the sales area's module ("Módulo  de punto de venta") switched on and saved.
    void switchOnTheSalesArea()
    {
        bool saved = false;
        whenOpen<TfrmConfigG>([&](TfrmConfigG *config) {
            clickTab(config->findChild<QTabWidget *>(QStringLiteral("cxPageControl1")), "pcModulos");
            auto *box = config->findChild<QCheckBox *>(QStringLiteral("chModuloVentas"));
            ASSERT_TRUE(box);
            if (!box->isChecked())
                clickOn(config, "chModuloVentas");
            EXPECT_TRUE(box->isChecked());
            clickOn(config, "cmdGuardar");
            saved = true;
        });
        showTab("tabConfiguraciones");
        mainWindow->action(QStringLiteral("cmdConfigG"))->trigger();
        ASSERT_TRUE(saved);
    }
    // "Agregar Pago" on the focused document; `amount` typed over the balance unless empty,
    // after the typed number table when `everyNumber`.
    void pay(const QString &amount, bool everyNumber = false)
    {
        bool paid = false;
        whenOpen<TfrmCredpayment>([&](TfrmCredpayment *w) {
            if (!amount.isEmpty()) {
                clickOn(w, "chSaldar");
                if (everyNumber)
                    qvtest::numbers::typeTable(w, "TfrmCredpayment");
                QTest::mouseClick(w->edMonto, Qt::LeftButton);
                w->edMonto->setFocus();
                pressKey(Qt::Key_A, Qt::ControlModifier);
                typeText(amount);
            }
            clickOn(w, "cmdOk");
            paid = true;
        });
        mainWindow->action(QStringLiteral("cmdAddpago"))->trigger();
        ASSERT_TRUE(paid);
    }
};

} // namespace

// María buys a blender and a glass on credit ($150). She pays $100, later the
// other $50, and brings the glass back: the $50 stay as a balance in favour,
// the glass goes back to stock. In her next sale (a blender, $100) the balance
// pays half and she pays the other $50 in cash.
TEST_F(CreditAndReturn, CreditSalePaymentsReturnAndTheBalanceSpent)
{
    openShop();
    addProduct(700, "750300", "LICUADORA", 100);
    addProduct(701, "750301", "VASO", 50);
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into cat_clients (id, name) values (20, 'MARIA LOPEZ')"));
    PrintedTickets tickets(QStringLiteral("credito"));

    // The sale on credit: "Crédito" ticked, F6; no tenders are asked.
    sellAtTheTill(QStringLiteral("MARIA LOPEZ"), {QStringLiteral("750300"), QStringLiteral("750301")},
                  [](TfrmModuloCaja *till) {
                      clickOn(till, "chCredito");
                      pressKey(Qt::Key_F6);
                  });
    ASSERT_EQ(qvtest::mainValue("select count(*) from documents").toInt(), 1) << qPrintable(said(*messages));
    const int sale = qvtest::mainValue("select id from documents").toInt();
    const QString folio = qvtest::mainValue("select doc_no from documents").toString();
    EXPECT_EQ(qvtest::mainValue("select id_client from documents").toInt(), 20);
    EXPECT_EQ(money("select amount_saldo from documents"), Currency::fromUnits(150));
    EXPECT_EQ(qvtest::mainValue("select id_status from documents").toInt(), 0);
    const QStringList creditTicket = linesFrom(tickets, 0);
    EXPECT_TRUE(creditTicket.contains(QStringLiteral("VENTA A CRÉDITO"))) << qPrintable(creditTicket.join('\n'));
    EXPECT_TRUE(creditTicket.contains(QStringLiteral("Saldo: $150.00"))) << qPrintable(creditTicket.join('\n'));

    // The list of sales documents (its module switched on first): the note, "Agregar Pago"
    // with $100, then again to settle it.
    switchOnTheSalesArea();
    showTab("tabDocumentos");
    // "Filtrar" with "Fechas del" ticked: today's documents.
    ASSERT_TRUE(filterToday(mainWindow.get()));
    auto *docs = mainWindow->findChild<QTableView *>(QStringLiteral("tvDocs"));
    clickRow(docs, QStringLiteral("Folio"), folio);
    int printed = int(tickets.files.size());
    pay(QStringLiteral("100"), true);
    // The receipt of the part payment: the balance it left, the amount in words, the shop's address.
    const QStringList receipt = linesFrom(tickets, printed);
    for (const char *line : {"Estado: Con saldo pendiente", "Saldo anterior: $150.00", "Abono: $100.00",
                             "Saldo actual: $50.00", "(SON CIEN PESOS 00/100 M.N.)"})
        EXPECT_TRUE(receipt.contains(QString::fromUtf8(line))) << line << "\n" << qPrintable(receipt.join('\n'));
    for (const QString &l : receipt)
        EXPECT_FALSE(l.contains(QStringLiteral("Col. ,")) || l.startsWith(QLatin1Char(','))) << qPrintable(l);
    EXPECT_EQ(money("select amount_saldo from documents where id = ?", {sale}), Currency::fromUnits(50));
    EXPECT_EQ(money("select amount_payment from documents where id = ?", {sale}), Currency::fromUnits(100));
    EXPECT_EQ(qvtest::mainValue("select id_status from documents where id = ?", {sale}).toInt(), 0);
    clickRow(docs, QStringLiteral("Folio"), folio);
    printed = int(tickets.files.size());
    pay(QString());
    const QStringList settled = linesFrom(tickets, printed);
    EXPECT_TRUE(settled.contains(QStringLiteral("Estado: Pagado"))) << qPrintable(settled.join('\n'));
    EXPECT_TRUE(settled.contains(QStringLiteral("Saldo actual: $0.00"))) << qPrintable(settled.join('\n'));
    EXPECT_EQ(money("select amount_saldo from documents where id = ?", {sale}), Currency());
    EXPECT_EQ(qvtest::mainValue("select id_status from documents where id = ?", {sale}).toInt(), 1);
    EXPECT_EQ(qvtest::mainValue("select count(*) from documents_cred_payment where id_doc = ? and st_pago = 1",
                                {sale})
                  .toInt(),
              2);
    EXPECT_EQ(money("select sum(monto) from documents_cred_payment where id_doc = ?", {sale}),
              Currency::fromUnits(150));

    // "Devolución": the glass moved to the returned lines, a note, "&Ok", a balance in favour.
    clickRow(docs, QStringLiteral("Folio"), folio);
    bool returned = false;
    whenOpen<TfrmEditorReturn>([&](TfrmEditorReturn *editor) {
        qvtest::numbers::typeTable(editor, "TfrmEditorReturn");
        clickRow(editor->tvParts, QStringLiteral("Descripción"), QStringLiteral("VASO"));
        // The quantity to return is typed the number table too, and left at the 1 it ends with.
        onModalOver(editor, [](QWidget *quantity) {
            QApplication::setActiveWindow(quantity);
            qvtest::numbers::typeTable(quantity, "TfrmQtyreturn");
            for (auto *b : quantity->findChildren<QPushButton *>())
                if (b->text() == QLatin1String("&Aceptar"))
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        clickOn(editor, "cmdSelect");
        QTest::mouseClick(editor->edNotas, Qt::LeftButton);
        editor->edNotas->setFocus();
        typeText(QStringLiteral("No le quedo"));
        whenOpen<Tfrmdialogreturn>([&](Tfrmdialogreturn *options) {
            clickOn(options, "cmdSaldofavor");
            returned = true;
        });
        clickOn(editor, "cmdOk");
    });
    printed = int(tickets.files.size());
    mainWindow->action(QStringLiteral("lblDocRet"))->trigger();
    ASSERT_TRUE(returned) << qPrintable(said(*messages));
    // The return ticket: the glass at its unit price, the total in words.
    const QStringList returnTicket = linesFrom(tickets, printed);
    EXPECT_TRUE(returnTicket.contains(QStringLiteral("DEVOLUCIÓN"))) << qPrintable(returnTicket.join('\n'));
    EXPECT_TRUE(returnTicket.contains(QStringLiteral("1 VASO 50.00 50.00"))) << qPrintable(returnTicket.join('\n'));
    EXPECT_TRUE(returnTicket.contains(QStringLiteral("(SON CINCUENTA PESOS 00/100 M.N.)")))
        << qPrintable(returnTicket.join('\n'));
    EXPECT_TRUE(messages->saw(QStringLiteral("Operación finalizada con éxito."))) << qPrintable(said(*messages));
    EXPECT_EQ(qvtest::mainValue("select count(*) from documents where id_class = 6 and id_rel_return = ?", {sale})
                  .toInt(),
              1);
    EXPECT_EQ(qvtest::mainValue("select count(*) from saldos where id_cliente = 20 and id_tipo = 1 and f_aplicate = 0 "
                                "and monto = 50")
                  .toInt(),
              1);
    EXPECT_EQ(qvtest::mainValue("select inv_qty from products where id = 701").toDouble(), 10.0);
    EXPECT_EQ(qvtest::mainValue("select inv_qty from products where id = 700").toDouble(), 9.0);

    // The next sale: F6 offers the balance, ticked in "Usar" and kept; $50 more in cash.
    const int before = qvtest::mainValue("select max(id) from documents").toInt();
    bool charged = false;
    sellAtTheTill(QStringLiteral("MARIA LOPEZ"), {QStringLiteral("750300")}, [&](TfrmModuloCaja *) {
        whenOpen<TfrmEditorsaldos>([&](TfrmEditorsaldos *balances) {
            auto *grid = balances->findChild<QTableView *>(QStringLiteral("gridVenta"));
            ASSERT_TRUE(grid);
            ASSERT_EQ(grid->model()->rowCount(), 1);
            const QModelIndex use = grid->model()->index(0, grid->model()->columnCount() - 1);
            // The row clicked, "Usar" reached with the arrow keys and ticked with the space bar.
            const QModelIndex date = grid->model()->index(0, 0);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(date).center());
            for (int column = 0; column < 3; ++column)
                QTest::keyClick(grid, Qt::Key_Right);
            EXPECT_EQ(grid->currentIndex().column(), use.column());
            // Offscreen the first press of the space bar on the box is lost; the next one ticks it.
            for (int press = 0; press < 2 && use.data(Qt::CheckStateRole).toInt() != int(Qt::Checked); ++press) {
                QTest::keyClick(grid, Qt::Key_Space);
                QTest::qWait(20);
            }
            EXPECT_EQ(use.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
            whenOpen<Tfrmformapagocajero>([&](Tfrmformapagocajero *) {
                typeText(QStringLiteral("50"));
                pressKey(Qt::Key_Return);
                charged = true;
            });
            clickOn(balances, "cmdOk");
        });
        pressKey(Qt::Key_F6);
    });
    ASSERT_TRUE(charged) << qPrintable(said(*messages));
    const int next = qvtest::mainValue("select max(id) from documents where id_class in (0, 1)").toInt();
    ASSERT_GT(next, before);
    EXPECT_EQ(money("select amount_total from documents where id = ?", {next}), Currency::fromUnits(100));
    EXPECT_EQ(qvtest::mainValue("select id_client from documents where id = ?", {next}).toInt(), 20);
    EXPECT_EQ(money("select sum(monto) from documents_cred_payment where id_doc = ? and id_formapago = 0", {next}),
              Currency::fromUnits(50));
    EXPECT_EQ(qvtest::mainValue("select count(*) from saldos where id_cliente = 20 and id_tipo = 1 and f_aplicate = 1")
                  .toInt(),
              1);
    EXPECT_EQ(qvtest::mainValue("select count(*) from saldos where id_cliente = 20 and f_aplicate = 0 and monto > 0")
                  .toInt(),
              0);
    EXPECT_EQ(qvtest::mainValue("select inv_qty from products where id = 700").toDouble(), 8.0);
}
