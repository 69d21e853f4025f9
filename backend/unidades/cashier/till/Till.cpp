#include "cashier/till/Till.h"

#include "core/admin/AuditLog.h"
#include "core/db/Query.h"
#include "core/modules/SecondaryServices.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "sales/editor/DocEditor.h"
#include "sales/parking/ParkedRecords.h"

#include <QLocale>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace qv::till {

// ---- The code field ------------------------------------------------------------------------

std::optional<double> quantityText(const QString &text)
{
    bool ok = false;
    const double q = QLocale::c().toDouble(text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    if (!ok || !(q > 0))
        return std::nullopt;
    return q;
}

Capture parseCapture(const QString &text, bool qtyInCode, const std::function<int(const QString &code)> &orderOf)
{
    Capture c;
    const QStringList hash = text.split(QLatin1Char('#'));
    c.code = hash[0];
    if (hash.size() >= 2) {
        const QString head = hash[0].trimmed(), tail = hash[1].trimmed();
        if (orderOf) {
            c.order = orderOf(head + QLatin1Char('#') + tail);
            if (c.order > 0)
                return c;
        }
        // A ticket's shape with an id that is no number: the whole text is the code.
        static const QRegularExpression ticketTail(QStringLiteral("^[A-Z0-9]{6}$"));
        bool numeric = false;
        head.toInt(&numeric);
        if (!numeric && ticketTail.match(tail).hasMatch())
            c.code = text;
    }
    if (qtyInCode) {
        const QStringList star = text.split(QLatin1Char('*'));
        c.code = star[0];
        if (star.size() >= 2)
            c.qty = quantityText(star[1]);
    }
    return c;
}

// ---- Waiting orders --------------------------------------------------------------------------

OrderLock takeOrderLock(int id, const std::function<bool()> &askTakeOver)
{
    if (id <= 0)
        return OrderLock::Missing;
    if (dmDatalocal->tomar_edicion(id))
        return OrderLock::Taken;
    if (!dmDatalocal->status_edicionTemporales(id))
        return OrderLock::Missing;
    if (!askTakeOver || !askTakeOver())
        return OrderLock::Refused;
    return dmDatalocal->forzar_edicion(id) ? OrderLock::Taken : OrderLock::Missing;
}

void releaseOrder(int id)
{
    if (id > 0 && !dmDatalocal->liberar_edicion(id))
        TdmData::Bitacora(QStringLiteral("No se liberó el pedido ") + QString::number(id));
}

LoadedOrder loadOrder(int id)
{
    LoadedOrder out;
    const editor::ParkedHeader h = editor::cargarDataespera(id);
    out.found = h.found;
    out.client = h.idCliente;
    out.mesa = h.idMesa;
    out.user = h.idUser;
    out.lines = int(h.seqs.size());
    // The kit rows follow their line to the seq it took in the cart.
    SqlScript kits;
    try {
        for (SqlStatement s : permisos::kitPartsToLocalScript(dmData->dbQXV2(), dmData->dbLocal(), id)) {
            const auto seq = h.seqs.find(s.values[1].toInt());
            if (seq == h.seqs.end())
                continue;
            s.values[1] = seq->second;
            kits << s;
        }
    } catch (const DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
    }
    if (!kits.isEmpty())
        dmData->executeScriptLocal(kits);
    return out;
}

namespace {
constexpr int AccountTicketTemplate = 1020;
} // namespace

int parkTicketCopies()
{
    const TdmData::TemplateSource source = dmData->findTemplate(AccountTicketTemplate, false);
    if (!source.found)
        return 1;
    // The copies a template keeps are an attribute of its root element.
    QXmlStreamReader xml(source.xml);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("report"))
        return 1;
    return qMax(1, xml.attributes().value(QLatin1String("copies")).toInt());
}

orders::SavedOrder parkCart(const ParkInput &in, int loadedOrder)
{
    const orders::SavedOrder saved = orders::saveWorkingOrder(in.header);
    if (saved.id <= 0)
        return saved;
    releaseOrder(loadedOrder);
    dmDatalocal->printDocument_espera(saved.id, false, false, false, in.copies);
    dmData->ClearTempParts();
    return saved;
}

void cancelSale(int loadedOrder, const QString &clientName)
{
    QString detail;
    dmDatalocal->load_detalletemporaltbllocal(detail);
    dmData->ClearTempParts();
    releaseOrder(loadedOrder);
    dmDatalocal->insert_historial(QString::fromUtf8(VentaCancelada) + clientName, audit::VentaAbandonada, detail, 0);
}

void recordCharge(int loadedOrder, const QString &clientName, const QString &detail)
{
    if (loadedOrder > 0 && !dmData->delete_dataespera(loadedOrder))
        return;
    releaseOrder(loadedOrder);
    dmDatalocal->insert_historial(QString::fromUtf8(audit::text::CuentaCobrada) + clientName, audit::CobroOPago, detail,
                                  loadedOrder);
}

// ---- A sale left on the screen ---------------------------------------------------------------

namespace {
// The screen's state beside the cart it left, in the working copy, so a restart finds it too.
const QString KeptTable = QStringLiteral("create table if not exists till_kept_sale (id integer primary key, "
                                         "id_cliente integer, id_espera integer, id_mesa integer, "
                                         "id_user_mesa integer, b_credito integer, cart text)");

// The kept order's lock, still this program's, or taken again when the program that held it
// is gone (a restart); false when another terminal holds it now or the order is gone.
bool regainOrder(int order)
{
    if (order <= 0 || dmDatalocal->edicion_propia(order))
        return true;
    SqlScript stale;
    stale.append({QStringLiteral("update tbl_espera e set e.b_edit_mode = 0, e.id_conex_edit = 0, e.terminal_edit = null "
                                 "where e.id = ? and e.b_edit_mode = 1 and not exists (select 1 from mon$attachments a "
                                 "where a.mon$attachment_id = e.id_conex_edit)"),
                  {order}});
    if (!dmData->executeScript(stale))
        return false;
    return dmDatalocal->tomar_edicion(order);
}
} // namespace

QString cartFingerprint()
{
    QStringList rows;
    try {
        QSqlQuery q = run(dmData->dbLocal(), QStringLiteral("select id, seq, id_prod, qty, total, desc_short from parts "
                                                            "order by id"));
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
    } catch (const DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
        return {};
    }
    return rows.join(QLatin1Char('\n'));
}

void keepSale(const KeptSale &sale)
{
    dmData->executeScriptLocal({{KeptTable, {}},
                                {QStringLiteral("delete from till_kept_sale"), {}},
                                {QStringLiteral("insert into till_kept_sale (id, id_cliente, id_espera, id_mesa, "
                                                "id_user_mesa, b_credito, cart) values (1, ?, ?, ?, ?, ?, ?)"),
                                 {sale.client, sale.order, sale.mesa, sale.userMesa, sale.credit ? 1 : 0, sale.cart}}});
}

std::optional<KeptSale> takeKeptSale()
{
    std::optional<KeptSale> kept;
    try {
        QSqlDatabase local = dmData->dbLocal();
        run(local, KeptTable);
        QSqlQuery q = run(local, QStringLiteral("select id_cliente, id_espera, id_mesa, id_user_mesa, b_credito, cart "
                                                "from till_kept_sale where id = 1"));
        if (q.next())
            kept = KeptSale{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                            q.value(4).toInt() == 1, q.value(5).toString()};
        q.finish();
        run(local, QStringLiteral("delete from till_kept_sale"));
    } catch (const DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
    }
    if (!kept)
        return kept;
    if (!kept->cart.isEmpty() && kept->cart == cartFingerprint() && regainOrder(kept->order))
        return kept;
    releaseOrder(kept->order);
    return std::nullopt;
}

// ---- Screen ------------------------------------------------------------------------------------

bool saveLetteringSize(int size)
{
    return dmData->executeScriptLocal(
        {{QStringLiteral("update config set NO_LETRAS_M_CAJERO = ? where id = 1"), {size}}});
}

ColumnLayout rightColumnLayout(int formWidth, int columnHeight)
{
    ColumnLayout out;
    out.width = formWidth / 4;
    const int unit = columnHeight / 8;
    for (int k = 0; k < 8; ++k)
        out.panels.emplace_back(3, k * unit + 5 - k, out.width - 3, unit - 6);
    return out;
}

unsigned nextBlink(unsigned current, bool displayOpen)
{
    return !displayOpen && current == BlinkSteady ? BlinkOn : BlinkSteady;
}

} // namespace qv::till
