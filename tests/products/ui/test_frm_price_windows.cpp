// The price look-up with its quick editor and the mass editor, driven
// offscreen by object name.

#include "../../core/ui/test_frm_helpers.h"
#include "../products_fixture.h"
#include "products/lookup/frm_consulta_precios.h"
#include "products/price/frm_mass_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using qvtest::child;
using qvtest::mainValue;
using qvtest::onNextModal;

using PriceWindows = qvtest::ProductsTest;

// Searching, focusing a product, correcting its cost in the quick editor; the
// look-up then shows the stored values. A screenshot for the reader.
TEST_F(PriceWindows, LookUpAndQuickEditor)
{
    qvtest::execMain(QStringLiteral("update config set tax_included = 1"));
    for (auto [id, desc] : {std::pair{1, "Tornillo abc"}, std::pair{2, "Tuerca"}}) {
        qvtest::execMain(QStringLiteral("insert into products (id, code, desc_short, inv_qty, price_cost, b_activate) "
                                        "values (?, ?, ?, 4, 10, 1)"),
                         {id, QStringLiteral("C%1").arg(id), QLatin1String(desc)});
        qvtest::execMain(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, is_main) "
                                        "values (?, 1, 'PUBLICO', 15, 1)"),
                         {id});
    }
    TfrmConsultaPrecios w;
    w.show();
    QTest::keyClicks(w.edBuscar, QStringLiteral("ABC"));
    QTest::keyClick(w.edBuscar, Qt::Key_Return);
    ASSERT_EQ(w.tvProducts->model()->rowCount(), 1);
    EXPECT_EQ(w.lbCosto->text(), QStringLiteral("$10.0000"));
    EXPECT_EQ(w.tvPrecios->model()->index(0, 1).data().toString(), QStringLiteral("$15.0000"));
    onNextModal([](QWidget *editor) {
        auto *cost = child<QDoubleSpinBox>(editor, "edCosto");
        cost->setValue(12.5);
        child(editor, "cmdAceptar")->click();
    });
    w.cmdModificarClick();
    EXPECT_EQ(qv::Currency::fromVariant(mainValue(QStringLiteral("select price_cost from products where id = 1"))),
              qv::Currency::fromUnits(12) + *qv::Currency::fromString(u"0.5"));
    EXPECT_EQ(w.lbCosto->text(), QStringLiteral("$12.5000"));
    EXPECT_EQ(mainValue(QStringLiteral("select inv_qty from products where id = 1")).toDouble(), 4);
    EXPECT_TRUE(w.grab().save(qvtest::outputFolder() + QStringLiteral("/consulta_precios.png")));
}

// A ticked filter without a value keeps the mass editor open and changes
// nothing; with a percentage it changes the products and says how many.
TEST_F(PriceWindows, MassEditorRefusesAnEmptyFilter)
{
    qvtest::execMain(QStringLiteral("insert into products (id, desc_short, price_cost) values (1, 'P', 100)"));
    TfrmMassEditor w;
    w.show();
    w.spnPerc->setValue(10);
    w.chCat->setChecked(true);
    w.cmdOkClick();
    EXPECT_TRUE(messages->saw(QStringLiteral("Seleccione un valor para cada filtro marcado.")));
    EXPECT_TRUE(w.isVisible());
    w.chCat->setChecked(false);
    w.cmdOkClick();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(messages->saw(QStringLiteral("Se modificaron 1 productos.")));
    EXPECT_EQ(qv::Currency::fromVariant(mainValue(QStringLiteral("select price_cost from products where id = 1"))),
              qv::Currency::fromUnits(110));
}

// The look-up opens on one page of the active products and reads the next as the
// grid scrolls; in grid mode it shows the search bar, and "Categoría" follows its setting.
TEST_F(PriceWindows, LookUpPagesAndFollowsItsSettings)
{
    qv::SqlScript rows;
    for (int i = 1; i <= 450; ++i)
        rows.append({QStringLiteral("insert into products (id, code, desc_short, b_activate) values (?, ?, ?, 1)"),
                     {i, QStringLiteral("C%1").arg(i), QStringLiteral("PRODUCTO %1").arg(i, 3, 10, QLatin1Char('0'))}});
    ASSERT_TRUE(dmData->executeScript(rows)) << qPrintable(dmData->lastScriptError());
    qvtest::execLocal(QStringLiteral("update config set bmodogrid = 1"));
    AppConfig.FUseCat_Categoria = 0;
    TfrmConsultaPrecios w;
    int first = 0, afterScroll = 0;
    bool searchBar = false, findPanel = true, category = true;
    onNextModal([&](QWidget *) {
        first = w.products()->rowCount();
        searchBar = w.pnSearch->isVisible();
        findPanel = w.edFind->isVisible();
        category = !w.tvProducts->isColumnHidden(int(qv::products::LookupColumn::Categoria));
        for (int i = 0; i < 40 && w.products()->rowCount() < 450; ++i) {
            QTest::keyClick(w.tvProducts, Qt::Key_End, Qt::ControlModifier);
            QApplication::processEvents();
        }
        afterScroll = w.products()->rowCount();
        QTest::mouseClick(child(&w, "cmdCerrar"), Qt::LeftButton);
    });
    w.exec();
    EXPECT_EQ(first, TfrmConsultaPrecios::PageSize);
    EXPECT_EQ(afterScroll, 450);
    EXPECT_TRUE(searchBar);
    EXPECT_FALSE(findPanel);
    EXPECT_FALSE(category);
}
