/*
 * Tracks in one row of the terminal's local database, id 1, which user the cart belongs to.
 * takeUpCart reads that row, compares it with the opening user, and only then warns and rewrites
 * it, so the message can still name the previous owner.
 */
#include "sales/workingcopy/CartOwner.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"

#include <QSqlQuery>

namespace qv::sales {

namespace {
// Beside the cart in the terminal's file, so a restart finds who left it.
const QString OwnerTable = QStringLiteral("create table if not exists cart_owner (id integer primary key, id_user integer)");
} // namespace

QString cartLeftByMessage(const QString &otherUser)
{
    return QStringLiteral("La venta que está en la lista la dejó sin terminar ") + otherUser
           + QStringLiteral(".\nPuede seguirla y cobrarla, o cancelarla.");
}

void takeUpCart(int user)
{
    int owner = 0;
    bool leftByAnother = false;
    QString name;
    try {
        QSqlDatabase local = dmData->dbLocal();
        run(local, OwnerTable);
        owner = qv::scalarInt(local, QStringLiteral("select id_user from cart_owner where id = 1"));
        // An owner of 0 or less counts as nobody, and a cart without lines raises no message even
        // when the owner differs.
        leftByAnother = owner > 0 && owner != user && dmDatalocal->count_regpartes() > 0;
        if (leftByAnother)
            name = qv::dbText(qv::scalar(dmData->dbQXV2(), QStringLiteral("select name from cat_employees where id = ?"),
                                         {owner}))
                       .trimmed();
    } catch (const DbError &e) {
        // A failed read is logged and ends the call: no message is shown and the stored owner
        // stays as it was.
        TdmData::Bitacora(QString::fromUtf8(e.what()));
        return;
    }
    if (leftByAnother)
        TSpanishDialog::MessageDlg(cartLeftByMessage(name.isEmpty() ? QStringLiteral("otro usuario") : name),
                                   mtInformation, mbOK);
    // Clearing the table first lets the insert reuse id 1. The table itself was created by the
    // earlier run.
    if (owner != user)
        dmData->executeScriptLocal({{QStringLiteral("delete from cart_owner"), {}},
                                    {QStringLiteral("insert into cart_owner (id, id_user) values (1, ?)"), {user}}});
}

} // namespace qv::sales
