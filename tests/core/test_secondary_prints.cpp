// The client card and the list of items to buy of the secondary data module,
// previewed as PDF files and read back.

#include "test_working_copy_fixture.h"

#include "core/modules/dm_datapermisos.h"
#include "core/seams/UiPort.h"
#include "report.h"

#include <QProcess>

namespace {

class SecondaryPrints : public qvtest::SaleFixture
{
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        qv::uiPort().previewReport = [this](const QvReport::Report &r, const QString &, int, QString *error) {
            const QString file =
                qvtest::outputFolder() +
                QStringLiteral("/%1-%2.pdf")
                    .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()))
                    .arg(printed.size());
            if (!r.printToPdf(file, error))
                return false;
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
            p.waitForFinished(30000);
            printed << QString::fromUtf8(p.readAllStandardOutput());
            return true;
        };
    }
    void TearDown() override
    {
        qv::uiPort().previewReport = nullptr;
        SaleFixture::TearDown();
    }
    QStringList printed;
};

// The card names the client with its class, city and phones joined with ", ".
TEST_F(SecondaryPrints, TheClientCardShowsTheClient)
{
    main("insert into cat_client_class (id, name) values (4, 'MAYOREO')");
    main("insert into cat_clients (id, name, rfc, id_class, phone_1, phone_3, address, no_ext, colonia) "
         "values (30, 'FERRETERIA LUNA', 'LUNA800101AB1', 4, '555-1', '555-3', 'Morelos', '5', 'Centro')");
    dmdataPermisos->imprimir_qr_cliente(30);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].contains(QStringLiteral("FERRETERIA LUNA")));
    EXPECT_TRUE(printed[0].contains(QStringLiteral("MAYOREO")));
    EXPECT_TRUE(printed[0].contains(QStringLiteral("555-1, 555-3"))) << qPrintable(printed[0]);
    // The address has only the parts the client has: no postal code, no empty commas.
    EXPECT_TRUE(printed[0].contains(QStringLiteral("Morelos 5, Col. Centro"))) << qPrintable(printed[0]);
    EXPECT_FALSE(printed[0].contains(QStringLiteral("C.P."))) << qPrintable(printed[0]);
}

// One order lists its items to buy under its heading; 0 sums every order's
// items per description, without a heading.
TEST_F(SecondaryPrints, ItemsToBuyOfOneOrderOrOfAll)
{
    main("insert into tbl_espera (id, name, tipo_oper) values (5, 'PEDIDO SALAS', 2)");
    main("insert into tbl_espera (id, name, tipo_oper) values (6, 'PEDIDO RUIZ', 2)");
    const struct
    {
        int espera, seq, estado;
        double qty;
        const char *desc;
    } items[] = {{5, 1, 2, 3, "CEMENTO GRIS"}, {5, 2, 1, 9, "ARENA"}, {6, 1, 2, 4.5, "CEMENTO GRIS"}};
    for (const auto &i : items)
        main("insert into tbl_espera_items (id_espera, seq, b_estatus_existencia, qty_compra, desc_short) "
             "values (?, ?, ?, ?, ?)",
             {i.espera, i.seq, i.estado, i.qty, QString::fromLatin1(i.desc)});
    dmdataPermisos->imprimir_registros_comprar(5);
    dmdataPermisos->imprimir_registros_comprar(0);
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[0].contains(QStringLiteral("PEDIDO SALAS")));
    EXPECT_FALSE(printed[0].contains(QStringLiteral("ARENA")));
    EXPECT_TRUE(printed[0].contains(QRegularExpression(QStringLiteral("\\b3\\s+CEMENTO GRIS"))))
        << qPrintable(printed[0]);
    EXPECT_FALSE(printed[1].contains(QStringLiteral("Pedido No.")));
    EXPECT_TRUE(printed[1].contains(QRegularExpression(QStringLiteral("7\\.5\\s+CEMENTO GRIS"))))
        << qPrintable(printed[1]);
}

} // namespace
