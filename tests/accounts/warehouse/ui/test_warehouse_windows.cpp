// The warehouse delivery window, the delivery area and its filter offscreen: a
// document loaded with its driver, a quantity above what is owed refused with
// its message, a hand-over saved with its work order, the list it lands in;
// screenshots under test-output.

#include "../warehouse_fixture.h"
#include "../../../sales/ui/sale_dialog_helpers.h"
#include "../../print_catcher.h"

#include "accounts/warehouse/frm_AreaEntrega.h"
#include "accounts/warehouse/frm_EditorEntregaAlmacen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace whtest;

namespace {

// Drives the windows by calling their click handlers directly and reads the outcome from widgets,
// recorded messages and the main database.
class WarehouseWindows : public WarehouseFixture {
protected:
    // Both limits are inclusive: a window of exactly 1024 by 768 passes.
    static void fits(QWidget &w)
    {
        EXPECT_LE(w.width(), 1024);
        EXPECT_LE(w.height(), 768);
    }
    static QString shot(const char *name) { return QDir(qvtest::outputFolder()).filePath(QLatin1String(name)); }
};

TEST_F(WarehouseWindows, HandOverFromTheWindow)
{
    main(QStringLiteral("insert into cat_choferes (id, name) values (3, 'JUAN')"));
    main(QStringLiteral("insert into cat_camiones (id, placa, year_) values (4, 'ABC-12', '2020')"));
    addProduct({40, QStringLiteral("TABLA"), 50});
    addProduct({41, QStringLiteral("POSTE"), 50});
    // The sale carries driver 3 but no truck, so the window can preselect the first while the test
    // has to choose the second.
    addSale(1, 0, 3);
    // Ten sold and 4 already handed over leave 6 owed, the limit that the two quantities tried
    // below fall on either side of.
    addSaleLine({11, 1, 1, 40, 10, 4});
    // The last value, 2, is the line's `typeInv`; the other line keeps the default 0, and that
    // difference is what the colour check relies on.
    addSaleLine({12, 1, 2, 41, 3, 0, 2});
    // Declared ahead of both windows, so one catcher collects the work order and later the area's
    // printout.
    accttest::PrintCatcher prints;

    TfrmEditorEntregaAlmacen w;
    qvtest::showActive(&w);
    fits(w);
    EXPECT_EQ(w.dtEntrega->date(), QDate::currentDate());
    ASSERT_EQ(w.tvPendiente->model()->rowCount(), 1);
    w.tvPendiente->selectRow(0);
    w.cmdEntregarClick();
    // `addSale` numbers a document 700 plus its id, so sale 1 shows 701.
    EXPECT_EQ(w.lbFolio->text(), QStringLiteral("701"));
    EXPECT_TRUE(w.chTransporte->isChecked());
    EXPECT_TRUE(w.lucbChofer->isEnabled());
    EXPECT_EQ(w.lucbChofer->currentData().toInt(), 3);
    ASSERT_EQ(w.lineCount(), 2);
    // A line sold from a supplier's pending goods is drawn apart.
    const QModelIndex supplier = w.tvLineas->model()->index(1, 1);
    EXPECT_EQ(w.tvLineas->model()->data(supplier, Qt::BackgroundRole).value<QColor>(), QColor(194, 214, 214));

    // Seven is one more than the 6 owed: saving must leave the dialog unaccepted, and the same
    // window is then corrected and saved.
    ASSERT_TRUE(w.editLine(0, true, 7));
    w.cmdGuardarClick();
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_TRUE(messages->last().startsWith(QStringLiteral("La cantidad de entrega es mayor al de venta")));

    ASSERT_TRUE(w.editLine(0, true, 6));
    w.lucbCamion->setCurrentIndex(w.lucbCamion->findData(4));
    w.grab().save(shot("entrega-de-almacen.png"));
    w.cmdGuardarClick();
    ASSERT_EQ(w.result(), QDialog::Accepted) << qPrintable(messages->last());
    EXPECT_TRUE(prints.printed(QStringLiteral("ORDEN DE ENTREGA")));
    // 4 delivered before plus 6 now makes 10, and stock falls from 50 to 44; the refused 7 must
    // have left no trace in either figure.
    EXPECT_DOUBLE_EQ(delivered(11), 10);
    EXPECT_DOUBLE_EQ(stock(40), 44);
    EXPECT_EQ(mainValue(QStringLiteral("select id_chofer || '/' || id_camion from documents_entrega where id = ?"),
                        {w.FIDEntrega})
                  .toString(),
              QStringLiteral("3/4"));

    // The area lists it; the filter refuses a client without a name.
    TfrmAreaEntrega area;
    qvtest::showActive(&area);
    fits(area);
    ASSERT_EQ(area.model().rowCount(), 1);
    EXPECT_EQ(area.model().row(0).driver, QStringLiteral("JUAN"));
    EXPECT_EQ(area.model().row(0).plate, QStringLiteral("ABC-12"));
    area.grab().save(shot("area-de-entrega.png"));
    // The work order is already among the caught pages, so the count is compared with its value
    // before this click.
    const std::size_t before = prints.pages.size();
    area.cmdImprimirClick();
    EXPECT_EQ(prints.pages.size(), before + 1);

    // Stands in for the area's own filter prompt, so the filter is filled in by code; returning
    // true hands the filter in `f` back as accepted.
    area.askFilter = [this](qv::acct::warehouse::AreaFilter &f) {
        TfrmFilterentregaout filter;
        filter.pickClient = [](int &id, QString &name) {
            // Client 9 is not the sale's client 1, which is why the filtered list ends up empty.
            id = 9;
            name = QStringLiteral("OTRO");
            return true;
        };
        filter.show();
        filter.chClient->setChecked(true);
        // `setChecked` does not emit `clicked`, so the handler is called by hand.
        filter.chClientClick();
        filter.cmdAceptarClick();
        EXPECT_EQ(messages->last(), QStringLiteral("No se ha seleccionado el nombre de un cliente."));
        filter.cmdClientClick();
        filter.chDate->setChecked(true);
        filter.chDateClick();
        filter.grab().save(shot("filtrar-entregas.png"));
        filter.cmdAceptarClick();
        EXPECT_EQ(filter.result(), QDialog::Accepted);
        f = filter.filter();
        return true;
    };
    // With no rows left, printing must answer with a message.
    area.cmdFiltrarClick();
    EXPECT_EQ(area.model().rowCount(), 0);
    area.cmdImprimirClick();
    EXPECT_EQ(messages->last(), QStringLiteral("No hay documentos en la vista actual."));
}

} // namespace
