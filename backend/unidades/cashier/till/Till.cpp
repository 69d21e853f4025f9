/*
 * Does the till screen's work on the cart and the waiting orders, and keeps no state of its own.
 * Typed text is split into an order, a code and a quantity, and carts are moved to and from the
 * waiting orders through the data modules. The screen remembers which order its cart came from and
 * passes that id back in. A caller takes the lock with takeOrderLock before loadOrder, and
 * parkCart, cancelSale or recordCharge releases it when the sale ends.
 */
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

NumberBounds captureQuantityBounds()
{
    NumberBounds b = quantityBounds();
    // Raw Currency counts ten-thousandths: 10 is 0.001, the smallest step three decimals can show,
    // and 9990 is the 0.999 that completes 999,999,999.999.
    b.minimum = Currency::fromRaw(10);
    b.maximum = Currency::fromUnits(999'999'999) + Currency::fromRaw(9990);
    b.decimals = 3;
    return b;
}

TypedNumber quantityText(const QString &text)
{
    return readTypedNumber(text, captureQuantityBounds());
}

Capture parseCapture(const QString &text, bool qtyInCode, const std::function<int(const QString &code)> &orderOf)
{
    Capture c;
    const QStringList hash = text.split(QLatin1Char('#'));
    c.code = hash[0];
    if (hash.size() >= 2) {
        const QString head = hash[0].trimmed(), tail = hash[1].trimmed();
        if (orderOf) {
            // The order is asked for before the code rules run, so a matching ticket wins over a
            // product code. Both halves are trimmed first: "12 # AB12CD" is asked for as
            // "12#AB12CD".
            c.order = orderOf(head + QLatin1Char('#') + tail);
            if (c.order > 0)
                return c;
        }
        // A ticket's shape with an id that is no number: the whole text is the code.
        static const QRegularExpression ticketTail(QStringLiteral("^[A-Z0-9]{6}$"));
        bool numeric = false;
        head.toInt(&numeric);
        // "12#AB12CD" that named no order leaves "12" as the code, while "X9#AB12CD" is looked up
        // whole.
        if (!numeric && ticketTail.match(tail).hasMatch())
            c.code = text;
    }
    if (qtyInCode) {
        // The code is cut again from the whole text, replacing what the "#" step chose: "750*2.5"
        // gives code 750 and quantity 2.5.
        const QStringList star = text.split(QLatin1Char('*'));
        c.code = star[0];
        if (star.size() >= 2) {
            const TypedNumber q = quantityText(star[1]);
            if (q.ok())
                c.qty = q.value->toDouble();
            c.qtyRefusal = q.refusal;
        }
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
    // A failed tomar_edicion does not tell a held order from one that is gone. This second look
    // does, so the user is asked only about an order that exists.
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
    // Released only after the save succeeded: on failure the cart still holds that order's lines,
    // so its lock must stay.
    releaseOrder(loadedOrder);
    dmDatalocal->printDocument_espera(saved.id, false, false, false, in.copies);
    dmData->ClearTempParts();
    return saved;
}

void cancelSale(int loadedOrder, const QString &clientName)
{
    QString detail;
    // Read before the cart is emptied, or the audit row would carry no lines.
    dmDatalocal->load_detalletemporaltbllocal(detail);
    dmData->ClearTempParts();
    releaseOrder(loadedOrder);
    dmDatalocal->insert_historial(QString::fromUtf8(VentaCancelada) + clientName, audit::VentaAbandonada, detail, 0);
}

void recordCharge(int loadedOrder, const QString &clientName, const QString &detail)
{
    // A cart that came from no order skips the removal and is still logged, with order 0.
    if (loadedOrder > 0 && !dmData->delete_dataespera(loadedOrder))
        return;
    releaseOrder(loadedOrder);
    dmDatalocal->insert_historial(QString::fromUtf8(audit::text::CuentaCobrada) + clientName, audit::CobroOPago, detail,
                                  loadedOrder);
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
    // For a form 1000 wide and a column 720 high the width is 250 and the unit 90: the first panel
    // starts at 5, the last at 628, and each is 84 high.
    for (int k = 0; k < 8; ++k)
        out.panels.emplace_back(3, k * unit + 5 - k, out.width - 3, unit - 6);
    return out;
}

unsigned nextBlink(unsigned current, bool displayOpen)
{
    // While the display is closed the two colours alternate from call to call; an open display
    // gives the steady one whatever the current colour is.
    return !displayOpen && current == BlinkSteady ? BlinkOn : BlinkSteady;
}

} // namespace qv::till
