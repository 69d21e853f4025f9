// Cascaded taxes: the unit tax, the net price and the tax rows of a line.

#include "sales/workingcopy/TaxCascade.h"
#include "test_working_copy_fixture.h"

#include <cmath>

namespace {

using qv::Currency;

class CascadedTaxes : public qvtest::SaleFixture {
protected:
    static constexpr int Ieps = 101, Iva = 102, Isr = 103, Exento = 104;
    void SetUp() override
    {
        SaleFixture::SetUp();
        addTax(Iva, QStringLiteral("002"), 16, 0);
        addTax(Ieps, QStringLiteral("003"), 8, 1);
        addTax(Isr, QStringLiteral("001"), 10, 2);
        addTax(Exento, QStringLiteral("002"), 0, -1, 1, QStringLiteral("Exento"));
        // 1: IVA over IEPS; 2: ISR, IEPS and IVA with an exempt tax beside them.
        addProduct({1, QStringLiteral("Refresco")});
        giveTax(1, Iva);
        giveTax(1, Ieps);
        addProduct({2, QStringLiteral("Servicio con retencion")});
        giveTax(2, Exento);
        giveTax(2, Iva);
        giveTax(2, Isr);
        giveTax(2, Ieps);
    }
    struct Row {
        double importe, base, individual;
        int order;
        QString impuesto, factor;
    };
    std::vector<Row> rows(int line)
    {
        std::vector<Row> out;
        QSqlQuery q(dmData->dbLocal());
        q.prepare("select importe, base, importe_individual, order_, impuesto, tipofactor from parts_impuestos "
                  "where id_parts = ? order by id");
        q.addBindValue(line);
        EXPECT_TRUE(q.exec());
        while (q.next())
            out.push_back({q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toInt(),
                           q.value(4).toString(), q.value(5).toString()});
        return out;
    }
};

// IEPS is computed on the price and IVA on the price plus IEPS; removing undoes it.
TEST_F(CascadedTaxes, IvaOverIepsAddsAndRemoves)
{
    EXPECT_NEAR(dmDatalocal->sum_impuestos(1, Currency::fromUnits(100)), 25.28, 1e-9);
    EXPECT_NEAR(dmDatalocal->price_notimpuestos(1, *Currency::fromString(u"125.28")), 100.0, 1e-9);
    EXPECT_NEAR(dmDatalocal->get_priceventa(1, Currency::fromUnits(100)), 125.28, 1e-9);
}

// Three non-exempt taxes multiply up; the exempt one takes no part in either direction.
TEST_F(CascadedTaxes, ThreeTaxesWithExemptOneLeftOut)
{
    // ISR 10 on 100, IEPS 8 on 110, IVA 16 on 118.8.
    EXPECT_NEAR(dmDatalocal->sum_impuestos(2, Currency::fromUnits(100)), 10 + 8.8 + 19.008, 1e-9);
    EXPECT_NEAR(dmDatalocal->price_notimpuestos(2, *Currency::fromString(u"137.808")), 100.0, 1e-9);
}

// Taking the taxes out of a gross price and putting them back on the four-decimal
// net price gives the gross price again to the cent.
TEST_F(CascadedTaxes, RemovingThenAddingReturnsThePriceToTheCent)
{
    for (int product : {1, 2}) {
        for (const char16_t *gross : {u"0.01", u"0.99", u"1.00", u"17.45", u"99.99", u"125.28", u"1234.57", u"99999.99"}) {
            const Currency g = *Currency::fromString(gross);
            const Currency net = Currency::fromDouble(dmDatalocal->price_notimpuestos(product, g));
            const double back = net.toDouble() + dmDatalocal->sum_impuestos(product, net);
            EXPECT_EQ(Currency::fromDouble(back).roundTo(-2), g)
                << "product " << product << " gross " << qPrintable(QString::fromUtf16(gross));
        }
    }
}

// Quantity 2, base 200: IEPS first on the base, IVA on base plus IEPS, unit amounts per unit.
TEST_F(CascadedTaxes, LineRowsFollowTheCascadeWithTheirBases)
{
    dmDatalocal->save_localimpuestos(7, 1, 2, 200);
    const auto r = rows(7);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_DOUBLE_EQ(r[0].importe, 16);
    EXPECT_DOUBLE_EQ(r[0].base, 200);
    EXPECT_DOUBLE_EQ(r[0].individual, 8);
    EXPECT_EQ(r[0].order, 1);
    EXPECT_EQ(r[0].impuesto, "003");
    EXPECT_DOUBLE_EQ(r[1].importe, 34.56);
    EXPECT_DOUBLE_EQ(r[1].base, 216);
    EXPECT_DOUBLE_EQ(r[1].individual, 17.28);
    EXPECT_EQ(r[1].order, 0);
}

// The exempt tax gets a row of amount 0, last; a second call rewrites, never adds.
TEST_F(CascadedTaxes, ExemptRowComesLastAndRewritingKeepsOneSet)
{
    dmDatalocal->save_localimpuestos(3, 2, 1, 100);
    dmDatalocal->save_localimpuestos(3, 2, 1, 100);
    const auto r = rows(3);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].order, 2);
    EXPECT_EQ(r[3].order, -1);
    EXPECT_DOUBLE_EQ(r[3].importe, 0);
    EXPECT_EQ(r[3].factor, "Exento");
    EXPECT_DOUBLE_EQ(r[3].base, 137.808);
    // Another line's rows are untouched by the rewrite.
    dmDatalocal->save_localimpuestos(4, 1, 1, 100);
    dmDatalocal->save_localimpuestos(3, 1, 1, 50);
    EXPECT_EQ(rows(4).size(), 2u);
    EXPECT_EQ(rows(3).size(), 2u);
}

// Six-decimal rows: the base and every amount round to six decimals, halves to even,
// and each base is the previous base plus the previous amount exactly.
TEST_F(CascadedTaxes, RowsKeepSixDecimals)
{
    dmDatalocal->save_localimpuestos(9, 1, 3, 33.3333334);
    const auto r = rows(9);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_DOUBLE_EQ(r[0].base, 33.333333);
    EXPECT_DOUBLE_EQ(r[0].importe, 2.666667);        // 2.66666664
    EXPECT_DOUBLE_EQ(r[1].base, 36.0);               // 33.333333 + 2.666667
    EXPECT_DOUBLE_EQ(r[1].importe, 5.76);
    EXPECT_DOUBLE_EQ(r[0].individual, 2.666667 / 3); // the unit amount itself is not rounded

    // A decimal half rounds to even, not by the double's binary neighbour.
    const auto half = qv::cascadeRows(0.0000125, 1, {100});
    EXPECT_DOUBLE_EQ(half[0].base, 0.000012);
    EXPECT_DOUBLE_EQ(half[0].importe, 0.000012);
    const auto up = qv::cascadeRows(0.0000135, 1, {100});
    EXPECT_DOUBLE_EQ(up[0].base, 0.000014);
}

// Missing catalogue rows and products without taxes add nothing; quantity 0 has unit amount 0.
TEST_F(CascadedTaxes, MissingTaxesAddNothing)
{
    addProduct({3, QStringLiteral("Sin catalogo")});
    giveTax(3, 999);
    addProduct({4, QStringLiteral("Sin impuestos")});
    EXPECT_EQ(dmDatalocal->sum_impuestos(3, Currency::fromUnits(50)), 0.0);
    EXPECT_EQ(dmDatalocal->price_notimpuestos(4, Currency::fromUnits(50)), 50.0);

    local("insert into parts_impuestos (id, id_parts, importe) values (1, 5, 9.99)");
    dmDatalocal->save_localimpuestos(5, 3, 0, 50);
    const auto r = rows(5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].importe, 0.0);
    EXPECT_EQ(r[0].individual, 0.0);
    EXPECT_TRUE(r[0].impuesto.isEmpty());
    dmDatalocal->save_localimpuestos(5, 4, 1, 50);
    EXPECT_TRUE(rows(5).empty());
}

} // namespace
