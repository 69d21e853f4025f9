// The note and document pickers' lists, the related-UUID file reader and the
// serials left out by the cart, on real databases and real CFDI files.

#include "test_working_copy_fixture.h"
#include "accounts/notes/NotePickers.h"
#include "accounts/uuid/RelatedUuid.h"
#include "sales/checkout/SerialCodes.h"

using namespace qv::acct;

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(QV_ACCOUNTS_FIXTURES "/") + QLatin1String(name);
}

class Pickers : public qvtest::SaleFixture {
protected:
    void note(int id, int folio, int status, int idClass = 0, int stamped = 0, int client = 1,
              const QDate &date = QDate(2026, 12, 1))
    {
        main(QStringLiteral("insert into documents (id, doc_no, id_status, id_class, b_timbrado, id_client, doc_date, "
                            "amount_sub, amount_tax, amount_total) values (?, ?, ?, ?, ?, ?, ?, 100, 16, 116)"),
             {id, folio, status, idClass, stamped, client, date});
    }
    static QList<int> folios(const std::vector<FolioRow> &rows)
    {
        QList<int> out;
        for (const FolioRow &r : rows)
            out << r.Folio;
        return out;
    }
};

// Whole numbers separated by commas, blanks allowed; any other piece refuses.
TEST_F(Pickers, FolioTextIsNumbersOnly)
{
    struct Case {
        const char *text;
        QList<int> folios;
        bool refused;
    } cases[] = {
        {"1, 2,3", {1, 2, 3}, false}, {" 7 ", {7}, false},     {"1,x", {}, true},     {"1,,2", {}, true},
        {"1;2", {}, true},            {"1) or (1=1", {}, true}, {"-4", {}, true},     {"2.5", {}, true},
    };
    for (const Case &c : cases) {
        const FolioList f = parseFolios(QString::fromLatin1(c.text));
        EXPECT_EQ(f.folios, c.folios) << c.text;
        EXPECT_EQ(!f.refusal.isEmpty(), c.refused) << c.text;
    }
    EXPECT_TRUE(parseFolios(QStringLiteral("1,x")).refusal.contains(QStringLiteral("\"x\"")));
}

// "1, 2,3" lists those unstamped notes with the state asked; a folio that matches
// nothing simply lists fewer; the pending box switches status 0 and 1.
TEST_F(Pickers, NotesByFolioAndState)
{
    note(201, 1, 1);
    note(202, 2, 1);
    note(203, 3, 0);
    note(204, 4, 1, 0, 1); // stamped
    note(205, 5, 1, 2);    // an order
    EXPECT_EQ(folios(notesByFolios(dmData->dbQXV2(), {1, 2, 3, 4, 5, 99}, false)), (QList<int>{1, 2}));
    EXPECT_EQ(folios(notesByFolios(dmData->dbQXV2(), {1, 2, 3}, true)), (QList<int>{3}));
    const auto byDate = notesByDates(dmData->dbQXV2(), QDate(2026, 12, 1), QDate(2026, 12, 1), false);
    ASSERT_EQ(folios(byDate), (QList<int>{1, 2}));
    EXPECT_EQ(byDate[0].id_doc, 201);
    EXPECT_EQ(byDate[0].monto, qv::Currency::fromUnits(116));
    EXPECT_EQ(byDate[0].b_procesar, 0);
}

// The document picker by class, client, processed mark and dates.
TEST_F(Pickers, DocumentsByClassClientAndDates)
{
    main(QStringLiteral("insert into cat_clients (id, name) values (30, 'Treinta')"));
    note(301, 10, 0, 3, 0, 30, QDate(2026, 11, 1));
    note(302, 11, 0, 3, 0, 1, QDate(2026, 12, 1));
    note(303, 12, 0, 2, 0, 30, QDate(2026, 12, 1));
    main(QStringLiteral("update documents set b_orderprocess = 1 where id = 302"));
    DocumentFilter f;
    f.idClass = classOfKind(0);
    EXPECT_EQ(folios(documentsBy(dmData->dbQXV2(), f)), (QList<int>{10, 11}));
    f.hideProcessed = true;
    EXPECT_EQ(folios(documentsBy(dmData->dbQXV2(), f)), (QList<int>{10}));
    f.hideProcessed = false;
    f.dates = std::make_pair(QDate(2026, 12, 1), QDate(2026, 12, 31));
    EXPECT_EQ(folios(documentsBy(dmData->dbQXV2(), f)), (QList<int>{11}));
    DocumentFilter orders;
    orders.idClass = classOfKind(2);
    orders.client = 30;
    const auto rows = documentsBy(dmData->dbQXV2(), orders);
    ASSERT_EQ(folios(rows), (QList<int>{12}));
    EXPECT_EQ(rows[0].cliente, QStringLiteral("Treinta"));
}

// Invoice, complement, another kind and broken files: the kind, the amount, the
// UUID by namespace whatever the prefixes, and a refusal that changes nothing.
TEST_F(Pickers, RelatedUuidFromFiles)
{
    main(QStringLiteral("insert into electronic_bill (id, uid, status_factura) values (71, "
                        "'6F1A2B3C-0000-4000-8000-00000000AA01', 1)"));
    main(QStringLiteral("insert into electronic_comple (id, uid_complemento, st_cancelado) values (72, "
                        "'7A7A7A7A-1111-4000-8000-00000000BB02', 0)"));
    QString refusal;
    const auto invoice = relatedUuidFromFile(dmData->dbQXV2(), fixture("factura_ingreso.xml"), refusal);
    ASSERT_TRUE(invoice) << qPrintable(refusal);
    EXPECT_EQ(invoice->tipo, 0);
    EXPECT_EQ(invoice->total, qv::Currency::fromString(u"1160.00").value());
    EXPECT_EQ(invoice->uuid, QStringLiteral("6F1A2B3C-0000-4000-8000-00000000AA01"));
    EXPECT_EQ(invoice->idBill, 71);
    EXPECT_EQ(invoice->ruta, fixture("factura_ingreso.xml"));

    const auto complement = relatedUuidFromFile(dmData->dbQXV2(), fixture("complemento_pago.xml"), refusal);
    ASSERT_TRUE(complement) << qPrintable(refusal);
    EXPECT_EQ(complement->tipo, 1);
    EXPECT_EQ(complement->total, qv::Currency::fromString(u"250.50").value()); // the first payment
    EXPECT_EQ(complement->idBill, 72);

    EXPECT_FALSE(relatedUuidFromFile(dmData->dbQXV2(), fixture("nota_credito.xml"), refusal));
    EXPECT_TRUE(refusal.isEmpty());
    for (const char *bad : {"roto.xml", "sin_timbre.xml", "sin_total.xml", "otro_documento.xml", "no_existe.xml"}) {
        EXPECT_FALSE(relatedUuidFromFile(dmData->dbQXV2(), fixture(bad), refusal)) << bad;
        EXPECT_FALSE(refusal.isEmpty()) << bad;
    }
    EXPECT_TRUE(messages->asked.empty());
}

// A cancelled invoice still gives its UUID, with id -1 after the message.
TEST_F(Pickers, CancelledInvoiceGivesMinusOne)
{
    main(QStringLiteral("insert into electronic_bill (id, uid, status_factura) values (73, "
                        "'6F1A2B3C-0000-4000-8000-00000000AA01', 2)"));
    QString refusal;
    const auto invoice = relatedUuidFromFile(dmData->dbQXV2(), fixture("factura_ingreso.xml"), refusal);
    ASSERT_TRUE(invoice);
    EXPECT_EQ(invoice->idBill, -1);
    EXPECT_EQ(invoice->uuid, QStringLiteral("6F1A2B3C-0000-4000-8000-00000000AA01"));
    EXPECT_EQ(messages->last(), QStringLiteral("El documento esta cancelado."));
}

// The concept editor's refusals; OK rules of the UUID picker.
TEST_F(Pickers, ConceptAndUuidRefusals)
{
    EXPECT_EQ(conceptRefusal(QStringLiteral("  "), qv::Currency::fromUnits(5)).field, ConceptRefusal::Description);
    EXPECT_EQ(conceptRefusal(QStringLiteral("X"), qv::Currency::fromUnits(-1)).field, ConceptRefusal::Price);
    EXPECT_EQ(conceptRefusal(QStringLiteral("X"), qv::Currency()).field, ConceptRefusal::None);
    EXPECT_EQ(relatedUuidRefusal(QString(), QStringLiteral("/a.xml")), QStringLiteral("No se capturó un folio de factura."));
    EXPECT_EQ(relatedUuidRefusal(QStringLiteral("U"), QString()), QStringLiteral("Seleccione una factura para procesar."));
    EXPECT_TRUE(relatedUuidRefusal(QStringLiteral("U"), QStringLiteral("/a.xml")).isEmpty());
}

// A serial with a quote is offered; one that another cart line carries is not.
TEST_F(Pickers, SerialsWithQuotes)
{
    for (const char *s : {"O'1", "O'2", "S-3"})
        main(QStringLiteral("insert into products_serials (id_prod, serial, f_used) values (60, ?, 0)"),
             {QString::fromLatin1(s)});
    local(QStringLiteral("insert into parts (id, seq, id_prod, no_serial) values (1, 1, 60, ?)"), {QStringLiteral("S-3|O'2")});
    EXPECT_EQ(qv::checkout::availableSerials(dmData->dbQXV2(), dmData->dbLocal(), 60), QStringList{QStringLiteral("O'1")});
}

} // namespace
