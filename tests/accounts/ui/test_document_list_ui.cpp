// The document list driven offscreen: what each caller's kind and each filter
// lists (typed values bound, a clerk seeing only his own rows), cancellations
// from it with their stock and balance effects, and an invoice with a live
// credit note that opens the related egress documents instead.

#include "../../core/ui/test_frm_helpers.h"
#include "../../sales/ui/sale_dialog_helpers.h"
#include "accounts/creditnote/frm_editorNotecredito.h"
#include "core/seams/UiPort.h"
#include "accounts/documents/frm_ListDocs.h"
#include "accounts/documents/frm_docEgresosrelacionados.h"
#include "accounts/documents/frm_filterconvert.h"
#include "accounts/seams/AccountsSeams.h"
#include "core/db/MemoryTable.h"
#include "main/documents/DocumentCancel.h"
#include "main/documents/DocumentLists.h"
#include "main/documents/frm_filter_docs.h"
#include "OtherTill.h"
#include "core/db/ReadCheck.h"
#include "test_working_copy_fixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Runs the document windows against a working database and checks what they list, say and leave
// written. Each test inserts its rows first, then shows a window, which reads them as it opens,
// and works it by button clicks or by calling its handlers. Modal dialogs are answered by a
// callback queued before the step that opens them. The results are read back from the window's
// tables, the recorded messages and the database itself. The fixture logs a user in and fills the
// process-wide accounts seams, so the list reaches the main window's queries and cancellation;
// teardown empties them again.
class DocumentListWindow : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        admin = qvtest::addEmployee(QStringLiteral("jefa"), QStringLiteral("clave-1"), 1, 1);
        clerk = qvtest::addEmployee(QStringLiteral("cajero"), QStringLiteral("clave-2"), 0, 1);
        // The doubled apostrophe is SQL quoting, so the stored name is Cliente O'Neil. The filter
        // test expects to see it unchanged in the grid.
        main(QStringLiteral("insert into cat_clients (id, name, rfc, email) values (50, 'Cliente O''Neil', "
                            "'XAXX010101000', 'oneil@example.com')"));
        dmData->SetLoginData(admin, 1);
        // The main window's lists, invoice filter and cancellation, as backend/main.cpp installs them.
        qv::acct::AccountsSeams &seams = qv::acct::accountsSeams();
        seams.salesDocumentsSelect = qv::mainwin::docs::salesDocumentsSelect;
        seams.offersRestock = qv::mainwin::docs::offersRestock;
        seams.cancelSalesDocument = qv::mainwin::docs::cancelFromDocumentList;
        // Stands between the list and the main window's invoice filter. A dialog that is not
        // accepted returns false and leaves the query untouched; an accepted one replaces it with
        // a query built from the typed criteria and the user's scope.
        seams.askInvoiceFilter = [](QWidget *parent, const qv::acct::UserScope &user, qv::SqlStatement &query) {
            TfrmfilterBill filter(parent);
            if (filter.exec() != QDialog::Accepted)
                return false;
            query = qv::mainwin::docs::invoicesQuery(filter.filter(), user);
            return true;
        };
    }
    void TearDown() override
    {
        // The seams outlive the fixture, so without this the handlers installed in SetUp would
        // still be there for whatever test runs next in the process.
        qv::acct::accountsSeams() = {};
        SaleFixture::TearDown();
    }
    // Writes only the document's header; a test that needs lines, payments or balances inserts
    // them itself. By default the document is of client 1, dated today, with status 1, not stamped
    // and without an invoice.
    void doc(int id, int docClass, int folio, int user, int client = 1, int daysAgo = 0, int status = 1,
             int stamped = 0, int bill = 0)
    {
        // The values follow the column order, not the order of the parameters: client, status and
        // user come before the folio. A daysAgo of 3 gives the date three days back. Company 1 and
        // the total of 116 are the same for every document.
        main(QStringLiteral("insert into documents (id, id_company, id_class, id_client, id_status, id_user, doc_no, "
                            "doc_date, amount_total, b_timbrado, id_bill, b_descontado) "
                            "values (?, 1, ?, ?, ?, ?, ?, ?, 116, ?, ?, 1)"),
             {id, docClass, client, status, user, folio, QDate::currentDate().addDays(-daysAgo), stamped, bill});
    }
    // Returns the ids in the order of the table, so comparing with a list checks the order of the
    // rows as well as which ones are there.
    QList<int> listed(TfrmListDocs &w, bool bills = false)
    {
        QList<int> ids;
        qv::MemoryTable *rows = bills ? w.bills() : w.docs();
        for (int r = 0; r < rows->rowCount(); ++r)
            ids << rows->value(r, QStringLiteral("ID")).toInt();
        return ids;
    }
    double stock(int product) { return mainValue(QStringLiteral("select inv_qty from products where id = ?"), {product}).toDouble(); }
    // Uses the row number of the table as the row of the view, which holds while both keep the
    // same order. An id that is not listed leaves the current row as it was, so the next action
    // would fall on the document focused before.
    void focus(TfrmListDocs &w, int id)
    {
        for (int r = 0; r < w.docs()->rowCount(); ++r)
            if (w.docs()->value(r, QStringLiteral("ID")).toInt() == id)
                w.tvDocsConvert->setCurrentIndex(w.tvDocsConvert->model()->index(r, 0));
    }
    int admin = 0, clerk = 0;
};

// Today's documents at show, by the caller's kind; a clerk without the right to
// see all documents gets only his own; the folio, client and date filters.
TEST_F(DocumentListWindow, KindsUsersAndFiltersChooseTheRows)
{
    // The five rows differ in one or more of class, user, age and stamp, so each caller's kind and
    // filter can be told apart. Document 3 is the only one not dated today, and document 1 the
    // only one of the clerk.
    doc(1, 0, 11, clerk);
    doc(2, 3, 12, admin);
    doc(3, 0, 13, admin, 50, 3);
    doc(4, 1, 14, admin, 1, 0, 1, 1);
    doc(5, 0, 15, admin, 1, 0, 1, 1);
    struct Case {
        int tag;
        QList<int> rows;
    };
    // Document 3 is left out for all four tags because it is three days old. Tag 0 also drops 4
    // and 5, the stamped ones; tag 2 keeps only 2, the one of class 3; tags 1 and 9 list
    // everything of today.
    for (const Case &c : {Case{0, {1, 2}}, Case{1, {1, 2, 4, 5}}, Case{2, {2}}, Case{9, {1, 2, 4, 5}}}) {
        TfrmListDocs w;
        w.Tag = c.tag;
        qvtest::showActive(&w);
        EXPECT_EQ(listed(w), c.rows) << "Tag " << c.tag;
        // The grid and its footer show what was read.
        EXPECT_EQ(w.tvDocsConvert->model()->rowCount(), c.rows.size()) << "Tag " << c.tag;
        EXPECT_TRUE(w.lbFooter->text().startsWith(QStringLiteral("Documentos: %1 ").arg(c.rows.size())))
            << qPrintable(w.lbFooter->text());
        // Only tag 1 offers the invoices tab, and only the other tags show the selection panel.
        EXPECT_EQ(w.pcDocs->isTabVisible(1), c.tag == 1);
        EXPECT_EQ(w.pnSelect->isVisible(), c.tag != 1);
    }

    // With the same tag 1 the administrator got 1, 2, 4 and 5; without the privilege only document
    // 1 is left, the one whose id_user is the clerk.
    dmData->SetLoginData(clerk, 0);
    {
        TfrmListDocs w;
        w.Tag = 1;
        qvtest::showActive(&w);
        EXPECT_EQ(listed(w), QList<int>{1});
    }
    dmData->SetLoginData(admin, 1);

    TfrmListDocs w;
    w.Tag = 1;
    qvtest::showActive(&w);
    EXPECT_LE(w.width(), 1024);
    EXPECT_LE(w.height(), 768);
    // The answer has to be queued before the click handler is called, because the handler does not
    // return until the dialog is closed.
    qvtest::answerNextModal([](QWidget *d) {
        auto *f = qobject_cast<TfrmFilterconvert *>(d);
        ASSERT_NE(f, nullptr);
        f->chFolio->setChecked(true);
        // Folio 13 belongs to document 3, which was not listed at show, so finding it proves that
        // a folio search is not held to today's date.
        f->spnFolio->setValue(13);
        QTest::mouseClick(f->cmdAplicar, Qt::LeftButton);
    });
    w.cmdFilterClick();
    EXPECT_EQ(listed(w), QList<int>{3});
    qvtest::answerNextModal([](QWidget *d) {
        auto *f = qobject_cast<TfrmFilterconvert *>(d);
        ASSERT_NE(f, nullptr);
        f->chClient->setChecked(true);
        // The client is chosen by the id stored with the entry, not by its position in the box.
        // Starting five days back, the range takes in document 3, the only one of client 50.
        f->lucblistaClient->setCurrentIndex(f->lucblistaClient->findData(50));
        f->chDate->setChecked(true);
        f->dtInicial->setDate(QDate::currentDate().addDays(-5));
        QTest::mouseClick(f->cmdAplicar, Qt::LeftButton);
    });
    w.cmdFilterClick();
    EXPECT_EQ(listed(w), QList<int>{3});
    ASSERT_EQ(w.tvDocsConvert->model()->rowCount(), 1);
    EXPECT_EQ(w.tvDocsConvert->model()->index(0, w.docs()->fieldIndex(QStringLiteral("CLIENTE"))).data().toString(),
              QStringLiteral("Cliente O'Neil"));
    EXPECT_TRUE(w.grab().save(qvtest::outputFolder() + "/lista_documentos.png"));

    // Selecting hands the focused document to the caller.
    focus(w, 3);
    // Tag 1 keeps this panel hidden, as checked above, so the test shows it before calling the
    // selection handler.
    w.pnSelect->setVisible(true);
    w.cmdSelectClick();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.FID, 3);
    EXPECT_EQ(w.FCID, 50);
}

// A UUID typed with an apostrophe is a value, not SQL: it finds only the invoice
// that has it.
TEST_F(DocumentListWindow, TypedUuidIsBound)
{
    main(QStringLiteral("insert into electronic_bill (id, uid, status_factura, id_cliente, id_tipocomprobante, "
                        "amount_total, no_folio, id_user, date_) values (30, 'AB''CD', 1, 50, 1, 116, 9, ?, "
                        "current_date)"),
         {admin});
    // A second invoice that neither search may return; if the typed text became part of the SQL,
    // the second search would bring this one up too.
    main(QStringLiteral("insert into electronic_bill (id, uid, status_factura, id_cliente, id_tipocomprobante, "
                        "amount_total, no_folio, id_user, date_) values (31, 'OTRO', 1, 50, 1, 58, 10, ?, "
                        "current_date)"),
         {admin});
    TfrmListDocs w;
    w.Tag = 1;
    qvtest::showActive(&w);
    // The current tab decides which filter opens: from here cmdFilterClick asks for the invoice
    // filter instead of the documents one.
    w.pcDocs->setCurrentIndex(1);
    // The first text equals the stored uid, written above with its apostrophe doubled. The second
    // would be a condition true for every row if it were pasted into the statement; as a bound
    // value it equals no uid and the list is empty.
    for (const auto &[typed, rows] : {std::pair{QStringLiteral("AB'CD"), QList<int>{30}},
                                      std::pair{QStringLiteral("x' or '1'='1"), QList<int>{}}}) {
        // A plain copy, because before C++20 a lambda cannot capture a structured binding.
        const QString text = typed;
        qvtest::answerNextModal([text](QWidget *d) {
            auto *f = qobject_cast<TfrmfilterBill *>(d);
            ASSERT_NE(f, nullptr);
            f->chBill->setChecked(true);
            f->edBill->setText(text);
            QTest::mouseClick(f->cmdAceptar, Qt::LeftButton);
        });
        w.cmdFilterClick();
        EXPECT_EQ(listed(w, true), rows) << qPrintable(typed);
    }
    // Finding nothing is a normal result: neither search may raise a message.
    EXPECT_TRUE(messages->asked.empty()) << qPrintable(messages->last());
}

// Cancelling from the list: a note with a kit puts back its parts, a partly
// delivered layaway only what is still to deliver (its payments stay), a return
// only its pending balance; a failing cancellation is reported and changes nothing.
TEST_F(DocumentListWindow, CancellationsKeepStockAndBalancesRight)
{
    addProduct({20, QStringLiteral("Kit"), 0, 1});
    addProduct({21, QStringLiteral("Parte"), 5});
    addProduct({22, QStringLiteral("Mesa"), 1});
    // One kit holds two units of product 21. Cancelling the note of one kit must therefore raise
    // 21 from 5 to 7 and leave the kit's own stock at 0.
    addKitPart(20, 21, 2);
    doc(1, 0, 11, admin);
    main(QStringLiteral("insert into documents_parts (id, id_doc, seq, id_prod, qty, desc_short) "
                        "values (1, 1, 1, 20, 1, 'Kit')"));
    doc(2, 5, 12, admin, 1, 0, 0);
    // Three units sold and one already delivered, so two are still to deliver: cancelling takes
    // product 22 from 1 to 3, not to 4.
    main(QStringLiteral("insert into documents_parts (id, id_doc, seq, id_prod, qty, qty_entregado, desc_short) "
                        "values (2, 2, 1, 22, 3, 1, 'Mesa')"));
    main(QStringLiteral("insert into documents_cred_payment (id_doc, monto, status) values (2, 50, 1)"));
    doc(3, 6, 13, admin, 1, 0, 3);
    main(QStringLiteral("insert into saldos (id_cliente, id_doc_generate, monto, id_tipo, f_aplicate) "
                        "values (1, 3, 58, 1, 0)"));
    doc(4, 0, 14, admin);
    TfrmListDocs w;
    w.Tag = 1;
    qvtest::showActive(&w);
    // All three go through the same open window, so each cancellation also has to leave the list
    // usable for the next one.
    for (int id : {1, 2, 3}) {
        focus(w, id);
        w.cmdCancelClick();
        EXPECT_EQ(mainValue(QStringLiteral("select id_status from documents where id = ?"), {id}).toInt(), 2) << id;
        EXPECT_EQ(messages->last(), QStringLiteral("El documento fue cancelado.")) << id;
    }
    EXPECT_DOUBLE_EQ(stock(20), 0);
    EXPECT_DOUBLE_EQ(stock(21), 5 + 2);
    EXPECT_DOUBLE_EQ(stock(22), 1 + 2);
    EXPECT_EQ(mainValue(QStringLiteral("select status from documents_cred_payment where id_doc = 2")).toInt(), 1);
    EXPECT_EQ(mainValue(QStringLiteral("select f_aplicate from saldos where id_doc_generate = 3")).toInt(), 2);
    // The returned goods are recorded under the part, 21, and not under the kit that was on the
    // line.
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_devueltos where id_doc = 1 and b_tipo = 1 "
                                       "and id_producto = 21")).toInt(),
              1);

    // Makes the database itself refuse the update of document 4 and no other. The exception is
    // created first because the trigger names it.
    unprepared(QStringLiteral("create exception E_NO_CANCELAR 'no se cancela'"));
    unprepared(QStringLiteral("create trigger T_NO_CANCELAR for documents active before update position 10 as "
                              "begin if (new.id = 4) then exception E_NO_CANCELAR; end"));
    focus(w, 4);
    w.cmdCancelClick();
    EXPECT_EQ(messages->last(), QStringLiteral("No se pudo cancelar el documento."));
    EXPECT_EQ(mainValue(QStringLiteral("select id_status from documents where id = 4")).toInt(), 1);
    // An already cancelled one is refused before anything is asked.
    focus(w, 1);
    w.cmdCancelClick();
    EXPECT_EQ(messages->last(), QStringLiteral("El documento ya se encuentrá cancelado."));
}

// The list showed the note open and another till cancelled it, goods back, or
// stamped its invoice since: "Cancelar" here gives nothing back a second time
// and says the note changed, not that the cancellation failed.
TEST_F(DocumentListWindow, ANoteAnotherTillChangedIsRefusedWithItsReason)
{
    // Each case gives what the other till writes after the list was read, and the status the note
    // must still have at the end. In the first, the other till has already put the two units back,
    // 5 to 7; a second return from here would make 9.
    const struct {
        const char *meanwhile;
        std::vector<const char *> sql;
        int status;
    } cases[] = {
        {"cancelled there", {"update documents set id_status = 2 where id = 1", "update products set inv_qty = 7 where id = 21"}, 2},
        {"its invoice stamped", {"update documents set b_timbrado = 1 where id = 1"}, 1},
    };
    addProduct({21, QStringLiteral("Parte"), 5});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.meanwhile);
        // Both cases use the same ids, and the first leaves the stock at 7, so the rows and the
        // stock are set again before each one.
        main(QStringLiteral("delete from documents_parts"));
        main(QStringLiteral("delete from documents"));
        main(QStringLiteral("update products set inv_qty = 5 where id = 21"));
        doc(1, 0, 11, admin);
        main(QStringLiteral("insert into documents_parts (id, id_doc, seq, id_prod, qty, desc_short) "
                            "values (1, 1, 1, 21, 2, 'Parte')"));
        TfrmListDocs w;
        w.Tag = 1;
        qvtest::showActive(&w);
        // The list must have read the note as open before the other till changes it; otherwise the
        // case would only test a list that is up to date.
        ASSERT_EQ(listed(w), QList<int>{1});
        for (const char *sql : c.sql)
            qvtest::otherTill(QString::fromLatin1(sql));
        // Taken after the other till's change, so it is 7 in the first case and 5 in the second,
        // and the refusal must not move it.
        const double stockThen = stock(21);
        const int audits = mainValue(QStringLiteral("select count(*) from bitacora")).toInt();
        w.tvDocsConvert->setFocus();
        QTest::keyClick(w.tvDocsConvert, Qt::Key_Home, Qt::ControlModifier);
        QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
        EXPECT_EQ(messages->last(), qv::ChangedMeanwhileMessage);
        EXPECT_EQ(mainValue(QStringLiteral("select id_status from documents where id = 1")).toInt(), c.status);
        EXPECT_DOUBLE_EQ(stock(21), stockThen);
        // A refused cancellation must not add a row to bitacora either.
        EXPECT_EQ(mainValue(QStringLiteral("select count(*) from bitacora")).toInt(), audits);
    }
}

// An invoice with a live credit note is not cancelled from the list: the
// related egress documents open for it, listing the note in force.
TEST_F(DocumentListWindow, InvoiceWithALiveCreditNoteOpensItsEgressDocuments)
{
    main(QStringLiteral("insert into electronic_bill (id, uid, status_factura, id_cliente, id_tipocomprobante, "
                        "amount_total, no_folio, id_user, date_) values (30, 'FAC-1', 1, 50, 1, 116, 9, ?, "
                        "current_date)"),
         {admin});
    main(QStringLiteral("insert into electronic_bill (id, uid, status_factura, id_cliente, id_tipocomprobante, "
                        "amount_total, no_folio, id_user, date_, b_tipoxml) values (31, 'NC-1', 1, 50, 2, 116, 3, ?, "
                        "current_date, 1)"),
         {admin});
    // Ties credit note 31 to invoice 30, by the invoice's uid and by its id.
    main(QStringLiteral("insert into electronic_relational (id_rel, uid, tipo_, id_detail, tipo_master, date_) "
                        "values (31, 'FAC-1', 0, 30, 2, current_date)"));
    TfrmListDocs w;
    w.Tag = 1;
    qvtest::showActive(&w);
    w.pcDocs->setCurrentIndex(1);
    EXPECT_FALSE(w.cmdDevolucion->isVisible());
    // The filter is accepted as it opens, with nothing typed, which is enough to list both
    // invoices.
    qvtest::answerNextModal([](QWidget *d) { QTest::mouseClick(qobject_cast<TfrmfilterBill *>(d)->cmdAceptar, Qt::LeftButton); });
    w.cmdFilterClick();
    ASSERT_EQ(listed(w, true), QList<int>({30, 31}));
    w.tvBillConvert->setCurrentIndex(w.tvBillConvert->model()->index(0, 0));
    // Starts at -1 so that a dialog that never opened is not taken for one that opened with no
    // rows.
    int shown = -1;
    qvtest::answerNextModal([&shown](QWidget *d) {
        auto *related = qobject_cast<TfrmdocEgresosrelacionados *>(d);
        ASSERT_NE(related, nullptr);
        shown = related->model()->rowCount();
        if (shown > 0) {
            EXPECT_EQ(related->model()->row(0).estatus, QStringLiteral("Vigente"));
        }
        EXPECT_TRUE(related->grab().save(qvtest::outputFolder() + "/egresos_relacionados.png"));
        // Closes the dialog so that cmdCancelClick can return.
        related->reject();
    });
    w.cmdCancelClick();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(mainValue(QStringLiteral("select status_factura from electronic_bill where id = 30")).toInt(), 1);
}

// The credit-note editor for a cash return of 116 shows one concept of 100 + 16
// with the tax box, and no buttons to change it while the return's balance exists.
TEST_F(DocumentListWindow, CreditNoteEditorOfAReturnShowsItsOneConcept)
{
    addTax(71, QStringLiteral("002"), 16, 0);
    main(QStringLiteral("insert into electronic_bill (id, uid, status_factura, id_cliente, id_tipocomprobante) "
                        "values (30, 'FAC-1', 1, 50, 1)"));
    // The uuid_origen is the uid of invoice 30; through it the editor is expected to find the
    // invoice and show its id.
    main(QStringLiteral("insert into documents (id, id_company, id_class, id_client, id_status, doc_no, uuid_origen) "
                        "values (9, 1, 6, 50, 3, 40, 'FAC-1')"));
    main(QStringLiteral("insert into saldos (id_cliente, id_doc_generate, monto, id_tipo, f_aplicate) "
                        "values (50, 9, 116, 0, 1)"));
    TfrmeditorNotecredito w;
    // The caller's fields are set before the window is shown, as the concept and the related
    // invoice are expected to be there right after.
    w.Tag = 1;
    w.FIDR = 9;
    w.FIDCliente = 50;
    w.FMonto = qv::Currency::fromUnits(116);
    qvtest::showActive(&w);
    ASSERT_EQ(w.uuidModel()->rowCount(), 1);
    EXPECT_EQ(w.uuidModel()->row(0).uuid, QStringLiteral("FAC-1"));
    EXPECT_EQ(w.uuidModel()->row(0).idBill, 30);
    ASSERT_EQ(w.conceptModel()->rowCount(), 1);
    EXPECT_EQ(w.conceptModel()->row(0).total.toString(), QStringLiteral("116.0000"));
    EXPECT_TRUE(w.lucbTax->isVisible());
    EXPECT_FALSE(w.cmdAdd->isVisible());
    EXPECT_FALSE(w.cmdAddProd->isVisible());
    EXPECT_LE(w.width(), 1024);
    EXPECT_LE(w.height(), 768);
    EXPECT_TRUE(w.grab().save(qvtest::outputFolder() + "/nota_credito.png"));

    // "&Ok" seals and stamps behind the wait window: what the stamping says (here,
    // that the company has no certificate) comes while it is up, and it is gone after.
    const auto waitShown = [] {
        // The wait window is made inside the click, so the test has no pointer to it and looks for
        // it by object name among the top-level windows.
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String("frmSplash") && t->isVisible())
                return true;
        return false;
    };
    auto recorder = qv::uiPort().message;
    bool saidBehindTheWait = false;
    qv::uiPort().message = [&](const TMessageRequest &m) {
        // Once true it stays true, so one message said during the wait is enough even if others
        // come later. The request still goes on to the recorder, which keeps messages->last()
        // working.
        saidBehindTheWait = saidBehindTheWait || waitShown();
        return recorder(m);
    };
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    // Must be put back before the test ends: the replacement refers to local variables of this
    // test.
    qv::uiPort().message = recorder;
    EXPECT_TRUE(saidBehindTheWait) << qPrintable(messages->last());
    EXPECT_FALSE(waitShown());
}

} // namespace
