/*
 * Backs the dialogs around open accounts with their queries and checks. For the kitchen state,
 * kitchenLines reads the lines, kitchenAsShown turns the states a window listed into a condition,
 * and setKitchenState writes one line's state under that condition. setKitchenState does not
 * itself look at whether the line was delivered, so kitchenStateRefusal has to be asked first.
 */
#include "cashier/accounts/AccountDialogs.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>

namespace qv::accounts {

QStringList deletionReasons(const QSqlDatabase &main)
{
    QStringList out;
    QSqlQuery q = run(main, QStringLiteral("select name from CAT_MOTIVO_DEL_REG_TMP order by id"));
    while (q.next())
        out << dbText(q.value(0));
    return out;
}

QString parkDescriptionError(const QString &description)
{
    return description.trimmed().isEmpty() ? QString::fromUtf8(DescripcionObligatoria) : QString();
}

// The pointer leads into the constant table, so it stays valid and is not the caller's to free.
const KitchenState *kitchenState(int value)
{
    for (const KitchenState &s : KitchenStates)
        if (s.value == value)
            return &s;
    return nullptr;
}

std::vector<KitchenLine> kitchenLines(const QSqlDatabase &main, int idEspera)
{
    std::vector<KitchenLine> out;
    // The left joins keep a line whose product or category is gone.
    QSqlQuery q = run(main,
                      QStringLiteral("select ti.seq, ti.qty, ti.desc_short, ti.precio_real, c.name categoria, "
                                     "ti.B_ESTATUS_COCINA from tbl_espera_items ti "
                                     "left join products p on p.id = ti.id_prod "
                                     "left join cat_cats c on c.id = p.id_cat where ti.id_espera = ? order by ti.seq"),
                      {idEspera});
    while (q.next()) {
        KitchenLine l;
        l.seq = q.value(0).toInt();
        l.qty = q.value(1).toDouble();
        l.desc = dbText(q.value(2));
        l.precioReal = q.value(3).toDouble();
        l.categoria = dbText(q.value(4));
        // A plain toInt would turn null into 0, the pending state.
        l.state = q.value(5).isNull() ? NoState : q.value(5).toInt();
        out.push_back(l);
    }
    return out;
}

QString kitchenStateRefusal(int state)
{
    return state == 3 ? QString::fromUtf8(YaEntregado) : QString();
}

ReadCheck kitchenAsShown(int idEspera, const std::vector<std::pair<int, int>> &states, int noState)
{
    ReadCheck read;
    read.row(QStringLiteral("tbl_espera"), idEspera, {});
    // noState must be the value the window used for a null state; otherwise a line without a state
    // would count as changed.
    for (const auto &[seq, state] : states)
        read.query(QStringLiteral("select coalesce(b_estatus_cocina, %1) from tbl_espera_items where id_espera = ? "
                                  "and seq = ?")
                       .arg(noState),
                   {idEspera, seq}, {{state}});
    return read;
}

CheckedSave setKitchenState(TdmData &dm, int idEspera, int seq, int state, const ReadCheck &read)
{
    // seq repeats from account to account, so the account is part of the key.
    return executeChecked(dm, read,
                          {{QStringLiteral("update TBL_ESPERA_ITEMS set B_ESTATUS_COCINA = ? where seq = ? and "
                                           "id_espera = ?"),
                            {state, seq, idEspera}}});
}

} // namespace qv::accounts
