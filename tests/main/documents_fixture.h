/*
 * Writes rows through the main connection of dmData, which must be open before any helper is
 * called. Tests fill a Doc or Line with the fields they care about, pass it to its add function,
 * and read results back with one or number. The helpers don't keep rows consistent with each
 * other: lines and payments name their document by id, and totals are stored as given.
 */
#pragma once
// Rows of the document tables for the document-list tests: sales documents with
// their lines and payments, invoices, complements and their relations, written
// straight into a fresh main database.
#include "TestDb.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"

#include <QDate>

namespace doctest {

inline void sql(const QString &text, const QVariantList &values = {})
{
    qvtest::exec(dmData->dbQXV2(), text, values);
}

inline QVariant one(const QString &text, const QVariantList &values = {})
{
    return qvtest::mainValue(text, values);
}

struct Doc
{
    int id;
    int docClass = 0;
    int status = 1;
    int user = 1;
    int folio = 1;
    QDate date = QDate(2026, 3, 2);
    int client = 0;
    int timbrado = 0;
    int descontado = 1;
    double total = 100;
    int bill = 0;
};

// The document is stored as fully paid: total goes into both amount_total and amount_payment, and
// the balance is 0.
inline void addDoc(const Doc &d)
{
    sql(QStringLiteral(
            "insert into documents (id, id_company, id_class, id_status, id_user, doc_no, t_folio, doc_date, "
            "doc_time, id_client, b_timbrado, b_descontado, amount_total, amount_saldo, amount_payment, "
            "id_bill) values (?, ?, ?, ?, ?, ?, 0, ?, '10:00:00', ?, ?, ?, ?, 0, ?, ?)"),
        {d.id, dmData->FIDCompany, d.docClass, d.status, d.user, d.folio, d.date, d.client, d.timbrado, d.descontado,
         d.total, d.total, d.bill});
}

struct Line
{
    int doc;
    int product;
    double qty;
    double total;
    QString name = QStringLiteral("Producto");
    double delivered = 0;
    double realPrice = 0;
    int lot = 0;
    QString lotNo;
    int size = 0;
};

// A nonzero lot sets the lot flag and a fixed expiry date, but its number is not stored; lotNo is
// what identifies it. A nonzero size is stored along with its flag. Without a lot the date is a
// typed NULL.
inline void addLine(const Line &l)
{
    sql(QStringLiteral("insert into documents_parts (id_doc, id_prod, qty, qty_entregado, total, desc_short, "
                       "precio_real, price_ex, b_lote, no_lote, dt_caducidad, id_proveedor, b_talla, id_talla, "
                       "b_devuelto) values (?, ?, ?, ?, ?, ?, ?, 7, ?, ?, ?, 3, ?, ?, 1)"),
        {l.doc, l.product, l.qty, l.delivered, l.total, l.name, l.realPrice, l.lot ? 1 : 0, l.lotNo,
         l.lot ? QVariant(QDate(2027, 1, 31)) : QVariant(QMetaType(QMetaType::QDate)), l.size ? 1 : 0, l.size});
}

inline void addProduct(int id, const QString &name, double stock, int isVirtual = 0)
{
    sql(QStringLiteral("insert into products (id, code, desc_short, inv_qty, f_virtual, b_sendonline) "
                       "values (?, ?, ?, ?, ?, 1)"),
        {id, QStringLiteral("P%1").arg(id), name, stock, isVirtual});
}

// Leaves the document's own amounts as they are.
inline void addPayment(int id, int doc, double amount, int status, int complement = 0)
{
    sql(QStringLiteral("insert into documents_cred_payment (id, id_doc, monto, fecha, hora, id_user, status, "
                       "id_complemento, st_pago) values (?, ?, ?, ?, '11:00:00', 1, ?, ?, 0)"),
        {id, doc, amount, QDate(2026, 3, 2), status, complement});
}

// A NULL value reads as 0 here; use one to tell them apart.
inline double number(const QString &text, const QVariantList &values = {})
{
    return one(text, values).toDouble();
}

} // namespace doctest
