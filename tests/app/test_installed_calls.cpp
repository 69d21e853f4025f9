// Each upward call as qvdesk installs it, made as its caller makes it: the
// window that opens is the one its caller expects (object name and caption),
// and what the user chooses there comes back to the caller (a value set, a
// row written). A call wired to another window, or a value read from the
// wrong box, fails here although it is not empty.

#include "../core/ui/test_frm_helpers.h"
#include "../sales/ui/sale_dialog_helpers.h"
#include "TestDb.h"
#include "TestEnv.h"
#include "app/ProgramWiring.h"
#include "cashier/seams/CashierSeams.h"
#include "accounts/creditnote/frm_editorNotecredito.h"
#include "accounts/payments/frm_credpayment.h"
#include "cloud/board/frm_adminpedidos.h"
#include "cloud/seams/CloudSeams.h"
#include "main/seams/MainSeams.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "sales/checkout/Finish.h"
#include "sales/editor/ui/LineDialogsUi.h"
#include "sales/editor/frm_document_editor.h"
#include "sales/seams/SalesSeams.h"
#include "sales/workingcopy/LineDialogs.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using qvtest::execMain;
using qvtest::mainValue;

namespace {

// A call, the window its caller must meet, what the user does there, and the
// caller's side: it makes the call and says whether the user's choice came back.
struct Call {
    const char *name;
    const char *window;  // object name
    const char *caption; // window title
    std::function<void(QWidget *)> choose;
    std::function<::testing::AssertionResult()> call;
};

QAbstractButton *buttonIn(QWidget *w, const char *name)
{
    auto *b = w->findChild<QAbstractButton *>(QLatin1String(name));
    EXPECT_NE(b, nullptr) << name << " in " << qPrintable(w->objectName());
    return b;
}

void clickIn(QWidget *w, const char *name)
{
    // A check box takes the click on its box, not on the middle of its text.
    if (QAbstractButton *b = buttonIn(w, name))
        QTest::mouseClick(b, Qt::LeftButton, {}, qobject_cast<QCheckBox *>(b) ? QPoint(6, b->height() / 2) : b->rect().center());
}

// Replaces what a box holds with `text`, typed as the user does.
void retype(QWidget *w, const char *name, const QString &text)
{
    auto *box = w->findChild<QWidget *>(QLatin1String(name));
    ASSERT_NE(box, nullptr) << name;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// The row of a list with that text, ticked with the space bar as the user ticks it.
void tick(QWidget *w, const char *list, const QString &text)
{
    auto *l = w->findChild<QListWidget *>(QLatin1String(list));
    ASSERT_NE(l, nullptr) << list;
    const auto found = l->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << qPrintable(text);
    l->setFocus();
    l->setCurrentItem(found.first());
    QTest::keyClick(l->viewport(), Qt::Key_Space);
    ASSERT_EQ(found.first()->checkState(), Qt::Checked) << qPrintable(text);
}

::testing::AssertionResult came(bool ok, const QString &what)
{
    return ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << qPrintable(what);
}

class InstalledCalls : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        connectMain();
        qv::app::installProgramWiring();
        // The line editor's windows are the sales editor's own, installed with it.
        qv::sales::installLineDialogs();
    }
    // Makes the call with the window answered as `c` says; the window met is checked first.
    void run(const Call &c)
    {
        SCOPED_TRACE(c.name);
        QString name, caption;
        QPointer<QWidget> met;
        qvtest::answerNextModal([&name, &caption, &met, choose = c.choose](QWidget *w) {
            met = w;
            name = w->objectName();
            caption = w->windowTitle();
            choose(w);
            // A choice that did not close the window leaves it, not the test, waiting.
            if (w->isVisible())
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
        });
        // A window opened beyond the one answered (a message, a second picker)
        // is named and closed, so a miswired call fails instead of waiting.
        QStringList strays;
        QTimer stray;
        QObject::connect(&stray, &QTimer::timeout, [&] {
            QWidget *m = met ? QApplication::activeModalWidget() : nullptr;
            if (!m || m == met)
                return;
            strays << m->objectName() + QLatin1Char(' ') + m->windowTitle();
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
        });
        stray.start(100);
        const ::testing::AssertionResult reached = c.call();
        stray.stop();
        EXPECT_EQ(name, QLatin1String(c.window));
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_TRUE(reached);
        EXPECT_TRUE(strays.isEmpty()) << qPrintable(strays.join(QStringLiteral(", ")));
    }
};

} // namespace

// The pickers and editors the sale screens open for a value: each hands back
// what was chosen in it, into the caller's own variables.
TEST_F(InstalledCalls, PickersHandBackWhatTheUserChose)
{
    execMain("insert into cat_choferes (id, name) values (3, 'Beto Ruiz')");
    execMain("insert into cat_ingredientes (id, name) values (1, 'Cebolla')");
    execMain("insert into cat_ingredientes (id, name) values (2, 'Cilantro')");
    execMain("insert into cat_cats (id, name) values (5, 'Bebidas')");
    execMain("insert into products (id, code, desc_short, id_cat, inv_qty, b_activate) values (51, 'P51', 'Horchata', 5, 9, 1)");
    execMain("insert into products (id, code, desc_short, id_cat, inv_qty, b_activate) values (52, 'P52', 'Jamaica', 5, 9, 1)");
    execMain("insert into cat_clients (id, name) values (21, 'Lucía Peña')");
    // The SAT's product keys may already hold rows: these two are told apart by the search.
    execMain("insert into sat_cat_clvprod (id, desc_, str_clave, id_clase) values (990001, 'Horchata zz prueba', '50202301', 1)");
    execMain("insert into sat_cat_clvprod (id, desc_, str_clave, id_clase) values (990002, 'Jamaica zz prueba', '50202302', 1)");
    const qv::SalesSeams &sales = qv::salesSeams();
    const auto &parts = qv::sales::lineDialogs().parts;
    const Call calls[] = {
        {"sales.askDeletionReason", "frmmotivocancelregtmp", "Motivo eliminación",
         [](QWidget *w) {
             clickIn(w, "chOtro");
             retype(w, "edMotivo", QStringLiteral("Se cayo al piso"));
             clickIn(w, "cmdGuardar");
         },
         [&] {
             QString reason;
             const bool ok = sales.askDeletionReason(nullptr, reason);
             return came(ok && reason == QStringLiteral("Se cayo al piso"), QStringLiteral("reason: ") + reason);
         }},
        {"sales.editKitPartQuantity", "frmeditorpartskits", "Editar partes del kit",
         [](QWidget *w) {
             // Five pieces of each base unit, applied: the quantity taken from stock follows.
             retype(w, "spnFrac", QStringLiteral("5"));
             clickIn(w, "cmdAplicar");
             clickIn(w, "cmdOk");
         },
         [&] {
             double qty = 0.25;
             int fraction = 4;
             const bool ok = sales.editKitPartQuantity(nullptr, qty, fraction);
             return came(ok && fraction == 5 && qFuzzyCompare(qty, 0.2),
                         QStringLiteral("fraction %1, quantity %2").arg(fraction).arg(qty));
         }},
        {"sales.pickSatProductKey", "frmSelectclvProd", "Selector clave de productos",
         [](QWidget *w) {
             retype(w, "edBuscar", QStringLiteral("jamaica zz"));
             QTest::keyClick(w->findChild<QWidget *>(QStringLiteral("edBuscar")), Qt::Key_Return);
             clickIn(w, "cmdSeleccionar");
         },
         [&] {
             QString clave;
             const bool ok = sales.pickSatProductKey(nullptr, clave);
             return came(ok && clave == QStringLiteral("50202302"), QStringLiteral("key ") + clave);
         }},
        {"checkout.askDriver", "frmselectChofer", "Selector de chofer",
         [](QWidget *w) { clickIn(w, "cmdEnviar"); },
         [] {
             int driver = 0;
             const bool ok = qv::checkout::checkoutSeams().askDriver(nullptr, driver);
             return came(ok && driver == 3, QStringLiteral("driver %1").arg(driver));
         }},
        {"lines.parts.pickIngredients", "frmlistaingredientes", "Ingredientes",
         [](QWidget *w) {
             tick(w, "lstIngredientes", QStringLiteral("Cilantro"));
             clickIn(w, "cmdOk");
         },
         [&] {
             std::vector<qv::sales::PickedItem> chosen;
             const bool ok = parts.pickIngredients(1, chosen);
             return came(ok && chosen.size() == 1 && chosen[0].id == 2 && chosen[0].name == QStringLiteral("Cilantro"),
                         QStringLiteral("%1 chosen").arg(chosen.size()));
         }},
        {"lines.parts.pickCategoryProducts", "frmlistaingredientes", "Ingredientes",
         [](QWidget *w) {
             tick(w, "lstIngredientes", QStringLiteral("Jamaica"));
             clickIn(w, "cmdOk");
         },
         [&] {
             std::vector<qv::sales::PickedItem> chosen;
             const bool ok = parts.pickCategoryProducts(5, 1, chosen);
             return came(ok && chosen.size() == 1 && chosen[0].id == 52, QStringLiteral("%1 chosen").arg(chosen.size()));
         }},
        {"cashier.pickDeliveryClient", "frmClientAdmin", "Administrador de clientes",
         [](QWidget *w) {
             auto *comment = w->findChild<QPlainTextEdit *>(QStringLiteral("memComentar"));
             ASSERT_TRUE(comment && comment->isVisible()) << "the comments panel is not shown";
             comment->setFocus();
             QTest::keyClicks(comment, QStringLiteral("Tocar el timbre"));
             auto *grid = w->findChild<QTableView *>(QStringLiteral("tvClients"));
             ASSERT_NE(grid, nullptr);
             for (int r = 0; r < grid->model()->rowCount(); ++r)
                 for (int col = 0; col < grid->model()->columnCount(); ++col)
                     if (grid->model()->index(r, col).data().toString() == QStringLiteral("Lucía Peña"))
                         grid->selectRow(r);
             clickIn(w, "cmdSelect");
         },
         [] {
             int client = 0;
             QString name, comment;
             const bool ok = qv::cashierSeams().pickDeliveryClient(nullptr, client, name, comment);
             return came(ok && client == 21 && name == QStringLiteral("Lucía Peña") &&
                             comment == QStringLiteral("Tocar el timbre"),
                         QStringLiteral("%1 %2 \"%3\"").arg(client).arg(name, comment));
         }},
    };
    for (const Call &c : calls)
        run(c);
}

// The promotion window as the sale editor calls it: a promotion refused for its
// quantity leaves nothing behind, so "Individual" then sells the product itself;
// Enter on a promotion sells that promotion with the quantity typed.
TEST_F(InstalledCalls, PromotionWindowSellsWhatWasChosenLast)
{
    execMain("insert into products (id, code, desc_short, b_activate) values (61, 'P61', 'Paquete', 1)");
    execMain("insert into products (id, code, desc_short, b_activate) values (62, 'P62', 'Refresco', 1)");
    execMain("insert into product_ids_relation (id_p_m, id_p_d) values (61, 62)");
    // The wiring shows real message boxes: this test reads the refusal instead.
    qvtest::MessageRecorder said;
    const auto typeQty = [](QWidget *w, const char *qty) { retype(w, "spnQty", QString::fromLatin1(qty)); };
    const auto promotionCell = [](QWidget *w) {
        auto *grid = w->findChild<QTableWidget *>(QStringLiteral("tvIDS"));
        EXPECT_NE(grid, nullptr);
        return grid;
    };
    const struct {
        const char *name;
        std::function<void(QWidget *)> choose;
        int sold;
        double qty;
    } cases[] = {
        {"refused promotion, then Individual",
         [&](QWidget *w) {
             typeQty(w, "0");
             QTableWidget *grid = promotionCell(w);
             ASSERT_EQ(grid->rowCount(), 1);
             const QPoint cell = grid->visualItemRect(grid->item(0, 1)).center();
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
             QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
             ASSERT_TRUE(w->isVisible()) << "a quantity of 0 is refused";
             ASSERT_EQ(said.last(), QStringLiteral("El valor no puede ser 0."));
             typeQty(w, "2");
             clickIn(w, "cmdOk");
         },
         61, 2},
        {"Enter on the promotion",
         [&](QWidget *w) {
             typeQty(w, "3");
             QTableWidget *grid = promotionCell(w);
             grid->setFocus();
             grid->setCurrentCell(0, 1);
             QTest::keyClick(grid, Qt::Key_Return);
         },
         62, 3},
    };
    for (const auto &c : cases) {
        qv::sales::PromoChoice promo;
        run({c.name, "frmShowpromocion", "Promociones", c.choose, [&] {
                 promo = {61, QStringLiteral("Paquete"), 1, 0};
                 const bool ok = qv::sales::lineDialogs().promotion(promo);
                 return came(ok && promo.sold == c.sold && promo.qty == c.qty,
                             QStringLiteral("ok %1, sold %2, qty %3").arg(ok).arg(promo.sold).arg(promo.qty));
             }});
    }
}

// The order board's "Facturar/Cobrar" with a delivered order on it: the sales
// editor opens over the board with that order's record and client.
TEST_F(InstalledCalls, BoardChargesTheDeliveredOrderInTheEditor)
{
    execMain("insert into cat_clients (id, name) values (21, 'Lucía Peña')");
    execMain("insert into tbl_espera (id, name, id_cliente, id_estatus_venta, tipo_oper) values (12, 'Pedido 12', 21, 5, 2)");
    Tfrmadminpedidos board;
    board.show();
    QListWidget *delivered = board.cards(qv::cloud::BoardColumn::Entregado);
    ASSERT_EQ(delivered->count(), 1);
    delivered->setCurrentRow(0);
    int record = 0, client = 0;
    const Call c{"cloud.chargeWaitingRecord", "frmDocEditor", "Documentos de venta",
                 [&record, &client](QWidget *w) {
                     if (auto *editor = qobject_cast<TfrmDocEditor *>(w)) {
                         record = editor->FIDEspera;
                         client = editor->FCID;
                     }
                     w->close();
                 },
                 [&] {
                     clickIn(&board, "btnFacturar");
                     return came(record == 12 && client == 21, QStringLiteral("record %1, client %2").arg(record).arg(client));
                 }};
    run(c);
}

// "Cobrar registro" with an invoiced order on the board: the credit payment
// window opens on that document.
TEST_F(InstalledCalls, BoardPaysTheInvoicedOrder)
{
    execMain("insert into cat_clients (id, name) values (21, 'Lucía Peña')");
    execMain("insert into documents (id, id_class, id_client, id_status, amount_total, amount_saldo, doc_date, "
             "b_trazabilidad, b_timbrado) values (41, 0, 21, 0, 150, 150, current_date, 1, 0)");
    Tfrmadminpedidos board;
    board.show();
    QListWidget *invoiced = board.cards(qv::cloud::BoardColumn::Facturado);
    ASSERT_EQ(invoiced->count(), 1);
    invoiced->setCurrentRow(0);
    int document = 0;
    run({"cloud.payDocument", "frmCredpayment", "Pago a crédito",
         [&document](QWidget *w) {
             if (auto *pay = qobject_cast<TfrmCredpayment *>(w))
                 document = pay->FID;
             w->close();
         },
         [&] {
             clickIn(&board, "btnCobrar");
             return came(document == 41, QStringLiteral("document %1").arg(document));
         }});
}

// The finish's after-steps that a stamped sale with balances in favour and a
// sale of another branch's stock run: the credit note of the balances opens on
// the client and amount applied, and the other branch's lines are staged for it.
TEST_F(InstalledCalls, FinishStagesItsCreditNoteAndRemoteLines)
{
    execMain("insert into cat_clients (id, name) values (21, 'Lucía Peña')");
    int client = 0;
    qv::Currency amount;
    run({"checkout.balancesCreditNote", "frmeditorNotecredito", "Generar nota de crédito",
         [&client, &amount](QWidget *w) {
             if (auto *note = qobject_cast<TfrmeditorNotecredito *>(w)) {
                 client = note->FIDCliente;
                 amount = note->FMonto;
             }
             w->close();
         },
         [&] {
             qv::checkout::checkoutSeams().balancesCreditNote(21, qv::Currency::fromDouble(80.5), QStringLiteral("7"),
                                                              QStringLiteral("UUID-1"));
             return came(client == 21 && amount == qv::Currency::fromDouble(80.5), QStringLiteral("client %1").arg(client));
         }});

    QSqlDatabase local = dmData->dbLocal();
    qvtest::exec(local, "delete from parts");
    qvtest::exec(local, "insert into parts (seq, code, desc_short, qty, id_sucursal, id_prodonline) values "
                        "(1, 'A', 'Aceite', 2, 3, 301)");
    qvtest::exec(local, "insert into parts (seq, code, desc_short, qty, id_sucursal) values (2, 'C', 'Local', 1, 0)");
    qv::checkout::checkoutSeams().stageRemoteSales(QStringLiteral("Lucía Peña"), 77);
    EXPECT_EQ(mainValue("select count(*) from tbl_ventaremotamaster where folio = 77 and id_sucursal = 3").toInt(), 1);
    EXPECT_EQ(mainValue("select count(*) from tbl_ventaremotadetail where folio = 77").toInt(), 1);
}

// A payment that reaches the credit payment window with its amount: the sale's
// down payment (the amount fixed) and the main window's online payment
// "Aplicar" (the amount the client paid online).
TEST_F(InstalledCalls, PaymentsOpenOnTheirDocumentWithTheirAmount)
{
    execMain("insert into cat_clients (id, name) values (21, 'Lucía Peña')");
    execMain("insert into documents (id, id_class, id_client, id_status, amount_total, amount_saldo, doc_date) "
             "values (41, 0, 21, 0, 150, 150, current_date)");
    const auto paymentOf = [](int &document, double &amount, bool &amountFixed) {
        return [&document, &amount, &amountFixed](QWidget *w) {
            if (auto *pay = qobject_cast<TfrmCredpayment *>(w)) {
                document = pay->FID;
                amount = pay->edMonto->value();
                amountFixed = !pay->edMonto->isEnabled() || pay->edMonto->isReadOnly();
            }
            w->close();
        };
    };
    int document = 0;
    double amount = 0;
    bool fixed = false;
    run({"checkout.downPayment", "frmCredpayment", "Pago a crédito", paymentOf(document, amount, fixed), [&] {
             int payment = 0;
             QDate date;
             qv::checkout::checkoutSeams().downPayment(41, qv::Currency::fromDouble(45), false, QString(), payment, date);
             return came(document == 41 && amount == 45 && fixed,
                         QStringLiteral("document %1, amount %2").arg(document).arg(amount));
         }});
    document = 0;
    amount = 0;
    run({"documents.cloudPayment", "frmCredpayment", "Pago a crédito [El abono se realizó usando la nube]", paymentOf(document, amount, fixed), [&] {
             qv::mainwin::documentWindows().cloudPayment(nullptr, 41, false, false, qv::Currency::fromDouble(60.5), 77);
             return came(document == 41 && amount == 60.5, QStringLiteral("document %1, amount %2").arg(document).arg(amount));
         }});
}
