// The price look-up with its quick editor and the mass editor, driven
// offscreen by object name.

#include "../../core/ui/test_frm_helpers.h"
#include "../products_fixture.h"
#include "OtherTill.h"
#include "core/db/ReadCheck.h"
#include "core/money/TypedNumber.h"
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

namespace {

// Replaces what the focused box holds with `text`.
void typeOver(const QString &text)
{
    QWidget *box = QApplication::focusWidget();
    ASSERT_NE(box, nullptr);
    QTest::keySequence(box, QKeySequence::SelectAll);
    QTest::keyClicks(box, text);
}

} // namespace

// The quick editor writes back the cost and every listed price it shows: when
// another till changed any of them, or the price switches it sets, meanwhile,
// nothing is written and it stays open saying so. A sale meanwhile is kept, or
// replaced by a stock typed as a count, unless the product no longer keeps stock.
TEST_F(PriceWindows, QuickEditorDoesNotUndoChangesMadeMeanwhile)
{
    qvtest::execMain(QStringLiteral("update cat_employees set b_edit_qty = 1 where id = ?"), {dmData->FIdUser});
    const struct
    {
        const char *name, *meanwhile, *stock;
        bool saved;
        const char *left; // stock/cost/fixed/custom/public/wholesale price afterwards
    } cases[] = {
        {"nothing", nullptr, nullptr, true, "10.0000/6.5000/1/1/12.0000/8.0000"},
        {"cost changed", "update products set price_cost = 7 where id = 1", nullptr, false, "10.0000/7.0000/0/0/9.0000/8.0000"},
        {"untyped price changed", "update products_prices set price = 20 where id_product = 1 and id_pdef = 2", nullptr,
         false, "10.0000/5.0000/0/0/9.0000/20.0000"},
        {"price removed", "delete from products_prices where id_product = 1 and id_pdef = 2", nullptr, false,
         "10.0000/5.0000/0/0/9.0000/-"},
        {"custom prices switched", "update products set f_custom_prices = 1 where id = 1", nullptr, false, "10.0000/5.0000/0/1/9.0000/8.0000"},
        {"sold", "update products set inv_qty = inv_qty - 1 where id = 1", nullptr, true, "9.0000/6.5000/1/1/12.0000/8.0000"},
        {"sold, stock counted", "update products set inv_qty = inv_qty - 1 where id = 1", "12.5", true,
         "12.5000/6.5000/1/1/12.0000/8.0000"},
        {"made a service, stock counted", "update products set f_virtual = 1 where id = 1", "12.5", false,
         "10.0000/5.0000/0/0/9.0000/8.0000"},
    };
    const QString stored = QStringLiteral(
        "select cast(p.inv_qty as numeric(18,4)) || '/' || cast(p.price_cost as numeric(18,4)) || '/' || "
        "p.b_price_venta_fijo || '/' || p.f_custom_prices || '/' || coalesce((select cast(price as numeric(18,4)) "
        "from products_prices where id_product = 1 and id_pdef = 1), '-') || '/' || coalesce((select cast(price as "
        "numeric(18,4)) from products_prices where id_product = 1 and id_pdef = 2), '-') from products p where p.id = 1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages->asked.clear();
        qvtest::execMain(QStringLiteral("delete from products_prices where id_product = 1"));
        qvtest::execMain(QStringLiteral("delete from products where id = 1"));
        qvtest::execMain(QStringLiteral("insert into products (id, desc_short, inv_qty, price_cost, f_virtual, f_is_kit, "
                                        "b_price_venta_fijo, f_custom_prices, b_sendonline, b_activate) values (1, "
                                        "'TORNILLO', 10, 5, 0, 0, 0, 0, 1, 1)"));
        for (auto [pdef, name, price] : {std::tuple{1, "PUBLICO", 9}, std::tuple{2, "MAYOREO", 8}})
            qvtest::execMain(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price) "
                                            "values (1, ?, ?, ?)"),
                             {pdef, QLatin1String(name), price});
        Tfrmeditorprecios w;
        w.FID = 1;
        w.show();
        QApplication::processEvents();
        if (c.meanwhile)
            qvtest::otherTill(QString::fromLatin1(c.meanwhile));
        // The stock has the focus; the cost follows it, then the price grid.
        ASSERT_EQ(QApplication::focusWidget(), w.edExistencia);
        if (c.stock)
            typeOver(QString::fromLatin1(c.stock));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w.edCosto);
        typeOver(QStringLiteral("6.5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w.tvPrecios);
        QTest::keyClick(w.tvPrecios, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(w.tvPrecios, Qt::Key_Right);
        QTest::keyClick(w.tvPrecios, Qt::Key_F2);
        typeOver(QStringLiteral("12"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::mouseClick(child<QPushButton>(&w, "cmdAceptar"), Qt::LeftButton);
        EXPECT_EQ(w.result() == QDialog::Accepted, c.saved) << messages->last().toStdString();
        EXPECT_EQ(mainValue(stored).toString().toStdString(), c.left);
        if (c.saved) {
            EXPECT_TRUE(messages->asked.empty()) << messages->last().toStdString();
            EXPECT_EQ(mainValue(QStringLiteral("select b_sendonline from products where id = 1")).toInt(), 2);
        } else {
            EXPECT_EQ(messages->asked.size(), 1u);
            EXPECT_EQ(messages->last().toStdString(), qv::ChangedMeanwhileMessage.toStdString());
            EXPECT_TRUE(w.isVisible());
            // Pressed again, it stays refused: what it shows is still not what is stored.
            QTest::mouseClick(child<QPushButton>(&w, "cmdAceptar"), Qt::LeftButton);
            EXPECT_NE(w.result(), QDialog::Accepted);
            EXPECT_EQ(messages->asked.size(), 2u);
            EXPECT_EQ(mainValue(stored).toString().toStdString(), c.left);
        }
    }
}

// A price typed into the quick editor's grid is read as every number box reads
// it: a decimal comma was taken for a thousands comma, so "17,5" stored 175.
// Text that is no price is refused, naming it, and nothing is written.
TEST_F(PriceWindows, QuickEditorReadsATypedPriceAsTheNumberBoxesDo)
{
    const struct
    {
        const char *typed, *stored; // nullptr: refused
    } cases[] = {
        {"17,5", "17.5000"},   {"17.5", "17.5000"},  {"$1,234.50", "1234.5000"},
        {"1.234,50", "1234.5000"}, {"17,5,0", nullptr}, {"diez", nullptr},
        {"-3", nullptr},       {"", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        messages->asked.clear();
        qvtest::execMain(QStringLiteral("delete from products_prices where id_product = 1"));
        qvtest::execMain(QStringLiteral("delete from products where id = 1"));
        qvtest::execMain(QStringLiteral("insert into products (id, desc_short, inv_qty, price_cost, f_virtual, f_is_kit, "
                                        "b_activate) values (1, 'ARROZ', 10, 12.5, 0, 0, 1)"));
        qvtest::execMain(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price) values "
                                        "(1, 1, 'PUBLICO', 16.25)"));
        Tfrmeditorprecios w;
        w.FID = 1;
        w.show();
        QApplication::processEvents();
        // From the focused cost box to the grid, onto the price, and type over it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w.tvPrecios);
        QTest::keyClick(w.tvPrecios, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(w.tvPrecios, Qt::Key_Right);
        QTest::keyClick(w.tvPrecios, Qt::Key_F2);
        typeOver(QString::fromLatin1(c.typed));
        if (!*c.typed)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::mouseClick(child<QPushButton>(&w, "cmdAceptar"), Qt::LeftButton);
        const QString price = qv::Currency::fromVariant(mainValue(QStringLiteral(
                                  "select price from products_prices where id_product = 1 and id_pdef = 1")))
                                  .toString(4);
        if (c.stored) {
            EXPECT_EQ(w.result(), QDialog::Accepted) << messages->last().toStdString();
            EXPECT_EQ(price.toStdString(), c.stored);
        } else {
            EXPECT_NE(w.result(), QDialog::Accepted);
            ASSERT_EQ(messages->asked.size(), 1u);
            EXPECT_TRUE(messages->last().contains(QStringLiteral("precio de venta"), Qt::CaseInsensitive) ||
                        messages->last() == qv::notANumberMessage())
                << messages->last().toStdString();
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(price.toStdString(), "16.2500");
        }
    }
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
