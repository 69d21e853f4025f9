// The selection dialogs driven as a user would: the extra printers ticked, a
// quantity refused over its limit, unpaid lines chosen, too many ingredients,
// the cancellation options, and every dialog within a 1024 x 768 screen.

#include "sale_dialog_helpers.h"
#include "test_working_copy_fixture.h"

#include "core/money/TypedNumber.h"
#include "sales/selection/frm_selection_dialogs.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

namespace {

// Each test seeds rows through main or local, sets a dialog's Tag and input fields, and only then
// shows it or calls the function that runs it. Dialogs shown with showActive are driven directly
// through their boxes and Click methods. A dialog that opens inside another call is answered by a
// callback, which has to be registered with answerNextModal before that call. Outcomes are read
// from the dialog's result and output fields, from the texts recorded in messages, and from the
// tables written.
class SelectionWindows : public qvtest::SaleFixture {};

// Only the ticked printers come back, and cancelling gives none.
TEST_F(SelectionWindows, PrinterPickerReturnsTickedPrinters)
{
    // APAGADA is stored with activate 0 and the other two with 1, which is why the picker is
    // expected to list two printers out of three.
    for (const char *name : {"COCINA", "BARRA", "APAGADA"})
        local(QStringLiteral("insert into config_otherprint (name_print, activate) values (?, ?)"),
              {QString::fromLatin1(name), QString::fromLatin1(name) == QLatin1String("APAGADA") ? 0 : 1});
    // Registered before selectPrinter is called, because that call returns only once the dialog
    // has been answered.
    qvtest::answerNextModal([](QWidget *d) {
        auto *list = qvtest::find<QListWidget>(d, "lstPrinters");
        ASSERT_EQ(list->count(), 2);
        // Item 1 is BARRA, so the check also relies on the list keeping insertion order, COCINA
        // first.
        list->item(1)->setCheckState(Qt::Checked);
        qvtest::find<QPushButton>(d, "cmdOk")->click();
    });
    QStringList chosen;
    ASSERT_TRUE(qv::selection::ui::selectPrinter(chosen));
    EXPECT_EQ(chosen, QStringList{QStringLiteral("BARRA")});
    qvtest::answerNextModal([](QWidget *d) { qvtest::find<QPushButton>(d, "cmdCancel")->click(); });
    EXPECT_FALSE(qv::selection::ui::selectPrinter(chosen));
}

// Tag 100 hides the return tick and refuses more than the limit; the dialog stays open.
TEST_F(SelectionWindows, QuantityDialogLimits)
{
    TfrmQtyreturn dlg;
    dlg.Tag = 100;
    // The limit is inclusive: 3 is refused against 2, while exactly 2 is accepted.
    dlg.FQty = 2;
    qvtest::showActive(&dlg);
    EXPECT_FALSE(dlg.chInventarios->isVisible());
    dlg.spnQty->setValue(3);
    dlg.cmdAceptarClick();
    EXPECT_TRUE(messages->saw(QStringLiteral("La cantidad capturada es mayor al número de productos activos.")));
    EXPECT_TRUE(dlg.isVisible());
    dlg.spnQty->setValue(2);
    dlg.cmdAceptarClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    TfrmQtyreturn ticked;
    ticked.Tag = 0;
    qvtest::showActive(&ticked);
    EXPECT_TRUE(ticked.chInventarios->isChecked());
}

// A double click asks the quantity; the chosen lines reach the detail table.
TEST_F(SelectionWindows, UnpaidLinesChosenIntoDetails)
{
    main(QStringLiteral("insert into documents (id, id_class, doc_no) values (1, 0, 41)"));
    // Of 3 units 1 is already paid, so the quantity dialog must open proposing 3 - 1 = 2.
    main(QStringLiteral("insert into documents_parts (id, id_doc, seq, qty, qty_pagado, desc_short, price, tax, unid) "
                        "values (1, 1, 1, 3, 1, 'CAFE', 50, 8, 'PZA')"));
    TfrmSelectdetailDocs dlg;
    dlg.FID = 1;
    dlg.FTotalSaldo = 100;
    qvtest::showActive(&dlg);
    ASSERT_EQ(dlg.lines.size(), 1u);
    // The callback casts without a check, so the next modal dialog has to be the TfrmQtyreturn
    // that editLine opens.
    qvtest::answerNextModal([](QWidget *d) {
        auto *q = static_cast<TfrmQtyreturn *>(d);
        EXPECT_DOUBLE_EQ(q->spnQty->value(), 2);
        q->spnQty->setValue(1);
        q->cmdAceptarClick();
    });
    ASSERT_TRUE(dlg.editLine(0));
    // One unit at price 50 plus tax 8 gives 58.00; the tax column is an amount per unit here, as 8
    // percent would give 54.00.
    EXPECT_EQ(dlg.edTotal->text(), QStringLiteral("58.00"));
    dlg.cmdGuardarClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The detail row must carry the 1 unit chosen, not the 2 still unpaid.
    ASSERT_EQ(dmDatalocal->memDetalles.rowCount(), 1);
    EXPECT_DOUBLE_EQ(dmDatalocal->memDetalles.value(0, QStringLiteral("qty_x_pagar")).toDouble(), 1);
}

// With a limit of 2, three ticked stay open with the limit's message.
TEST_F(SelectionWindows, IngredientLimitKeepsTheDialogOpen)
{
    for (int i = 1; i <= 3; ++i)
        main(QStringLiteral("insert into cat_ingredientes (id, name) values (?, ?)"), {i, QStringLiteral("ING %1").arg(i)});
    Tfrmlistaingredientes dlg;
    dlg.FIDCount = 2;
    qvtest::showActive(&dlg);
    for (int i = 0; i < 3; ++i)
        dlg.lstIngredientes->item(i)->setCheckState(Qt::Checked);
    dlg.cmdGuardarClick();
    EXPECT_TRUE(messages->saw(QStringLiteral("El límite de ingredientes es de 2.")));
    EXPECT_TRUE(dlg.isVisible());
    // Two ticks equal the limit and pass; the names are then joined with " + " in list order.
    dlg.lstIngredientes->item(2)->setCheckState(Qt::Unchecked);
    dlg.cmdGuardarClick();
    EXPECT_EQ(dlg.FstrCombinado, QStringLiteral("ING 1 + ING 2"));
}

// Unticking the notes unticks and disables the stock return.
TEST_F(SelectionWindows, CancelOptionsFollowEachOther)
{
    Tfrmdialogcancelbill dlg;
    EXPECT_FALSE(dlg.chQty->isEnabled());
    // The notes box goes first because chQty starts disabled and depends on it.
    dlg.chnotas->setChecked(true);
    dlg.chQty->setChecked(true);
    dlg.chnotas->setChecked(false);
    EXPECT_FALSE(dlg.chQty->isChecked());
    EXPECT_FALSE(dlg.chQty->isEnabled());
    // With the notes unticked again no cancellation choice is left for them, so confirming is
    // answered with a message.
    dlg.cmdSiClick();
    EXPECT_TRUE(messages->saw(QStringLiteral("No se ha seleccionado la opción de cancelación para notas.")));
}

// The administrator's lot correction: a price that is no number is refused
// before the change is confirmed, and a price typed with a decimal comma is
// the price written.
TEST_F(SelectionWindows, LotCorrectionReadsItsBoxesAsNumbers)
{
    main(QStringLiteral("insert into products (id, code, desc_short, inv_qty, b_lote) values (50, 'V50', 'Vacuna', 5, 1)"));
    main(QStringLiteral("insert into products_lote (id, id_producto, qty, no_lote, dt_caducidad, precio_venta, "
                        "b_caducidad) values (70, 50, 5, 'L-7', '2027-03-01', 116, 1)"));
    // The login is set before the dialog is built and shown, since the visibility of chEditar is
    // checked right after showing.
    dmData->SetLoginData(1, 1);
    Tfrmlistalotesptv dlg;
    dlg.Tag = 100;
    dlg.FIDProducto = 50;
    qvtest::showActive(&dlg);
    auto *edit = qvtest::find<QCheckBox>(&dlg, "chEditar");
    ASSERT_TRUE(edit->isVisible());
    // Ticking chEditar unlocks the price box, which is asserted before anything is typed.
    QTest::mouseClick(edit, Qt::LeftButton);
    auto *price = qvtest::find<QDoubleSpinBox>(&dlg, "edPrecioVenta");
    auto *save = qvtest::find<QPushButton>(&dlg, "cmdGuardarCambios");
    ASSERT_TRUE(price->isEnabled());
    for (const char *typed : {"abc", "120,50"}) {
        SCOPED_TRACE(typed);
        // Cleared on each pass so that the count and the last message belong to this price alone.
        messages->asked.clear();
        // Yes is queued for both passes, so a confirmation wrongly asked for "abc" would go
        // through; the single recorded message shows that only the refusal appeared.
        messages->answers = {mrYes};
        QTest::mouseClick(price, Qt::LeftButton);
        // Selects the price already in the box, so the typed text replaces it instead of being
        // added to it.
        QTest::keyClick(price, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(price, QString::fromLatin1(typed));
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_FALSE(messages->asked.empty());
        if (QByteArray(typed) == "abc") {
            EXPECT_EQ(messages->asked.size(), 1u);
            EXPECT_EQ(messages->last(), qv::notANumberMessage());
        }
    }
    // Read back from the table and compared as Currency, so "120,50" must have been stored as
    // 120.5 in place of the seeded 116, however the database formats it.
    EXPECT_EQ(qv::Currency::fromVariant(mainValue(QStringLiteral("select precio_venta from products_lote where id = 70"))),
              *qv::Currency::fromString(u"120.5"));
}

TEST_F(SelectionWindows, EveryDialogFitsTheScreen)
{
    TfrmSelectTallasColores a;
    Tfrmselectprinter b;
    TfrmQtyreturn c;
    TfrmSelectdetailDocs d;
    Tfrmlistalotesptv e;
    Tfrmlistaingredientes f;
    Tfrmdialogcancelbill g;
    for (QDialog *w : std::initializer_list<QDialog *>{&a, &b, &c, &d, &e, &f, &g}) {
        // The dialogs are never shown, so the larger of current size and minimum size hint is
        // taken per dimension: 900 x 600 with a hint of 1000 x 500 counts as 1000 x 600.
        const QSize s = w->size().expandedTo(w->minimumSizeHint());
        EXPECT_LE(s.width(), 1024) << qPrintable(w->objectName());
        EXPECT_LE(s.height(), 768) << qPrintable(w->objectName());
    }
}

} // namespace
