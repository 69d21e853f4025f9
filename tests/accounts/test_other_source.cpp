// Another data source's sales on a second Firebird file through the server: the
// current source is never offered, a source without host is refused, and a sale's
// lines reach the working copy with negative product ids of their own.

#include "test_working_copy_fixture.h"
#include "accounts/othersource/OtherSourceSales.h"
#include "core/db/DbSetup.h"
#include "core/db/OtherDataSource.h"

#include <QSqlQuery>

using namespace qv::acct;

namespace {

// Qt knows the second database by this name; opening and closing must use the same one.
constexpr const char *Connection = "otherSalesTest";

// Puts a second, empty database next to the one of the sale fixture and lists it in the local
// config table as source 7. Source 8 differs from it in name and host.
class OtherSourceServer : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        password = qvtest::serverPassword();
        // A fatal failure in SetUp() keeps the test body from running, so nothing tries to connect
        // without a password.
        ASSERT_FALSE(password.isEmpty()) << "the server's SYSDBA password file is not readable";
        dir = qvtest::serverFolder();
        QString error;
        ASSERT_TRUE(qv::createMainDatabase(dir + "/OTRA_SUCURSAL.FDB", &error, {"localhost", "SYSDBA", password}))
            << qPrintable(error);
        addSource(7, QStringLiteral("Sucursal norte"), QStringLiteral("localhost"));
        // The host is a blank and not an empty text: it has to be treated as missing all the same.
        addSource(8, QStringLiteral("Sin host"), QStringLiteral(" "));
    }
    // The test's own database handles are out of scope by now, as Qt wants before a connection is
    // removed. This also runs when the test stopped halfway.
    void TearDown() override
    {
        qv::closeOtherDataSource(QLatin1String(Connection));
        SaleFixture::TearDown();
    }
    void addSource(int id, const QString &name, const QString &host)
    {
        local(QStringLiteral("insert into config (id, name_terminal, db_host, db_path, db_name, db_user, db_pw) "
                             "values (?, ?, ?, ?, 'OTRA_SUCURSAL.FDB', 'SYSDBA', ?)"),
              {id, name, host, dir, password});
    }
    QSqlDatabase open()
    {
        const qv::OtherDataSource s = qv::openOtherDataSource(dmData->dbLocal(), 7, QLatin1String(Connection), dir);
        EXPECT_TRUE(s.ok) << qPrintable(s.message);
        return s.db;
    }
    QString password, dir;
};

TEST_F(OtherSourceServer, ListsSalesAndCopiesLinesWithNegativeIds)
{
    QStringList offered;
    for (const qv::DataSourceRow &r : qv::otherDataSources(dmData->dbLocal(), dmData->FID_BD))
        offered << QString::number(r.id);
    EXPECT_FALSE(offered.contains(QString::number(dmData->FID_BD)));
    EXPECT_TRUE(offered.contains(QStringLiteral("7")));

    // The refused source uses the same connection name as the good one, so the refusal must leave
    // that name free for open() below.
    const qv::OtherDataSource noHost = qv::openOtherDataSource(dmData->dbLocal(), 8, QLatin1String(Connection), dir);
    EXPECT_FALSE(noHost.ok);
    EXPECT_EQ(noHost.message, QStringLiteral("No se encontró un Host asignado."));

    QSqlDatabase other = open();
    ASSERT_TRUE(other.isOpen());
    const QDate day(2026, 12, 10);
    // Unit and product supply what the sale line lacks: H87, PIEZA, the product key and the stock
    // of 40.
    qvtest::exec(other, QStringLiteral("insert into cat_units (id, name, clave) values (50, 'PIEZA', 'H87')"));
    qvtest::exec(other, QStringLiteral("insert into products (id, desc_short, id_unit, clv_productosat, inv_qty) "
                                       "values (900, 'TORNILLO', 50, '31161500', 40)"));
    // Three documents of the same day with classes 0, 1 and 3; the last is the quotation that the
    // list must leave out.
    for (const auto &[id, cls] : {std::pair{11, 0}, std::pair{12, 1}, std::pair{13, 3}})
        qvtest::exec(other, QStringLiteral("insert into documents (id, doc_no, id_class, doc_date, amount_total, "
                                           "amount_saldo) values (?, ?, ?, ?, 58, 0)"),
                     {id, id + 100, cls, day});
    qvtest::exec(other, QStringLiteral("insert into documents_parts (id_doc, seq, id_prod, qty, desc_short, price, "
                                       "tax, total, unitario_neto, code, clv_iva, tasa_cuota_iva, factor_iva) values "
                                       "(11, 1, 900, 2, 'TORNILLO', 25, 4, 58, 29, 'T-1', '002', '0.160000', 'Tasa')"));
    // Leaves out code, tax, rate and factor, so that the copy has to deal with nulls.
    qvtest::exec(other, QStringLiteral("insert into documents_parts (id_doc, seq, id_prod, qty, desc_short, price, "
                                       "total, unitario_neto) values (11, 2, 900, 1.5, 'ARANDELA', 2, 3, 2)"));
    // Firebird shows uncommitted rows to no other transaction, so they are committed before the
    // sales are read.
    other.commit();

    // The same day as start and end must find its sales, so both limits are included.
    const auto sales = otherSales(other, day, day);
    ASSERT_EQ(sales.size(), 2u); // quotations are not sales
    EXPECT_EQ(sales[0].docNo, 111);
    EXPECT_EQ(sales[1].docNo, 112);
    EXPECT_TRUE(otherSales(other, day.addDays(1), day.addDays(2)).empty());

    // A line is already there with product -1 and seq 1. The copies must go on from it with -2 and
    // -3, since a repeated id would mix up two different products.
    local(QStringLiteral("insert into parts (id, seq, id_prod, qty, desc_short) values (1, 1, -1, 1, 'YA ESTABA')"));
    QString why;
    ASSERT_EQ(copySaleLines(other, dmData->dbLocal(), 11, &why), 2) << qPrintable(why);
    QSqlQuery q(dmData->dbLocal());
    ASSERT_TRUE(q.exec(QStringLiteral("select id_prod, seq, desc_short, clv_unidad, clv_producto, unid, tasa_cuota_iva, "
                                      "factor_iva, importe_neto, qty_inv, code from parts where seq > 1 order by seq")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), -2);
    EXPECT_EQ(q.value(1).toInt(), 2);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("TORNILLO"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("H87"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("31161500"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("PIEZA"));
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("0.160000"));
    // The net amount is worked out from unit price and quantity: 29 x 2 = 58 here, and 2 x 1.5 = 3
    // for the second line.
    EXPECT_EQ(q.value(8).toDouble(), 58.0);
    EXPECT_EQ(q.value(9).toDouble(), 40.0);
    EXPECT_EQ(q.value(10).toString(), QStringLiteral("T-1"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), -3);
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("0.000000")); // unreadable rate and factor take their defaults
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("Tasa"));
    EXPECT_EQ(q.value(8).toDouble(), 3.0);
    EXPECT_FALSE(q.next());
    // An unknown sale copies nothing and returns 0.
    EXPECT_EQ(copySaleLines(other, dmData->dbLocal(), 999, &why), 0);
}

} // namespace
