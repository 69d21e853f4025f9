/*
 * Seeds a database with container products and one borrowed-container note, then offers helpers
 * for adding notes and deposit lines and for reading stock and counts. The base SetUp runs before
 * the rest, and each test starts from the seeded rows. States are written straight into the
 * tables, so a test can begin from a returned or overdue line.
 */
#pragma once
// Notes with container deposits: note 1 (folio 500 of company 1) carries two
// deposit lines and a plain line; the loan lasts 5 days.

#include "test_working_copy_fixture.h"

#include <QDate>

namespace qvtest {

class ContainersFixture : public SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        dmData->FIdUser = 3;
        main(QStringLiteral("update config set day_limiteprestamo = 5"));
        // Each product starts with 10 in stock; 13 alone is flagged f_virtual, and serves as the
        // service line.
        for (int id : {10, 11, 12, 13})
            main(QStringLiteral("insert into products (id, code, desc_short, inv_qty, f_virtual) values (?, ?, ?, 10, ?)"),
                 {id, QStringLiteral("C%1").arg(id), QStringLiteral("ENVASE %1").arg(id), id == 13 ? 1 : 0});
        note(1, 500, 1, QDate::currentDate().addDays(-2));
        depositLine(1, 1, 10, 2, "100");
        depositLine(1, 2, 11, 1, "60");
        main(QStringLiteral("insert into documents_parts (id_doc, seq, id_prod, qty, desc_short, total) "
                            "values (1, 3, 12, 1, 'AGUA', 30)"));
    }
    void note(int id, int folio, int company, const QDate &date)
    {
        main(QStringLiteral("insert into documents (id, id_company, id_class, id_status, doc_no, doc_date, "
                            "b_withtarifa) values (?, ?, 0, 1, ?, ?, 1)"),
             {id, company, folio, date});
    }
    // The amount is the whole line's, not a unit price: quantity 2 with "100" refunds 100. The
    // state goes into b_tarifa_prestamo, 0 meaning pending.
    void depositLine(int doc, int seq, int product, double qty, const char *total, int state = 0)
    {
        main(QStringLiteral("insert into documents_parts (id_doc, seq, id_prod, qty, desc_short, precio_real, total, "
                            "b_prestamo_p, b_tarifa_prestamo) values (?, ?, ?, ?, ?, ?, ?, 1, ?)"),
             {doc, seq, product, qty, QStringLiteral("ENVASE %1").arg(product), QString::fromLatin1(total),
              QString::fromLatin1(total), state});
    }
    double stock(int product)
    {
        return mainValue(QStringLiteral("select inv_qty from products where id = ?"), {product}).toDouble();
    }
    int count(const QString &sql, const QVariantList &v = {}) { return mainValue(sql, v).toInt(); }
};

} // namespace qvtest
