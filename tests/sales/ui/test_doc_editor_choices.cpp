// The document editor after its dialogs close: what the user typed or chose in
// a quantity dialog, in "Editar F3" and in the ingredient and product lists
// reaches the line; the payment method comes back after an order; an invoice
// of notes offers neither parking nor options.

#include "doc_editor_window.h"
#include "sales/editor/ui/LineDialogsUi.h"
#include "sales/quantity/frm_Qty.h"
#include "sales/selection/frm_selection_dialogs.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableView>

using qvtest::find;

namespace {

class EditorChoices : public qvtest::EditorWindowTest {
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        taxIncluded(1);
    }
    static QComboBox *kinds(TfrmDocEditor &w) { return find<QComboBox>(&w, "lucbTipoDocs"); }
    // Ticks the rows named in the list window that is open and saves with F1.
    static void tickAndSave(const QStringList &names, QString *title = nullptr)
    {
        qvtest::answerNextModal([names, title](QWidget *m) {
            auto *list = find<QListWidget>(m, "lstIngredientes");
            if (title)
                *title = find<QLabel>(m, "pnHeader")->text();
            for (const QString &n : names) {
                const auto found = list->findItems(n, Qt::MatchExactly);
                ASSERT_EQ(found.size(), 1) << qPrintable(n);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
                QTest::keyClick(list, Qt::Key_Space);
            }
            QTest::keyClick(m, Qt::Key_F1);
        });
    }
};

// A double click on a line opens its quantity dialog with the notes box: the
// notes typed there reach the line, and a later change of the quantity alone
// keeps them. With product notes shown, the grid shows them under the line.
TEST_F(EditorChoices, QuantityDialogNotesReachTheLine)
{
    setConfig("B_SHOWNOTASQTY", 1);
    setConfig("b_view_notes_prods", 1);
    priced(10, "Tacos", 20);
    auto w = open();
    scan(*w, "B10");
    auto *grid = find<QTableView>(w.get(), "tvParts");
    const auto editQuantity = [grid](const QString &qty, const QString *notes) {
        qvtest::answerNextModal([qty, notes](QWidget *m) {
            QWidget *box = m->focusWidget();
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(find<QWidget>(m, "pncomentario")->isVisible());
            QTest::keyClicks(box, qty);
            if (notes) {
                QTest::keyClick(box, Qt::Key_Tab);
                QWidget *noteBox = m->focusWidget();
                EXPECT_EQ(noteBox->objectName(), "edNotas");
                QTest::keyClicks(noteBox, *notes);
                box = noteBox;
            }
            QTest::keyClick(box, Qt::Key_Return);
        });
        const QRect cell = grid->visualRect(grid->model()->index(0, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };
    const QString notes = QStringLiteral("sin cebolla");
    editQuantity("3", &notes);
    EXPECT_EQ(localValue("select qty from parts").toDouble(), 3);
    EXPECT_EQ(localValue("select obs_ from parts").toString(), "sin cebolla");
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "Tacos\nsin cebolla");
    editQuantity("4", nullptr);
    EXPECT_EQ(localValue("select qty from parts").toDouble(), 4);
    EXPECT_EQ(localValue("select obs_ from parts").toString(), "sin cebolla");
    w->reject();

    // Not shown: the description alone.
    setConfig("b_view_notes_prods", 0);
    w = open();
    ASSERT_EQ(find<QTableView>(w.get(), "tvParts")->model()->rowCount(), 1);
    EXPECT_EQ(find<QTableView>(w.get(), "tvParts")->model()->index(0, 1).data().toString(), "Tacos");
}

// "Editar F3" with delivery areas on: the area typed for the customer reaches the line.
TEST_F(EditorChoices, EditLineKeepsTheDeliveryArea)
{
    setConfig("B_AREA_ENTREGA", 1);
    dmData->SetLoginData(5, 0x400000);
    priced(10, "Tacos", 20);
    auto w = open();
    scan(*w, "B10");
    qvtest::answerNextModal([](QWidget *m) {
        auto *area = find<QPlainTextEdit>(m, "memArea");
        ASSERT_TRUE(area->isVisible());
        QTest::mouseClick(area->viewport(), Qt::LeftButton);
        QTest::keyClicks(area, "Mostrador 2");
        QTest::keyClick(area, Qt::Key_F1);
    });
    press(*w, Qt::Key_F3);
    EXPECT_EQ(localValue("select area_entrega from parts").toString(), "Mostrador 2");
}

// "Guardar" and "Opciones" go off with the invoice of notes and come back with a note.
TEST_F(EditorChoices, InvoiceOfNotesOffersNoParkingNorOptions)
{
    dmData->FBElectronicBills = true;
    qv::salesSeams().openOptionsMenu = [](QWidget *) { return 0; };
    auto w = open();
    auto *save = find<QPushButton>(w.get(), "cmdSave");
    auto *options = find<QPushButton>(w.get(), "cmdOpciones");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(options->isEnabled());
    kinds(*w)->setCurrentIndex(kinds(*w)->findData(4));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(options->isEnabled());
    kinds(*w)->setCurrentIndex(kinds(*w)->findData(0));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(options->isEnabled());
}

// After an order, a quotation or a layaway, a note has its payment method back and may be on credit.
TEST_F(EditorChoices, PaymentMethodComesBackAfterAnOrder)
{
    auto w = open();
    auto *method = find<QComboBox>(w.get(), "lucbMetodopago");
    for (int other : {2, 3, 5}) {
        kinds(*w)->setCurrentIndex(kinds(*w)->findData(other));
        EXPECT_FALSE(method->isEnabled()) << other;
        kinds(*w)->setCurrentIndex(kinds(*w)->findData(0));
        EXPECT_TRUE(method->isEnabled()) << other;
        EXPECT_EQ(w->metodoPago(), 1) << other;
        EXPECT_GE(w->formaPago(), 0) << other;
    }
    method->setCurrentIndex(method->findData(2));
    EXPECT_EQ(w->metodoPago(), 2);
    EXPECT_TRUE(find<QWidget>(w.get(), "pndtExpira")->isVisible()); // a credit note asks its due date
}

} // namespace
