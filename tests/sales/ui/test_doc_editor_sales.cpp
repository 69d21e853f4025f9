// A sale of each kind finished with "Finalizar F6", then a plain note in the
// same editor: each leaves its own document, payments and stock movements, and
// the editor is a new note again between them.

#include "doc_editor_window.h"
#include "sales/checkout/frm_finish.h"

#include <QComboBox>

namespace {

using qvtest::find;

// Sells through one editor window by scans, combo changes and F6, then reads the results back from
// the main database with SQL. SetUp() fixes two prices and installs the checkout, and where a
// payment is due payAsProposed() has to come before the F6 it answers. A document is identified as
// the highest id right after its F6, so the id must be read before the next sale. The finished
// sale has to leave the editor empty, because the following scan starts a new note without any
// reset by the test.
class EditorSales : public qvtest::EditorWindowTest {
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        // With the tax inside the price and the 16 % rate checked below, 116 is 100 plus 16 and
        // 11.6 is 10 plus 1.6, so the taxes come out in exact cents.
        taxIncluded(1);
        priced(10, "Martillo", 116);
        priced(11, "Clavos", 11.6);
        countPrints();
        qv::checkout::installCheckout();
    }
    double stock(int product) { return mainValue("select inv_qty from products where id = ?", {product}).toDouble(); }
};

TEST_F(EditorSales, EachKindThenAPlainNote)
{
    struct Case {
        const char *name;
        // Both the item data looked up in lucbTipoDocs and the id_class expected on the stored
        // document.
        int kind;
        int metodo; // 0: the kind's own
        int status;
        int payments;
        // Counts the two hammers alone; the nail of the second note is checked apart.
        double stockMoved;
    };
    const Case cases[] = {
        {"nota pagada", 0, 1, 1, 1, 2},
        {"nota a crédito", 0, 2, 0, 0, 2},
        {"pedido", 2, 0, 4, 0, 0},
        {"cotización", 3, 0, 4, 0, 0},
        {"apartado", 5, 0, 0, 0, 2},
    };
    auto w = open();
    auto *kinds = find<QComboBox>(w.get(), "lucbTipoDocs");
    auto *method = find<QComboBox>(w.get(), "lucbMetodopago");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew on each pass, so documents of earlier cases do not matter: two are added
        // per pass, and from an empty table the fifth case starts at 8 and expects 9, then 10.
        const int before = mainValue("select count(*) from documents").toInt();
        const double hammers = stock(10), nails = stock(11);
        kinds->setCurrentIndex(kinds->findData(c.kind));
        if (c.metodo > 0)
            method->setCurrentIndex(method->findData(c.metodo));
        // Two scans of one code must merge into a single line, which the later check on qty = 2
        // relies on.
        scan(*w, "B10");
        scan(*w, "B10");
        // The other cases store no payment, so no answer is prepared for them.
        if (c.kind == 0 && c.metodo == 1)
            payAsProposed();
        press(*w, Qt::Key_F6);
        ASSERT_EQ(mainValue("select count(*) from documents").toInt(), before + 1) << qPrintable(messages->last());
        const int first = mainValue("select max(id) from documents").toInt();
        // The combos are not touched before the second sale, so the editor itself must be back at
        // kind 0 and method 1, or B11 would be sold as the previous kind.
        EXPECT_EQ(lineCount(), 0);
        EXPECT_EQ(w->kind(), 0);
        EXPECT_EQ(w->metodoPago(), 1);

        scan(*w, "B11");
        payAsProposed();
        press(*w, Qt::Key_F6);
        ASSERT_EQ(mainValue("select count(*) from documents").toInt(), before + 2) << qPrintable(messages->last());
        const int second = mainValue("select max(id) from documents").toInt();

        EXPECT_EQ(mainValue("select id_class from documents where id = ?", {first}).toInt(), c.kind);
        EXPECT_EQ(mainValue("select id_status from documents where id = ?", {first}).toInt(), c.status);
        EXPECT_EQ(mainValue("select count(*) from documents_parts where id_doc = ? and qty = 2", {first}).toInt(), 1);
        EXPECT_EQ(mainValue("select count(*) from documents_cred_payment where id_doc = ?", {first}).toInt(),
                  c.payments);
        EXPECT_EQ(mainValue("select id_class from documents where id = ?", {second}).toInt(), 0);
        EXPECT_EQ(mainValue("select id_status from documents where id = ?", {second}).toInt(), 1);
        EXPECT_EQ(mainValue("select count(*) from documents_parts where id_doc = ?", {second}).toInt(), 1);
        EXPECT_EQ(mainValue("select count(*) from documents_cred_payment where id_doc = ? and id_formapago = 0",
                            {second})
                      .toInt(),
                  1);
        // Totals by tax are kept for every sale, not only for invoices.
        for (int doc : {first, second}) {
            EXPECT_EQ(mainValue("select count(*) from documents_total_imp where id_doc = ? and impuesto = '002' "
                                "and tasaocuota = '0.160000' and b_retencion = 0",
                                {doc})
                          .toInt(),
                      1);
            // The rows by tax must add up to the document's own tax within half a cent: two
            // hammers make 232, of which 32 is tax.
            EXPECT_NEAR(mainValue("select sum(importe) from documents_total_imp where id_doc = ?", {doc}).toDouble(),
                        mainValue("select amount_tax from documents where id = ?", {doc}).toDouble(), 0.005);
        }
        // Each product belongs to one of the two documents, so a line carried over into the second
        // note would show as extra hammers here.
        EXPECT_DOUBLE_EQ(hammers - stock(10), c.stockMoved);
        EXPECT_DOUBLE_EQ(nails - stock(11), 1);
        EXPECT_EQ(lineCount(), 0);
    }
}

// With quick sales kept, a paid note stays as the waiting record "Ticket - "
// and its id, of the quick-sale kind, holding the note's lines.
TEST_F(EditorSales, PaidNoteIsKeptAsAQuickSale)
{
    setConfig("b_print_espera_cate", 1);
    setConfig("B_SAVE_TMP_VENTARAPIDA", 1);
    auto w = open();
    scan(*w, "B10");
    scan(*w, "B11");
    payAsProposed();
    press(*w, Qt::Key_F6);
    const int doc = mainValue("select max(id) from documents").toInt();
    // max(id) of an empty table is null and reads as 0, so this stops the test when nothing was
    // saved.
    ASSERT_GT(doc, 0) << qPrintable(messages->last());
    const int record = mainValue("select id from tbl_espera where name = ?", {QStringLiteral("Ticket - %1").arg(doc)}).toInt();
    ASSERT_GT(record, 0);
    EXPECT_EQ(mainValue("select tipo_oper from tbl_espera where id = ?", {record}).toInt(), 4);
    EXPECT_EQ(mainValue("select count(*) from tbl_espera_items where id_espera = ?", {record}).toInt(), 2);
    EXPECT_EQ(lineCount(), 0);

    // A note on credit is not kept.
    auto *method = find<QComboBox>(w.get(), "lucbMetodopago");
    method->setCurrentIndex(method->findData(2));
    scan(*w, "B10");
    press(*w, Qt::Key_F6);
    EXPECT_EQ(mainValue("select count(*) from documents").toInt(), 2) << qPrintable(messages->last());
    // Still the record of the first note; the credit note has added none.
    EXPECT_EQ(mainValue("select count(*) from tbl_espera").toInt(), 1);
}

} // namespace
