// The entry editor driven as a user would: scans, grouping, a lot, a size,
// deleted rows and the save; then the labels of an entry printed to PDF.

#include "inventory/seams/InventorySeams.h"
#include "FakeCloud.h"
#include "../../sales/ui/sale_dialog_helpers.h"
#include "../inventory_fixture.h"
#include "inventory/entries/EntrySave.h"
#include "inventory/entries/frm_entry_dialogs.h"
#include "inventory/entries/frm_in_editor.h"
#include "inventory/labels/frm_Generatecodebar.h"
#include "inventory/pending/frm_SelectInPendientes.h"
#include "inventory/transfer/frm_Traspasos.h"
#include "core/seams/UiPort.h"
#include "core/session/Config.h"

#include "report.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace qv::inventory;

namespace {

// Runs the external pdftotext program on a PDF and returns its text. The final "-" sends the text
// to standard output instead of a file. If the program cannot start or prints nothing, the result
// is an empty string, so the failure shows up in the caller's contains or count check.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Blocks for up to 30 seconds. Without the wait, the read below would return just the output
    // that had already arrived.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Fixture for the entry windows. Every test starts with user 1 logged in, the 16 % tax, one motive
// and reports redirected to PDF files, so a test can press the real buttons and then inspect the
// database, the recorded messages and the PDF paths. Tests that need another setting change it
// after SetUp and before they construct the window.
class EntryWindows : public qvtest::EntryFixture {
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        // The update covers a database that already has employee 1. The insert below runs when
        // that row is missing, so b_manual_in is 1 either way. EditorCapturesAndSaves depends on
        // this when it expects pnManual to be visible.
        main(QStringLiteral("update cat_employees set b_manual_in = 1 where id = 1"));
        if (!mainValue(QStringLiteral("select id from cat_employees where id = 1")).isValid())
            main(QStringLiteral("insert into cat_employees (id, name, username, b_manual_in) values (1, 'ADMIN', 'admin', 1)"));
        dmData->SetLoginData(1, 1);
        dmData->FIdUser = 1;
        dmData->FViewDataCosto = true;
        // Tests that pick index 0 of lucbType need a motive to exist. This one has b_entrada 0,
        // and those tests save without choosing a supplier or a payment. The purchase tests add
        // their own motive with b_entrada 1.
        main(QStringLiteral("insert into cat_in_desc (id, name, b_entrada) values (1, 'AJUSTE', 0)"));
        addTax16();
        // Costs typed with tax, sale prices kept without it.
        AppConfig.FTaxIncludedCosto = 1;
        // The sale price choice is set both in AppConfig and through setConfig, so the two agree.
        // LabelsOfAnEntryPrinted relies on it: a stored price of 100 must come out as 116.00 on
        // the label.
        AppConfig.FTaxIncluded = 0;
        setConfig(QStringLiteral("tax_included"), 0);
        // Replaces the preview window with a PDF written to the output folder. The number is taken
        // before the path is appended, so the first file is entrada-0.pdf. The path is recorded
        // even if printing then fails, which means previews counts requests, and printToPdf's
        // result is what the caller gets back.
        qv::uiPort().previewReport = [this](const QvReport::Report &r, const QString &, int, QString *) {
            previews << QDir(qvtest::outputFolder()).filePath(QStringLiteral("entrada-%1.pdf").arg(previews.size()));
            return r.printToPdf(previews.back());
        };
        // Labels arrive through printReport rather than previewReport, so they are kept in a list
        // of their own, and a test can tell a direct print from a preview.
        qv::uiPort().printReport = [this](const QvReport::Report &r, const QString &, int, QString *) {
            prints << QDir(qvtest::outputFolder()).filePath(QStringLiteral("etiquetas-%1.pdf").arg(prints.size()));
            return r.printToPdf(prints.back());
        };
    }
    // Both lambdas hold a pointer to this fixture while uiPort outlives it. They have to be
    // cleared here, or a later report would call into a destroyed object.
    void TearDown() override
    {
        qv::uiPort().previewReport = nullptr;
        qv::uiPort().printReport = nullptr;
        EntryFixture::TearDown();
    }
    // Acts like a barcode reader: the whole code lands in the box and Return starts the lookup.
    // The quantity comes from cxspnC, so a test that wants something other than the current value
    // sets it before calling this. If the product opens a dialog, answerNextModal must be armed
    // first, because the call does not return until that dialog closes.
    void scan(TfrmInEditor &w, const char *code)
    {
        w.cxedcodebar->setText(QString::fromLatin1(code));
        QTest::keyClick(w.cxedcodebar, Qt::Key_Return);
    }
    // Paths of the PDFs in the order they were requested. The size tells how many reports the
    // window asked for.
    QStringList previews, prints;
};

// A product found by its code where it has no barcode; a code that finds
// nothing says so and keeps the quantity typed for the next try.
TEST_F(EntryWindows, CodeFindsTheProductAndAMissKeepsTheQuantity)
{
    product(20, 0, "116");
    // With barcode set to null, a match can come from the code column alone.
    main(QStringLiteral("update products set code = 'TAZA-1', barcode = null where id = 20"));
    TfrmInEditor w;
    qvtest::showActive(&w);
    // "TAZ" is the beginning of "TAZA-1", so the first try also proves that a partial code finds
    // nothing. The order matters as well: the miss comes first, while the list is still empty.
    const struct
    {
        const char *code;
        int lines;
        double qty;
        bool missed;
    } tries[] = {{"TAZ", 0, 0, true}, {"TAZA-1", 1, 3, false}};
    for (const auto &t : tries) {
        SCOPED_TRACE(t.code);
        // Selecting everything makes the typed 3 replace the current value instead of joining its
        // digits, and Tab leaves the box so that the value is committed before the scan.
        w.cxspnC->setFocus();
        w.cxspnC->selectAll();
        QTest::keyClicks(w.cxspnC, "3");
        QTest::keyClick(w.cxspnC, Qt::Key_Tab);
        // The list of messages grows through the whole test. Comparing its size before and after
        // ties the message to this scan, so the miss of the first try is not counted again in the
        // second.
        const size_t before = messages->asked.size();
        scan(w, t.code);
        EXPECT_EQ(messages->asked.size() > before && messages->last() == QStringLiteral("Producto no encontrado."),
                  t.missed);
        ASSERT_EQ(w.model()->rowCount(), t.lines);
        // The miss leaves no rows, so reading row 0 would be out of range.
        if (t.lines)
            EXPECT_DOUBLE_EQ(w.model()->rows()[0].qty, t.qty);
        // A miss leaves the typed 3 in place, while a scan that adds a line puts the box back to
        // 1.
        EXPECT_DOUBLE_EQ(w.cxspnC->value(), t.missed ? 3 : 1);
    }
}

// Scanned twice, not grouped, a lot, a size, two rows deleted, saved.
TEST_F(EntryWindows, EditorCapturesAndSaves)
{
    // The three products take three different paths on a scan: 10 goes straight to a line, 11 asks
    // for a lot because of b_lote, and 12 asks for a size because of b_tallas_colores. Product 10
    // starts with 4 in stock so that the final check can tell an addition from an overwrite.
    product(10, 4, "116");
    main(QStringLiteral("update products set barcode = 'B10' where id = 10"));
    product(11, 0, "50", 1, QStringLiteral("b_lote = 1, barcode = 'B11'"));
    product(12, 0, "20", 1, QStringLiteral("b_tallas_colores = 1, barcode = 'B12'"));
    main(QStringLiteral("insert into products_tallascolores (id, id_producto, desc_, tallas, existencia) values (5, 12, 'AZUL', 'CH', 1)"));

    TfrmInEditor w;
    qvtest::showActive(&w);
    ASSERT_TRUE(w.pnManual->isVisible());
    scan(w, "B10");
    // The second scan joins the first line, giving one row with quantity 2. Once chNotGroup is
    // checked, the third scan of the same code gets a row of its own.
    scan(w, "B10");
    ASSERT_EQ(w.model()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(w.model()->rows()[0].qty, 2);
    w.chNotGroup->setChecked(true);
    scan(w, "B10");
    EXPECT_EQ(w.model()->rowCount(), 2);

    // The answer is armed before the scan because the lot dialog is modal and scan would otherwise
    // wait in it. The cast is unchecked, so the next modal window has to be the lot editor.
    qvtest::answerNextModal([](QWidget *d) {
        auto *lot = static_cast<TfrmEditorlote *>(d);
        lot->edLote->setText(QStringLiteral("L-77"));
        lot->chCaducidad->setChecked(true);
        lot->dtCaducidad->setDate(QDate(2027, 5, 1));
        lot->spnQty->setValue(6);
        lot->cmdOkClick();
    });
    scan(w, "B11");
    ASSERT_EQ(w.model()->rowCount(), 3);
    EXPECT_EQ(w.model()->rows()[2].NO_LOTE, QStringLiteral("L-77"));
    // The quantity is the 6 entered in the lot dialog, not the 1 in the editor's own quantity box.
    EXPECT_DOUBLE_EQ(w.model()->rows()[2].qty, 6);

    // Product 12 has a single size row, so accepting the dialog as it opens is enough to pick it.
    // Its id, 5, is what the line must carry in id_talla.
    qvtest::answerNextModal([](QWidget *d) { qvtest::find<QPushButton>(d, "cmdOk")->click(); });
    scan(w, "B12");
    ASSERT_EQ(w.model()->rowCount(), 4);
    EXPECT_EQ(w.model()->rows()[3].id_talla, 5);
    EXPECT_TRUE(w.model()->rows()[3].desc_short.endsWith(QStringLiteral("(Color : AZUL Talla : CH)")));

    // The second B10 line and the size line go.
    w.tvItems->selectionModel()->clearSelection();
    // The rows are added to a cleared selection, so exactly 1 and 3 are marked. They are not
    // adjacent on purpose: once row 1 is removed, the size line moves from index 3 to 2, and a
    // removal that kept using the old index would miss it.
    w.tvItems->selectionModel()->select(w.model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w.tvItems->selectionModel()->select(w.model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w.cmdRemoveItem->click();
    ASSERT_EQ(w.model()->rowCount(), 2);
    // The total exposes a wrong deletion: with the size line still there it would read 552.00, and
    // with the second B10 line still there 648.00.
    EXPECT_EQ(w.edTotal->text(), QStringLiteral("532.00")); // 2 x 116 + 6 x 50
    w.grab().save(QDir(qvtest::outputFolder()).filePath(QStringLiteral("entrada-de-producto.png")));

    w.lucbType->setCurrentIndex(0);
    // This one button saves the entry and then previews it. FID becomes positive when the save
    // succeeds, so it is asserted before anything that depends on the stored entry.
    w.cmdPrint->click();
    ASSERT_GT(w.FID, 0) << qPrintable(messages->last());
    EXPECT_TRUE(messages->saw(QStringLiteral("Operación finalizada con éxito.")));
    // Product 10 had 4 and gains the 2 on its remaining line. Product 11 had 0 and gains the 6 of
    // the lot. The deleted third scan would have made the first figure 7.
    EXPECT_DOUBLE_EQ(product(10, "inv_qty").toDouble(), 6);
    EXPECT_DOUBLE_EQ(product(11, "inv_qty").toDouble(), 6);
    EXPECT_EQ(localValue(QStringLiteral("select count(*) from in_items")).toInt(), 0);
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(pdfText(previews[0]).contains(QStringLiteral("ENTRADA DE ALMACÉN")));
}

// "Traspasos": a download the service failed leaves the entry without its
// transfer, so the save tells the service nothing; a transfer's lines are
// entered once, and one entry takes one transfer, which its save marks received.
TEST_F(EntryWindows, CloudTransferEnteredOnceAndMarkedOnlyWhenDownloaded)
{
    // The fake service and the editor's settings must be given the same text, so it is held in one
    // place.
    const char *shared = "Qv7sharedTEXT16c";
    cloudtest::FakeCloud cloud(shared);
    useCloud(cloud.url("s9"), shared);
    // Code and barcode match the line that the fake service sends for the transfer. Product 31 is
    // not part of it and exists to give the first entry something to save.
    product(30, 2, "116", 1, QStringLiteral("code = 'TR-30', barcode = 'B30'"));
    product(31, 0, "116", 1, QStringLiteral("barcode = 'B31'"));
    bool failing = true;
    // The handler captures the flag by reference, so changing failing later changes the reply
    // without registering it again. It answers by tipoLista: 14 gives the two transfers, 15 the
    // lines or an error 500, and other values, including the 16 counted below, get "SAVE".
    cloud.on("s9", [&failing](const cloudtest::Request &r) {
        if (r["tipoLista"] == "14")
            return cloudtest::Reply{200, R"([{"id":12,"suc":3,"f":"2026-12-15","folio":44,"t":"T","n":"","o":"CENTRO","d":"NORTE"},)"
                                         R"({"id":13,"suc":4,"f":"2026-12-16","folio":45,"t":"T","n":"","o":"SUR","d":"NORTE"}])"};
        if (r["tipoLista"] == "15")
            return failing ? cloudtest::Reply{500, "error interno"}
                           : cloudtest::Reply{200, R"([{"a":1,"b":"TR-30","c":"B30","d":"Caja","e":3,"f":116}])"};
        return cloudtest::Reply{200, "SAVE"};
    });
    // Points at the download button of whichever editor is open. It has to be set again for the
    // second editor, because the first one's button is destroyed with its window.
    QPushButton *button = nullptr;
    // Arms the answer first and clicks afterwards, since the click opens the modal list. Row 0 is
    // the transfer with id 12 and row 1 the one with id 13.
    const auto download = [&](int row) {
        qvtest::answerNextModal([row](QWidget *d) {
            auto *list = static_cast<TfrmTraspasos *>(d);
            ASSERT_EQ(list->model()->rowCount(), 2);
            list->tvTraspasos->selectRow(row);
            QTest::mouseClick(list->cmdOk, Qt::LeftButton);
        });
        QTest::mouseClick(button, Qt::LeftButton);
    };
    // Counts the requests that mark a transfer as received, over the whole life of the fake
    // service. The comparison adds 1 for a match and 0 otherwise.
    const auto marks = [&cloud] {
        int n = 0;
        for (const cloudtest::Request &r : cloud.requests("s9"))
            n += r["tipoLista"] == "16";
        return n;
    };
    dmData->FBNubeOrvalisTools = true;
    {
        // The inner scope destroys this editor before the second one is built, so the second
        // starts with no transfer attached.
        TfrmInEditor w;
        qvtest::showActive(&w);
        button = w.cmdDescargar;
        download(0);
        EXPECT_EQ(w.model()->rowCount(), 0);
        // The failed download left no lines, so another product is scanned to make the entry
        // savable. The save must then succeed without marking transfer 12.
        scan(w, "B31");
        ASSERT_EQ(w.model()->rowCount(), 1);
        w.lucbType->setCurrentIndex(0);
        w.cmdPrint->click();
        ASSERT_GT(w.FID, 0) << qPrintable(messages->last());
        EXPECT_EQ(marks(), 0) << "the transfer never arrived";
    }
    failing = false;
    TfrmInEditor w;
    qvtest::showActive(&w);
    button = w.cmdDescargar;
    download(0);
    ASSERT_EQ(w.model()->rowCount(), 1);
    // Row 0 repeats the transfer already entered and row 1 tries a different one. Both are refused
    // with a message, and the line count stays at 1.
    for (const int again : {0, 1}) {
        SCOPED_TRACE(again);
        const size_t before = messages->asked.size();
        download(again);
        EXPECT_GT(messages->asked.size(), before) << "a second download says why it is refused";
        EXPECT_EQ(w.model()->rowCount(), 1);
    }
    w.lucbType->setCurrentIndex(0);
    w.cmdPrint->click();
    ASSERT_GT(w.FID, 0) << qPrintable(messages->last());
    // 2 in stock plus the 3 units of the transfer. Had a refused download added its line again,
    // this would be 8.
    EXPECT_DOUBLE_EQ(product(30, "inv_qty").toDouble(), 5);
    // The count covers both saves: 0 from the entry whose download failed and 1 from this one.
    ASSERT_EQ(marks(), 1);
    // The mark must carry the id of the transfer that was entered, not 13, which was selected last
    // and refused.
    for (const cloudtest::Request &r : cloud.requests("s9"))
        if (r["tipoLista"] == "16")
            EXPECT_EQ(r["id_out"], "12");
    dmData->FBNubeOrvalisTools = false;
}

// A purchase paid in cash: the tender shown first is EFECTIVO (tender 0), and it is
// saved as the entry's payment whether left as shown or chosen again.
TEST_F(EntryWindows, CashPurchaseSaves)
{
    main(QStringLiteral("insert into cat_in_desc (id, name, b_entrada) values (2, 'COMPRA', 1)"));
    main(QStringLiteral("insert into cat_provs (id, name, rfc) values (7, 'Aceros del Norte', 'ANO010101AAA')"));
    // "update or insert" with "matching (id)" is a Firebird statement that works whether or not
    // tender 0 already exists. The id matters: 0 is a real tender here and must not be taken for
    // "nothing chosen".
    main(QStringLiteral("update or insert into cat_pmtmtd (id, name, clave, id_metodopago) values (0, 'EFECTIVO', '01', 1) "
                        "matching (id)"));
    product(10, 0, "116", 1, QStringLiteral("barcode = 'B10'"));
    for (const bool chosenAgain : {false, true}) {
        SCOPED_TRACE(chosenAgain);
        TfrmInEditor w;
        qvtest::showActive(&w);
        // The keys go to whatever widget has the focus, without clicking first, so this also
        // checks that a freshly opened editor is ready for a scan.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("B10"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(w.model()->rowCount(), 1);
        // Typing into a closed combo box selects the entry that starts with those letters. The
        // motive has b_entrada 1, and choosing it must leave the payment box enabled.
        QTest::keyClicks(w.lucbType, QStringLiteral("COMPRA"));
        ASSERT_TRUE(w.lucbPmtMtd->isEnabled());
        EXPECT_EQ(w.lucbPmtMtd->currentText(), QStringLiteral("EFECTIVO"));
        QTest::keyClicks(w.lucbProvider, QStringLiteral("Aceros"));
        QTest::keyClicks(w.edBillNo, QStringLiteral("F-100"));
        // Down moves to another tender, and ASSERT_NE proves that it moved, so the list needs at
        // least two. Up then returns to EFECTIVO as a real choice by the user instead of the
        // initial value.
        if (chosenAgain) {
            QTest::keyClick(w.lucbPmtMtd, Qt::Key_Down);
            ASSERT_NE(w.lucbPmtMtd->currentText(), QStringLiteral("EFECTIVO"));
            QTest::keyClick(w.lucbPmtMtd, Qt::Key_Up);
            ASSERT_EQ(w.lucbPmtMtd->currentText(), QStringLiteral("EFECTIVO"));
        }
        QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
        EXPECT_FALSE(messages->saw(QStringLiteral("Selecione una forma de pago.")));
        ASSERT_GT(w.FID, 0) << qPrintable(messages->last());
        EXPECT_EQ(mainValue(QStringLiteral("select id_estatus from depot_in where id = ?"), {w.FID}).toInt(), 1);
        // One unit at 116 must give exactly one payment of 116 with tender 0. Filtering by FID
        // keeps the entry of the first pass out of the second pass's count.
        EXPECT_EQ(mainValue(QStringLiteral("select count(*) from depot_in_pagos where id_out = ? and id_pago = 0 "
                                           "and amount = 116"),
                            {w.FID})
                      .toInt(),
                  1);
    }
}

// "Proveedores" lists a supplier added there and keeps the one chosen, so the
// purchase is saved without choosing it again.
TEST_F(EntryWindows, SupplierChosenSurvivesTheSupplierWindow)
{
    main(QStringLiteral("insert into cat_provs (id, name, rfc) values (7, 'Aceros del Norte', 'ANO010101AAA')"));
    // Stands in for the supplier window and adds supplier 8 while it is supposedly open, so the
    // editor has something new to load on return. It must be set before the button is clicked.
    qv::inventorySeams().openSupplierAdmin = [this](QWidget *) {
        main(QStringLiteral("insert into cat_provs (id, name, rfc) values (8, 'Zinc del Sur', 'ZSU010101AAA')"));
    };
    main(QStringLiteral("insert into cat_in_desc (id, name, b_entrada) values (2, 'COMPRA', 1)"));
    TfrmInEditor w;
    qvtest::showActive(&w);
    QTest::keyClicks(w.lucbType, QStringLiteral("COMPRA"));
    QTest::keyClicks(w.lucbProvider, QStringLiteral("Aceros"));
    ASSERT_EQ(w.lucbProvider->currentData().toInt(), 7);
    // In spite of its name, cmdProds is the button that opens the supplier window.
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdProds")), Qt::LeftButton);
    // The lambda holds a pointer to this test, so it is dropped as soon as the click has been
    // handled and before the checks.
    qv::inventorySeams().openSupplierAdmin = nullptr;
    // The check compares the supplier's id rather than the position in the list, because reloading
    // may place the same supplier at another index.
    EXPECT_EQ(w.lucbProvider->currentData().toInt(), 7);
    EXPECT_GE(w.lucbProvider->findData(8), 0);
}

// The search pane finds by description; its pick asks quantity and cost, tax taken off the net cost.
TEST_F(EntryWindows, SearchPaneAddsThePickedProduct)
{
    product(30, 2, "100");
    main(QStringLiteral("update products set desc_short = 'CLAVO GALVANIZADO' where id = 30"));
    TfrmInEditor w;
    qvtest::showActive(&w);
    w.cxButton1->click();
    ASSERT_TRUE(w.pnSearch->isVisible());
    // Lower-case letters from the middle of "CLAVO GALVANIZADO", so the search has to ignore case
    // and match inside the text.
    w.edSearch->setText(QStringLiteral("galva"));
    QTest::keyClick(w.edSearch, Qt::Key_Return);
    ASSERT_EQ(w.tvSearch->model()->rowCount(), 1);
    // The stored cost is 100 and the tax 16 %, so the pane shows 116. The quantity dialog must
    // open with the same figure, and the line keeps it as price_orig.
    EXPECT_EQ(w.lbCostoSearch->text(), QStringLiteral("Costo : 116.0000"));
    qvtest::answerNextModal([](QWidget *d) {
        auto *q = static_cast<TfrmQtyentradas *>(d);
        EXPECT_DOUBLE_EQ(q->edCosto->value(), 116);
        q->spnQty->setValue(4);
        q->accept();
    });
    // This button takes the product found and opens the quantity dialog, so the answer above has
    // to be armed already. The search gave one row, and no row is selected by hand.
    w.cmdAtras->click();
    ASSERT_EQ(w.model()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(w.model()->rows()[0].qty, 4);
    EXPECT_EQ(w.model()->rows()[0].price_orig.toString(2), QStringLiteral("116.00"));
}

// With the delivery-area module on, goods marked as not yet in the warehouse are
// saved pending and offered by "Entradas pendientes"; with it off every line is stocked.
TEST_F(EntryWindows, GoodsLeftPendingWithTheDeliveryModule)
{
    main(QStringLiteral("insert into cat_provs (id, name, rfc) values (7, 'Aceros del Norte', 'ANO010101AAA')"));
    // The flag is changed in dmData for both passes and put back after the loop, before the
    // pending window is opened.
    const bool wasOn = dmData->FB_TALO_VEX;
    for (const bool module : {true, false}) {
        SCOPED_TRACE(module);
        // The save changes the stock, so the product is created again to start each pass at 2. The
        // entries themselves stay, and the pending window below needs the one from the first pass.
        main(QStringLiteral("delete from products where id = 10"));
        product(10, 2, "116", 1, QStringLiteral("barcode = 'B10'"));
        dmData->FB_TALO_VEX = module;
        TfrmInEditor w;
        qvtest::showActive(&w);
        ASSERT_EQ(w.chInFisico->isVisible(), module);
        if (module)
            QTest::mouseClick(w.chInFisico, Qt::LeftButton);
        w.cxspnC->setValue(4);
        scan(w, "B10");
        ASSERT_EQ(w.model()->rowCount(), 1);
        EXPECT_EQ(w.model()->rows()[0].B_RECIBIDO, module ? 0 : 1);
        w.lucbType->setCurrentIndex(0);
        w.cmdPrint->click();
        ASSERT_GT(w.FID, 0) << qPrintable(messages->last());
        // With the module on, the 4 units wait in qty_pendiente_in and the stock stays at 2. With
        // it off, they are stocked at once, 2 + 4 = 6, and nothing is pending.
        EXPECT_DOUBLE_EQ(product(10, "inv_qty").toDouble(), module ? 2 : 6);
        EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select qty_pendiente_in from depot_in_items where id_in = ?"), {w.FID})
                             .toDouble(),
                         module ? 4 : 0);
    }
    dmData->FB_TALO_VEX = wasOn;
    // The entries were saved without choosing a supplier. They are given one here so that FIDProv
    // has a value to return.
    main(QStringLiteral("update depot_in set id_prov = 7"));
    TfrmSelectInPendientes pending;
    // The product and the quantity wanted are set before the window is shown, since it lists the
    // entries for that product.
    pending.FIDProd = 10;
    pending.FQty = 3;
    qvtest::showActive(&pending);
    // Two entries hold product 10, but the second has nothing pending, so a single row is offered.
    ASSERT_EQ(pending.sqlProductos->rowCount(), 1);
    pending.tvProductos->setCurrentIndex(pending.sqlProductos->index(0, 0));
    QTest::mouseClick(pending.cmdAceptar, Qt::LeftButton);
    EXPECT_EQ(pending.FIDProv, 7);
    // FQtyInv returns the 4 units pending in the chosen entry, not the 3 asked for in FQty.
    EXPECT_DOUBLE_EQ(pending.FQtyInv, 4);
}

// Without an "Entrada" template the entry is saved and the user told it was not printed.
TEST_F(EntryWindows, SavedWithoutItsTemplateSaysSo)
{
    product(10, 0, "116", 1, QStringLiteral("barcode = 'B10'"));
    main(QStringLiteral("delete from reports where name = 'Entrada'"));
    TfrmInEditor w;
    qvtest::showActive(&w);
    scan(w, "B10");
    w.lucbType->setCurrentIndex(0);
    w.cmdPrint->click();
    // Saving and printing are separate outcomes: FID shows that the entry was stored, while the
    // empty previews list shows that no report was produced.
    ASSERT_GT(w.FID, 0) << qPrintable(messages->last());
    EXPECT_TRUE(previews.empty());
    EXPECT_TRUE(messages->saw(QStringLiteral("La impresión no pudo realizarse intente de nuevo.")));
    EXPECT_FALSE(messages->saw(QStringLiteral("No se encontró el formato de impresión.")));
}

// " Buscar" tells the buyer whether the cost asked for includes tax, as purchase costs are kept.
TEST_F(EntryWindows, PickerSaysWhetherTheCostIncludesTax)
{
    for (const auto &[costsIncludeTax, caption] :
         {std::pair{1, "Impuesto Incluido"}, std::pair{0, "Impuesto no Incluido"}}) {
        // Set before the editor is built. The last pass leaves it at 0, and SetUp sets it to 1
        // again for the next test of this fixture.
        AppConfig.FTaxIncludedCosto = costsIncludeTax;
        TfrmInEditor w;
        qvtest::showActive(&w);
        QString shown;
        // The caption is copied while the picker is open. The picker is then rejected, so nothing
        // is added to the entry.
        qvtest::answerNextModal([&shown](QWidget *d) {
            shown = qvtest::find<QLabel>(d, "lbIva")->text();
            static_cast<QDialog *>(d)->reject();
        });
        w.cmdAddItemEx->click();
        EXPECT_EQ(shown, QString::fromLatin1(caption));
    }
}

// The cost editor's average, written to the product on save: 10 in stock at 100, a
// line of 10 whose cost is edited, reopened, "Actualizar producto con el costo
// promedio" ticked. The typed cost weighs against the old cost with tax, the
// average loses the product's tax; saved without tax unless costs include it.
TEST_F(EntryWindows, CostEditorAverageSaved)
{
    // A second tax of 0 %, for the cases where removing tax must change nothing: (200 x 10 + 100 x
    // 10) / 20 = 150 with either setting.
    addTax(2, QStringLiteral("002"), 0, 0);
    struct Case {
        int tax;
        int costsIncludeTax;
        const char *typed, *priceCost;
    };
    // The 165.9999 comes from keeping four decimals at both steps: 166 / 1.16 gives 143.1034, 16 %
    // of that gives 22.8965, and the sum falls 0.0001 short of 166.
    const Case cases[] = {
        {1, 0, "200", "136.2069"}, // (200 x 10 + 116 x 10) / 20 = 158, without its 16 %
        {1, 1, "232", "165.9999"}, // (232 x 10 + 100 x 10) / 20 = 166, rebuilt as 143.1034 + 22.8965
        {2, 0, "200", "150.0000"},
        {2, 1, "200", "150.0000"},
    };
    // This just arms the answer, and the caller has to click cmdEdit afterwards. Ctrl+A makes the
    // typed cost replace the one shown.
    const auto typeCost = [](const char *cost) {
        qvtest::answerNextModal([cost](QWidget *d) {
            auto *e = static_cast<TfrmeditorInprecios *>(d);
            QTest::keyClick(e->curCost, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e->curCost, QString::fromLatin1(cost));
            QTest::mouseClick(qvtest::find<QPushButton>(d, "cmdOk"), Qt::LeftButton);
        });
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "tax " << c.tax << ", costs with tax " << c.costsIncludeTax);
        // Each save changes both the stock and the cost, so the product is created anew to give
        // every case the same start of 10 units at 100.
        main(QStringLiteral("delete from products where id = 10"));
        product(10, 10, "100", c.tax, QStringLiteral("barcode = 'B10'"));
        AppConfig.FTaxIncludedCosto = c.costsIncludeTax;
        TfrmInEditor w;
        qvtest::showActive(&w);
        w.cxspnC->setValue(10);
        scan(w, "B10");
        ASSERT_EQ(w.model()->rowCount(), 1);
        w.tvItems->setCurrentIndex(w.model()->index(0, 0));
        typeCost(c.typed);
        w.cmdEdit->click();
        // cmdEdit works on the current line, so the line is made current again for the second
        // opening.
        w.tvItems->setCurrentIndex(w.model()->index(0, 0));
        qvtest::answerNextModal([](QWidget *d) {
            auto *e = static_cast<TfrmeditorInprecios *>(d);
            e->chUpdateProm->click();
            QTest::mouseClick(qvtest::find<QPushButton>(d, "cmdOk"), Qt::LeftButton);
        });
        w.cmdEdit->click();
        // Ticking the box sets a flag on the line. The product's cost is checked after the save,
        // which is when it is written.
        ASSERT_EQ(w.model()->rows()[0].b_updatecostprom, 1);
        w.lucbType->setCurrentIndex(0);
        w.cmdPrint->click();
        ASSERT_GT(w.FID, 0) << qPrintable(messages->last());
        // Compared as text with four decimals, so a difference of 0.0001 makes the case fail.
        EXPECT_EQ(qv::Currency::fromVariant(product(10, "price_cost")).toString(4),
                  QString::fromLatin1(c.priceCost));
    }
}

// Tag 100: a label per unit, none for half a unit, one set per main price.
TEST_F(EntryWindows, LabelsOfAnEntryPrinted)
{
    product(20, 0, "10");
    product(21, 0, "10", 1, QStringLiteral("f_is_weighted = 1"));
    product(22, 0, "10");
    main(QStringLiteral("update products set desc_short = 'TORNILLO' where id = 20"));
    // Product 22 has two prices with is_main 1, so its single unit needs two labels. The other two
    // products have one each.
    for (const auto &[p, def, name, price] : {std::tuple{20, 1, "PUBLICO", "100"}, std::tuple{21, 1, "PUBLICO", "5"},
                                             std::tuple{22, 1, "PUBLICO", "50"}, std::tuple{22, 2, "MAYOREO", "40"}})
        main(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, is_main) values (?,?,?,?,1)"),
             {p, def, QString::fromLatin1(name), QString::fromLatin1(price)});
    std::vector<InItem> lines(3);
    const double qty[] = {3, 0.5, 1};
    for (int i = 0; i < 3; ++i) {
        lines[size_t(i)].id = i + 1;
        // Ids 20, 21 and 22 pair with quantities 3, 0.5 and 1. The half unit belongs to the
        // product with f_is_weighted set.
        lines[size_t(i)].id_prod = 20 + i;
        lines[size_t(i)].qty = qty[i];
        lines[size_t(i)].B_RECIBIDO = 1;
    }
    EntryHeader h;
    h.motiveId = 1;
    h.date = QDate::currentDate();
    h.userId = 1;
    // The entry is stored directly, without the editor, because this test is about the labels. Its
    // id is what links the label window to these lines.
    const SaveResult saved = saveInventoryEntry(*dmData, h, lines);
    ASSERT_GT(saved.id, 0) << qPrintable(saved.error);

    AppConfig.FBPrnMarbs = 0;
    TfrmGeneratecodebar labels;
    // The entry and the Tag are set before the window is shown. In this mode it fills itself from
    // the entry and hides the capture panel.
    labels.FIDEntrada = saved.id;
    labels.Tag = 100;
    qvtest::showActive(&labels);
    EXPECT_FALSE(labels.pnCapture->isVisible());
    // Three labels for product 20, none for 21 and two for 22. That makes 5 rows but 2 products in
    // the caption, as the half unit adds nothing.
    ASSERT_EQ(labels.model()->rowCount(), 5);
    EXPECT_EQ(labels.lbCount->text(), QStringLiteral("2 Productos agregados"));
    EXPECT_EQ(labels.model()->rows()[0].price.toString(2), QStringLiteral("116.00"));
    labels.grab().save(QDir(qvtest::outputFolder()).filePath(QStringLiteral("generador-de-codigos.png")));
    labels.cmdOk->click();
    EXPECT_EQ(labels.FIDReport, 50);
    ASSERT_EQ(prints.size(), 1);
    const QString text = pdfText(prints[0]);
    EXPECT_EQ(text.count(QStringLiteral("TORNILLO")), 3);
    // 50 plus 16 % is 58.00 and 40 plus 16 % is 46.40. Each appears once, for the two main prices
    // of product 22.
    EXPECT_EQ(text.count(QStringLiteral("$58.00")), 1);
    EXPECT_EQ(text.count(QStringLiteral("$46.40")), 1);
}

// A template name the database refuses (longer than its column) says so and
// keeps what was typed; the template keeps its name.
TEST_F(EntryWindows, RefusedTemplateRenameSaysSo)
{
    // Other label templates are removed and 50 is put back with a known name, so the window opens
    // on it and the text check below has one possible answer.
    main(QStringLiteral("delete from reports where id_internal in (50, 1029, 1037, 1038, 1039)"));
    main(QStringLiteral("insert into reports (id_internal, name, name2) values (50, 'ETIQUETA CHICA', 'ETIQUETA CHICA')"));
    TfrmEditorReportes w;
    w.Tag = 2;
    qvtest::showActive(&w);
    ASSERT_EQ(w.edReportes->text(), QStringLiteral("ETIQUETA CHICA"));
    // One character more than the 80 that the refusal message allows, the smallest length that has
    // to fail.
    const QString tooLong(81, QLatin1Char('N'));
    w.edReportes->setFocus();
    QTest::keyClick(w.edReportes, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.edReportes, tooLong);
    const size_t before = messages->asked.size();
    QTest::mouseClick(w.cxButton1, Qt::LeftButton);
    ASSERT_EQ(messages->asked.size(), before + 2) << "the question, then why it was not renamed";
    EXPECT_EQ(messages->last(), QStringLiteral("No se pudo cambiar el nombre de la plantilla. Escriba un nombre de "
                                               "hasta 80 caracteres e intente de nuevo."));
    EXPECT_EQ(w.edReportes->text(), tooLong);
    EXPECT_EQ(mainValue(QStringLiteral("select name from reports where id_internal = 50")).toString(),
              QStringLiteral("ETIQUETA CHICA"));
}

} // namespace

namespace {

// Builds each dialog without showing it and checks it against 1024 x 768. expandedTo takes the
// larger width and the larger height of the two sizes, because a layout whose contents need more
// room can force a window beyond its set size. For example, a window set to 900 wide whose
// contents need 1100 counts as 1100 and fails. A new dialog must be added to the list as well as
// declared.
TEST_F(EntryWindows, EveryWindowFitsTheScreen)
{
    TfrmInEditor a;
    TfrmEditorlote b;
    TfrmQtyentradas c;
    TfrmcalculadorIn d;
    TfrmeditorInprecios e;
    TfrmGeneratecodebar f;
    TfrmSearchprodcode g;
    Tfrmfiltercategoria h;
    TfrmcaducidadCodebar i;
    TfrmEditorReportes j;
    for (QDialog *w : std::initializer_list<QDialog *>{&a, &b, &c, &d, &e, &f, &g, &h, &i, &j}) {
        const QSize s = w->size().expandedTo(w->minimumSizeHint());
        EXPECT_LE(s.width(), 1024) << qPrintable(w->objectName());
        EXPECT_LE(s.height(), 768) << qPrintable(w->objectName());
    }
}

} // namespace

namespace {

// "Entrada de producto" as the entry module opens it (no parent), on a 1024 x 768
// screen with no window manager: it fits the screen and stands centred on it. The
// offscreen screen takes its size at start-up, so the test runs again in a child
// with that screen.
TEST_F(EntryWindows, OpensPlacedOnA1024Screen)
{
    // The variable tells the two processes apart. Without it, this is the parent, which prepares
    // the screen, runs the child and returns. The child finds it set and goes on to the real
    // checks, which also stops it from starting a child of its own.
    if (qEnvironmentVariableIsEmpty("QV_TEST_SMALL_SCREEN")) {
        // The directory is deleted when this object goes out of scope, so it must live until the
        // child has finished.
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("screen.json"));
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"screens": [{"name": "till", "x": 0, "y": 0, "width": 1024, "height": 768}]})");
        // Closing the file writes out what is still buffered, so the child reads the complete
        // description.
        f.close();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        env.insert(QStringLiteral("QV_TEST_SMALL_SCREEN"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The same executable is started with a filter naming this test, so the filter must change
        // if the test is renamed.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=EntryWindows.OpensPlacedOnA1024Screen")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << qPrintable(out);
        // An exit code of 0 is not enough, since a filter that matches no test can also end with
        // 0. The text proves that one test really ran.
        EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << qPrintable(out);
        return;
    }
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Confirms that the screen description took effect. On another screen size, the checks below
    // would prove nothing.
    ASSERT_EQ(screen, QRect(0, 0, 1024, 768));
    // Names as long as their columns hold.
    main(QStringLiteral("insert into cat_provs (id, name, rfc) values (7, ?, 'ANO010101AAA')"),
         {QStringLiteral("ACEROS, TORNILLERÍA Y HERRAMIENTAS INDUSTRIALES ").repeated(4).left(150)});
    // The repeated text has 62 characters and is cut to 60, and the supplier's 192 are cut to 150.
    // Both rows are stored before the editor is built, so its lists load them and the long names
    // get the chance to widen the window.
    main(QStringLiteral("insert into cat_in_desc (id, name, b_entrada) values (2, ?, 1)"),
         {QStringLiteral("COMPRA A PROVEEDOR CON FACTURA ").repeated(2).left(60)});
    TfrmInEditor w;
    qvtest::showActive(&w);
    const QRect g = w.frameGeometry();
    EXPECT_TRUE(screen.contains(g)) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
    // One pixel of tolerance, because QRect::center works in whole numbers: a 1024 wide screen has
    // its centre at 511, and an odd difference in width cannot be split evenly.
    EXPECT_LE(std::abs(g.center().x() - screen.center().x()), 1) << g.x();
    EXPECT_LE(std::abs(g.center().y() - screen.center().y()), 1) << g.y();
    w.grab().save(QDir(qvtest::outputFolder()).filePath(QStringLiteral("entrada-de-producto-1024.png")));
}

} // namespace
