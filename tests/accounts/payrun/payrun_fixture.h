#pragma once
// A connected program folder with credit documents carrying instalment plans
// and the collection settings they are paid under.

#include "test_working_copy_fixture.h"

#include "core/money/Currency.h"

#include <QDate>

namespace payruntest {

using qv::Currency;

inline Currency money(const char *text) { return *Currency::fromString(QString::fromLatin1(text)); }

class PayRunFixture : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        dmData->FIdUser = 1;
        today = QDate::currentDate();
    }

    // A pending credit note of the default client owing `saldo` of `total`.
    void addDocument(int id, const char *total, const char *saldo)
    {
        const Currency t = money(total), s = money(saldo);
        main(QStringLiteral("insert into documents (id, id_class, id_client, id_status, amount_sub, amount_tax, "
                            "amount_total, amount_payment, amount_saldo, doc_date, doc_no) "
                            "values (?, 0, 1, 0, ?, 0, ?, ?, ?, ?, ?)"),
             {id, t.toSql(), t.toSql(), (t - s).toSql(), s.toSql(), today.addMonths(-3), 500 + id});
    }
    // Instalment `seq` of a document, due `days` from today (negative: overdue).
    int addInstalment(int doc, int seq, int days, const char *monto, int estatus = 0)
    {
        const int id = doc * 100 + seq;
        main(QStringLiteral("insert into documents_corrida (id, id_doc, seq, date_create, time_create, date_corrida, "
                            "monto, total_cobrar, tipo_cobro, estatus) values (?, ?, ?, ?, '10:00:00', ?, ?, ?, 1, ?)"),
             {id, doc, seq, today.addMonths(-3), today.addDays(days), money(monto).toSql(), money(monto).toSql(),
              estatus});
        return id;
    }
    void setCredit(const char *penalty, double rate, int limit)
    {
        main(QStringLiteral("update config_credito set mont_penalizacion = ?, perc_moratorio = ?, limite_adeudos = ? "
                            "where id = 1"),
             {money(penalty).toSql(), rate, limit});
    }
    Currency mainAmount(const QString &sql, const QVariantList &v = {})
    {
        return Currency::fromVariant(mainValue(sql, v));
    }

    QDate today;
};

} // namespace payruntest
