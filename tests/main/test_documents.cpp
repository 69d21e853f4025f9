// The document list's rules on a real main database: the statements of each
// filter, the enabling tables, the row colours, the cancellation of a sales
// document with its stock effects, the reversal of a cancelled payment
// complement, marking a receipt paid, and mailing a sales document.

#include "OtherTill.h"
#include "documents_fixture.h"
#include "loopback_mail.h"

#include "cloud/mail/MailSender.h"
#include "cloud/mail/MailSettings.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "main/documents/DocumentActions.h"
#include "main/documents/DocumentCancel.h"
#include "main/documents/DocumentLists.h"
#include "accounts/documents/SalesDocumentRows.h"
#include "main/documents/DocumentSend.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlRecord>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace qv::mainwin::docs;
using namespace doctest;

namespace {

// Base of the database tests here: it opens the main connection and turns a list statement into
// the ids it returns. Later fixtures derive from it to add their own rows and probes.
class DocumentLists : public qvtest::CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        connectMain();
    }
    // Expects the id in the statement's first column. The result is a set, so the comparisons
    // built on it check which documents are listed and not their order.
    QSet<int> ids(const qv::SqlStatement &st)
    {
        QSet<int> out;
        QSqlQuery q = qv::run(dmData->dbQXV2(), st.sql, st.values);
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }
};

// Every criterion of the sales filter, the user range and the kind table.
TEST_F(DocumentLists, SalesFilterByEachCriterionAndUser)
{
    // The five documents overlap on purpose: 1 and 4 share folio 10 in different months, 1, 4 and
    // 5 share user 5, 2 and 5 share client 2, and 3 belongs to user 20000. A criterion that is
    // ignored or swapped therefore changes the expected set.
    addDoc({1, 0, 1, 5, 10, QDate(2026, 3, 1), 1});
    addDoc({2, 0, 0, 6, 11, QDate(2026, 3, 5), 2, 1});
    addDoc({3, 1, 1, 20000, 12, QDate(2026, 3, 9), 1});
    addDoc({4, 3, 4, 5, 10, QDate(2026, 4, 1), 1});
    addDoc({5, 6, 3, 5, 13, QDate(2026, 4, 2), 2});
    const int company = dmData->FIDCompany;
    struct Case
    {
        const char *what;
        SalesFilter f;
        UserScope user;
        QSet<int> expect;
    };
    SalesFilter march;
    march.byDate = true;
    march.from = QDate(2026, 3, 1);
    march.to = QDate(2026, 3, 31);
    // Starts from the March filter, so both criteria are switched on. Document 4 is dated 1 April
    // and has folio 10; its presence in the expected {1, 4} shows that the dates were dropped.
    SalesFilter folio = march; // the folio ignores the dates
    folio.byFolio = true;
    folio.folio = 10;
    SalesFilter client;
    client.byClient = true;
    client.clientId = 2;
    SalesFilter pending;
    pending.byStatus = true;
    pending.status = 0;
    // Kind 1 takes class 1 and also stamped notes, which is why document 2 of class 0 appears
    // there; 99 takes the notes that are left, here document 1.
    const auto kind = [](int k) {
        SalesFilter f;
        f.kind = k;
        return f;
    };
    // An empty user scope lists everybody's rows, and a number limits the list to that user. A
    // default filter sets no criterion, so it returns all five documents.
    const std::vector<Case> cases = {
        {"all users, user 20000 too", {}, std::nullopt, {1, 2, 3, 4, 5}},
        {"invoices: stamped notes and class 1", kind(1), std::nullopt, {2, 3}},
        {"notes not stamped", kind(99), std::nullopt, {1}},
        {"quotations", kind(3), std::nullopt, {4}},
        {"returns", kind(6), std::nullopt, {5}},
        {"dates", march, std::nullopt, {1, 2, 3}},
        {"folio only", folio, std::nullopt, {1, 4}},
        {"client", client, std::nullopt, {2, 5}},
        {"status", pending, std::nullopt, {2}},
        {"own rows only", {}, 5, {1, 4, 5}},
        {"the other user's", {}, 6, {2}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ids(salesDocumentsQuery(c.f, company, c.user)), c.expect) << c.what;
    // Either flag alone is enough to lift the restriction; the scope narrows to user 5 when both
    // are false.
    EXPECT_EQ(userScope(true, false, 5), std::nullopt);
    EXPECT_EQ(userScope(false, true, 5), std::nullopt);
    EXPECT_EQ(userScope(false, false, 5), UserScope(5));

    // The derived columns of a return with an unapplied balance and a note without invoice.
    sql("insert into saldos (id_cliente, monto, id_tipo, f_aplicate, id_doc_generate) values (2, 30, 0, 0, 5)");
    // The same return now has 30 pending and 20 applied. The pending part must show as
    // AMOUNT_SALDO and the applied part as AMOUNT_PAYMENT, not a sum of 50 in either column.
    sql("insert into saldos (id_cliente, monto, id_tipo, f_aplicate, id_doc_generate) values (2, 20, 0, 1, 5)");
    const qv::SqlStatement all = salesDocumentsQuery({}, company, std::nullopt);
    QSqlQuery q = qv::run(dmData->dbQXV2(), all.sql, all.values);
    // Keyed by document id, so the checks below do not depend on the order of the list.
    QMap<int, QSqlRecord> rows;
    while (q.next())
        rows.insert(q.value(0).toInt(), q.record());
    EXPECT_EQ(rows[5].value("ST_DEV").toInt(), 0);
    EXPECT_DOUBLE_EQ(rows[5].value("AMOUNT_PAYMENT").toDouble(), 20);
    EXPECT_DOUBLE_EQ(rows[5].value("AMOUNT_SALDO").toDouble(), 30);
    // Two different texts for a missing invoice: a note could have one and does not, while a
    // quotation (document 4, class 3) cannot have one.
    EXPECT_EQ(qv::dbText(rows[1].value("FOLIO_FACTURA")), QStringLiteral("No facturado"));
    EXPECT_EQ(qv::dbText(rows[4].value("FOLIO_FACTURA")), QStringLiteral("No Aplica"));
    EXPECT_EQ(qv::dbText(rows[1].value("DEVOLUCIONES")), QStringLiteral("SIN DEVOLUCIONES"));
    EXPECT_EQ(qv::dbText(rows[1].value("FOLIO")), QStringLiteral("10"));
}

// The sales list read once per list (placeholders completed from the listed
// documents' payments, lines, returns, vehicles and mechanics) holds, row by row
// and column by column, what the one statement computes per row, and nothing of
// the documents between the listed ones leaks into it.
TEST_F(DocumentLists, ColumnsReadOncePerListMatchTheStatement)
{
    // Listed: March. April's documents sit between them with their own payments, lines and returns.
    const QDate march(2026, 3, 2), april(2026, 4, 2);
    addDoc({10, 0, 1, 5, 10, march});  // two tenders, one twice, one unpaid, an unknown and a missing one
    addDoc({11, 0, 1, 5, 11, april});  // unlisted, paid by cheque, discounted, returned
    addDoc({12, 1, 1, 5, 12, march});  // no payment
    addDoc({13, 2, 1, 5, 13, march});  // a class without tenders, with a payment
    addDoc({14, 0, 1, 5, 14, march, 50}); // with a client, a return, a discount, a vehicle and a mechanic
    addDoc({15, 6, 1, 5, 15, march, 0}); // the return of 14
    addDoc({16, 3, 1, 5, 16, march, 999}); // a quotation a return points to, its client and vehicle gone
    addDoc({17, 6, 1, 5, 17, april});  // unlisted return of 16
    addDoc({18, 6, 1, 5, 18, april});  // an unlisted return of 19 counts
    addDoc({19, 0, 1, 5, 19, march});  // the tenders past the procedure's length
    addDoc({40, 0, 1, 5, 40, march});  // far from the others
    addDoc({41, 0, 1, 5, 41, april});  // unlisted, discounted, next to 40
    sql("insert into cat_clients (id, name, rfc, email) values (50, 'Cliente Cincuenta', 'XAXX010101000', "
        "'c50@example.com')");
    // id_rel_return points from a return to the document it came from. Return 18 is dated April
    // but points to 19, which is listed, so returns have to be found by the document they refer to
    // and not by the listed dates.
    sql("update documents set id_rel_return = 14 where id = 15");
    sql("update documents set id_rel_return = 16 where id = 17");
    sql("update documents set id_rel_return = 19 where id = 18");
    // The names from the catalogues: a user, status and payment method that exist, and others that do not.
    sql("update documents set id_user = 999, id_status = 3, id_metodopago = 2 where id = 12");
    sql("update documents set id_status = 99, id_metodopago = 77 where id = 13");
    sql("update documents set id_metodopago = 1 where id = 10");
    // Payment ids only need to be unique; pay() takes the next one on each call.
    int payment = 100;
    // The tender is a QVariant so that a payment can also be stored with no tender at all.
    const auto pay = [&](int doc, const QVariant &tender, int status = 1) {
        sql("insert into documents_cred_payment (id, id_doc, monto, status, id_formapago) values (?, ?, 10, ?, ?)",
            {payment++, doc, status, tender});
    };
    pay(10, 2);
    pay(10, 1);
    pay(10, 2);
    pay(10, 4, 0);
    pay(10, 77);
    // A null variant of integer type binds NULL; a plain 0 would be a tender number that is merely
    // unknown, which the 77 above already covers.
    pay(10, QVariant(QMetaType(QMetaType::Int)));
    pay(11, 3);
    pay(13, 1);
    pay(40, 3);
    // Twenty names of 60 characters pass the length after sixteen; a short one at the end still fits.
    for (int t = 0; t < 20; ++t) {
        // Each name is exactly 60 characters, and names are joined with a two-character separator.
        // Sixteen of them take 16 x 60 + 15 x 2 = 990 characters, a seventeenth would make 1052,
        // and ", ZZ" brings the sixteen to 994.
        sql("insert into cat_pmtmtd (id, name) values (?, ?)",
            {200 + t, QStringLiteral("VALE %1 ").arg(QChar('A' + t)).leftJustified(60, QChar('x'))});
        pay(19, 200 + t);
    }
    sql("insert into cat_pmtmtd (id, name) values (250, 'ZZ')");
    pay(19, 250);
    // One line without a discount and one with 5 percent: a single discounted line is enough to
    // flag the whole document.
    sql("insert into documents_parts (id_doc, seq, perc_desc) values (14, 1, 0)");
    sql("insert into documents_parts (id_doc, seq, perc_desc) values (14, 2, 5)");
    // Documents 11 and 41 are discounted but not listed, and they sit next to listed ids, so a
    // value picked up from a neighbour would show in the comparison.
    sql("insert into documents_parts (id_doc, seq, perc_desc) values (11, 1, 10)");
    sql("insert into documents_parts (id_doc, seq, perc_desc) values (41, 1, 10)");
    sql("insert into documents_parts (id_doc, seq, perc_desc) values (40, 1, 0)");
    sql("insert into cat_brands (id, name) values (1, 'Marca 1')");
    sql("insert into cat_modelo (id, id_marca, name) values (1, 1, 'Modelo 1')");
    sql("insert into cat_color (id, name, desc_) values (1, 'R', 'Rojo')");
    sql("insert into vehiculos (id, id_marca, id_modelo, id_color, placa, serie) values (1, 1, 1, 1, 'ABC-1', 'S-1')");
    sql("insert into mecanicos (id, name) values (1, 'Mecánico 1')");
    sql("update documents set id_vehiculo = 1, id_mecanico = 1 where id = 14");
    // Vehicle 9 does not exist. Document 16 then gets a NULL plate, whereas document 40, which
    // this test gives no vehicle, reads "No Aplica"; the two cases must stay apart.
    sql("update documents set id_vehiculo = 9 where id = 16");
    sql("update documents set id_vehiculo = 1, id_mecanico = 1 where id = 41");

    SalesFilter inMarch;
    inMarch.byDate = true;
    inMarch.from = QDate(2026, 3, 1);
    inMarch.to = QDate(2026, 3, 31);
    const qv::SqlStatement computed = salesDocumentsQuery(inMarch, dmData->FIDCompany, std::nullopt);
    // Joins the select with placeholders to the filter of the computed statement, so both pick the
    // same rows with the same bound values. The cut is made at the first "where d.id_company",
    // which has to match the statement's text exactly, letter case included.
    const qv::SqlStatement once{salesDocumentsSelect() + computed.sql.mid(computed.sql.indexOf("where d.id_company")),
                                computed.values};
    const qv::acct::ListedRows listed = qv::acct::readSalesDocuments(dmData->dbQXV2(), once);

    QSqlQuery q = qv::run(dmData->dbQXV2(), computed.sql, computed.values);
    QStringList fields;
    for (int c = 0; c < q.record().count(); ++c)
        fields << q.record().fieldName(c);
    // Checked before the rows, because the cells below are compared by column position.
    EXPECT_EQ(listed.fields, fields);
    QMap<int, QVariantList> byId;
    int n = 0;
    // Rows are paired by position, so the two readings must agree on order as well as on content.
    for (; q.next(); ++n) {
        // Stops the test before it reads past the end of a list that is too short; a list that is
        // too long is caught by the count after the loop.
        ASSERT_LT(n, listed.rows.size());
        for (int c = 0; c < fields.size(); ++c)
            EXPECT_EQ(listed.rows[n].value(c), q.value(c)) << "document " << q.value(0).toInt() << " " << qPrintable(fields[c]);
        byId.insert(q.value(0).toInt(), listed.rows[n]);
    }
    EXPECT_EQ(n, listed.rows.size());
    // QMap returns its keys in ascending order, so this list is independent of the statement's
    // order. The April documents 11, 17, 18 and 41 are absent.
    EXPECT_EQ(byId.keys(), (QList<int>{10, 12, 13, 14, 15, 16, 19, 40}));

    // What the statement computes, in words.
    const auto at = [&](int id, const char *field) { return byId[id].value(fields.indexOf(field)); };
    // Six payments give three names: tender 2 is used twice and named once, tender 4 is named
    // although its payment has status 0, and the unknown tender and the NULL add nothing, not even
    // an empty item between commas.
    EXPECT_EQ(qv::dbText(at(10, "TIPO_PAGO")), QStringLiteral("EFECTIVO, TARJETA DE CRÉDITO, TARJETA DE DÉBITO"));
    EXPECT_EQ(qv::dbText(at(12, "TIPO_PAGO")), QString());
    // Document 13 does have a payment, but its class shows no tenders.
    EXPECT_EQ(qv::dbText(at(13, "TIPO_PAGO")), QString());
    EXPECT_EQ(qv::dbText(at(40, "TIPO_PAGO")), QStringLiteral("CHEQUE NOMINATIVO"));
    const QString tenders19 = qv::dbText(at(19, "TIPO_PAGO"));
    // Names that do not fit are skipped one by one and the list goes on, which is how "ZZ" still
    // gets in after the four long names that were left out.
    EXPECT_EQ(tenders19.count(QStringLiteral("VALE ")), 16);
    EXPECT_TRUE(tenders19.endsWith(QStringLiteral(", ZZ")));
    EXPECT_EQ(at(14, "APLICO_DESC").toInt(), 1);
    EXPECT_EQ(at(40, "APLICO_DESC").toInt(), 0);
    EXPECT_EQ(qv::dbText(at(14, "DEVOLUCIONES")), QStringLiteral("CON DEVOLUCIONES"));
    // The return that sets this is number 18 from April, which is not itself on the list.
    EXPECT_EQ(qv::dbText(at(19, "DEVOLUCIONES")), QStringLiteral("CON DEVOLUCIONES"));
    EXPECT_EQ(qv::dbText(at(40, "DEVOLUCIONES")), QStringLiteral("SIN DEVOLUCIONES"));
    // Return 17 points to this quotation, yet the class decides first and the link is ignored.
    EXPECT_EQ(qv::dbText(at(16, "DEVOLUCIONES")), QStringLiteral("NO APLICA"));
    EXPECT_EQ(qv::dbText(at(14, "CLIENTE")), QStringLiteral("Cliente Cincuenta"));
    EXPECT_EQ(qv::dbText(at(14, "EMAIL")), QStringLiteral("c50@example.com"));
    // Client 999 does not exist, so the column stays NULL and does not take a value from another
    // row.
    EXPECT_TRUE(at(16, "RFC").isNull());
    EXPECT_EQ(qv::dbText(at(14, "MARCA")), QStringLiteral("Marca 1"));
    EXPECT_EQ(qv::dbText(at(14, "MECANICO")), QStringLiteral("Mecánico 1"));
    EXPECT_TRUE(at(16, "PLACA").isNull());
    EXPECT_EQ(qv::dbText(at(16, "MECANICO")), QStringLiteral("No Aplica"));
    EXPECT_EQ(qv::dbText(at(40, "SERIE")), QStringLiteral("No Aplica"));
}

// A UUID typed with an apostrophe is a value like any other; an invoice of
// several notes is global and shows its own paid amounts; complements map the
// "Consultar" items onto their states.
TEST_F(DocumentLists, ElectronicFiltersBindTypedTexts)
{
    // The doubled apostrophe is SQL escaping, so the stored value is AB'CD-1. Its pagado and saldo
    // of 40 and 60 are the amounts expected further down for a global invoice.
    sql("insert into electronic_bill (id, no_folio, uid, status_factura, id_user, date_, id_cliente, id_metodopago, "
        "pagado, saldo, id_status, amount_total) values (11, 1, 'AB''CD-1', 1, 5, '2026-03-02', 1, 2, 40, 60, 0, 100)");
    sql("insert into electronic_bill (id, no_folio, uid, status_factura, id_user, date_, id_cliente, id_metodopago) "
        "values (12, 2, 'ABCD-2', 2, 6, '2026-03-03', 2, 1)");
    sql("insert into electronic_bill (id, no_folio, uid, status_factura, id_user, date_, id_cliente) "
        "values (13, 3, 'ABCD-3', 3, 20000, '2026-04-03', 2)");
    // Two notes of 50 point to invoice 11, whose total is 100. Having more than one note is what
    // makes the invoice global.
    addDoc({1, 0, 0, 5, 10, QDate(2026, 3, 1), 1, 1, 1, 50, 11});
    addDoc({2, 0, 0, 5, 11, QDate(2026, 3, 1), 1, 1, 1, 50, 11});
    ElectronicFilter uid;
    uid.byUid = true;
    uid.uid = QStringLiteral("AB'CD-1");
    ElectronicFilter folio;
    folio.byFolio = true;
    folio.folio = 2;
    ElectronicFilter dates;
    dates.byDate = true;
    dates.from = QDate(2026, 3, 1);
    dates.to = QDate(2026, 3, 31);
    ElectronicFilter client;
    client.byClient = true;
    client.clientId = 2;
    // The number is the position of the item chosen in the list. For invoices 0 means all of them
    // and 3 matches status_factura 3; the complements read the same numbers differently.
    const auto type = [](int t) {
        ElectronicFilter f;
        f.type = t;
        return f;
    };
    // The text typed with an apostrophe has to reach the database as a bound value; pasted into
    // the statement it would end the literal early.
    EXPECT_EQ(ids(invoicesQuery(uid, std::nullopt)), QSet<int>{11});
    EXPECT_EQ(ids(invoicesQuery(folio, std::nullopt)), QSet<int>{12});
    EXPECT_EQ(ids(invoicesQuery(dates, std::nullopt)), (QSet<int>{11, 12}));
    EXPECT_EQ(ids(invoicesQuery(client, std::nullopt)), (QSet<int>{12, 13}));
    EXPECT_EQ(ids(invoicesQuery(type(0), std::nullopt)), (QSet<int>{11, 12, 13}));
    EXPECT_EQ(ids(invoicesQuery(type(3), std::nullopt)), QSet<int>{13});
    EXPECT_EQ(ids(invoicesQuery({}, 6)), QSet<int>{12});

    const qv::SqlStatement st = invoicesQuery(uid, std::nullopt);
    QSqlQuery q = qv::run(dmData->dbQXV2(), st.sql, st.values);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(qv::dbText(q.record().value("TIPO")), QStringLiteral("CFDI Global"));
    // These come from the invoice's own columns, not from its two notes.
    EXPECT_DOUBLE_EQ(q.record().value("MONTO_PAGADO").toDouble(), 40);
    EXPECT_DOUBLE_EQ(q.record().value("SALDO_PAGAR").toDouble(), 60);

    // Complements 20, 21 and 22 get cancellation states 0, 1 and 2 and the texts C'0, C'1 and C'2.
    for (int st = 0; st < 3; ++st)
        sql("insert into electronic_comple (id, no_doc, uid_complemento, st_cancelado, id_user, fecha) "
            "values (?, ?, ?, ?, 5, '2026-03-02')",
            {20 + st, st, QStringLiteral("C'%1").arg(st), st});
    // For complements the item number is one above the state: item 1 finds state 0, item 2 finds
    // state 1 and item 3 finds state 2.
    EXPECT_EQ(ids(complementsQuery(type(1), std::nullopt)), QSet<int>{20});
    EXPECT_EQ(ids(complementsQuery(type(2), std::nullopt)), QSet<int>{21});
    EXPECT_EQ(ids(complementsQuery(type(3), std::nullopt)), QSet<int>{22});
    ElectronicFilter cuid;
    cuid.byUid = true;
    cuid.uid = QStringLiteral("C'1");
    EXPECT_EQ(ids(complementsQuery(cuid, std::nullopt)), QSet<int>{21});
    // The three complements belong to user 5, so user 6 sees none.
    EXPECT_TRUE(ids(complementsQuery({}, 6)).isEmpty());
}

// Expenses and receipts by dates and user; the detail of the listed range.
TEST_F(DocumentLists, ExpensesAndReceiptsByDatesAndUser)
{
    sql("insert into documents_out (id, id_company, id_user, doc_date, id_tipodoc, amnt_total) "
        "values (1, ?, 5, '2026-03-02', 1, 10)",
        {dmData->FIDCompany});
    // A different user, a different type and no amount, so the list must not depend on an amount
    // being present.
    sql("insert into documents_out (id, id_company, id_user, doc_date, id_tipodoc) values (2, ?, 6, '2026-03-03', 0)",
        {dmData->FIDCompany});
    sql("insert into documents_out_detail (id, id_doc, amount) values (1, 1, 4)");
    sql("insert into documents_out_detail (id, id_doc, amount) values (2, 2, 6)");
    EXPECT_EQ(ids(expensesQuery(QDate(2026, 3, 1), QDate(2026, 3, 31), dmData->FIDCompany, std::nullopt)),
              (QSet<int>{1, 2}));
    EXPECT_EQ(ids(expensesQuery(QDate(2026, 3, 1), QDate(2026, 3, 31), dmData->FIDCompany, 6)), QSet<int>{2});
    // The two arguments are the first and last expense of the range, both included: 1 to 1 gives
    // the detail of expense 1 and leaves out that of expense 2.
    EXPECT_EQ(ids(expenseDetailQuery(1, 1)), QSet<int>{1});

    addDoc({1, 0, 1, 5, 10});
    addDoc({2, 5, 0, 5, 11});
    addDoc({3, 3, 4, 5, 12});
    addPayment(1, 1, 50, 1);
    addPayment(2, 2, 10, 0);
    addPayment(3, 3, 10, 0); // quotations take no receipts
    // Receipts are listed whether their status is 1 or 0; the list is not limited to the paid
    // ones.
    EXPECT_EQ(ids(receiptsQuery(QDate(2026, 3, 1), QDate(2026, 3, 31), std::nullopt)), (QSet<int>{1, 2}));
    EXPECT_TRUE(ids(receiptsQuery(QDate(2026, 3, 1), QDate(2026, 3, 31), 6)).isEmpty());
    EXPECT_TRUE(ids(receiptsQuery(QDate(2026, 4, 1), QDate(2026, 4, 30), std::nullopt)).isEmpty());
}

// The two enabling tables as the document list applies them.
TEST(DocumentRules, EnablingByPageAndByDocument)
{
    // Looks an action up by name. A name missing from the table is reported as a failure, since
    // returning false alone would look like a disabled action and let a misspelt name pass.
    const auto state = [](const std::vector<ActionState> &v, const char *name) {
        for (const ActionState &s : v)
            if (QLatin1String(s.name) == QLatin1String(name))
                return s.enabled;
        ADD_FAILURE() << name;
        return false;
    };
    // One row per action and one column per page, 0 to 3. Page 0 enables all eight of these and
    // page 3 none; page 2 keeps just mailing and cancelling.
    struct PageCase
    {
        const char *name;
        bool p0, p1, p2, p3;
    } pages[] = {
        {"lblDocNew", true, true, false, false},      {"cmdApartado", true, true, false, false},
        {"cmdSendAdd", true, false, false, false},    {"cmdDocToBills", true, false, false, false},
        {"cmdDocToNote", true, false, false, false},  {"lblDocRet", true, false, false, false},
        {"cmdEnviarEmail", true, false, true, false}, {"cmdCancelbill", true, false, true, false},
    };
    for (const PageCase &c : pages) {
        EXPECT_EQ(state(actionsForPage(0), c.name), c.p0) << c.name;
        EXPECT_EQ(state(actionsForPage(1), c.name), c.p1) << c.name;
        EXPECT_EQ(state(actionsForPage(2), c.name), c.p2) << c.name;
        EXPECT_EQ(state(actionsForPage(3), c.name), c.p3) << c.name;
    }
    // Here the class, the status and the state of a return decide together. The state matters for
    // "cmdAplicarDev": class 6 with status 3 enables it at 0 and disables it at 1.
    struct DocCase
    {
        int c, s, stDev;
        const char *name;
        bool expect;
    } docs[] = {
        {5, 0, 0, "cmdSendAdd", true},      {0, 0, 0, "cmdSendAdd", false},     {7, 0, 0, "cmdEnviarEmail", true},
        {1, 0, 0, "cmdEnviarEmail", false}, {4, 0, 0, "cmdEnviarEmail", false}, {3, 4, 0, "cmdApartado", true},
        {0, 1, 0, "cmdApartado", false},    {1, 1, 0, "lblDocRet", true},       {0, 2, 0, "lblDocRet", false},
        {2, 0, 0, "lblDocRet", false},      {6, 3, 0, "cmdDocToBills", true},   {0, 2, 0, "cmdDocToBills", false},
        {3, 2, 0, "cmdDocToBills", false},  {5, 0, 0, "cmdDocToNote", true},    {3, 2, 0, "cmdDocToNote", false},
        {0, 1, 0, "cmdDocToNote", false},   {6, 3, 0, "cmdCancelbill", true},   {0, 2, 0, "cmdCancelbill", false},
        {3, 4, 0, "cmdCancelbill", false},  {6, 3, 0, "cmdAplicarDev", true},   {6, 3, 1, "cmdAplicarDev", false},
        {0, 1, 0, "cmdAplicarDev", false},
    };
    for (const DocCase &c : docs)
        EXPECT_EQ(state(actionsForDocument(c.c, c.s, c.stDev), c.name), c.expect)
            << c.name << " class " << c.c << " status " << c.s;

    EXPECT_EQ(invoiceRowColour(2)->background, QColor(241, 127, 99));
    EXPECT_EQ(invoiceRowColour(3)->text, QColor(Qt::black));
    // A NULL or a text that is not a number gives no colour at all, so the row keeps its normal
    // look. Callers must test for a value before using the result, as state 0 of a complement has
    // none either.
    EXPECT_FALSE(invoiceRowColour(QVariant()).has_value());
    EXPECT_FALSE(invoiceRowColour(QStringLiteral("x")).has_value());
    EXPECT_EQ(complementRowColour(1)->text, QColor(Qt::white));
    EXPECT_EQ(complementRowColour(2)->background, QColor(245, 222, 15));
    EXPECT_FALSE(complementRowColour(0).has_value());
}

// Print templates by class and where a payment goes.
TEST(DocumentRules, PrintTemplateAndPaymentRouting)
{
    // Pairs of class and template number. Class 4 maps to 0, while the other classes have a
    // template of their own.
    const std::pair<int, int> templates[] = {{0, 1002}, {1, 1000}, {2, 1001}, {3, 700},
                                             {4, 0},    {5, 1003}, {6, 1},    {7, 1004}};
    for (auto [c, t] : templates)
        EXPECT_EQ(printTemplateForClass(c, false), t) << c;
    // The flag replaces the template of class 0 (1002 becomes 1034) and leaves class 1 as it was.
    EXPECT_EQ(printTemplateForClass(0, true), 1034);
    EXPECT_EQ(printTemplateForClass(1, true), 1000);

    struct Case
    {
        const char *what;
        PaymentInputs in;
        PaymentRoute expect;
    };
    // Builds the inputs in the order of the struct's fields, so the table below reads as status,
    // invoicing, XML version, plans, plan count, UUID and whether several notes share the invoice.
    const auto in = [](int status, bool bills, int xml, bool plans, int count, const char *uuid, bool several) {
        return PaymentInputs{status, bills, xml, plans, count, QString::fromLatin1(uuid), several};
    };
    // The order of the checks shows in the cases. With invoicing on, XML version 1 is refused
    // although plans are also on; without invoicing the same version is paid normally. With plans
    // on, a count of 0 builds the plan and a count of 3 goes on to pay it.
    const Case cases[] = {
        {"paid", in(1, false, 2, false, 0, "", false), PaymentRoute::AlreadyPaid},
        {"cancelled", in(2, false, 2, false, 0, "", false), PaymentRoute::AlreadyCancelled},
        {"3.3 with invoicing", in(0, true, 1, true, 0, "U", false), PaymentRoute::NotVersion4},
        {"3.3 without invoicing", in(0, false, 1, false, 0, "", false), PaymentRoute::CreditPayment},
        {"first payment builds the plan", in(0, false, 2, true, 0, "", false), PaymentRoute::BuildPlan},
        {"then instalments", in(0, false, 2, true, 3, "", false), PaymentRoute::PayPlan},
        {"shared invoice", in(0, true, 2, false, 0, "U", true), PaymentRoute::SeveralNotes},
        {"own invoice", in(0, true, 2, false, 0, "U", false), PaymentRoute::CreditPayment},
    };
    for (const Case &c : cases)
        EXPECT_EQ(paymentRoute(c.in), c.expect) << c.what;
}

// Adds the probes that the cancellation tests compare before and after: a text of all the rows
// concerned, one product's stock and the number of audit rows.
class DocumentCancel : public DocumentLists
{
protected:
    // Every row the cancellation may touch, as one text.
    QString snapshot()
    {
        // Comparable as plain text because the row queries are ordered by id. Columns end in a
        // comma, rows in a semicolon and queries in a line break, so values cannot run together
        // and hide a change.
        QString out;
        for (const char *q : {"select id, id_status, b_online from documents order by id",
                              "select id, status from documents_cred_payment order by id",
                              "select id, b_devuelto from documents_parts order by id",
                              "select id, inv_qty, b_sendonline from products order by id",
                              "select id, existencia from products_tallascolores order by id",
                              "select count(*) from products_lote", "select count(*) from documents_devueltos",
                              "select id, f_aplicate from saldos order by id", "select count(*) from bitacora"}) {
            QSqlQuery r = qv::run(dmData->dbQXV2(), QLatin1String(q));
            while (r.next())
                for (int c = 0; c < r.record().count(); ++c)
                    out += r.value(c).toString() + QLatin1Char(c + 1 < r.record().count() ? ',' : ';');
            out += QLatin1Char('\n');
        }
        return out;
    }
    double stock(int product) { return number("select inv_qty from products where id = ?", {product}); }
    // Counts the audit rows of type 3, the type a cancellation writes.
    int audits() { return one("select count(*) from bitacora where use_tipo = 3").toInt(); }
};

// The cancellation cases: each leaves exactly its own effects.
TEST_F(DocumentCancel, CancellationTable)
{
    // Starting stock for the sums below: 10 of product 1, 4 of kit 2, and 20 each of components 3
    // and 4. The kit is made of two units of product 3 and one of product 4.
    addProduct(1, QStringLiteral("Martillo"), 10);
    addProduct(2, QStringLiteral("Juego de llaves"), 4); // a kit
    addProduct(3, QStringLiteral("Llave 10"), 20);
    addProduct(4, QStringLiteral("Llave 12"), 20);
    addProduct(5, QStringLiteral("O'Brien"), 1);
    addProduct(6, QStringLiteral("Servicio"), 0, 1); // virtual
    sql("insert into products_kits (id_prodmain, id_prod, qty, ntipo, name_desc, unitario) values (2, 3, 2, 0, "
        "'Llave 10', 10)");
    sql("insert into products_kits (id_prodmain, id_prod, qty, ntipo, name_desc, unitario) values (2, 4, 1, 0, "
        "'Llave 12', 5)");
    // Size row 9 of product 5 holds its own count of 2, separate from the product's stock of 1.
    sql("insert into products_tallascolores (id, id_producto, existencia) values (9, 5, 2)");

    // A note cancelled without its goods back.
    addDoc({1, 0, 1, 1, 101});
    addLine({1, 1, 2, 50});
    addPayment(1, 1, 100, 1);
    // The last argument says whether the goods come back. With false the note and its payment are
    // cancelled, but the stock stays at 10 and the line is not marked as returned.
    ASSERT_TRUE(cancelSalesDocument(*dmData, 1, 0, QStringLiteral("101"), false));
    EXPECT_EQ(one("select id_status from documents where id = 1").toInt(), 2);
    EXPECT_EQ(one("select b_online from documents where id = 1").toInt(), 2);
    EXPECT_EQ(one("select status from documents_cred_payment where id = 1").toInt(), 2);
    EXPECT_EQ(one("select b_devuelto from documents_parts where id_doc = 1").toInt(), 0);
    EXPECT_DOUBLE_EQ(stock(1), 10);
    EXPECT_EQ(qv::dbText(one("select motivo from bitacora where use_tipo = 3")),
              QStringLiteral("Se canceló la nota de venta folio : 101"));

    // A layaway of 5 with 2 delivered: its kit returns k x 3 of each component, its
    // plain line 3 units at 3/5 of its total; the payments stay.
    addDoc({2, 5, 0, 1, 102});
    // Five kits with two delivered leaves three to give back.
    addLine({2, 2, 5, 250, QStringLiteral("Juego de llaves"), 2});
    addLine({2, 1, 5, 100, QStringLiteral("Martillo"), 2, 20});
    addPayment(2, 2, 30, 1);
    ASSERT_TRUE(cancelSalesDocument(*dmData, 2, 5, QStringLiteral("102"), true));
    // The kit's own stock does not move; its parts do: 20 + 3 x 2 = 26 and 20 + 3 x 1 = 23. The
    // plain product goes from 10 to 13.
    EXPECT_DOUBLE_EQ(stock(2), 4);
    EXPECT_DOUBLE_EQ(stock(3), 26);
    EXPECT_DOUBLE_EQ(stock(4), 23);
    EXPECT_DOUBLE_EQ(stock(1), 13);
    EXPECT_EQ(one("select b_sendonline from products where id = 3").toInt(), 2);
    EXPECT_EQ(one("select status from documents_cred_payment where id = 2").toInt(), 1);
    // A component is valued at its unit price within the kit: 6 units at 10 make 60. The plain
    // line is valued in proportion to its total: 100 x 3 / 5 = 60, at 20 per unit.
    EXPECT_DOUBLE_EQ(number("select total from documents_devueltos where id_doc = 2 and id_producto = 3"), 60);
    EXPECT_DOUBLE_EQ(number("select qty from documents_devueltos where id_doc = 2 and id_producto = 4"), 3);
    EXPECT_DOUBLE_EQ(number("select total from documents_devueltos where id_doc = 2 and id_producto = 1"), 60);
    EXPECT_DOUBLE_EQ(number("select unitario from documents_devueltos where id_doc = 2 and id_producto = 1"), 20);
    // The returned goods are recorded as components, so the kit itself gets no row; one would
    // count the same goods twice.
    EXPECT_EQ(one("select count(*) from documents_devueltos where id_doc = 2 and id_producto = 2").toInt(), 0);

    // A return cancels only its pending balances in favour.
    addDoc({3, 6, 3, 1, 103});
    addLine({3, 1, 1, 10});
    // One balance still pending and one already applied; only the first may change to 2.
    sql("insert into saldos (id, monto, f_aplicate, id_doc_generate) values (1, 5, 0, 3)");
    sql("insert into saldos (id, monto, f_aplicate, id_doc_generate) values (2, 5, 1, 3)");
    EXPECT_FALSE(offersRestock(6, 1));
    ASSERT_TRUE(cancelSalesDocument(*dmData, 3, 6, QStringLiteral("103"), false));
    EXPECT_EQ(one("select f_aplicate from saldos where id = 1").toInt(), 2);
    EXPECT_EQ(one("select f_aplicate from saldos where id = 2").toInt(), 1);
    // The line of a return is marked even though no restock was asked for, and the stock stays at
    // the 13 left by the layaway.
    EXPECT_EQ(one("select b_devuelto from documents_parts where id_doc = 3").toInt(), 1);
    EXPECT_DOUBLE_EQ(stock(1), 13);

    // A note charged without taking stock is not offered the restock.
    EXPECT_FALSE(offersRestock(0, 0));
    EXPECT_FALSE(offersRestock(1, 0));
    EXPECT_TRUE(offersRestock(0, 1));
    // A layaway is offered the restock even with 0 in the second argument, unlike classes 0 and 1.
    EXPECT_TRUE(offersRestock(5, 0));

    // A product named with an apostrophe, of a lot and a size; a virtual one keeps its stock.
    addDoc({4, 0, 1, 1, 104});
    // Two units of product 5 at 20 each, in lot L'7 and size row 9. The apostrophes in the name
    // and the lot must reach the database unchanged.
    Line brien{4, 5, 2, 40, QStringLiteral("O'Brien"), 0, 20, 1, QStringLiteral("L'7"), 9};
    addLine(brien);
    addLine({4, 6, 1, 15, QStringLiteral("Servicio")});
    ASSERT_TRUE(cancelSalesDocument(*dmData, 4, 0, QStringLiteral("104"), true));
    // The two units are added in three places: the product goes from 1 to 3, its size row from 2
    // to 4, and a lot row is written with quantity 2.
    EXPECT_DOUBLE_EQ(stock(5), 3);
    EXPECT_DOUBLE_EQ(stock(6), 0);
    EXPECT_DOUBLE_EQ(number("select existencia from products_tallascolores where id = 9"), 4);
    EXPECT_EQ(one("select no_lote from products_lote where id_producto = 5").toString(), QStringLiteral("L'7"));
    EXPECT_EQ(one("select dt_caducidad from products_lote where id_producto = 5").toDate(), QDate(2027, 1, 31));
    EXPECT_DOUBLE_EQ(number("select qty from products_lote where id_producto = 5"), 2);
    EXPECT_EQ(one("select desc_short from documents_devueltos where id_producto = 5").toString(),
              QStringLiteral("O'Brien"));
    // Four documents were cancelled, with one audit row each.
    EXPECT_EQ(audits(), 4);
}

// The list showed the note open; another till cancelled it, goods back, or
// stamped its invoice since. This till's "Cancelar" must not give the goods
// back a second time nor cancel a stamped note: it writes nothing and says so.
TEST_F(DocumentCancel, NoteChangedByAnotherTillIsNotCancelledAgain)
{
    // Each case lists what the other till does in between, the expected outcome and the final
    // stock. In the first case that till has already taken the stock from 10 to 12, and giving the
    // goods back again would show as 14.
    const struct { const char *name; std::vector<const char *> meanwhile; CancelOutcome outcome; double stock; } cases[] = {
        {"cancelled there with its goods", {"update documents set id_status = 2 where id = 1",
                                            "update products set inv_qty = inv_qty + 2 where id = 1"},
         CancelOutcome::ChangedMeanwhile, 12},
        {"its invoice stamped", {"update documents set b_timbrado = 1 where id = 1"}, CancelOutcome::ChangedMeanwhile,
         10},
        {"nothing", {}, CancelOutcome::Cancelled, 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse document 1 and product 1, so the rows of the previous case have to go
        // before they are added again.
        sql("delete from documents_devueltos");
        sql("delete from documents_parts");
        sql("delete from documents");
        sql("delete from products");
        addProduct(1, QStringLiteral("Martillo"), 10);
        addDoc({1, 0, 0, 1, 101});
        addLine({1, 1, 2, 50});
        // The audit rows are not deleted between cases, so the check below uses the difference
        // from this count.
        const int audits0 = audits();
        // Runs after the rows are in place and before the cancellation, which is the moment when
        // this till's list is out of date.
        for (const char *m : c.meanwhile)
            qvtest::otherTill(QString::fromLatin1(m));
        EXPECT_EQ(cancelSalesDocumentChecked(*dmData, 1, 0, QStringLiteral("101"), true), c.outcome);
        EXPECT_DOUBLE_EQ(stock(1), c.stock);
        EXPECT_EQ(audits() - audits0, c.outcome == CancelOutcome::Cancelled ? 1 : 0);
    }
}

// A failure in the last statement (the audit row) keeps every row and the log as they were.
TEST_F(DocumentCancel, FailingLastStatementChangesNothing)
{
    addProduct(1, QStringLiteral("Martillo"), 10);
    addProduct(5, QStringLiteral("O'Brien"), 1);
    // The second line has a size and a lot, so the cancellation also writes to those tables and
    // the snapshot shows whether these writes were undone.
    sql("insert into products_tallascolores (id, id_producto, existencia) values (9, 5, 2)");
    addDoc({1, 0, 1, 1, 101});
    addLine({1, 1, 2, 50});
    addLine({1, 5, 1, 10, QStringLiteral("O'Brien"), 0, 10, 1, QStringLiteral("L'7"), 9});
    addPayment(1, 1, 60, 1);
    // The exception has to exist before the trigger that raises it can be created.
    sql("create exception qv_test_fallo 'fallo de prueba'");
    sql("create trigger qv_test_bitacora for bitacora active before insert position 0 as "
        "begin exception qv_test_fallo; end");
    // Taken after the trigger is in place and right before the call, so any difference comes from
    // the cancellation alone.
    const QString before = snapshot();
    EXPECT_FALSE(cancelSalesDocument(*dmData, 1, 0, QStringLiteral("101"), true));
    EXPECT_EQ(snapshot(), before);
}

// Sets up complement 7, which paid notes 1 and 2 in full, with one invoice for each of the two
// ways of finding what was paid. checkReversal() holds the checks that both ways share.
class ComplementReversal : public DocumentLists
{
protected:
    void SetUp() override
    {
        DocumentLists::SetUp();
        addDoc({1, 0, 1, 1, 1, QDate(2026, 3, 2), 0, 1, 1, 100});
        addDoc({2, 0, 1, 1, 2, QDate(2026, 3, 2), 0, 1, 1, 50});
        // Puts both notes in the fully paid state, which is what the reversal has to undo.
        sql("update documents set amount_payment = amount_total, amount_saldo = 0");
        addPayment(1, 1, 100, 1, 7);
        addPayment(2, 2, 50, 1, 7);
        addPayment(3, 2, 50, 2, 7); // cancelled earlier with its document: not undone again
        sql("insert into electronic_bill (id, uid, pagado, saldo, id_status) values (11, 'UUID-B', 150, 0, 1)");
        // The blank after UUID-A is deliberate: the match by UUID has to succeed in spite of it.
        sql("insert into electronic_bill (id, uid, pagado, saldo, id_status) values (12, 'UUID-A ', 150, 0, 1)");
        // One relation leads to two different invoices: its id_detail is 11, but its uid is that
        // of invoice 12. Which invoice changes therefore shows which way was used.
        sql("insert into electronic_relational (id_rel, id_detail, uid, tipo_master, amout_pagado) "
            "values (7, 11, 'UUID-A', 1, 150)");
        // A credit note's relation with the same number is not the complement's.
        sql("insert into electronic_relational (id_rel, id_detail, uid, tipo_master, amout_pagado) "
            "values (7, 12, 'UUID-A', 2, 999)");
    }
    void checkReversal(bool billing);
};

// The documents owe again what the complement paid; the billing module decides
// how the paid invoices are found.
void ComplementReversal::checkReversal(bool billing)
{
    // The status check must report pending work before the reversal and none after it.
    ASSERT_TRUE(complementNeedsReversal(dmData->dbQXV2(), 7));
    ASSERT_TRUE(reverseComplement(*dmData, 7, billing, QStringLiteral("Se canceló el complemento : Folio : 3")));
    EXPECT_DOUBLE_EQ(number("select amount_payment from documents where id = 1"), 0);
    EXPECT_DOUBLE_EQ(number("select amount_saldo from documents where id = 1"), 100);
    // Note 2 owes 50 and not 100, because its payment 3 was already cancelled and must not be
    // added back again.
    EXPECT_DOUBLE_EQ(number("select amount_saldo from documents where id = 2"), 50);
    EXPECT_EQ(one("select id_status from documents where id = 2").toInt(), 0);
    EXPECT_EQ(one("select count(*) from documents_cred_payment where status <> 2").toInt(), 0);
    // With the billing module the invoice is found by uid (12), without it by id_detail (11). The
    // other one has to keep its 150 paid.
    const int adjusted = billing ? 12 : 11, untouched = billing ? 11 : 12;
    EXPECT_DOUBLE_EQ(number("select pagado from electronic_bill where id = ?", {adjusted}), 0);
    EXPECT_DOUBLE_EQ(number("select saldo from electronic_bill where id = ?", {adjusted}), 150);
    EXPECT_EQ(one("select id_status from electronic_bill where id = ?", {adjusted}).toInt(), 0);
    EXPECT_DOUBLE_EQ(number("select pagado from electronic_bill where id = ?", {untouched}), 150);
    // One audit row for the whole complement, although it covers two notes.
    EXPECT_EQ(one("select count(*) from bitacora where use_tipo = 3").toInt(), 1);
    // Done once: a second run finds nothing to release.
    EXPECT_FALSE(complementNeedsReversal(dmData->dbQXV2(), 7));
    EXPECT_FALSE(reverseComplement(*dmData, 7, billing, QString()));
}

// With the module on, invoice 12 returns to 0 paid and 150 owed.
TEST_F(ComplementReversal, BillingModuleOnMatchesInvoicesByUuid)
{
    checkReversal(true);
}

// With the module off, invoice 11 is the one that returns to 0 paid and 150 owed.
TEST_F(ComplementReversal, BillingModuleOffMatchesInvoicesByDetail)
{
    checkReversal(false);
}

// A failure part-way keeps every row, so the status query can run it again.
TEST_F(ComplementReversal, FailureKeepsRowsForALaterRun)
{
    sql("create exception qv_test_fallo 'fallo de prueba'");
    // Any update of an invoice now fails, so the reversal breaks at that step; the checks below
    // look at the payments, the notes and the audit, which must all be as before.
    sql("create trigger qv_test_bill for electronic_bill active before update position 0 as "
        "begin exception qv_test_fallo; end");
    EXPECT_FALSE(reverseComplement(*dmData, 7, false, QStringLiteral("x")));
    // Payments 1 and 2 are still standing; payment 3 was already cancelled in the set-up.
    EXPECT_EQ(one("select count(*) from documents_cred_payment where status = 1").toInt(), 2);
    EXPECT_DOUBLE_EQ(number("select amount_saldo from documents where id = 1"), 0);
    EXPECT_EQ(one("select count(*) from bitacora").toInt(), 0);
    EXPECT_TRUE(complementNeedsReversal(dmData->dbQXV2(), 7));
}

// A pay run's payment under the complement paid one instalment whole with its
// penalty and part of the next, taking 90 of the note's balance: reversed, each
// instalment owes again what it gave it and the note owes the 90 again, not the
// penalty. While a later payment still standing finished one of them, nothing
// is reversed, so it can be tried again once that payment is cancelled.
TEST_F(ComplementReversal, GivesEachInstalmentBackWhatThePaymentTook)
{
    // Of the note's 100, 90 are paid and 10 are owed. The payment itself was for 100, since it
    // also covered a penalty of 10: 60 + 10 for the first instalment and 30 towards the second.
    sql("update documents set amount_payment = 90, amount_saldo = 10 where id = 1");
    // The balance before and after the payment, 100 and 10, gives the 90 that the note has to owe
    // again; the amount of the payment would give 10 too much.
    sql("update documents_cred_payment set saldo_anterior = 100, saldo_insoluto = 10 where id = 1");
    sql("insert into documents_corrida (id, id_doc, seq, monto, monto_penalizacion, recargo, tipo_cobro, estatus, "
        "id_payment) values (501, 1, 1, 60, 0, 0, 1, 1, 1)");
    // Monto holds what is still owed here: this instalment was 40, and the 30 already paid leave
    // 10.
    sql("insert into documents_corrida (id, id_doc, seq, monto, monto_penalizacion, recargo, tipo_cobro, estatus, "
        "id_payment) values (502, 1, 2, 10, 0, 0, 1, 0, 1)");
    sql("insert into documents_corrida_pagos (id_payment, id_corrida, monto, monto_penalizacion, recargo, b_pagado, "
        "id_payment_ant) values (1, 501, 60, 10, 0, 1, 0)");
    sql("insert into documents_corrida_pagos (id_payment, id_corrida, monto, monto_penalizacion, recargo, b_pagado, "
        "id_payment_ant) values (1, 502, 30, 0, 0, 0, 0)");
    // Shows the plan as amount:state:payment for each instalment in sequence, with 0 where no
    // payment is linked.
    const auto plan = [] {
        return one("select list(x, ' ') from (select cast(monto as integer) || ':' || estatus || ':' || "
                   "coalesce(id_payment, 0) x from documents_corrida order by seq)")
            .toString();
    };

    // Payment 4 belongs to no complement in this test and pays the last 10 of instalment 502,
    // finishing it.
    addPayment(4, 1, 10, 1);
    sql("insert into documents_corrida_pagos (id_payment, id_corrida, monto, b_pagado) values (4, 502, 10, 1)");
    EXPECT_FALSE(reverseComplement(*dmData, 7, false, QStringLiteral("x")));
    // Payments 1, 2 and 4 still stand, so the refusal also left note 2 alone, though its payment
    // had nothing to do with the plan.
    EXPECT_EQ(one("select count(*) from documents_cred_payment where status = 1").toInt(), 3);
    EXPECT_EQ(plan(), QStringLiteral("60:1:1 10:0:1"));
    // Takes payment 4 out of the way by hand: it is marked cancelled and its share of the
    // instalment is removed.
    sql("update documents_cred_payment set status = 2 where id = 4");
    sql("delete from documents_corrida_pagos where id_payment = 4");

    ASSERT_TRUE(reverseComplement(*dmData, 7, false, QStringLiteral("x")));
    // The first instalment owes its 60 again, without the penalty, and the second owes 10 + 30 =
    // 40. Both are unpaid and linked to no payment.
    EXPECT_EQ(plan(), QStringLiteral("60:0:0 40:0:0"));
    EXPECT_EQ(one("select count(*) from documents_corrida_pagos").toInt(), 0);
    // 10 + 90 = 100 owed, and 90 - 90 = 0 paid.
    EXPECT_DOUBLE_EQ(number("select amount_saldo from documents where id = 1"), 100);
    EXPECT_DOUBLE_EQ(number("select amount_payment from documents where id = 1"), 0);
    EXPECT_DOUBLE_EQ(number("select amount_saldo from documents where id = 2"), 50);
}

// "Estatus pagado" with the paid sum at, above and below the total, and a
// failure of the second update.
TEST_F(DocumentLists, MarkReceiptPaid)
{
    // Each note totals 100 and has 40 paid already. Adding 60 settles it; adding 70 makes 110, and
    // the balance stops at 0 instead of going to -10; adding 50 makes 90, so the note stays open
    // and owes 10.
    struct Case
    {
        const char *what;
        double second;
        int status;
        double saldo;
    } cases[] = {{"at the total", 60, 1, 0}, {"above", 70, 1, 0}, {"below", 50, 0, 10}};
    int doc = 0;
    for (const Case &c : cases) {
        ++doc;
        addDoc({doc, 0, 0, 1, doc, QDate(2026, 3, 2), 0, 0, 1, 100});
        // Payment ids are derived from the note's number, for example 10 and 11 for note 1, so the
        // cases do not clash.
        addPayment(doc * 10, doc, 40, 1);
        addPayment(doc * 10 + 1, doc, c.second, 0);
        // Receives the receipt's status and the note's total as the list showed them, here 0 and
        // 100.
        const MarkPaidResult r = markReceiptPaid(*dmData, doc * 10 + 1, doc, 0, qv::Currency::fromUnits(100));
        EXPECT_EQ(r.outcome, MarkPaid::Marked) << c.what;
        // Paid is the real sum of the payments, so it is 110 in the case above the total, although
        // the balance shows 0.
        EXPECT_EQ(r.paid, qv::Currency::fromDouble(40 + c.second)) << c.what;
        EXPECT_EQ(one("select status from documents_cred_payment where id = ?", {doc * 10 + 1}).toInt(), 1);
        EXPECT_EQ(one("select id_status from documents where id = ?", {doc}).toInt(), c.status) << c.what;
        EXPECT_DOUBLE_EQ(number("select amount_saldo from documents where id = ?", {doc}), c.saldo) << c.what;
        EXPECT_DOUBLE_EQ(number("select amount_payment from documents where id = ?", {doc}), 40 + c.second);
    }
    // The status passed in settles these two at once, so no total is needed. Payment 10 has status
    // 1 in the database, and passing 2 still answers that it was cancelled.
    EXPECT_EQ(markReceiptPaid(*dmData, 10, 1, 1, {}).outcome, MarkPaid::AlreadyPaid);
    EXPECT_EQ(markReceiptPaid(*dmData, 10, 1, 2, {}).outcome, MarkPaid::AlreadyCancelled);

    addDoc({9, 0, 0, 1, 9, QDate(2026, 3, 2), 0, 0, 1, 100});
    addPayment(90, 9, 100, 0);
    sql("create exception qv_test_fallo 'fallo de prueba'");
    // Makes the update of the note fail after the payment has been marked; the payment must then
    // be back at status 0.
    sql("create trigger qv_test_docs for documents active before update position 0 as "
        "begin exception qv_test_fallo; end");
    EXPECT_EQ(markReceiptPaid(*dmData, 90, 9, 0, qv::Currency::fromUnits(100)).outcome, MarkPaid::Failed);
    EXPECT_EQ(one("select status from documents_cred_payment where id = 90").toInt(), 0);
    EXPECT_EQ(one("select id_status from documents where id = 9").toInt(), 0);
}

// "Estatus pagado" acts on the receipt as the list shows it: a payment another
// till cancelled or paid since, or a note whose total it changed, is left as
// that till left it, and nothing says the note is paid.
TEST_F(DocumentLists, MarkReceiptPaidRefusedWhenAnotherTillChangedIt)
{
    // Each change takes the note's number as its single parameter, whichever of the two tables it
    // updates.
    struct Case
    {
        const char *what;
        const char *change;
    } cases[] = {
        {"the payment cancelled", "update documents_cred_payment set status = 2 where id_doc = ?"},
        {"the payment paid", "update documents_cred_payment set status = 1 where id_doc = ?"},
        {"the note's total raised", "update documents set amount_total = 100, amount_saldo = 60 where id = ?"},
    };
    // Every case gets a new note, from 21 on, so nothing has to be deleted between them.
    int doc = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ++doc;
        addDoc({doc, 0, 0, 1, doc, QDate(2026, 3, 2), 0, 0, 1, 40});
        addPayment(doc * 10, doc, 40, 0);
        qvtest::otherTill(QString::fromLatin1(c.change), {doc});
        // Read after the other till's change, so the final comparison is against what that till
        // left and not against the rows first inserted.
        const QString before = one("select p.status || '/' || d.id_status || '/' || d.amount_saldo from documents d "
                                   "join documents_cred_payment p on p.id_doc = d.id where d.id = ?", {doc}).toString();
        // Still passes status 0 and a total of 40, as the outdated list would. In the last case
        // the total is now 100, so a payment of 40 no longer settles the note.
        EXPECT_EQ(markReceiptPaid(*dmData, doc * 10, doc, 0, qv::Currency::fromUnits(40)).outcome,
                  MarkPaid::ChangedMeanwhile);
        EXPECT_EQ(one("select p.status || '/' || d.id_status || '/' || d.amount_saldo from documents d "
                      "join documents_cred_payment p on p.id_doc = d.id where d.id = ?", {doc}).toString(),
                  before);
    }
}

// "&Aplicar" hands a return's cash back once: when another till did it while
// the question was open, nothing is written again and the user is told.
TEST_F(DocumentLists, ReturnCashHandedBackOnce)
{
    addDoc({30, 6, 3, 1, 30});
    sql("insert into saldos (id, id_cliente, monto, id_tipo, f_aplicate, id_doc_generate) values (300, 1, 50, 0, 0, 30)");
    // Keeps the offer as it stood when the question was asked. The balance field is the id of the
    // saldos row, not an amount: 300 here, for a balance of 50.
    const ReturnRefund offered = returnRefund(*dmData, 30);
    EXPECT_EQ(offered.balance, 300);
    EXPECT_TRUE(offered.pending);
    qvtest::otherTill("update saldos set f_aplicate = 1, datecambio = '2026-03-01' where id = 300");
    EXPECT_EQ(refundReturnCash(*dmData, 30, offered), Refund::ChangedMeanwhile);
    // The date is still the one the other till wrote, so the row was not written a second time.
    EXPECT_EQ(one("select datecambio from saldos where id = 300").toDate(), QDate(2026, 3, 1));
    EXPECT_FALSE(returnRefund(*dmData, 30).pending) << "the list's next look no longer offers it";

    addDoc({31, 6, 3, 1, 31});
    sql("insert into saldos (id, id_cliente, monto, id_tipo, f_aplicate, id_doc_generate) values (310, 1, 50, 0, 0, 31)");
    // With nothing changed in between, the balance becomes applied and the return gets b_online 2,
    // read together below as "1/2".
    EXPECT_EQ(refundReturnCash(*dmData, 31, returnRefund(*dmData, 31)), Refund::Refunded);
    EXPECT_EQ(one("select f_aplicate || '/' || (select b_online from documents where id = 31) from saldos "
                  "where id = 310").toString(), "1/2");
    // No return 32 was added, so an id of 0 stands for having no balance.
    EXPECT_EQ(returnRefund(*dmData, 32).balance, 0) << "a return with no balance offers nothing";
}

// A note with folio 15 goes to a loopback SMTP peer as "Nota_15.pdf", mail kind
// 8, and its PDF is gone afterwards; kinds 1 and 4 send nothing.
TEST_F(DocumentLists, MailsASalesNoteAsItsPdf)
{
    maintest::LoopbackMail mail;
    ASSERT_TRUE(mail.start(QStringLiteral("ventas@ejemplo.mx")));
    cloudtest::SmtpPeer &peer = *mail.peer;
    addDoc({1, 0, 1, 1, 15});
    addLine({1, 1, 1, 10});
    // The address has blanks around it; the recipient that the peer receives must come without
    // them.
    ASSERT_TRUE(sendSalesDocument(*dmData, 1, 0, 15, QStringLiteral(" cliente@ejemplo.mx ")))
        << qPrintable(messages->last());
    const auto sessions = peer.sessions(1);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].rcpt, std::vector<std::string>{"<cliente@ejemplo.mx>"});
    EXPECT_NE(sessions[0].data.find("Nota_15.pdf"), std::string::npos);
    // The PDF is written to the temporary folder for the mail and must not stay there.
    EXPECT_FALSE(QFile::exists(dmData->PATH_TMP + QStringLiteral("Nota_15.pdf")));

    for (int kind : {1, 4})
        EXPECT_FALSE(sendSalesDocument(*dmData, 1, kind, 15, QStringLiteral("cliente@ejemplo.mx"))) << kind;
    // Still the one session from the first mail, so the two refused kinds never reached the peer.
    EXPECT_EQ(peer.sessions(1).size(), 1u);
    // The sign decides here: -4 counts as refused and 4 does not.
    EXPECT_TRUE(kindRefused(-4));
    EXPECT_FALSE(kindRefused(4));
}

// The stamped document's ZIP: the XML first, then the PDF, under bare names; a
// file named exactly like the base goes first.
TEST(DocumentSend, StampedZipHoldsXmlThenPdf)
{
    QTemporaryDir dir;
    // The folder part of the name is dropped, so "../ABC-1" stays inside the given folder.
    const QString base = stampedBase(dir.path(), QStringLiteral("../ABC-1"));
    EXPECT_EQ(base, dir.path() + QStringLiteral("/ABC-1"));
    for (const QString &f : {base, base + QStringLiteral(".xml"), base + QStringLiteral(".pdf")}) {
        // The file is closed at the end of each turn of the loop, which writes its content to disk
        // before the ZIP is made.
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    ASSERT_TRUE(writeStampedZip(base));
    // The file with the bare base name is removed as part of writing the ZIP and does not appear
    // among its entries.
    EXPECT_FALSE(QFile::exists(base));
    QProcess unzip;
    // The option prints bare entry names, one per line in archive order, so the comparison checks
    // the order too. The test needs the unzip program installed and stops here if it cannot run.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), base + QStringLiteral(".zip")});
    ASSERT_TRUE(unzip.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(unzip.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("ABC-1.xml"), QStringLiteral("ABC-1.pdf")}));
    // Without the PDF the call must fail and give a reason, even though the XML is still there.
    QFile::remove(base + QStringLiteral(".pdf"));
    QString error;
    EXPECT_FALSE(writeStampedZip(base, &error));
    EXPECT_FALSE(error.isEmpty());
    // The two tables number their kinds differently: 1 gives kind 1 for an invoice and kind 2 for
    // a complement.
    EXPECT_EQ(invoiceMailKind(1), 1);
    EXPECT_EQ(invoiceMailKind(2), 2);
    EXPECT_EQ(invoiceMailKind(3), 0);
    EXPECT_EQ(complementMailKind(1), 2);
    EXPECT_EQ(complementMailKind(0), 3);
}

} // namespace
