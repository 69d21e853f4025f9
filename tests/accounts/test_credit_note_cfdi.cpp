// The stamped credit note adds up: goods returned from a discounted sale carry their
// discount, and a note for an amount keeps the amount asked for; in both tax modes
// the total stored is the total stamped. The loopback stamping service checks every
// document it receives with the filling guide's arithmetic.

#include "bill_modulo_fixture.h"

#include "accounts/creditnote/CreditNote.h"

#include <QDomDocument>

using namespace cfditest;
using namespace qv::acct;
using qv::Currency;

namespace {

class CreditNoteCfdi : public BillModuloFixture {
protected:
    CreditNoteRequest request(bool multiTax)
    {
        CreditNoteRequest r;
        r.client = 50;
        r.formaId = 1;
        r.metodoId = 1;
        r.usoId = 2;
        r.formaClave = QStringLiteral("01");
        r.metodoClave = QStringLiteral("PUE");
        r.usoClave = QStringLiteral("G02");
        r.multiTax = multiTax;
        return r;
    }
    QString stampedTotal(const StampedNote &s)
    {
        QFile f(s.files.value(QStringLiteral("rutaXML")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QDomDocument d;
        d.setContent(&f, true);
        return d.documentElement().attribute(QStringLiteral("Total"));
    }
    QString storedTotal(const StampedNote &s)
    {
        return Currency::fromVariant(mainValue(QStringLiteral("select amount_total from electronic_bill where id = ?"),
                                               {s.billId}))
            .toString(2);
    }
};

} // namespace

// Two returned units of 50 with 10 off and one of 30, at 16 %: the note credits
// 120 + 19.20, its concepts show 130 less 10, and the same total is stored.
TEST_F(CreditNoteCfdi, GoodsOfADiscountedSaleCarryTheirDiscount)
{
    startStamping();
    for (bool multi : {false, true}) {
        SCOPED_TRACE(multi ? "several taxes" : "one tax");
        setConfig(QStringLiteral("B_MUTIIMPUESTOS"), multi ? 1 : 0);
        local(QStringLiteral("delete from parts"));
        local(QStringLiteral("delete from parts_impuestos"));
        addCfdiLine({1, 2, 50, QStringLiteral("Cable USB"), "002", "Tasa", "0.160000", 10});
        addCfdiLine({2, 1, 30, QStringLiteral("Cargador"), "002", "Tasa", "0.160000"});
        local(QStringLiteral("insert into parts_impuestos (id, id_parts, importe, tasaocuota, tipofactor, impuesto, base, "
                             "importe_individual, order_) values (1, 1, 14.4, '0.160000', 'Tasa', '002', 90, 14.4, 0), "
                             "(2, 2, 4.8, '0.160000', 'Tasa', '002', 30, 4.8, 0)"));
        const StampedNote s = stampCreditNote(*dmData, request(multi));
        ASSERT_TRUE(s.stored()) << qPrintable(messages->last());
        const QString xml = s.files.value(QStringLiteral("rutaXML"));
        EXPECT_EQ(schemaErrors(xml, certs.path()).toStdString(), "");
        EXPECT_EQ(stampedTotal(s), QStringLiteral("139.20"));
        EXPECT_EQ(storedTotal(s), QStringLiteral("139.20"));
    }
}

// A note "for 1234.57 with IVA": base and tax split so that the stamped and the
// stored totals are the amount asked for, in both tax modes; 116 stays 100 + 16.
TEST_F(CreditNoteCfdi, AmountNoteKeepsTheAmountAskedFor)
{
    startStamping();
    const struct {
        bool multi;
        const char *amount, *price;
    } cases[] = {{false, "1234.57", "1064.2849"}, {true, "1234.57", "1064.2849"}, {false, "116", "100.0000"},
                 {false, "0.01", "0.0100"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        setConfig(QStringLiteral("B_MUTIIMPUESTOS"), c.multi ? 1 : 0);
        addAmountConcept(dmData->dbLocal(), noteTax(dmData->dbQXV2(), 1),
                         *Currency::fromString(QString::fromLatin1(c.amount)), QStringLiteral("AAAA"), -2);
        EXPECT_EQ(Currency::fromVariant(localValue(QStringLiteral("select price from parts"))).toString(),
                  QLatin1String(c.price));
        const StampedNote s = stampCreditNote(*dmData, request(c.multi));
        ASSERT_TRUE(s.stored()) << qPrintable(messages->last());
        EXPECT_EQ(schemaErrors(s.files.value(QStringLiteral("rutaXML")), certs.path()).toStdString(), "");
        const QString asked = Currency::fromString(QString::fromLatin1(c.amount))->toString(2);
        EXPECT_EQ(stampedTotal(s), asked);
        EXPECT_EQ(storedTotal(s), asked);
    }
}
