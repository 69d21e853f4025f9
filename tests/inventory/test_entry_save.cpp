// The one-transaction save of an inventory entry on the main database: stock,
// pending quantities, kit parts, variants, lots, costs, payment state and audit.

#include "inventory/entries/EntrySave.h"
#include "inventory_fixture.h"

using namespace qv::inventory;

namespace {

// Saves complete entries with saveInventoryEntry and reads every affected table back, for the good
// case, the payment states and two kinds of failure; the last test covers the form checks that
// precede a save. A test sets up products, builds lines with line(), hands them to push(), and
// saves them with a header from header(). The lines vector is shared by these helpers and is the
// very list that is saved, so its order decides the line ids and which row item() returns.
class EntrySaveTest : public qvtest::EntryFixture {
protected:
    // Takes the unit price without tax and derives the rest: 120 gives a tax of 19.20, 139.20 with
    // tax and, for 2 pieces, a total of 278.40. The id is the current count plus 1, so each line
    // must be pushed before the next is built, or two lines share an id.
    InItem line(int product, double qty, const char *price, int received = 1)
    {
        InItem l;
        l.id = int(lines.size()) + 1;
        l.id_prod = product;
        l.qty = qty;
        l.price = money(price);
        l.tax = l.price * qv::inventory::rateOfPercent(16);
        l.price_orig = l.price + l.tax;
        l.total = l.price_orig * qv::Currency::fromDouble(qty);
        l.precio_costo = l.price_orig;
        l.desc_short = QStringLiteral("linea %1").arg(l.id);
        l.B_RECIBIDO = received;
        return l;
    }
    // Lines are set up through the reference returned, so the vector never moves.
    InItem &push(InItem l)
    {
        // Room for 16 lines; pushing a seventeenth would move the vector and leave the references
        // held by a test dangling.
        lines.reserve(16);
        lines.push_back(l);
        return lines.back();
    }
    // The due date lies a month after the entry date, so a test can tell whether the save kept it
    // or put another in its place.
    EntryHeader header(int status)
    {
        EntryHeader h;
        h.provId = 1;
        h.motiveId = 1;
        h.billNo = QStringLiteral("F-1");
        h.date = QDate(2026, 3, 2);
        h.dueDate = QDate(2026, 4, 1);
        h.status = status;
        h.tender = 1;
        h.compra = 1;
        h.userId = 1;
        return h;
    }
    // Reads one column of the nth saved line, counting from 1. Column and position are put into
    // the text, since a column name cannot be a bound parameter; the entry id is bound.
    QVariant item(int entry, int n, const char *column)
    {
        return mainValue(QStringLiteral("select %1 from depot_in_items where id_in = ? order by id rows %2 to %2")
                             .arg(QLatin1String(column))
                             .arg(n),
                         {entry});
    }
    // GoogleTest builds a new fixture for each test, so this starts empty and ids start at 1.
    std::vector<InItem> lines;
};

// Received and pending lines, a kit with a virtual part, a variant, lots with
// and without expiry and two lines of one product, paid.
TEST_F(EntrySaveTest, MixedEntryMovesEveryStockAndCost)
{
    addTax16();
    product(10, 5, "100");
    product(11, 1, "50", 1, QStringLiteral("b_lote = 1"));
    product(12, 0, "10", 1, QStringLiteral("b_tallas_colores = 1"));
    product(13, 0, "10", 1, QStringLiteral("b_lote = 1"));
    product(20, 7, "300", 1, QStringLiteral("f_is_kit = 1"));
    product(21, 1, "10");
    product(22, 1, "10", 1, QStringLiteral("f_virtual = 1"));
    product(23, 1, "10");
    addKitPart(20, 21, 2);
    addKitPart(20, 22, 1);
    // The extra argument sets this part apart from the two above; its stock is expected not to
    // move.
    addKitPart(20, 23, 1, 1);
    main(QStringLiteral("insert into products_tallascolores (id, id_producto, existencia) values (100, 12, 1)"));

    // Two lines of one product: the second has to start from the stock the first one left.
    push(line(10, 2, "120"));
    push(line(10, 3, "120"));
    InItem &pending = push(line(11, 4, "50", 0));
    pending.b_caducidad = 1;
    pending.b_fechacad = 1;
    pending.dt_caducidad = QDate(2027, 1, 31);
    pending.NO_LOTE = QStringLiteral("L-EXP");
    // Not marked as received, yet its ordinary part is expected to enter stock, unlike the pending
    // line of product 11.
    InItem &kit = push(line(20, 3, "300", 0));
    kit.is_kit = 1;
    InItem &size = push(line(12, 2, "10"));
    size.b_talla = 1;
    size.id_talla = 100;
    InItem &lot = push(line(13, 1.5, "10"));
    lot.b_caducidad = 1;
    lot.NO_LOTE = QStringLiteral("L-SIN");

    const SaveResult r = saveInventoryEntry(*dmData, header(1), lines);
    ASSERT_GT(r.id, 0) << qPrintable(r.error);

    EXPECT_DOUBLE_EQ(product(10, "inv_qty").toDouble(), 10);
    EXPECT_DOUBLE_EQ(item(r.id, 2, "qty_previo").toDouble(), 7);
    EXPECT_DOUBLE_EQ(item(r.id, 2, "qty_last").toDouble(), 10);
    EXPECT_EQ(qv::Currency::fromVariant(product(10, "price_cost")), money("120"));
    // The previous cost stays the 100 from before the entry, although two lines of this product
    // carry 120.
    EXPECT_EQ(qv::Currency::fromVariant(product(10, "price_costo_previo")), money("100"));
    EXPECT_EQ(product(10, "f_update_prices").toInt(), 1);
    EXPECT_EQ(qv::Currency::fromVariant(product(10, "price_avg")), qv::Currency());

    // The pending line leaves real stock at 1, records its 4 pieces as pending, and still shows 1
    // + 4 = 5 in qty_last.
    EXPECT_DOUBLE_EQ(product(11, "inv_qty").toDouble(), 1);
    EXPECT_DOUBLE_EQ(item(r.id, 3, "qty_pendiente_in").toDouble(), 4);
    EXPECT_DOUBLE_EQ(item(r.id, 3, "qty_last").toDouble(), 5);
    EXPECT_DOUBLE_EQ(item(r.id, 1, "qty_pendiente_in").toDouble(), 0);

    // 1 in stock plus 3 kits x 2 pieces makes 7. The virtual part and the part with the extra
    // argument keep 1, and the kit's own stock keeps 7.
    EXPECT_DOUBLE_EQ(product(21, "inv_qty").toDouble(), 7);
    EXPECT_DOUBLE_EQ(product(22, "inv_qty").toDouble(), 1);
    EXPECT_DOUBLE_EQ(product(23, "inv_qty").toDouble(), 1);
    EXPECT_DOUBLE_EQ(product(20, "inv_qty").toDouble(), 7);
    EXPECT_EQ(qv::Currency::fromVariant(product(20, "price_cost")), money("300"));

    // A size moves two stocks by the same 2 pieces: the product from 0 to 2 and the variant from 1
    // to 3.
    EXPECT_DOUBLE_EQ(product(12, "inv_qty").toDouble(), 2);
    EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select existencia from products_tallascolores where id = 100")).toDouble(), 3);

    EXPECT_EQ(mainValue(QStringLiteral("select dt_caducidad from products_lote where no_lote = 'L-EXP'")).toDate(),
              QDate(2027, 1, 31));
    // The lot row holds all 4 pieces even though the line is still pending.
    EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select qty from products_lote where no_lote = 'L-EXP'")).toDouble(), 4);
    EXPECT_TRUE(mainValue(QStringLiteral("select dt_caducidad from products_lote where no_lote = 'L-SIN'")).isNull());
    EXPECT_EQ(mainValue(QStringLiteral("select id_in from products_lote where no_lote = 'L-SIN'")).toInt(), r.id);

    // 2 x 139.20 + 3 x 139.20 + 4 x 58 + 3 x 348 + 2 x 11.60 + 1.5 x 11.60
    const qv::Currency total = money("2012.6");
    EXPECT_EQ(qv::Currency::fromVariant(mainValue(QStringLiteral("select amount_total from depot_in where id = ?"), {r.id})), total);
    EXPECT_EQ(qv::Currency::fromVariant(mainValue(QStringLiteral("select amount_pagado from depot_in where id = ?"), {r.id})), total);
    EXPECT_EQ(qv::Currency::fromVariant(mainValue(QStringLiteral("select sum(total) from depot_in_items where id_in = ?"), {r.id})), total);
    // The stored tax is per unit, 120 x 0.16 = 19.20, not the 38.40 of the whole line.
    EXPECT_EQ(qv::Currency::fromVariant(item(r.id, 1, "tax")), money("19.2"));
    // An entry paid at once is due today, whatever date the header carries. Today is asked of the
    // server, so the test does not depend on the clock of the machine running it.
    EXPECT_EQ(mainValue(QStringLiteral("select date_limitepago from depot_in where id = ?"), {r.id}).toDate(),
              mainValue(QStringLiteral("select current_date from rdb$database")).toDate());
    EXPECT_EQ(qv::Currency::fromVariant(mainValue(QStringLiteral("select amount from depot_in_pagos where id_out = ?"), {r.id})), total);
    // Counts lines, not pieces.
    EXPECT_EQ(mainValue(QStringLiteral("select items_count from depot_in where id = ?"), {r.id}).toInt(), 6);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from bitacora where use_tipo = 23")).toInt(), 1);
}

// States 0 and 2: the amounts, the due date and no payment row.
TEST_F(EntrySaveTest, PaymentStates)
{
    addTax16();
    product(10, 0, "100");
    push(line(10, 1, "100"));
    struct Case {
        int status;
        const char *paid, *owed;
        QDate due;
    } cases[] = {{0, "0", "0", QDate()}, {2, "0", "116", QDate(2026, 4, 1)}};
    // The same line is saved twice as two entries, so each check must go by r.id. State 0 owes
    // nothing and has no due date; state 2 owes the full 116 until the header's date.
    for (const Case &c : cases) {
        EntryHeader h = header(c.status);
        if (c.status == 0)
            h.compra = 0;
        const SaveResult r = saveInventoryEntry(*dmData, h, lines);
        ASSERT_GT(r.id, 0) << qPrintable(r.error);
        EXPECT_EQ(qv::Currency::fromVariant(mainValue(QStringLiteral("select amount_pagado from depot_in where id = ?"), {r.id})), money(c.paid));
        EXPECT_EQ(qv::Currency::fromVariant(mainValue(QStringLiteral("select amount_saldo from depot_in where id = ?"), {r.id})), money(c.owed));
        EXPECT_EQ(mainValue(QStringLiteral("select date_limitepago from depot_in where id = ?"), {r.id}).toDate(), c.due);
        EXPECT_EQ(mainValue(QStringLiteral("select id_estatus from depot_in where id = ?"), {r.id}).toInt(), c.status);
        EXPECT_EQ(mainValue(QStringLiteral("select count(*) from depot_in_pagos where id_out = ?"), {r.id}).toInt(), 0);
    }
}

// A failing last statement leaves nothing of the entry: no header, stock and costs as before, no audit row.
TEST_F(EntrySaveTest, FailureWritesNothing)
{
    addTax16();
    product(10, 5, "100");
    product(13, 0, "10", 1, QStringLiteral("b_lote = 1"));
    unprepared(QStringLiteral("create exception qv_lote_falla 'lote rechazado'"));
    // The trigger rejects only the lot number FALLA, so the save fails inside the database after
    // the transaction has begun.
    unprepared(QStringLiteral("create trigger qv_lote_falla_bi for products_lote before insert as begin "
                              "if (new.no_lote = 'FALLA') then exception qv_lote_falla; end"));
    // This line is valid by itself: had anything of it survived, product 10 would show 7 pieces
    // and a cost of 120 instead of 5 and 100.
    push(line(10, 2, "120"));
    InItem &lot = push(line(13, 1, "10"));
    lot.b_caducidad = 1;
    lot.NO_LOTE = QStringLiteral("FALLA");

    const SaveResult r = saveInventoryEntry(*dmData, header(1), lines);
    EXPECT_EQ(r.id, 0);
    EXPECT_EQ(r.message, QString::fromUtf8(SaveFailed));
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from depot_in")).toInt(), 0);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from depot_in_items")).toInt(), 0);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from depot_in_pagos")).toInt(), 0);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from bitacora")).toInt(), 0);
    EXPECT_DOUBLE_EQ(product(10, "inv_qty").toDouble(), 5);
    EXPECT_EQ(qv::Currency::fromVariant(product(10, "price_cost")), money("100"));

    // A refused cloud mark rolls back a save whose statements all ran.
    lines.pop_back();
    // Without the FALLA line the trigger stays quiet, so the callback's false is the one cause of
    // failure, and the message differs from the one above. The reference lot points to the removed
    // line and must not be used from here on.
    const SaveResult marked = saveInventoryEntry(*dmData, header(1), lines, [] { return false; });
    EXPECT_EQ(marked.id, 0);
    EXPECT_EQ(marked.message, QString::fromUtf8(TransferNotFinished));
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from depot_in")).toInt(), 0);
    EXPECT_DOUBLE_EQ(product(10, "inv_qty").toDouble(), 5);
}

// The checks of "Guardar" in their order, and the kit-with-lot refusal.
TEST_F(EntrySaveTest, FormChecksInOrder)
{
    // Each step settles only the field just reported, so the next answer shows which check
    // follows. Switching a field off skips its check: provId is still 0 when the bill number is
    // reported.
    EntryForm f;
    f.provId = 0;
    f.date = QDate(2026, 3, 2);
    EXPECT_EQ(checkEntryForm(f).field, EntryField::Supplier);
    f.provEnabled = false;
    EXPECT_EQ(checkEntryForm(f).field, EntryField::BillNo);
    f.billEnabled = false;
    f.dueEnabled = true;
    EXPECT_EQ(checkEntryForm(f).field, EntryField::DueDate);
    f.dueEnabled = false;
    EXPECT_EQ(checkEntryForm(f).field, EntryField::Reason);
    f.motiveId = 2;
    f.tenderEnabled = true;
    EXPECT_EQ(checkEntryForm(f).field, EntryField::Tender);
    f.tenderId = 3;
    EXPECT_EQ(checkEntryForm(f).field, EntryField::Lines);
    f.lineCount = 1;
    f.statusIndex = 1;
    // Index 1 of the status list is saved as status 2, so the two numberings must not be mixed.
    const EntryCheck ok = checkEntryForm(f);
    EXPECT_TRUE(ok.message.isEmpty());
    EXPECT_EQ(ok.status, 2);
    EXPECT_EQ(ok.tender, 3);

    product(20, 0, "1", 1, QStringLiteral("f_is_kit = 1"));
    product(21, 0, "1", 1, QStringLiteral("b_lote = 1"));
    addKitPart(20, 21, 1);
    InItem kit;
    kit.id = 1;
    kit.id_prod = 20;
    kit.is_kit = 1;
    kit.desc_short = QStringLiteral("KIT");
    // The kit line goes straight into the staging table because the check reads the lines there,
    // while the parts and their lot flag are in the main database.
    insertLine(dmData->dbLocal(), kit);
    EXPECT_TRUE(kitWithLotParts(dmData->dbQXV2(), dmData->dbLocal()).startsWith(QStringLiteral("El producto KIT\n")));
}

} // namespace
