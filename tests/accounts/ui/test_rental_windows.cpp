// The rental calendar's month grid with its bookings, its month arrows and the
// pending stock it opens; the rental confirmation's defaults.

#include "../../sales/ui/sale_dialog_helpers.h"
#include "TestDb.h"
#include "accounts/rentals/frm_calendarRenta.h"
#include "test_working_copy_fixture.h"

#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>

namespace {

class RentalWindows : public qvtest::SaleFixture
{
};

TEST_F(RentalWindows, CalendarOfTheMonth)
{
    // Three in stock; the pending entry of 4 added below brings it to 7 once it is applied.
    addProduct({40, QStringLiteral("ANDAMIO"), 3});
    main(QStringLiteral("insert into cat_clients (id, name) values (8, 'ANA')"));
    // The dates hang on today's month, so the test runs in any month. Four days after the first is
    // the 5th, which every month has.
    const auto [first, last] = qv::acct::monthOf(QDate::currentDate());
    main(QStringLiteral("insert into tbl_espera (id, id_cliente, date_e) values (1, 8, ?)"), {first.addDays(4)});
    main(QStringLiteral("insert into tbl_espera_items (id_espera, seq, id_prod, qty, b_tarifarenta) "
                        "values (1, 1, 40, 2, 1)"));
    main(QStringLiteral("insert into tbl_inventario_x_actualizar (id, id_producto, qty, desc_, b_finalizado) "
                        "values (70, 40, 4, 'ANDAMIO', 0)"));
    TfrmcalendarRenta w;
    w.FIDProd = 40;
    w.pnNombre->setText(QStringLiteral("ANDAMIO"));
    qvtest::showActive(&w);
    EXPECT_EQ(w.dtDel->date(), first);
    EXPECT_EQ(w.dtAl->date(), last);
    EXPECT_EQ(w.lbMes->text(), qv::acct::monthName(first.month()));
    ASSERT_EQ(w.events().size(), 1u);
    // Day cells are found by name, "day_" and the ISO date. Looking for the caption inside the
    // cell, not in the whole window, proves that the booking sits on its own day.
    QWidget *day = w.scMonth->findChild<QWidget *>(QStringLiteral("day_") + first.addDays(4).toString(Qt::ISODate));
    ASSERT_NE(day, nullptr);
    auto *caption = day->findChild<QLabel *>(QStringLiteral("event_1"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Cliente : ANA # : 2"));
    EXPECT_LE(w.width(), 1024);
    EXPECT_LE(w.height(), 768);
    w.grab().save(QDir(qvtest::outputFolder()).filePath(QStringLiteral("calendario-de-renta.png")));

    // Registered before the click, because click() returns only after the modal list has closed.
    // Applying the row also takes it off the list, from 1 to 0.
    qvtest::answerNextModal([](QWidget *d) {
        auto *pending = static_cast<TfrmlistaAddInvPend *>(d);
        EXPECT_EQ(pending->tvPendientes->model()->rowCount(), 1);
        pending->applyRow(0);
        EXPECT_EQ(pending->tvPendientes->model()->rowCount(), 0);
        pending->accept();
    });
    w.cmdInventario->click();
    // Read from the database, not from the window: 3 in stock plus the 4 applied.
    EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select inv_qty from products where id = 40")).toDouble(), 7);

    // The only booking is in the current month, so the next one has to be empty. From December the
    // dates roll over to January of the next year.
    w.cmdSiguiente->click();
    EXPECT_EQ(w.dtDel->date(), first.addMonths(1));
    EXPECT_EQ(w.lbMes->text(), qv::acct::monthName(first.addMonths(1).month()));
    EXPECT_TRUE(w.events().empty());
}

TEST_F(RentalWindows, ConfirmationStartsNow)
{
    TfrmconfirmDatosalquiler w;
    w.edMemo->setPlainText(QStringLiteral("PORTON AZUL"));
    qvtest::showActive(&w);
    EXPECT_EQ(w.dtRecoger->date(), QDate::currentDate());
    // secsTo is signed, hence the absolute value. The two minutes allow for the time that passes
    // between filling the box and this check.
    EXPECT_LE(std::abs(w.tmRecoger->time().secsTo(QTime::currentTime())), 120);
    // The text was set before showing, so the defaults filled in for date and time must leave it
    // alone.
    EXPECT_EQ(w.edMemo->toPlainText(), QStringLiteral("PORTON AZUL"));
}

} // namespace
