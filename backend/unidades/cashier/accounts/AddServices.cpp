/*
 * Feeds the product picker of the cashier and stores what was captured there. Category cards lead
 * to product cards: the id of the chosen category goes back into productCards, where a special id
 * asks for best sellers and another id of zero or less asks for a text search. The capture itself
 * lives in the shared dmDatalocal and dmData modules, so saveCapture takes no lines; it either
 * charges them as a quick sale or writes them to an account, then clears them.
 */
#include "cashier/accounts/AddServices.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "sales/editor/DocEditor.h"

#include <QSqlQuery>

namespace qv::accounts {

// The best-sellers card goes ahead of the query's rows, so it stays first whatever the
// alphabetical order.
std::vector<CategoryCard> categoryCards(const QSqlDatabase &main, bool bestSellers)
{
    std::vector<CategoryCard> out;
    if (bestSellers)
        out.push_back({BestSellers, QStringLiteral("MAS VENDIDOS")});
    QSqlQuery q = run(main, QStringLiteral("select c.id, c.name from cat_cats c where c.b_show = 1 order by upper(c.name)"));
    while (q.next())
        out.push_back({q.value(0).toInt(), dbText(q.value(1))});
    return out;
}

// BestSellers is tested before the sign of category, so its id can't fall into the search branch.
// All three queries return seven columns in the same order, because the loop below reads them by
// position.
std::vector<ProductCard> productCards(const QSqlDatabase &main, int category, const QString &search, int top)
{
    const QString columns = QStringLiteral("p.id, p.code, p.desc_short, p.inv_qty, p.pic_big, p.f_is_weighted");
    QSqlQuery q;
    if (category == BestSellers) {
        // The inner join drops products without sales in the period, so fewer than top cards may
        // come back. A negative top becomes 0, since Firebird rejects a negative FIRST.
        q = run(main,
                QStringLiteral("select first ? ") + columns
                    + QStringLiteral(", s.vendidos from products p join (select dp.id_prod, sum(dp.qty) as vendidos "
                                     "from documents_parts dp join documents d on d.id = dp.id_doc "
                                     "where d.doc_date between current_date - 30 and current_date and d.id_class in (0, 1) "
                                     "group by dp.id_prod) s on s.id_prod = p.id order by s.vendidos desc, p.id"),
                {qMax(top, 0)});
    } else if (category <= 0) {
        // " cafe " becomes "%CAFE%"; an empty search becomes "%%", which matches any description
        // that is not null.
        const QString text = QLatin1Char('%') + search.trimmed().toUpper() + QLatin1Char('%');
        // The casts give the parameters their own length; otherwise Firebird sizes them from the
        // compared column and a longer search text raises an error.
        q = run(main,
                QStringLiteral("select ") + columns
                    + QStringLiteral(", 0 from products p left join cat_cats c on c.id = p.id_cat where p.b_activate = 1 "
                                     "and coalesce(c.b_notventa, 0) <> 1 and (upper(trim(p.desc_short)) like cast(? as varchar(8191)) "
                                     "or upper(trim(p.barcode)) like cast(? as varchar(8191))) order by upper(p.desc_short)"),
                {text, text});
    } else {
        q = run(main,
                QStringLiteral("select ") + columns
                    + QStringLiteral(", 0 from products p where p.id_cat = ? order by upper(p.desc_short)"),
                {category});
    }
    std::vector<ProductCard> out;
    while (q.next()) {
        ProductCard c;
        c.id = q.value(0).toInt();
        c.code = dbText(q.value(1));
        c.desc = dbText(q.value(2));
        c.stock = q.value(3).toDouble();
        c.picture = q.value(4).toByteArray();
        c.weighted = q.value(5).toInt() == 1;
        // Holds a real quantity only for best sellers; the other queries select a literal 0 here.
        c.sold = q.value(6).toDouble();
        out.push_back(std::move(c));
    }
    return out;
}

// A failed query is logged and the defaults of CardLook are returned, so the cards can still be
// drawn. A missing row also keeps the defaults, but a null column reads as 0 or false and replaces
// them.
CardLook cardLook(const QSqlDatabase &main)
{
    CardLook l;
    try {
        QSqlQuery q = run(main, QStringLiteral("select n_tipo_img, n_size_img, n_size_code, n_size_desc, n_size_categoria, "
                                               "b_view_img, b_view_code, num_top_prodvendidos from config where id = 1"));
        if (q.next()) {
            l.pictureFit = q.value(0).toInt();
            l.pictureLines = q.value(1).toInt();
            l.codeLines = q.value(2).toInt();
            l.descLines = q.value(3).toInt();
            l.categoryLines = q.value(4).toInt();
            l.showPicture = q.value(5).toInt() == 1;
            l.showCode = q.value(6).toInt() == 1;
            l.topSellers = q.value(7).toInt();
        }
    } catch (const DbError &e) {
        TdmData::Bitacora(QStringLiteral("apariencia de tarjetas: ") + QString::fromUtf8(e.what()));
    }
    return l;
}

CaptureOutcome saveCapture(int tag, int idEspera, bool addingToAccount, const QString &cuenta, bool multiTax,
                        const QuickSaleCharge &charge)
{
    // Nothing covers both an empty capture and a refused stock check; the captured lines are not
    // cleared here.
    if (dmDatalocal->count_regpartes() <= 0 || !dmDatalocal->validate_existencia_Local())
        return CaptureOutcome::Nothing;
    if (isQuickSale(tag)) {
        const int client = dmDatalocal->selectCliente_main();
        const qv::editor::Totals t = qv::editor::calcularTotales(qv::editor::Nota, {}, multiTax);
        // A missing callback counts as a failed charge. The callback gets total, subtotal and tax
        // in that order, and the capture is cleared only after it succeeds, so a failed charge can
        // be tried again.
        if (!charge || !charge(client, t.sub + t.tax, t.sub, t.tax))
            return CaptureOutcome::Failed;
        dmData->ClearTempParts();
        return CaptureOutcome::Saved;
    }
    if (idEspera <= 0)
        return CaptureOutcome::Failed;
    QString lines;
    // The text for the history entry is taken before the save and while the temporary lines still
    // exist; ClearTempParts comes last.
    dmDatalocal->load_detalletemporaltbllocal(lines);
    if (dmDatalocal->save_dataespera(idEspera) <= 0)
        return CaptureOutcome::Failed;
    if (addingToAccount)
        dmDatalocal->insert_historial(QStringLiteral("SE AGREGÓ PRODUCTOS A LA CUENTA : ") + cuenta, 6, lines, idEspera);
    else
        dmDatalocal->insert_historial(QStringLiteral("SE ABRIO MESA/CUENTA : ") + cuenta, 4, lines, idEspera);
    dmData->ClearTempParts();
    return CaptureOutcome::Saved;
}

} // namespace qv::accounts
