// Labels collected for products and the label templates listed and renamed.

#include "OtherTill.h"
#include "inventory/labels/Labels.h"
#include "inventory_fixture.h"

using namespace qv::inventory;

namespace {

class LabelsTest : public qvtest::EntryFixture {};

// The whole part of the copies, per main price, price with tax to cents; a variant's own data.
TEST_F(LabelsTest, CopiesPerMainPrice)
{
    addTax16();
    setConfig(QStringLiteral("tax_included"), 0);
    product(20, 0, "1");
    main(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, is_main) values "
                        "(20, 1, 'PUBLICO', '10.005', 1)"));
    main(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, is_main) values "
                        "(20, 2, 'OTRO', '99', 0)"));
    const QSqlDatabase m = dmData->dbQXV2(), l = dmData->dbLocal();
    EXPECT_EQ(agregar_etiquetas(m, l, 20, 2.5, std::nullopt, false), 2);
    EXPECT_EQ(agregar_etiquetas(m, l, 20, 0.99, std::nullopt, false), 0);
    std::vector<LabelRow> rows = labelRows(l);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].id, 2);
    EXPECT_EQ(rows[0].talla, QStringLiteral("PUBLICO"));
    EXPECT_EQ(rows[0].price, money("11.61")); // 11.6058 rounded to cents

    main(QStringLiteral("update products set b_tallas_colores = 1 where id = 20"));
    EXPECT_EQ(agregar_etiquetas(m, l, 20, 1, LabelVariant{QStringLiteral("CH"), QStringLiteral("ROJO"), money("5")}, true), 1);
    rows = labelRows(l);
    EXPECT_EQ(rows[2].talla, QStringLiteral("CH"));
    EXPECT_EQ(rows[2].price, money("5"));
    EXPECT_EQ(contar_productos(l), 1);

    setLabelDates(l, 1, QDate(2027, 2, 1), QDate());
    rows = labelRows(l);
    EXPECT_EQ(rows[0].bCaducidad, 1);
    EXPECT_FALSE(rows[0].empaque.isValid());
    vaciar_etiquetas(l);
    EXPECT_TRUE(labelRows(l).empty());
}

// Tag 2 lists the five label templates in internal-number order; a rename shows in the generator's list.
TEST_F(LabelsTest, TemplatesListedAndRenamed)
{
    const std::vector<TemplateRow> rows = templatesOfTag(dmData->dbQXV2(), 2);
    ASSERT_EQ(rows.size(), 5u);
    const std::vector<TemplateChoice> choices = labelTemplates(dmData->dbQXV2());
    ASSERT_EQ(choices.size(), 5u);
    EXPECT_EQ(choices.front().idInternal, 50);
    EXPECT_EQ(choices.back().idInternal, 1039);
    ASSERT_TRUE(renameTemplate(*dmData, rows[1].id, QStringLiteral("Precio grande")));
    EXPECT_EQ(labelTemplates(dmData->dbQXV2())[1].name2, QStringLiteral("Precio grande"));
    EXPECT_EQ(mainValue(QStringLiteral("select id_internal from reports where name = 'Precio grande'")).toInt(), 1029);

    // Stored back by id: a second row of the same name keeps its own template.
    main(QStringLiteral("insert into reports (id_internal, name, name2, report) values (9999, 'Precio grande', 'x', '<report/>')"));
    ASSERT_TRUE(storeTemplateXml(*dmData, rows[1].id, QByteArray("<report name=\"nuevo\"/>"),
                                 templateXml(dmData->dbQXV2(), rows[1].id))
                    .saved());
    EXPECT_EQ(templateXml(dmData->dbQXV2(), rows[1].id), QByteArray("<report name=\"nuevo\"/>"));
    EXPECT_EQ(mainValue(QStringLiteral("select report from reports where id_internal = 9999")).toString(),
              QStringLiteral("<report/>"));
    EXPECT_GT(templatesOfTag(dmData->dbQXV2(), 0).size(), 5u);
}

// Two designers open on one template: the second save finds the first one's
// design stored and writes nothing; each designer's own saves follow one another.
TEST_F(LabelsTest, ADesignAnotherTillSavedIsNotWrittenOver)
{
    const int id = templatesOfTag(dmData->dbQXV2(), 2).at(0).id;
    QByteArray mine = templateXml(dmData->dbQXV2(), id);
    QString error;
    ASSERT_TRUE(storeDesignedTemplate(*dmData, id, QByteArray("<report name=\"uno\"/>"), mine, &error))
        << qPrintable(error);
    ASSERT_TRUE(storeDesignedTemplate(*dmData, id, QByteArray("<report name=\"dos\"/>"), mine, &error))
        << qPrintable(error);
    qvtest::otherTill(QStringLiteral("update reports set report = '<report name=\"otra\"/>' where id = ?"), {id});
    EXPECT_FALSE(storeDesignedTemplate(*dmData, id, QByteArray("<report name=\"tres\"/>"), mine, &error));
    EXPECT_EQ(error, qv::ChangedMeanwhileMessage);
    EXPECT_EQ(templateXml(dmData->dbQXV2(), id), QByteArray("<report name=\"otra\"/>"));
}

} // namespace
