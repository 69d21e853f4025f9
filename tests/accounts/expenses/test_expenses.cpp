// Expense documents: the lines' sum as subtotal and total with no tax, a change
// that rewrites the lines and marks the document for upload, each save one
// transaction, and the checks of the editor and its detail dialog.

#include "OtherTill.h"
#include "test_working_copy_fixture.h"

#include "accounts/expenses/ExpenseDocument.h"

#include <QLocale>

namespace ex = qv::acct::expenses;
using qv::Currency;

namespace {

// The parse result is dereferenced unchecked, so pass only literals that Currency can read.
Currency money(const char *t) { return *Currency::fromString(QString::fromLatin1(t)); }

// Gives each test the expense kinds 3 and 4 and an empty set of working lines. addLine fills those
// lines in the local database, and saveExpense turns them into a document in the main one, which
// the tests then read back with plain SQL.
class Expenses : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        dmData->FIdUser = 1;
        main(QStringLiteral("insert into cat_pmt_class (id, name) values (3, 'LUZ')"));
        main(QStringLiteral("insert into cat_pmt_class (id, name) values (4, 'RENTA')"));
        // A fatal failure here keeps the test body from running, so no test starts on lines left
        // from before.
        ASSERT_TRUE(ex::clearLines(*dmData));
    }
    // The date, 10 December, differs from addLine's default of 1 December, so a test can tell
    // whether a stored line took its own date or the document's. The quotes in the notes must
    // survive the write.
    ex::ExpenseHeader header() const
    {
        ex::ExpenseHeader h;
        h.idProv = 1;
        h.idPmtMtd = 0;
        h.billNo = QStringLiteral("A-77");
        h.docDate = QDate(2026, 12, 10);
        h.notes = QStringLiteral("pago 'diciembre'");
        h.tipoDoc = 1;
        return h;
    }
    // The assertion inside ends only this helper, not the calling test, so a line that was not
    // stored also shows up later as a wrong count or total.
    void addLine(int kind, const char *amount, const QDate &date = QDate(2026, 12, 1))
    {
        ex::ExpenseLine l;
        l.idType = kind;
        l.amount = money(amount);
        l.pmtDate = date;
        l.notes = QStringLiteral("nota");
        ASSERT_GT(ex::putLine(*dmData, l), 0);
    }
    Currency mainAmount(const QString &sql, const QVariantList &v = {}) { return Currency::fromVariant(mainValue(sql, v)); }
};

// 100.50 + 49.50: 150 in amnt_sub and amnt_total, tax 0, lines dated with the document.
TEST_F(Expenses, NewDocumentSumsItsLines)
{
    addLine(3, "100.50");
    addLine(4, "49.50");
    EXPECT_EQ(ex::linesTotal(dmData->dbLocal()), money("150"));
    const ex::SaveResult r = ex::saveExpense(*dmData, 0, header());
    ASSERT_TRUE(r.saved()) << qPrintable(r.error);
    // A new document may hold null or 0 in b_online; coalesce lets the check below accept both.
    QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select amnt_sub, amnt_total, amnt_tax, amnt_tax_ex, id_status, "
                                                           "doc_date, id_tipodoc, id_terminal, id_user, bill_no, notes, "
                                                           "coalesce(b_online, 0) from documents_out where id = ?"),
                          {r.id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(Currency::fromVariant(q.value(0)), money("150"));
    EXPECT_EQ(Currency::fromVariant(q.value(1)), money("150"));
    EXPECT_EQ(Currency::fromVariant(q.value(2)), Currency());
    EXPECT_EQ(Currency::fromVariant(q.value(3)), Currency());
    EXPECT_EQ(q.value(4).toInt(), 1);
    EXPECT_EQ(q.value(5).toDate(), QDate(2026, 12, 10));
    EXPECT_EQ(q.value(6).toInt(), 1);
    EXPECT_EQ(q.value(7).toInt(), 1);
    // The user comes from FIdUser, set in SetUp, not from the header.
    EXPECT_EQ(q.value(8).toInt(), 1);
    EXPECT_EQ(q.value(9).toString(), QStringLiteral("A-77"));
    EXPECT_EQ(qv::dbText(q.value(10)), QStringLiteral("pago 'diciembre'"));
    EXPECT_EQ(q.value(11).toInt(), 0);
    // Both lines were entered with 1 December, so finding two on the 10th shows that saving a new
    // document replaces the line dates with the header's.
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_out_detail where id_doc = ? and pmt_date = ?"),
                        {r.id, QDate(2026, 12, 10)})
                  .toInt(),
              2);
}

// A change loads the stored lines, rewrites them as edited with their own dates,
// and sets B_ONLINE 2.
TEST_F(Expenses, ChangeRewritesLinesAndMarksForUpload)
{
    addLine(3, "100.50");
    addLine(4, "49.50");
    const int id = ex::saveExpense(*dmData, 0, header()).id;
    ASSERT_GT(id, 0);
    // Starting from 1 proves that the 2 expected below is written by the second save and is not a
    // leftover.
    main(QStringLiteral("update documents_out set b_online = 1 where id = ?"), {id});
    // Emptied so that the lines read below can only be those loadExpense brought back from the
    // stored document.
    ASSERT_TRUE(ex::clearLines(*dmData));
    const std::optional<ex::ExpenseHeader> h = ex::loadExpense(*dmData, id);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->total, money("150"));
    EXPECT_EQ(h->idPmtMtd, 0);
    std::vector<ex::ExpenseLine> lines = ex::lines(dmData->dbLocal());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].pmtDate, QDate(2026, 12, 10));
    lines[0].amount = money("80");
    // Five days after the document's own date: a change must keep this date, where a new document
    // would have overwritten it.
    lines[0].pmtDate = QDate(2026, 12, 15);
    // A line that already has an id is updated in place, and putLine returns that same id.
    ASSERT_EQ(ex::putLine(*dmData, lines[0]), lines[0].id);
    ASSERT_TRUE(ex::deleteLine(*dmData, lines[1].id));
    addLine(4, "20.25", QDate(2026, 12, 16));

    // The copied header still carries the old total of 150. The save is expected to store 100.25,
    // so the total must come from the working lines and not from this field.
    ex::ExpenseHeader changed = *h;
    changed.billNo = QStringLiteral("A-78");
    const ex::SaveResult r = ex::saveExpense(*dmData, id, changed);
    ASSERT_TRUE(r.saved()) << qPrintable(r.error);
    EXPECT_EQ(r.id, id);
    EXPECT_EQ(mainValue(QStringLiteral("select b_online from documents_out where id = ?"), {id}).toInt(), 2);
    // 80 + 20.25; the deleted line no longer counts.
    EXPECT_EQ(mainAmount(QStringLiteral("select amnt_total from documents_out where id = ?"), {id}), money("100.25"));
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_out_detail where id_doc = ?"), {id}).toInt(), 2);
    // Together with the count of 2 above, this shows that the rewritten lines are the only ones
    // left and that each kept its own date.
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_out_detail where id_doc = ? and "
                                       "((amount = 80 and pmt_date = ?) or (amount = 20.25 and pmt_date = ?))"),
                        {id, QDate(2026, 12, 15), QDate(2026, 12, 16)})
                  .toInt(),
              2);
    // An id without a stored document must fail, not create a new one.
    EXPECT_FALSE(ex::saveExpense(*dmData, id + 50, changed).saved());
}

// A change writes back only the document it loaded: when another till changed
// its header or a line since, nothing is written and the other till's work stands.
TEST_F(Expenses, ChangeRefusedWhenAnotherTillChangedTheDocument)
{
    // A case without a statement skips the other till's write and is the control: its save must go
    // through and store the new notes.
    for (const char *change : {"", "update documents_out set bill_no = 'B-1' where id = ?",
                               "update documents_out_detail set amount = 1 where id_doc = ?"}) {
        SCOPED_TRACE(change);
        ASSERT_TRUE(ex::clearLines(*dmData));
        addLine(3, "100");
        const int id = ex::saveExpense(*dmData, 0, header()).id;
        ASSERT_GT(id, 0);
        // Taken before the document is loaded. In the opposite order, a change falling between the
        // two calls would be part of the check but missing from the loaded data, and the save
        // would overwrite it unnoticed.
        const qv::ReadCheck loaded = ex::expenseAsLoaded(dmData->dbQXV2(), id);
        std::optional<ex::ExpenseHeader> h = ex::loadExpense(*dmData, id);
        ASSERT_TRUE(h);
        h->notes = QStringLiteral("revisado");
        if (*change)
            qvtest::otherTill(QString::fromLatin1(change), {id});
        // Read after the other till's write and before the save, so the comparison below shows
        // that a refused save touched neither the bill number nor the line's amount. The document
        // has one line, so the join gives one row.
        const QString left = mainValue(QStringLiteral("select o.bill_no || '/' || d.amount from documents_out o join "
                                                      "documents_out_detail d on d.id_doc = o.id where o.id = ?"),
                                       {id}).toString();
        const ex::SaveResult r = ex::saveExpense(*dmData, id, *h, loaded);
        EXPECT_EQ(r.saved(), !*change) << qPrintable(r.error);
        // The notes tell the outcomes apart: "revisado" is stored only when the save went through,
        // otherwise the header's first notes remain.
        EXPECT_EQ(mainValue(QStringLiteral("select coalesce(notes, '') from documents_out where id = ?"), {id}).toString(),
                  *change ? header().notes : QStringLiteral("revisado"));
        if (*change) {
            EXPECT_EQ(r.error, qv::ChangedMeanwhileMessage);
            EXPECT_EQ(mainValue(QStringLiteral("select o.bill_no || '/' || d.amount from documents_out o join "
                                               "documents_out_detail d on d.id_doc = o.id where o.id = ?"),
                                {id}).toString(), left);
        }
    }
}

// A line the detail table refuses leaves no header of a new document and the
// stored document of a change as it was.
TEST_F(Expenses, FailingLineLeavesNoHeader)
{
    // A good document is stored first, so that the failing change further down has something to
    // damage.
    addLine(3, "10");
    const int id = ex::saveExpense(*dmData, 0, header()).id;
    ASSERT_GT(id, 0);
    ex::ExpenseLine bad;
    bad.idType = 3;
    bad.amount = money("5");
    bad.ref = QString(300, QLatin1Char('R')); // longer than the stored reference
    // The working copy accepts the long reference, so the failure comes from the save and not from
    // entering the line.
    ASSERT_GT(ex::putLine(*dmData, bad), 0);
    // The good document is part of this count, so the failed save must bring the table back to
    // this number and not to zero.
    const int headers = mainValue(QStringLiteral("select count(*) from documents_out")).toInt();
    EXPECT_FALSE(ex::saveExpense(*dmData, 0, header()).saved());
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_out")).toInt(), headers);
    ex::ExpenseHeader changed = header();
    changed.billNo = QStringLiteral("CAMBIADO");
    EXPECT_FALSE(ex::saveExpense(*dmData, id, changed).saved());
    EXPECT_EQ(mainValue(QStringLiteral("select bill_no from documents_out where id = ?"), {id}).toString(),
              QStringLiteral("A-77"));
    // A change replaces the stored lines, so the one original line still being there shows that
    // its removal was undone too.
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_out_detail where id_doc = ?"), {id}).toInt(), 1);
}

// The checks in their order, the amount read in the box's locale.
TEST(ExpenseChecks, MessagesInOrder)
{
    // The same amount is written "100,50" in the first locale and "100.50" in the second; each is
    // tried only with its own.
    const QLocale comma(QLocale::Spanish, QLocale::Spain), point(QLocale::C);
    struct Case {
        int kind;
        const char *amount;
        const QLocale *locale;
        const char *message;
    };
    // Kind -1 means nothing is chosen, while 0 is a valid kind. A blank amount has its own
    // message; text that is no number, such as "diez", shares the one for zero and negative
    // amounts.
    for (const Case &c : {Case{-1, "10", &point, "Es obligatorio introducir un tipo de gasto."},
                          Case{3, " ", &point, "Es obligatorio introducir el monto del pago."},
                          Case{3, "0", &point, "El monto tiene que ser mayor a cero."},
                          Case{3, "-4", &point, "El monto tiene que ser mayor a cero."},
                          Case{3, "diez", &point, "El monto tiene que ser mayor a cero."},
                          Case{3, "100,50", &comma, ""}, Case{3, "100.50", &point, ""}, Case{0, "1", &point, ""}})
        EXPECT_EQ(ex::lineRefusal(c.kind, QString::fromLatin1(c.amount), *c.locale), QString::fromUtf8(c.message))
            << c.amount;

    // Each step fills in just the field the last message asked for, so the next message proves the
    // order of the checks. A bill number of only spaces counts as missing.
    ex::ExpenseHeader h;
    EXPECT_EQ(ex::headerRefusal(h), QStringLiteral("Es obligatorio seleccionar un proveedor. "));
    h.idProv = 1;
    h.billNo = QStringLiteral("  ");
    EXPECT_EQ(ex::headerRefusal(h), QStringLiteral("Es obligatorio introducir el número de la factura."));
    h.billNo = QStringLiteral("7");
    EXPECT_EQ(ex::headerRefusal(h), QStringLiteral("El tipo de pago del documento es obligatorio."));
    h.idPmtMtd = 0; // cash is a payment form
    EXPECT_TRUE(ex::headerRefusal(h).isEmpty());
}

} // namespace
