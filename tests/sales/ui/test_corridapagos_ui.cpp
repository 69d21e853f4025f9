// The instalment plan window as a cashier fills it: the suggested down payment
// follows the factor, the instalment the number of payments; "Guardar" needs a
// plan and a confirmation; a document that already has its down payment
// finances the whole amount.

#include "sale_dialog_helpers.h"
#include "test_working_copy_fixture.h"

#include "core/money/MoneyText.h"
#include "sales/checkout/frm_corridapagos.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

namespace {

using qvtest::find;

// Checks the instalment plan window against two databases: settings and clients go into the main
// one through main(), while the previewed plan is read back from the local one through
// localValue(). Each test sets the client and total before showing the window, because the first
// figures are checked with no further input. Spin box changes must refresh the amounts at once,
// but plan rows appear only after cmdPreview.
class PlanWindow : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        main("update config_credito set periodicidad_pagos = 0, perc_moratorio = 10, limite_adeudos = 2, "
             "mont_penalizacion = 25 where id = 1");
        // The factor divides the total: 4 on a sale of 1000 suggests 250 down and leaves 750 to
        // finance.
        main("insert into cat_clients (id, name, factor_enganche) values (77, 'Cliente', 4)");
    }
    static void click(QWidget &w, const char *name) { QTest::mouseClick(find<QPushButton>(&w, name), Qt::LeftButton); }
};

TEST_F(PlanWindow, CashierDrawsUpAPlan)
{
    TfrmCorridapagos w;
    w.FIDCliente = 77;
    w.FTotal = qv::Currency::fromUnits(1000);
    qvtest::showActive(&w);
    EXPECT_EQ(w.edEngancheSuge->text(), "$250.00");
    EXPECT_EQ(w.edSaldo->text(), "$750.00");
    EXPECT_EQ(w.spnPagos->value(), 4);
    EXPECT_EQ(w.edParcialidades->text(), "$187.50");
    EXPECT_EQ(w.lbPeriodo->text(), "SEMANAS");

    w.spnPagos->setValue(5);
    EXPECT_EQ(w.edParcialidades->text(), "$150.00");
    // Changing the factor also resets the number of payments, dropping the 5 set above: 1000 / 2
    // leaves 500, split into 2 payments of 250.
    w.spnFactor->setValue(2);
    EXPECT_EQ(w.edEngancheSuge->text(), "$500.00");
    EXPECT_EQ(w.spnPagos->value(), 2);
    EXPECT_EQ(w.edParcialidades->text(), "$250.00");

    click(w, "cmdOk");
    EXPECT_EQ(messages->last(), "No se ha generado la lista de pagos. ");
    EXPECT_TRUE(w.isVisible());

    // A factor of 0 gives no usable divisor, so the preview must leave both the grid and the local
    // table empty.
    w.spnFactor->setValue(0);
    click(w, "cmdPreview");
    EXPECT_EQ(w.plan()->rowCount(), 0);
    EXPECT_EQ(localValue("select count(*) from DOCUMENTS_CORRIDA").toInt(), 0);

    // Factor 4 brings the payments back to 4, so the plan has 5 rows: 250 down plus 4 x 187.50,
    // adding up to 1000.
    w.spnFactor->setValue(4);
    w.dtInicio->setDate(QDate::currentDate().addDays(7));
    click(w, "cmdPreview");
    ASSERT_EQ(w.plan()->rowCount(), 5);
    EXPECT_EQ(localValue("select count(*) from DOCUMENTS_CORRIDA where tipo_cobro = 1").toInt(), 4);
    EXPECT_EQ(localValue("select sum(total_cobrar) from DOCUMENTS_CORRIDA").toDouble(), 1000);
    EXPECT_LE(w.width(), 1024);
    EXPECT_LE(w.height(), 768);
    EXPECT_TRUE(w.grab().save(qvtest::outputFolder() + "/corrida_pagos.png"));

    // Only one "no" is queued, so the first click keeps the window open and the second is
    // accepted.
    messages->answers.push_back(mrNo);
    click(w, "cmdOk");
    EXPECT_TRUE(w.isVisible());
    click(w, "cmdOk");
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(PlanWindow, StoredDownPaymentFinancesTheWhole)
{
    // A down payment row already stored for document 900 is what locks the down payment group and
    // forces the factor to 1.
    main("insert into documents_corrida (id_doc, tipo_cobro, seq, monto, total_cobrar, estatus) "
         "values (900, 0, 0, 250, 250, 1)");
    TfrmCorridapagos w;
    w.FIDCliente = 77;
    w.FIDDoc = 900;
    w.FTotal = qv::Currency::fromUnits(750);
    qvtest::showActive(&w);
    EXPECT_FALSE(w.gbEnganche->isEnabled());
    EXPECT_EQ(w.spnFactor->value(), 1);
    EXPECT_EQ(w.edEngancheSuge->text(), qv::formatMaskMoney(qv::Currency()));
    // The 250 already stored is not taken off the 750 again, so three payments of 250 cover it.
    EXPECT_EQ(w.edSaldo->text(), "$750.00");
    w.spnPagos->setValue(3);
    EXPECT_EQ(w.edParcialidades->text(), "$250.00");
    click(w, "cmdPreview");
    ASSERT_EQ(w.plan()->rowCount(), 3);
    EXPECT_EQ(localValue("select count(*) from DOCUMENTS_CORRIDA where seq = -1").toInt(), 0);
    EXPECT_EQ(localValue("select sum(total_cobrar) from DOCUMENTS_CORRIDA").toDouble(), 750);
}

} // namespace
