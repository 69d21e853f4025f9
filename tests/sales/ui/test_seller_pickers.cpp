// The seller pickers: counter sale, a seller's sale, cancelling, and the cards.

#include "sales/pickers/frm_select_seller.h"
#include "sales/pickers/frm_selectorVendedoreB.h"
#include "test_working_copy_fixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SellerPicker : public qvtest::SaleFixture {
protected:
    void addSeller(int id, const QString &name, double perc)
    {
        main(QStringLiteral("insert into cat_seller (id, nombre, amount_comision) values (?,?,?)"), {id, name, perc});
    }
    void click(QWidget *w, const char *name)
    {
        auto *b = w->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

// With no sellers, "Venta de  vendedor" does nothing and a counter sale still
// returns seller 0.
TEST_F(SellerPicker, EmptyCatalogueStillAllowsACounterSale)
{
    TfrmSelectSeller w;
    w.show();
    click(&w, "cmdVendedor");
    EXPECT_TRUE(w.isVisible());
    click(&w, "cmdMostrador");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.FSellerID, 0);
    EXPECT_EQ(w.Fperc, qv::Currency());
}

// The chosen seller comes back with its percentage; cancelling, by button or
// by closing the window, gives -1 and never a counter sale.
TEST_F(SellerPicker, ChosenSellerOrCancelled)
{
    addSeller(3, QStringLiteral("Ana"), 5);
    addSeller(4, QStringLiteral("Luis"), 7.5);
    {
        TfrmSelectSeller w;
        w.show();
        w.findChild<QComboBox *>(QStringLiteral("lucbVendedores"))->setCurrentIndex(1);
        click(&w, "cmdVendedor");
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(w.FSellerID, 4);
        EXPECT_EQ(w.Fperc, qv::Currency::fromRaw(75000));
    }
    {
        TfrmSelectSeller w;
        w.show();
        click(&w, "cmdCancelar");
        EXPECT_EQ(w.result(), QDialog::Rejected);
        EXPECT_EQ(w.FSellerID, -1);
    }
    TfrmSelectSeller w;
    w.show();
    w.close();
    EXPECT_EQ(w.FSellerID, -1);
}

// A click on a seller's card chooses it; "Cancelar operación" closes with Cancel.
TEST_F(SellerPicker, CardsChooseASeller)
{
    addSeller(3, QStringLiteral("Ana"), 5);
    {
        TfrmselectorVendedoreB w;
        w.show();
        click(&w, "card3");
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(w.FSellerID, 3);
        EXPECT_EQ(w.Fperc, qv::Currency::fromUnits(5));
    }
    TfrmselectorVendedoreB w;
    w.show();
    click(&w, "cmdCancelar");
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(w.FSellerID, 0);
}

} // namespace
