/*
 * Stages chosen sales notes as rows of the local parts table, ready for an invoice to be built
 * from them. Both loaders take one path: they refuse an empty choice, clear the working copy, read
 * the notes from the main database in full, then insert row by row while the loading window
 * advances. One writes product lines and can fold equal ones together; the other writes one
 * summary line per note. With several taxes enabled, tax rows are stored apart and tied to their
 * line by its id, so that id is fixed before the insert and reused after it.
 */
#include "cfdi/NotasFactura.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/money/Currency.h"
#include "core/seams/SpanishMessageDialog.h"

#include <QSqlRecord>

#include <algorithm>
#include <vector>

namespace qv::cfdi {

namespace {

// One "?" per chosen note, and the notes as bound values.
QString marks(const QList<int> &notas)
{
    // Three notes give "?,?,?". An empty list would give "in ()", which is not valid SQL, so the
    // loaders call chosen() first.
    QStringList m;
    for (qsizetype i = 0; i < notas.size(); ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}

// Has to yield as many values as marks() yields placeholders, so both are called with the same
// list.
QVariantList values(const QList<int> &notas)
{
    QVariantList v;
    for (int n : notas)
        v << n;
    return v;
}

bool chosen(const QList<int> &notas)
{
    if (!notas.isEmpty())
        return true;
    TSpanishDialog::MessageDlg(QStringLiteral("No se seleccionaron notas para facturar."), mtError, mbOK, 0);
    return false;
}

// Highest key plus one; an empty table gives 1 because the queries coalesce to 0. Each row must be
// inserted before the next key is asked for, or two rows would get the same one.
int nextLocal(const QSqlDatabase &local, const char *sql) { return qv::scalarInt(local, QLatin1String(sql)) + 1; }

Currency money(const QVariant &v) { return Currency::fromVariant(v); }

// The loading window, when the caller gives one, closed however the load ends.
class Ventana {
public:
    // The window is optional: with a null pointer every method here does nothing, so the loaders
    // need no checks of their own.
    Ventana(CargaNotas *carga, const QString &texto) : c(carga)
    {
        if (c)
            c->abrir(texto);
    }
    // Runs on normal return and when a query throws halfway, so the window does not stay open
    // after a failed load.
    ~Ventana()
    {
        if (c)
            c->cerrar();
    }
    void maximo(int filas)
    {
        if (c)
            c->maximo(filas);
    }
    void paso(const QString &texto)
    {
        if (c)
            c->paso(texto);
    }

private:
    CargaNotas *c;
};

// Every row of a query, so that the bar knows its maximum before the first step.
std::vector<QSqlRecord> filas(QSqlQuery &query)
{
    std::vector<QSqlRecord> out;
    while (query.next())
        out.push_back(query.record());
    return out;
}

// What a line already written to parts needs for a later equal product to be merged into it: its
// local id, the running quantity and the per-unit amounts. The totals are recomputed from these
// instead of being read back.
struct Loaded {
    int id = 0, idProd = 0;
    double qty = 0;
    Currency price, tax, unitarioNeto, descInd;
    double percTax = 0;
};

} // namespace

bool load_facturaglobal_cliente(TdmData &dm, const QList<int> &notas, int bAgrupar, CargaNotas *carga)
{
    if (!chosen(notas))
        return false;
    const QSqlDatabase local = dm.dbLocal();
    const bool multi = dm.multi_impuesto_activado();
    // Comes after the check for an empty choice, so a refused call leaves the earlier working copy
    // as it was.
    dm.ClearTempParts();
    Ventana ventana(carga, QStringLiteral("Cargando conceptos"));
    const QString moneda = qv::dbText(qv::scalar(dm.dbQXV2(), QStringLiteral("select first 1 desc_ from cat_stmoneda where "
                                                                             "status = 1 and id = 1")));
    // Columns are read by position below, so a change in the select list has to be carried into
    // every q.value(n). The left joins keep lines whose product, unit, brand, currency or tax row
    // is missing; lines with precio_real of 0 or null are dropped.
    QSqlQuery query = qv::run(
        dm.dbQXV2(),
        QStringLiteral("select dp.id, dp.id_prod, dp.qty, dp.desc_short, dp.desc_long, dp.price, p.f_virtual, dp.code, "
                       "dp.code_ex, dp.barcode, u.clave clv_unidad, p.clv_productosat, dp.com_perc, dp.precio_real, "
                       "dp.perc_desc, u.name unidad, b.name marca, dp.id_moneda, coalesce(s.cambio, 1) cambio_actual, "
                       "dp.unitario_neto, dp.cDescIndividual, dp.clv_iva, dp.tasa_cuota_iva, dp.factor_iva, "
                       "coalesce(tax.perc, 0) perc_tax from documents_parts dp "
                       "left join products p on p.id = dp.id_prod left join cat_units u on u.id = p.id_unit "
                       "left join cat_brands b on b.id = p.id_brand left join cat_stmoneda s on s.id = dp.id_moneda "
                       "left join cat_taxes tax on tax.id = p.id_tax where dp.id_doc in (") +
            marks(notas) + QStringLiteral(") and dp.precio_real > 0 order by dp.id_doc, dp.seq"),
        values(notas));
    const std::vector<QSqlRecord> rows = filas(query);
    ventana.maximo(int(rows.size()));
    std::vector<Loaded> loaded;
    for (const QSqlRecord &q : rows) {
        const auto t = [&](int i) { return qv::dbText(q.value(i)); };
        ventana.paso(QStringLiteral("Cargando registro : ") + t(3));
        double rate = q.value(18).toDouble();
        // A currency stored with a rate of 0 would turn every price into 0; such a rate counts as
        // 1, like a missing currency.
        if (rate <= 0)
            rate = 1;
        const Currency r = Currency::fromDouble(rate);
        const double qty = q.value(2).toDouble();
        const Currency n = Currency::fromDouble(qty);
        const Currency price = money(q.value(5)) * r;
        const Currency unitario = money(q.value(19)) * r;
        const Currency descInd = money(q.value(20));
        const double percTax = q.value(24).toDouble();
        const int idProd = q.value(1).toInt();
        // Merging only updates the parts row, while multi-tax mode also keeps tax rows saved for
        // one line's quantity, so there each line stays separate.
        if (bAgrupar == 1 && !multi) {
            // Prices are compared after conversion by the exchange rate. The same product at
            // another price gets a line of its own.
            auto same = std::find_if(loaded.begin(), loaded.end(),
                                     [&](const Loaded &l) { return l.idProd == idProd && l.price == price; });
            if (same != loaded.end()) {
                same->qty += qty;
                // Amounts are recalculated from the summed quantity, not added up. For 2 + 3
                // pieces at a net unit of 50 with a unit discount of 5, importe is 250, montoDesc
                // 25, and at 16 percent tax_neto is (250 - 25) * 0.16 = 36.
                const Currency m = Currency::fromDouble(same->qty);
                const Currency importe = m * same->unitarioNeto, montoDesc = m * same->descInd;
                qv::run(local,
                        QStringLiteral("update parts set qty = ?, total = ?, importe_neto = ?, monto_desc = ?, tax_neto = ? "
                                       "where id = ?"),
                        {same->qty, dm.roundMoney(m * (same->price + same->tax)).toSql(), importe.toSql(), montoDesc.toSql(),
                         ((importe - montoDesc) * Currency::fromDouble(same->percTax / 100.0)).toSql(), same->id});
                continue;
            }
        }
        Loaded l{nextLocal(local, "select coalesce(max(id), 0) from parts"), idProd, qty, price, {}, unitario, descInd,
                 percTax};
        QString tasa = t(22), factor = t(23);
        bool ok = false;
        const double tasaValue = tasa.trimmed().toDouble(&ok);
        // An exempt line stays exempt: zero-rated and exempt differ for the client's IVA credit.
        if (factor.trimmed().compare(QLatin1String("Exento"), Qt::CaseInsensitive) == 0 ||
            tasa.trimmed().compare(QLatin1String("Exento"), Qt::CaseInsensitive) == 0) {
            // Clearing ok also matters when only the factor says "Exento" and the rate is a
            // number: the line's tax then stays 0.
            tasa = QString();
            factor = QStringLiteral("Exento");
            ok = false;
        } else if (!ok) {
            // A blank or unreadable rate is stored as an explicit zero rate; ok remains false, so
            // no tax is computed for it.
            tasa = QStringLiteral("0.000000");
            factor = QStringLiteral("Tasa");
        }
        if (multi) {
            const Currency sum = money(qv::scalar(dm.dbQXV2(), QStringLiteral("select coalesce(sum(importe), 0) from "
                                                                              "documents_parts_imp where id_parts = ?"),
                                                  {q.value(0)}));
            // The stored amounts belong to the whole line, while tax is per unit: 32 over a
            // quantity of 2 gives 16. A quantity of 0 gives no tax instead of a division by zero.
            l.tax = qty == 0 ? Currency() : Currency::fromDouble(sum.toDouble() / qty);
        } else {
            // The rate is a fraction here, unlike percTax: a price of 100 at 0.160000 gives 16.
            l.tax = ok ? price * Currency::fromDouble(tasaValue) : Currency();
        }
        const int seq = nextLocal(local, "select coalesce(max(seq), 0) from parts");
        qv::run(local,
                QStringLiteral("insert into parts (id, seq, id_prod, code, code_ex, barcode, desc_short, desc_long, clv_iva, "
                               "f_virtual, id_moneda, clv_unidad, unid, clv_producto, marca, qty, tasa_cuota_iva, factor_iva, "
                               "price, tax, precio_real, total, unitario_neto, importe_neto, perc_desc, cDescIndividual, "
                               "com_perc, monto_desc, moneda) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {l.id, seq, idProd, t(7), t(8), t(9), t(3), t(4), t(21), q.value(6).toInt(), q.value(17).toInt(), t(10), t(15),
                 t(11), t(16), qty, tasa, factor, price.toSql(), l.tax.toSql(), (money(q.value(13)) * r).toSql(),
                 dm.roundMoney(n * (price + l.tax)).toSql(), unitario.toSql(), (n * unitario).toSql(), q.value(14).toDouble(),
                 descInd.toSql(), q.value(12).toDouble(), (n * descInd).toSql(), moneda});
        // The taxable base is the net amount less the discount: 2 pieces at 100 with 10 off each
        // give 180. It follows the insert, so the parts row with this id already exists.
        if (multi)
            dmDatalocal->save_localimpuestos(l.id, idProd, qty, (n * unitario - n * descInd).toDouble());
        // In single-tax mode later rows are matched against this entry, so it must carry the id
        // and unit figures just written.
        loaded.push_back(l);
    }
    return true;
}

bool load_facturaglobal_RGL(TdmData &dm, const QList<int> &notas, int bQuitarfolioEnNotas, CargaNotas *carga)
{
    if (!chosen(notas))
        return false;
    const QSqlDatabase local = dm.dbLocal();
    const bool multi = dm.multi_impuesto_activado();
    dm.ClearTempParts();
    Ventana ventana(carga, QStringLiteral("Cargando Notas"));
    // The filter on precio_real also drops a note with no priced line at all, so fewer rows than
    // notas can come back. Sums run over priced lines only, while amount_sub, amount_tax and
    // amount_total come from the note itself. The unit "ACT" is joined by its key alone, and a
    // missing one leaves unit fields null without losing the note.
    QSqlQuery query = qv::run(
        dm.dbQXV2(),
        QStringLiteral("select doc.id, u.clave, u.name, doc.doc_no, doc.amount_sub, doc.amount_tax, doc.amount_total, "
                       "sum(dp.importe_neto), sum(dp.monto_desc) from documents doc "
                       "left join documents_parts dp on dp.id_doc = doc.id "
                       "left join cat_units u on trim(u.clave) = 'ACT' where doc.id in (") +
            marks(notas) +
            QStringLiteral(") and dp.precio_real > 0 group by doc.id, u.clave, u.name, doc.doc_no, doc.amount_sub, "
                           "doc.amount_tax, doc.amount_total order by doc.doc_no"),
        values(notas));
    const std::vector<QSqlRecord> rows = filas(query);
    ventana.maximo(int(rows.size()));
    // The table was just cleared, so a plain counter numbers the lines from 1 in doc_no order.
    int seq = 0;
    for (const QSqlRecord &q : rows) {
        const QString folio = qv::dbText(q.value(3)).trimmed();
        ventana.paso(QStringLiteral("Cargando Nota No. ") + folio);
        const QString desc = bQuitarfolioEnNotas == 0 ? QStringLiteral("Venta # ") + folio : QStringLiteral("Venta");
        // With quantity 1 the unit value is the amount: both are the lines' net amounts.
        const Currency neto = money(q.value(7));
        const Currency descuento = dm.roundMoney(money(q.value(8)));
        const int id = nextLocal(local, "select coalesce(max(id), 0) from parts");
        // In these lines id_prod holds the document's id, not a product's, and typeprod 100 marks
        // the kind. The folio fills all three code columns, so it stays on the line even when the
        // description is just "Venta".
        qv::run(local,
                QStringLiteral("insert into parts (id, id_prod, seq, code, code_ex, barcode, clv_unidad, unid, clv_producto, "
                               "qty, desc_short, desc_long, price, tax, total, marca, unitario_neto, importe_neto, "
                               "cDescIndividual, monto_desc, typeprod, B_OBJIMP_) values (?,?,?,?,?,?,?,?,'01010101',1,?,?,"
                               "?,?,?,'',?,?,?,?,100,'02')"),
                {id, q.value(0).toInt(), ++seq, folio, folio, folio, qv::dbText(q.value(1)), qv::dbText(q.value(2)), desc,
                 desc, money(q.value(4)).toSql(), money(q.value(5)).toSql(), money(q.value(6)).toSql(), neto.toSql(),
                 neto.toSql(), descuento.toSql(), descuento.toSql()});
        // Without multi-tax mode the note's tax lives only in the tax column of its line.
        if (!multi)
            continue;
        // Collapses the taxes of all the note's priced lines into one row per tax, rate and
        // factor, because the note becomes a single line.
        QSqlQuery g = qv::run(dm.dbQXV2(),
                              QStringLiteral("select dpi.impuesto, dpi.tasaocuota, dpi.tipofactor, sum(dpi.base), "
                                             "sum(dpi.importe) from documents_parts_imp dpi "
                                             "left join documents_parts dp on dp.id = dpi.id_parts "
                                             "where dp.id_doc = ? and dp.precio_real > 0 "
                                             "group by dpi.impuesto, dpi.tasaocuota, dpi.tipofactor order by dpi.impuesto desc"),
                              {q.value(0)});
        int order = 0;
        while (g.next()) {
            const QString tasa = qv::dbText(g.value(1)).trimmed();
            // An exempt row counts as rate 0, so its amount below comes out as 0 whatever was
            // stored.
            const double rate = tasa.compare(QLatin1String("Exento"), Qt::CaseInsensitive) == 0 ? 0 : tasa.toDouble();
            const Currency base = money(g.value(3));
            Currency importe = money(g.value(4));
            // The amount written is the summed base times the rate, which can differ from the sum
            // of amounts taken line by line: a base of 100 at 0.16 is stored as 16 even if the
            // lines add up to 16.01.
            const Currency expected = base * Currency::fromDouble(rate);
            if (importe != expected)
                importe = expected;
            dm.executeScriptLocal({{QStringLiteral("insert into parts_impuestos (id, id_parts, importe, tasaocuota, "
                                                   "tipofactor, impuesto, base, importe_individual, order_) "
                                                   "values (?,?,?,?,?,?,?,?,?)"),
                                    {nextLocal(local, "select coalesce(max(id), 0) from parts_impuestos"), id,
                                     importe.toSql(), qv::dbText(g.value(1)), qv::dbText(g.value(2)),
                                     qv::dbText(g.value(0)), base.toSql(), importe.toSql(), order++}}});
        }
    }
    return true;
}

// The condition on e.uid discards documents without an invoice, despite the left join. One
// matching document gives false, as does an unknown UUID.
bool varias_notas_en_factura(const QSqlDatabase &main, const QString &strUUID)
{
    return qv::scalarInt(main,
                         QStringLiteral("select count(d.id) from documents d left join electronic_bill e on e.id = d.id_bill "
                                        "where trim(e.uid) = trim(?)"),
                         {strUUID}) > 1;
}

} // namespace qv::cfdi
