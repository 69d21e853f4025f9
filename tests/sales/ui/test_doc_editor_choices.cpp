// The document editor after its dialogs close: what the user typed or chose in
// a quantity dialog, in "Editar F3" and in the ingredient and product lists
// reaches the line; the payment method comes back after an order; an invoice
// of notes offers neither parking nor options.

#include "../sale_products.h"
#include "sale_dialog_helpers.h"
#include "sales/editor/frm_document_editor.h"
#include "sales/editor/ui/LineDialogsUi.h"
#include "sales/quantity/frm_Qty.h"
#include "sales/seams/SalesSeams.h"
#include "sales/selection/frm_selection_dialogs.h"
#include "sales/workingcopy/LineDialogs.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using qvtest::find;

namespace {

class EditorChoices : public qvtest::PricedSale {
protected:
    void SetUp() override
    {
        PricedSale::SetUp();
        main("insert into cat_employees (id, name, b_descuento, b_deltmp) values (5, 'Cajera', 1, 1)");
        dmData->FIdUser = 5;
        dmData->SetLoginData(5, 1);
        taxIncluded(1);
        qv::sales::lineDialogs() = {};
    }
    void TearDown() override
    {
        qv::sales::lineDialogs() = {};
        qv::salesSeams().openOptionsMenu = {};
        PricedSale::TearDown();
    }
    std::unique_ptr<TfrmDocEditor> open()
    {
        auto w = std::make_unique<TfrmDocEditor>();
        qvtest::showActive(w.get());
        return w;
    }
    static void scan(TfrmDocEditor &w, const QString &code)
    {
        auto *box = find<QLineEdit>(&w, "edCodebar");
        QTest::keyClicks(box, code);
        QTest::keyClick(box, Qt::Key_Return);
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
