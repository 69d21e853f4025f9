/*
 * Seeds the main database with sales and their lines, then reads back what a delivery changed
 * there. Tests add a sale and its lines first; `load` then brings the document into the local
 * working copy, applies the ticks and quantities, and returns a `Delivery` ready to use. `stock`
 * and `delivered` query the main database, so they show saved results and not pending edits.
 */
#pragma once
// Sale documents marked for a warehouse hand-over, with their lines and products.

#include "test_working_copy_fixture.h"

#include "accounts/warehouse/WarehouseDelivery.h"

namespace whtest {

class WarehouseFixture : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        dmData->FIdUser = 1;
    }
    void addSale(int id, int descontado = 0, int chofer = 0)
    {
        main(QStringLiteral("insert into documents (id, id_class, id_client, id_status, doc_no, doc_date, "
                            "b_orden_entrega, b_descontado, id_chofer) values (?, 1, 1, 1, ?, current_date, 1, ?, ?)"),
             {id, 700 + id, descontado, chofer});
    }
    // Members from `delivered` on have defaults, so a short initializer describes an untouched
    // line; their order matters because tests fill them by position.
    struct SaleLine {
        int id, doc, seq, product;
        double qty, delivered = 0;
        int typeInv = 0;
        QString code = QStringLiteral("C");
    };
    void addSaleLine(const SaleLine &l)
    {
        main(QStringLiteral("insert into documents_parts (id, id_doc, seq, id_prod, qty, qty_entregado, desc_short, "
                            "unid, code, id_type_inv) values (?, ?, ?, ?, ?, ?, ?, 'PZA', ?, ?)"),
             {l.id, l.doc, l.seq, l.product, l.qty, l.delivered, QStringLiteral("linea %1").arg(l.id), l.code,
              l.typeInv});
    }
    double stock(int product)
    {
        return mainValue(QStringLiteral("select inv_qty from products where id = ?"), {product}).toDouble();
    }
    double delivered(int line)
    {
        return mainValue(QStringLiteral("select qty_entregado from documents_parts where id = ?"), {line}).toDouble();
    }
    // The document loaded and each line given its tick and quantity, in order.
    qv::acct::warehouse::Delivery load(int doc, const std::vector<std::pair<bool, double>> &picks, bool descontado = false)
    {
        // A failed load is reported but does not stop the helper, since gtest's ASSERT macros
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(qv::acct::warehouse::loadOrderLines(*dmData, doc));
        auto lines = qv::acct::warehouse::orderLines(dmData->dbLocal());
        // Picks match lines by position, and the loop stops at the shorter list: lines beyond the
        // picks stay as loaded, and extra picks are ignored.
        for (std::size_t k = 0; k < picks.size() && k < lines.size(); ++k)
            EXPECT_TRUE(qv::acct::warehouse::setLine(*dmData, lines[k].idParts, picks[k].first, picks[k].second));
        qv::acct::warehouse::Delivery d;
        d.idDoc = doc;
        // The same client that `addSale` writes on each document.
        d.idClient = 1;
        d.descontado = descontado;
        d.date = QDate::currentDate();
        // Read again because the `lines` fetched above predate the `setLine` calls.
        d.lines = qv::acct::warehouse::orderLines(dmData->dbLocal());
        return d;
    }
};

} // namespace whtest
