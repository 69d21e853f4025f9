/*
 * Moves jug stock from an empty product to its full one, and reads and stores the settings that
 * say which products are empties, which are fulls and how they relate. Filling checks its input,
 * asks for confirmation and then does its stock reading and writing inside one transaction,
 * reporting through a JugFill. The list loaders log a database error and hand back an empty table,
 * while readJugSettings lets it pass to the caller. A settings edit needs readJugSettings first,
 * because the columns it records are what saveJugSettings compares before writing.
 */
#include "cashier/jugs/Jugs.h"

#include "core/db/DbValues.h"
#include "core/db/MemoryTable.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"

#include <QSqlQuery>

namespace qv::cashier {

namespace {

// Copies the query's rows into the table, or logs the error and empties the table, so a failed
// reload does not leave old rows looking current.
bool fill(TdmData &dm, const QString &sql, qv::MemoryTable &into)
{
    try {
        QSqlQuery q = qv::run(dm.dbQXV2(), sql);
        into.copyFrom(q);
        return true;
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("Botellones: ") + QString::fromUtf8(e.what()));
        into.clear();
        return false;
    }
}

} // namespace

// A refusal sets message and focus. A declined question or a database error returns with no
// message and done still false, so a caller must test done and not take an empty message for
// success. The question comes before the transaction opens, so no transaction waits on the user.
JugFill fillJugs(TdmData &dm, int emptyId, int qty)
{
    JugFill r;
    if (emptyId <= 0) {
        r.message = QStringLiteral("No se ha seleccionado el producto de tipo vacío");
        r.focus = JugField::Product;
        return r;
    }
    if (qty <= 0) {
        r.message = QStringLiteral("No se ha capturado un valor válido");
        r.focus = JugField::Quantity;
        return r;
    }
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de aplicar la operación de llenado?"), mtConfirmation,
                                   mbYes | mbNo)
        != mrYes)
        return r;
    const QString excede = QStringLiteral("La cantidad de producto capturado excede las existencias.");
    // Declared outside the try because the success text is built after the commit.
    QVariant desc;
    try {
        // The stock is read and taken in one transaction, by a decrement that needs it still there.
        ScriptTransaction tx(dm);
        if (!tx.active())
            return r;
        const QSqlDatabase db = dm.dbQXV2();
        // The product was listed as an active empty jug of the module.
        qv::ReadCheck listed;
        listed.row(QStringLiteral("products"), emptyId,
                   {{QStringLiteral("b_activate"), 1},
                    {QStringLiteral("b_favoritos"), 1},
                    {QStringLiteral("b_tipo_botellones"), 0}});
        if (!listed.holds(db)) {
            r.message = qv::ChangedMeanwhileMessage;
            r.changedMeanwhile = true;
            r.focus = JugField::Product;
            return r;
        }
        // An unset relation or stock reads as 0, so the first is refused below as having no full
        // product and the second as too little stock for any quantity.
        QSqlQuery q = qv::run(db, QStringLiteral("select coalesce(id_botella_llena,0), coalesce(inv_qty,0) from products "
                                                 "where id = ?"),
                              {emptyId});
        if (!q.next()) {
            r.message = QStringLiteral("No se ha seleccionado el producto de tipo vacío");
            r.focus = JugField::Product;
            return r;
        }
        const int full = q.value(0).toInt();
        if (qty > q.value(1).toDouble()) {
            r.message = excede;
            r.focus = JugField::Quantity;
            return r;
        }
        desc = qv::scalar(db, QStringLiteral("select desc_short from products where id = ?"), {full});
        // A relation of 0 and an id that finds no product are refused alike, before any stock has
        // moved.
        if (full <= 0 || !desc.isValid()) {
            r.message = QStringLiteral("El producto vacío no tiene relacionado un producto de botellones llenos.");
            r.focus = JugField::Product;
            return r;
        }
        // The where clause repeats the stock test at the moment of writing. If two tills both read
        // 10 empties and ask for 8, the first leaves 2 and the second matches no row, so it gets
        // the same refusal as a plain shortage.
        if (qv::run(db, QStringLiteral("update products set inv_qty = inv_qty - ? where id = ? and inv_qty >= ?"),
                    {qty, emptyId, qty})
                .numRowsAffected()
            != 1) {
            r.message = excede;
            r.focus = JugField::Quantity;
            return r;
        }
        qv::run(db, QStringLiteral("update products set inv_qty = inv_qty + ? where id = ?"), {qty, full});
        if (!tx.commit()) {
            TdmData::Bitacora(QStringLiteral("Llenado no aplicado: ") + tx.error());
            return r;
        }
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("Llenado no aplicado: ") + QString::fromUtf8(e.what()));
        return r;
    }
    // Reached only after a successful commit, so done means both stock changes are stored.
    r.done = true;
    r.filled = QStringLiteral("Se capturó la cantidad de %1 para el producto %2").arg(qty).arg(qv::dbText(desc));
    return r;
}

bool loadJugProducts(TdmData &dm, qv::MemoryTable &into)
{
    return fill(dm, QStringLiteral("select id, desc_short producto, inv_qty existencia, comision_botellon comision "
                                   "from products where b_activate = 1 order by desc_short"),
                into);
}

bool loadEmptyJugs(TdmData &dm, qv::MemoryTable &into)
{
    return fill(dm, QStringLiteral("select id, desc_short, inv_qty from products where b_activate = 1 and "
                                   "b_favoritos = 1 and b_tipo_botellones = 0 order by desc_short"),
                into);
}

namespace {

// The columns an edit can write. They are recorded at reading time for the later comparison, so a
// column added to the update in saveJugSettings belongs here too.
const QStringList kSettingsColumns{QStringLiteral("b_favoritos"), QStringLiteral("b_tipo_botellones"),
                                   QStringLiteral("id_botella_llena"), QStringLiteral("comision_botellon")};

} // namespace

std::optional<JugSettings> readJugSettings(TdmData &dm, int productId)
{
    // The left join keeps a product whose full product is unset or gone; only the description is
    // then null.
    QSqlQuery q = qv::run(dm.dbQXV2(),
                          QStringLiteral("select coalesce(p.b_favoritos,0), coalesce(p.b_tipo_botellones,0), "
                                         "coalesce(p.id_botella_llena,0), l.desc_short, p.comision_botellon "
                                         "from products p left join products l on l.id = p.id_botella_llena "
                                         "where p.id = ?"),
                          {productId});
    if (!q.next())
        return std::nullopt;
    JugSettings s;
    s.favoritos = q.value(0).toInt();
    s.tipo = q.value(1).toInt();
    s.llena = q.value(2).toInt();
    s.llenaDesc = qv::dbText(q.value(3));
    s.comision = qv::Currency::fromVariant(q.value(4));
    s.loaded = qv::ReadCheck::columnsNow(dm.dbQXV2(), QStringLiteral("products"), productId, kSettingsColumns);
    return s;
}

qv::CheckedSave saveJugSettings(TdmData &dm, int productId, const JugSettings &read, const JugSettingsEdit &edit)
{
    // The statement grows with the fields that are present, and the values must be appended in the
    // order of the placeholders. With tipo 0 and no llena, three values set b_favoritos,
    // b_tipo_botellones and COMISION_BOTELLON, and the product id follows as the fourth for the
    // where.
    QString sql = QStringLiteral("update products set b_favoritos = ?");
    QVariantList values{edit.favoritos};
    if (edit.tipo) {
        sql += QStringLiteral(", b_tipo_botellones = ?");
        values << *edit.tipo;
    }
    if (edit.llena) {
        sql += QStringLiteral(", ID_BOTELLA_LLENA = ?");
        values << *edit.llena;
    }
    sql += QStringLiteral(", COMISION_BOTELLON = ? where id = ?");
    values << edit.comision.toSql() << productId;
    qv::ReadCheck check;
    // Without recorded columns there is nothing to compare, so the check is on the row being
    // missing instead.
    if (read.loaded.empty())
        check.rowMissing(QStringLiteral("products"), productId);
    else
        check.row(QStringLiteral("products"), productId, read.loaded);
    return qv::executeChecked(dm, check, {{sql, values}});
}

} // namespace qv::cashier
