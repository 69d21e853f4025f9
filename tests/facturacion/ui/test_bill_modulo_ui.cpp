// "Módulo de facturación" driven as a user would, offscreen, with several taxes
// per product: products found and added, a discounted line edited, "Ajustar
// montos", the totals to the cent, and the transfer editor's place rules.
#include "bill_modulo_fixture.h"
#include "sale_dialog_helpers.h"

#include "billing/frm_bill_modulo.h"
#include "core/seams/UiPort.h"
#include "sales/seams/SalesSeams.h"
#include "transfer/frm_cfdi_traslado.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace cfditest;
using qv::Currency;

namespace {

// Drives two billing windows with simulated clicks and keys, then checks both what they show and
// what they stored. The fixture supplies the databases and the message log; the helpers search for
// a product and add it, pick a line by its product, and read a line's amounts back from the local
// parts table. The capture test runs as one sequence on one window: earlier line, two additions,
// edit, adjustment, totals, quantity keys, cancel. Its later figures depend on the steps before
// them. The transfer test uses its own window and fills a place dialog twice.
class BillModuloUi : public BillModuloFixture {
protected:
    // The seams outlive a single test, so the replacement set by a test is dropped here before the
    // base fixture tears down. Otherwise a later test would get this test's adjusted price instead
    // of the normal behaviour.
    void TearDown() override
    {
        qv::salesSeams() = {};
        BillModuloFixture::TearDown();
    }
    // Adds the product found by the text as one new line. A failed ASSERT here leaves this helper
    // but not the calling test, which is why the caller checks the final row count again.
    void search(TfrmBillModulo &w, const char *text)
    {
        w.edSearch->setText(QLatin1String(text));
        QTest::keyClick(w.edSearch, Qt::Key_Return);
        ASSERT_GT(w.sqlProductos->rowCount(), 0) << text;
        // The count is taken after the search and before the click, so the check proves that the
        // click, not the search, added exactly one line.
        const int before = w.dsLD_Parts->rowCount();
        QTest::mouseClick(w.cmdClear, Qt::LeftButton);
        ASSERT_EQ(w.dsLD_Parts->rowCount(), before + 1) << text << ": " << qPrintable(messages->last());
    }
    // A line's unit price, unit tax and total, to the cent.
    QString amounts(int productId)
    {
        // Reads the stored values rather than the grid, and joins them as price/tax/total, for
        // example 18.00/2.88/20.88. The column name goes into the SQL text because a bound
        // parameter can stand only for a value.
        QStringList out;
        for (const char *c : {"price", "tax", "total"})
            out << QString::number(localValue(QStringLiteral("select %1 from parts where id_prod = ?").arg(QLatin1String(c)),
                                              {productId})
                                       .toDouble(),
                                   'f', 2);
        return out.join(QLatin1Char('/'));
    }
    void selectLine(TfrmBillModulo &w, int productId)
    {
        // Grid rows are matched by seq, read from the database, so the helper does not depend on
        // display order. If no row matches, the current selection stays as it was.
        const int seq = localValue(QStringLiteral("select seq from parts where id_prod = ?"), {productId}).toInt();
        const auto &rows = w.dsLD_Parts->rows();
        for (int r = 0; r < int(rows.size()); ++r)
            if (rows[r].seq == seq)
                w.tvPartsAddS->setCurrentIndex(w.dsLD_Parts->index(r, 0));
    }
};

} // namespace

// Cuaderno (IVA 16 %) left from an earlier capture with 10 % off is edited to 20.00:
// 20 x 1.16 less 10 % is 20.88 gross, 18.00 net and 2.88 IVA. Refresco (IEPS 8 %)
// is adjusted to 11.61 with tax: 10.75 net, 0.86 IEPS. Tortilla (exempt) at 5.075.
// Subtotal 20 + 10.75 + 5.075 = 35.825 is 35.83, less the 2.00 discount, plus 3.74.
TEST_F(BillModuloUi, CaptureEditAdjustAndTotalsToTheCent)
{
    setConfig(QStringLiteral("B_MUTIIMPUESTOS"), 1);
    main(QStringLiteral("update products_prices set price = 5.075 where id_product = 3"));
    ASSERT_TRUE(qv::billing::Insertlocal(*dmData, 2, 1, true, -6, {}));
    // The line already carries its 10 % before the window opens, so the later edit must apply the
    // percentage to the new price and not keep the old amount of 1.0125.
    local(QStringLiteral("update parts set perc_desc = 10, cDescIndividual = 1.0125, monto_desc = 1.0125 where id_prod = 2"));
    // Stands in for the dialog that asks for the new amount. It receives the price with tax,
    // 10.3125 x 1.08 = 11.1375, and returning true accepts 11.61 as the new one.
    qv::salesSeams().editLineTotal = [](QWidget *, double qty, Currency unit, Currency, Currency &newUnit) {
        EXPECT_DOUBLE_EQ(qty, 1);
        EXPECT_EQ(unit, Currency::fromDouble(11.1375));
        newUnit = Currency::fromDouble(11.61);
        return true;
    };

    TfrmBillModulo w;
    qvtest::showActive(&w);
    EXPECT_LE(w.frameGeometry().width(), 1024);
    EXPECT_LE(w.frameGeometry().height(), 768);
    EXPECT_EQ(w.lbCliente->text(), QStringLiteral("CLIENTE DE PRUEBA"));
    ASSERT_EQ(w.dsLD_Parts->rowCount(), 1) << "the earlier capture is shown";
    search(w, "refresco");
    search(w, "TORTILLA");
    ASSERT_EQ(w.dsLD_Parts->rowCount(), 3);

    selectLine(w, 2);
    // The answer is set up before the click because the modal dialog holds up mouseClick until it
    // closes.
    qvtest::answerNextModal([](QWidget *dlg) {
        auto *cost = qvtest::find<QLineEdit>(dlg, "curCost");
        cost->setText(QStringLiteral("20"));
        QTest::mouseClick(qvtest::find<QPushButton>(dlg, "btnGuardar"), Qt::LeftButton);
    });
    QTest::mouseClick(w.cmdEdit, Qt::LeftButton);
    EXPECT_EQ(amounts(2), QStringLiteral("18.00/2.88/20.88"));
    EXPECT_EQ(localValue(QStringLiteral("select sum(i.importe) from parts_impuestos i join parts p on p.id = i.id_parts where p.id_prod = 2")).toDouble(), 2.88);

    selectLine(w, 1);
    QTest::mouseClick(w.cmdAjustar, Qt::LeftButton);
    EXPECT_EQ(amounts(1), QStringLiteral("10.75/0.86/11.61"));

    // The subtotal counts Cuaderno at 20.00, before its discount, although its stored price is
    // 18.00. Tax is 2.88 + 0.86 = 3.74, and the total is 35.83 - 2.00 + 3.74 = 37.57.
    EXPECT_EQ(w.FTSub, Currency::fromDouble(35.83));
    EXPECT_EQ(w.FTTax, Currency::fromDouble(3.74));
    EXPECT_EQ(w.FTTotal, Currency::fromDouble(37.57));
    EXPECT_EQ(w.edTotal->text(), QStringLiteral("$37.57"));
    EXPECT_EQ(dmData->FNO_DIGITS, -2) << "the module's six decimals stayed in force";
    EXPECT_TRUE(w.grab().save(qvtest::outputFolder() + QStringLiteral("/bill_modulo.png")));

    // The plus key adds one; minus never goes below 1.
    QTest::keyClick(w.tvPartsAddS, Qt::Key_Minus, Qt::KeypadModifier);
    // Product 1 is still the selected line from the adjustment, so both keys act on it.
    EXPECT_EQ(localValue(QStringLiteral("select qty from parts where id_prod = 1")).toDouble(), 1.0);
    QTest::keyClick(w.tvPartsAddS, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(localValue(QStringLiteral("select qty from parts where id_prod = 1")).toDouble(), 2.0);

    // "Cancelar" empties the capture and leaves the audit row.
    QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
    EXPECT_EQ(w.dsLD_Parts->rowCount(), 0);
    EXPECT_EQ(w.FTTotal, Currency());
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from bitacora where use_tipo = 22 and motivo containing "
                                       "'CLIENTE DE PRUEBA'"))
                  .toInt(),
              1);
}

// The transfer editor: the first place is the origin without distance; the origin
// cannot go while destinations remain.
TEST_F(BillModuloUi, TransferEditorPlaces)
{
    TfrmCfdiTraslado w;
    qvtest::showActive(&w);
    EXPECT_LE(w.frameGeometry().width(), 1024);
    EXPECT_LE(w.frameGeometry().height(), 768);
    // Arms the answer for the place dialog, then presses the button that opens it. The dialog is
    // filled in and saved while that click is still running.
    const auto place = [&](const char *rfc, double km) {
        qvtest::answerNextModal([rfc, km](QWidget *dlg) {
            auto *u = static_cast<TfrmCfdiTrasladoUbi *>(dlg);
            u->chEditar->setChecked(true);
            u->edRfc->setText(QLatin1String(rfc));
            u->clvPais->setText(QStringLiteral("MEX"));
            u->clvEdo->setText(QStringLiteral("JAL"));
            u->codep->setText(QStringLiteral("44100"));
            u->edCalle->setText(QStringLiteral("Juárez"));
            u->spnRecorrido->setValue(km);
            QTest::mouseClick(u->cmdGuardar, Qt::LeftButton);
        });
        QTest::mouseClick(w.cxButton1, Qt::LeftButton);
    };
    place("EKU9003173C9", 30);
    place("XIQB891116QE4", 42.5);
    ASSERT_EQ(w.memUbicacion->rowCount(), 2);
    EXPECT_EQ(w.memUbicacion->rows()[0].TipoUbicacion, QStringLiteral("Origen"));
    // The 30 km typed for the first place are dropped, so the total distance is 42.5 and not 72.5.
    EXPECT_EQ(w.memUbicacion->rows()[0].DistanciaRecorrida, QString());
    EXPECT_DOUBLE_EQ(w.spnTDistancia->value(), 42.5);
    // Row 0 is the origin; with one destination left, the deletion is refused with a message and
    // both rows stay.
    w.tvUbicacion->setCurrentIndex(w.memUbicacion->index(0, 0));
    QTest::mouseClick(w.cxButton2, Qt::LeftButton);
    EXPECT_EQ(messages->last(), QStringLiteral("No se puede eliminar el origen sin eliminar los destinos."));
    EXPECT_EQ(w.memUbicacion->rowCount(), 2);
}
