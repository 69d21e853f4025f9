// Tickets and pages of stored documents, printed as PDF files and read back
// line by line: the shop's address without the parts it lacks, the amount in
// words with single blanks, a receipt's state from the balance it left, a
// return's unit prices and a credit sale said to be one.

#include "test_working_copy_fixture.h"

#include "core/modules/dm_datalocal.h"
#include "core/seams/UiPort.h"
#include "report.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

class DocumentTickets : public qvtest::SaleFixture
{
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        const auto keep = [this](const QvReport::Report &r, const QString &, int, QString *error) {
            const QString file = qvtest::outputFolder() +
                                 QStringLiteral("/%1-%2.pdf")
                                     .arg(QString::fromLatin1(
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                                     .arg(printed.size());
            if (!r.printToPdf(file, error))
                return false;
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
            p.waitForFinished(30000);
            printed << QString::fromUtf8(p.readAllStandardOutput());
            return true;
        };
        qv::uiPort().printReport = keep;
        qv::uiPort().previewReport = keep;
        // A new shop's address: no numbers, no colonia, no town.
        main("update cat_company set direccion = 'Hidalgo', no_ext = 0, no_int = 0, colonia = '', cp = '42501',"
             " id_ciudad = null, id_estado = null where id = ?",
             {dmData->FIDCompany});
        main("insert into cat_clients (id, name) values (20, 'MARIA LOPEZ')");
    }
    void TearDown() override
    {
        qv::uiPort().printReport = nullptr;
        qv::uiPort().previewReport = nullptr;
        SaleFixture::TearDown();
    }

    void document(int id, int cls, int status, int form, double total, double saldo, const char *words)
    {
        main("insert into documents (id, doc_no, id_company, id_class, id_client, id_status, id_pmtmtd, amount,"
             " amount_sub, amount_tax, amount_total, amount_saldo, doc_date, doc_time, amount_words)"
             " values (?, ?, ?, ?, 20, ?, ?, ?, ?, 0, ?, ?, current_date, current_time, ?)",
             {id, id, dmData->FIDCompany, cls, status, form, total, total, total, saldo, QString::fromLatin1(words)});
    }
    void line(int doc, int seq, const char *desc, double qty, double price, double tax, double real)
    {
        main("insert into documents_parts (id_doc, seq, code, desc_short, qty, price, tax, total, precio_real,"
             " id_status) values (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
             {doc, seq, QString::number(seq), QString::fromLatin1(desc), qty, price, tax, qty * (price + tax), real});
    }

    // The printed line holding `start`, its blanks made single.
    QString lineOf(const QString &text, const QString &start) const
    {
        for (const QString &l : text.split(QLatin1Char('\n')))
            if (l.simplified().startsWith(start))
                return l.simplified();
        return QStringLiteral("<no line %1>").arg(start);
    }
    void expectAddress(const QString &text) const
    {
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("(^|  )Hidalgo, C\\.P\\. 42501(  |$)"),
                                                     QRegularExpression::MultilineOption)))
            << qPrintable(text);
        for (const char *wrong : {"Col. ,", "0 0", " ,"})
            EXPECT_FALSE(text.contains(QLatin1String(wrong))) << wrong << "\n" << qPrintable(text);
    }

    QStringList printed;
};

// A payment of 100 on a sale of 176.80: the receipt says a balance is left.
// A second one settles it and says so.
TEST_F(DocumentTickets, PaymentReceiptStateFollowsTheBalance)
{
    document(7, 0, 0, 2, 176.8, 0, "SON  CIENTO SETENTA Y SEIS  PESOS 80/100 M.N.");
    const struct
    {
        int id;
        double amount, before, after;
        const char *words, *state, *printedWords;
    } payments[] = {
        {41, 100, 176.8, 76.8, "SON  CIEN  PESOS 00/100 M.N.", "Con saldo pendiente", "(SON CIEN PESOS 00/100 M.N.)"},
        {42, 76.8, 76.8, 0, "SON  SETENTA Y SEIS  PESOS 80/100 M.N.", "Pagado",
         "(SON SETENTA Y SEIS PESOS 80/100 M.N.)"},
    };
    for (const auto &p : payments) {
        main("insert into documents_cred_payment (id, id_doc, monto, fecha, hora, id_formapago, status,"
             " saldo_anterior, saldo_insoluto, amount_words) values (?, 7, ?, current_date, current_time, 1, 1, ?, ?, ?)",
             {p.id, p.amount, p.before, p.after, QString::fromLatin1(p.words)});
        printed.clear();
        dmDatalocal->printPagos(p.id);
        ASSERT_EQ(printed.size(), 1);
        const QString &t = printed[0];
        SCOPED_TRACE(qPrintable(t));
        EXPECT_EQ(lineOf(t, "Estado:"), QStringLiteral("Estado: %1").arg(QLatin1String(p.state)));
        EXPECT_EQ(lineOf(t, "Saldo actual:"),
                  QStringLiteral("Saldo actual: $%1").arg(QString::number(p.after, 'f', 2)));
        EXPECT_EQ(lineOf(t, "(SON"), QLatin1String(p.printedWords));
        expectAddress(t);
    }
}

// A return keeps each line's price and tax only: the ticket's unit price is both.
TEST_F(DocumentTickets, ReturnTicketPrintsTheUnitPriceWithTax)
{
    document(8, 6, 3, 0, 58, 0, "SON  CINCUENTA Y OCHO  PESOS 00/100 M.N.");
    line(8, 1, "TAZA", 2, 25, 4, 0);
    dmData->printDocument(8, 1);
    ASSERT_EQ(printed.size(), 1);
    const QString &t = printed[0];
    EXPECT_EQ(lineOf(t, "2 TAZA"), QStringLiteral("2 TAZA 29.00 58.00")) << qPrintable(t);
    EXPECT_EQ(lineOf(t, "(SON"), QStringLiteral("(SON CINCUENTA Y OCHO PESOS 00/100 M.N.)")) << qPrintable(t);
    expectAddress(t);
}

// A line's discount prints with its tax, as the sale screen showed it, also when
// it takes the whole line (its stored price and tax are then 0).
TEST_F(DocumentTickets, DiscountPrintsWithItsTaxUpToTheWholeLine)
{
    document(9, 0, 1, 0, 23.4, 0, "SON  VEINTITRES  PESOS 40/100 M.N.");
    // As the discount stores a line of 26 with 16 % included: 10 % off, then 100 % off.
    const struct {
        int seq;
        const char *desc;
        double price, tax, net, discount, percent;
        const char *printed;
    } lines[] = {
        {1, "TAZA", 20.1724, 3.2276, 22.4138, 2.2414, 10, "Descuento 10%: -$2.60"},
        {2, "PLATO", 0, 0, 22.4138, 22.4138, 100, "Descuento 100%: -$26.00"},
    };
    for (const auto &l : lines)
        main("insert into documents_parts (id_doc, seq, code, desc_short, qty, price, tax, total, precio_real,"
             " unitario_neto, importe_neto, monto_desc, cdescindividual, perc_desc, id_status)"
             " values (9, ?, ?, ?, 1, ?, ?, ?, 26, ?, ?, ?, ?, ?, 1)",
             {l.seq, QString::number(l.seq), QString::fromLatin1(l.desc), l.price, l.tax, l.price + l.tax, l.net,
              l.net, l.discount, l.discount, l.percent});
    dmData->printDocument(9, 1002);
    ASSERT_EQ(printed.size(), 1);
    const QString &t = printed[0];
    for (const auto &l : lines)
        EXPECT_TRUE(t.contains(QLatin1String(l.printed))) << l.desc << "\n" << qPrintable(t);
}

// The sales ticket and the letter-size note of a sale left to pay say so, with
// its balance; paid sales and layaways do not.
TEST_F(DocumentTickets, CreditSaleSaysItWasOnCredit)
{
    const struct
    {
        int id, status, form;
        bool credit;
    } sales[] = {{10, 0, 2, true}, {11, 1, 0, false}, {12, 0, 7, false}};
    for (const auto &s : sales) {
        document(s.id, 0, s.status, s.form, 120, s.credit ? 120 : 0, "SON  CIENTO VEINTE  PESOS 00/100 M.N.");
        line(s.id, 1, "SILLA", 1, 120, 0, 120);
        for (int report : {1002, 1000}) {
            printed.clear();
            dmData->printDocument(s.id, report);
            ASSERT_EQ(printed.size(), 1);
            const QString &t = printed[0];
            SCOPED_TRACE(qPrintable(QStringLiteral("sale %1, template %2\n%3").arg(s.id).arg(report).arg(t)));
            EXPECT_EQ(t.contains(QStringLiteral("VENTA A CRÉDITO")), s.credit);
            if (s.credit)
                EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("Saldo( pendiente)?:\\s+\\$120\\.00"))));
            expectAddress(t);
        }
    }
}

// The quotation and the other letter-size pages take the shop's address from the
// same line as the tickets: street and postal code, nothing for the empty parts.
TEST_F(DocumentTickets, LetterPagesPrintTheAddressWithoutEmptyParts)
{
    document(15, 3, 0, 0, 50, 0, "SON  CINCUENTA  PESOS 00/100 M.N.");
    line(15, 1, "MESA", 1, 50, 0, 50);
    // The client's address is written by the same line: no inside number, no colonia.
    main("update cat_clients set address = 'Juárez', no_ext = '12', no_int = '0', colonia = '', codepost = '42000'"
         " where id = 20");
    for (int report : {700, 1001, 1003}) {
        printed.clear();
        dmData->printDocument(15, report);
        ASSERT_EQ(printed.size(), 1) << report;
        SCOPED_TRACE(report);
        expectAddress(printed[0]);
        EXPECT_TRUE(printed[0].contains(QStringLiteral("Juárez 12, C.P. 42000"))) << qPrintable(printed[0]);
        EXPECT_TRUE(printed[0].contains(QStringLiteral("(SON CINCUENTA PESOS 00/100 M.N.)"))) << qPrintable(printed[0]);
    }
}

} // namespace
