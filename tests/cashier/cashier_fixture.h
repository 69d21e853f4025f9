#pragma once
// A connected program folder with one business day laid out in the main
// database for the cash cut: cash in and out, a mixed-tender note, a credit
// payment, a cancelled payment, a refund, an expense invoice, a tip and a
// second cashier's sale.

#include "test_working_copy_fixture.h"

#include "core/seams/UiPort.h"
#include "report.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace qvtest {

class CashierFixture : public SaleFixture
{
protected:
    static constexpr int Ana = 7;  // the till of most of the day
    static constexpr int Luis = 8; // a second cashier
    const QDate day{2026, 3, 5};

    void SetUp() override
    {
        SaleFixture::SetUp();
        main("insert into cat_employees (id, name, username) values (7, 'ANA', 'ana')");
        main("insert into cat_employees (id, name, username) values (8, 'LUIS', 'luis')");
        qv::uiPort().previewReport = [this](const QvReport::Report &r, const QString &, int, QString *error) {
            previewed.push_back(r.pipelines().names());
            return r.printToPdf(previewPdf(), error);
        };
    }
    void TearDown() override
    {
        qv::uiPort().previewReport = nullptr;
        SaleFixture::TearDown();
    }

    void login(int user, int privileges)
    {
        dmData->SetLoginData(user, privileges);
        dmData->FIdUser = user;
    }

    QDateTime at(int h, int m = 0) const { return QDateTime(day, QTime(h, m)); }

    void cashMove(int user, int tender, const char *amount, int tipo, const QTime &time)
    {
        main(QStringLiteral("insert into tbl_fondocaja (id_user, id_payment, date_, time_, amount, id_user_change, "
                            "comment_, b_tipo) values (?,?,?,?,?,?,'',?)"),
             {user, tender, day, time, QString::fromLatin1(amount), user, tipo});
    }
    void document(int id, int cls, int status, int metodo, int tender, const char *total, int user, int client = 0,
                  const QTime &time = QTime(10, 0))
    {
        main(QStringLiteral("insert into documents (id, id_class, id_status, id_metodopago, id_pmtmtd, amount_total, "
                            "id_user, id_client, doc_date, doc_time, doc_no) values (?,?,?,?,?,?,?,?,?,?,?)"),
             {id, cls, status, metodo, tender, QString::fromLatin1(total), user, client, day, time, 100 + id});
    }
    void payment(int doc, int tender, const char *amount, int stPago, int status, int user, const QTime &time)
    {
        main(QStringLiteral("insert into documents_cred_payment (id_doc, monto, fecha, hora, id_user, id_formapago, "
                            "st_pago, status) values (?,?,?,?,?,?,?,?)"),
             {doc, QString::fromLatin1(amount), day, time, user, tender, stPago, status});
    }

    // The day of the fixture; amounts chosen so that every column of the
    // summary differs.
    void layOutDay()
    {
        cashMove(Ana, 0, "500.00", 0, QTime(8, 0));
        cashMove(Ana, 0, "120.50", 1, QTime(13, 0));
        cashMove(Ana, 3, "50.00", 0, QTime(13, 30));   // a tender met only in cash movements
        cashMove(Ana, 1000, "10.00", 0, QTime(14, 0)); // a balance tender: no income
        document(1, 0, 1, 1, 0, "300.00", Ana);
        payment(1, 0, "200.00", 0, 1, Ana, QTime(10, 0));
        payment(1, 1, "100.00", 0, 1, Ana, QTime(10, 0));
        document(2, 0, 0, 2, 6, "1000.00", Ana);
        payment(2, 0, "250.25", 1, 1, Ana, QTime(11, 0));
        document(3, 0, 2, 1, 2, "80.10", Ana); // cancelled; its own tender is the debit card
        payment(3, 1, "80.10", 0, 2, Ana, QTime(12, 0));
        document(4, 6, 1, 1, 0, "45.00", Ana); // a return refunded in cash
        main(QStringLiteral(
            "insert into saldos (id, id_doc_generate, id_tipo, f_aplicate, monto) values (1, 4, 0, 1, 45)"));
        main(QStringLiteral("insert into documents_out (id, id_status, id_pmtmtd, id_user, doc_date, id_tipodoc) "
                            "values (1, 1, 0, ?, ?, 1)"),
             {Ana, day});
        main(QStringLiteral("insert into documents_out_detail (id_doc, amount) values (1, 116)"));
        main(QStringLiteral("insert into documents_propinas (id_doc, id_pmt, id_user, monto_, date_liq, time_liq) "
                            "values (1, 1, ?, 15, ?, ?)"),
             {Ana, day, QTime(10, 5)});
        document(5, 0, 1, 1, 0, "77.00", Luis, 0, QTime(9, 0));
        payment(5, 0, "77.00", 0, 1, Luis, QTime(9, 0));
    }

    // Each preview is written here as a PDF, so a reader sees what the screen would.
    QString previewPdf() const
    {
        return qvtest::outputFolder() + QStringLiteral("/") +
               QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               QStringLiteral(".pdf");
    }

    std::vector<QStringList> previewed;
};

} // namespace qvtest
