/*
 * Gives the windows yes-or-no switches, counts and small services that read the shared connections
 * of dmData at the moment of the call. The switches and counts go through three small helpers, so
 * a changed setting or user counts from the next call. Scale readings fall back to a dialog, and a
 * scanned code not found locally is looked up in the online catalogue and stored with a price from
 * the cashier. The rental and purchase methods run scripts that change stored data, so calling
 * them is more than a check. Dialogs of other units are reached through hooks in coreSeams(),
 * which are tested before use because a program may not set them.
 */
#include "core/modules/dm_datapermisos.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/PreloadedCatalogue.h"
#include "core/modules/SecondaryServices.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/CoreSeams.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/secrets/InstallationSettings.h"
#include "core/settings/SerialScale.h"
#include "core/settings/TerminalSettings.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

// Null until an instance is assigned from elsewhere; the constructor does not set it, so it must
// be filled before a window uses it.
TdmdataPermisos *dmdataPermisos = nullptr;

using qv::permisos::switchOn;

TdmdataPermisos::TdmdataPermisos(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmdataPermisos"));
}

namespace {

// The column is pasted into the SQL because a column name cannot be a bound parameter; the user id
// can be and is bound. FIdUser is read on each call, so the answer follows the user logged in at
// that moment.
bool employeeSwitch(const char *column)
{
    // Column names come from this file only.
    return switchOn(qv::scalar(dmData->dbQXV2(),
                               QStringLiteral("select %1 from cat_employees where id = ?").arg(QLatin1String(column)),
                               {dmData->FIdUser}));
}

bool configSwitch(const char *column)
{
    return switchOn(qv::scalar(dmData->dbQXV2(),
                               QStringLiteral("select %1 from config where id = 1").arg(QLatin1String(column))));
}

// Expects a select of one count. A null result converts to 0 and so reads as false.
bool countAbove0(const QString &sql, const QVariantList &values)
{
    return qv::scalar(dmData->dbQXV2(), sql, values).toInt() > 0;
}

} // namespace

bool TdmdataPermisos::show_AllDocuments() { return employeeSwitch("b_showalldocs"); }
bool TdmdataPermisos::ver_utilidades() { return employeeSwitch("b_ver_utilidades"); }
bool TdmdataPermisos::mostrar_panelabonosonline() { return employeeSwitch("b_ver_abonos_online"); }
bool TdmdataPermisos::Devolucion_confirmacion() { return employeeSwitch("b_dev_confirmacion"); }
bool TdmdataPermisos::Cancelar_ptv_confirmacion() { return employeeSwitch("b_cancel_ptv_confirmacion"); }
bool TdmdataPermisos::view_modulocajero() { return configSwitch("b_mod_ad_ptv"); }
bool TdmdataPermisos::view_modulofactura() { return configSwitch("b_mod_ad_bill"); }
bool TdmdataPermisos::viewnotes_prods() { return configSwitch("b_view_notes_prods"); }
bool TdmdataPermisos::show_datapasarRecoger() { return configSwitch("b_show_dt_recoger_ped"); }
bool TdmdataPermisos::fb_ocultarCorquis() { return configSwitch("b_ocultar_croquis"); }
bool TdmdataPermisos::useWhatsapp() { return configSwitch("b_send_whatsapp"); }

bool TdmdataPermisos::use_cuenta_predial()
{
    // Bound to FIDCompany, so the answer can differ from one company to the next on the same
    // database.
    return switchOn(qv::scalar(dmData->dbQXV2(),
                               QStringLiteral("select bill_use_cuenta_predial from cat_company where id = ?"),
                               {dmData->FIDCompany}));
}

bool TdmdataPermisos::tiene_saldos_favor(int idCliente)
{
    return countAbove0(QStringLiteral("select count(*) from saldos where id_cliente = ? and f_aplicate = 0"), {idCliente});
}

bool TdmdataPermisos::tiene_ordenes(int idCliente)
{
    return countAbove0(QStringLiteral("select count(*) from documents_in_taller where id_cliente = ? and estatus = 0"),
                       {idCliente});
}

bool TdmdataPermisos::show_pasarRecogerHoy()
{
    // Counts rental lines, not documents, and one is enough. "Today" is the database server's
    // date, so a wrong clock on the till does not change the answer. A document without
    // date_recoger never matches, since a comparison with null is not true.
    return countAbove0(QStringLiteral("select count(*) from documents_parts p join documents d on d.id = p.id_doc "
                                      "where p.b_renta_activa = 1 and d.id_class in (0, 1) and d.id_status in (0, 1) "
                                      "and d.date_recoger <= current_date"),
                       {});
}

bool TdmdataPermisos::fecha_server_igual_caja()
{
    // RDB$DATABASE is Firebird's one-row system table, used here to select an expression without
    // reading a real table.
    const QDate server =
        qv::scalar(dmData->dbQXV2(), QStringLiteral("SELECT CURRENT_DATE fecha FROM RDB$DATABASE")).toDate();
    // An empty message means the dates agree; the text itself is the result of the check.
    const QString message = qv::permisos::dateMismatchMessage(server, QDate::currentDate());
    if (message.isEmpty())
        return true;
    TSpanishDialog::MessageDlg(message, mtError, mbOK);
    return false;
}

QString TdmdataPermisos::impresora_personalizada(int idArea)
{
    return qv::permisos::customPrinter(dmData->dbQXV2(), idArea, dmData->FIdUser);
}

QString TdmdataPermisos::DetectarBascula(int waitMs)
{
    // Without a scale row in use the method ends here, before the port is opened, and FrestarChar
    // keeps the value of the previous reading.
    qv::terminal::HardwareRow row;
    if (!qv::terminal::readHardware(dmData->dbLocal(), qv::terminal::Scale, &row) || row.use != 1)
        return {};
    // Set before the reading so that the callers, which cut the reply only after this method
    // returns, use the value that belongs to this scale.
    FrestarChar = row.restar;
    // The stored line settings are applied too: a scale at another rate than the
    // port's default would otherwise never answer.
    const qv::scale::QuickReading r = qv::scale::readOnce(row.line(), row.send, waitMs);
    if (!r.refused.isEmpty())
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo conectar a la balanza.\n\r") + r.refused, mtError, mbOK);
    return r.text;
}

double TdmdataPermisos::select_qty(int waitMs)
{
    // This must run before weightFromReading, because it refreshes the FrestarChar passed there. A
    // reading that gives 1.25 is returned as 1.25 without a dialog; one that gives 0, a negative
    // or no number goes on to the dialog.
    const QString reading = DetectarBascula(waitMs);
    if (const auto w = qv::scale::weightFromReading(reading, FrestarChar); w && *w > 0)
        return *w;
    // An empty plate (0) is no reading either: the cashier types the quantity.
    double qty = 1;
    const auto &ask = qv::coreSeams().askQuantity;
    // Without a dialog hook the result is -100, the same as when the user cancels. Callers must
    // test for it before using the number as a quantity.
    return ask && ask(qty) ? qty : -100;
}

double TdmdataPermisos::select_productoPesado(double unitPrice, int waitMs)
{
    // Same order as in select_qty: the scale first, then a dialog that starts from 1 and also
    // receives the unit price.
    const QString reading = DetectarBascula(waitMs);
    if (const auto w = qv::scale::weightFromReading(reading, FrestarChar, true); w && *w > 0)
        return *w;
    double qty = 1;
    const auto &ask = qv::coreSeams().askWeightForPrice;
    return ask && ask(unitPrice, qty) ? qty : -100;
}

qv::Currency TdmdataPermisos::read_preciovolatil()
{
    qv::Currency amount;
    const auto &ask = qv::coreSeams().askAmount;
    if (ask && ask(QStringLiteral("Precio temporal"), amount))
        return amount;
    // A default amount stands for both a cancelled dialog and a missing hook;
    // validate_downloadnubeprecarg takes it as an offer declined.
    return {};
}

void TdmdataPermisos::EnviarWhatsApp(const QString &pdfPath, const QString &xmlPath, const QString &phone)
{
    // A failed send shows nothing: the cashier is not held up at the till.
    const auto &send = qv::coreSeams().sendWhatsApp;
    if (!send) {
        qWarning("WhatsApp: the cloud service is not available in this program");
        return;
    }
    // An empty optional means there is no reply to show, so the method ends silently.
    if (const std::optional<QString> reply = send(pdfPath, xmlPath, phone))
        TSpanishDialog::MessageDlg(*reply, mtCustom, mbOK);
}

int TdmdataPermisos::validate_downloadnubeprecarg(const QString &code)
{
    // A product already stored wins, so the service is asked only for codes unknown here.
    const int local = dmData->function_id_producto(code, 0);
    if (local >= 1)
        return local;
    const qv::InstallationSettings settings = qv::InstallationSettings::load();
    // Checked before any request: an installation without a service address, or a code the
    // catalogue cannot hold, ends as "nothing found" with no message.
    if (settings.catalogueServiceUrl.trimmed().isEmpty() || !qv::catalogue::codeFits(code))
        return -1;
    QByteArray body;
    try {
        body = qv::catalogue::postSearch({settings.catalogueServiceUrl, settings.catalogueServiceCaFile,
                                          settings.catalogueConnectTimeoutMs, settings.catalogueTimeoutMs},
                                         code);
    } catch (const qv::catalogue::ServiceError &e) {
        TSpanishDialog::ShowError(QString::fromUtf8(e.what()));
        return -1;
    }
    auto items = qv::catalogue::parseReply(body);
    if (!items)
        return -1;
    // Starts from the local lookup's result, which is below 1 here, and is replaced only by a
    // committed product. If the first offer is stored as 501 and the second is declined, 501 is
    // returned; if the second is stored as 502, 502 is.
    int result = local;
    for (qv::catalogue::Item &item : *items) {
        if (!qv::catalogue::fitItem(item))
            continue;
        // The price is asked before the catalogue ids are looked up, so a declined offer adds no
        // category or other entry.
        const qv::Currency price = read_preciovolatil();
        if (price <= qv::Currency())
            continue;
        qv::catalogue::NewProduct p;
        p.code = code;
        p.item = item;
        // Brand and supplier are filed under the general "S/D" entry; the category comes from the
        // item and falls back to "S/D" only when blank. These lookups run before the transaction
        // below opens and are not part of it.
        p.brandId = dmDatalocal->id_marca(QStringLiteral("S/D"));
        p.categoryId = dmDatalocal->id_categoria(item.category);
        p.supplierId = dmDatalocal->id_proveedor(QStringLiteral("S/D"));
        p.unitId = dmDatalocal->id_unidad(item.unitKey);
        p.taxId = dmData->id_impuesto_clave(QStringLiteral("002"), qv::Currency());
        const qv::SqlStatement product = qv::catalogue::productInsert(p);
        try {
            // Product and price go in together, as the price row needs the id the insert returns.
            // The id becomes the result only after the commit succeeds, so a failed price never
            // hands out a product id.
            ScriptTransaction tx(*dmData);
            const int id = tx.insertReturning(product.sql, product.values, QStringLiteral("ID")).toInt();
            if (tx.exec(qv::catalogue::priceInsert(id, price.toString(4))) && tx.commit())
                result = id;
        } catch (const qv::DbError &) {
            // The product is skipped; the next offer may still go in.
        }
    }
    return result;
}

void TdmdataPermisos::GuardarXML(const QString &jsonString, const QString &path)
{
    qv::permisos::saveJsonStringToFile(jsonString, path);
}

qv::Currency TdmdataPermisos::montoComision(int idProducto)
{
    return qv::Currency::fromVariant(
        qv::scalar(dmData->dbQXV2(), QStringLiteral("select comision_botellon from products where id = ?"), {idProducto}));
}

bool TdmdataPermisos::select_productos_renta(int idEspera, const QDate &date)
{
    // Lines of one product are summed first, so two lines of 2 and 3 are checked as 5 and cannot
    // each pass alone on the same stock. The order follows each product's first line; with no
    // rental lines the result is true.
    QSqlQuery q = qv::run(dmData->dbLocal(),
                          QStringLiteral("select id_prod, sum(qty) from parts where b_tarifarenta = 1 "
                                         "group by id_prod order by min(seq)"));
    while (q.next())
        if (!validate_prods_renta(q.value(0).toInt(), idEspera, date, q.value(1).toDouble()))
            return false;
    return true;
}

bool TdmdataPermisos::validate_prods_renta(int idProducto, int, const QDate &date, double qty)
{
    // The description of the product's first rental line, handed to checkRental with the quantity.
    const QString desc = qv::dbText(qv::scalar(dmData->dbLocal(),
                                               QStringLiteral("select desc_short from parts where id_prod = ? "
                                                              "and b_tarifarenta = 1 order by seq limit 1"),
                                               {idProducto}));
    const qv::permisos::RentalCheck r =
        qv::permisos::checkRental(dmData->dbQXV2(), idProducto, date, qty, desc, dmData->FIdUser);
    if (r.available)
        return true;
    TSpanishDialog::MessageDlg(r.message, mtInformation, mbOK);
    // Runs after the message, and the answer stays false whatever the script returns: the stock is
    // only pending, so the rental is still refused.
    dmData->executeScript({r.pendingStock});
    return false;
}

bool TdmdataPermisos::cambiar_estatus_compra_listo(int idEspera)
{
    const qv::permisos::PurchaseItems items = qv::permisos::purchaseItems(dmData->dbQXV2(), idEspera);
    // Both counts must be 0: one item unchecked or still to buy keeps the order from becoming
    // ready.
    if (items.unchecked > 0 || items.toBuy > 0)
        return false;
    return dmData->executeScript(qv::permisos::purchaseReadyScript(idEspera));
}

bool TdmdataPermisos::cambiar_estatus_comprar(int idEspera)
{
    const qv::permisos::PurchaseItems items = qv::permisos::purchaseItems(dmData->dbQXV2(), idEspera);
    if (items.unchecked > 0)
        return false;
    // With nothing to buy the purchase is closed without a question; with 1 or more the user
    // decides, and any answer but Yes leaves the order as it is.
    if (items.toBuy == 0)
        dmData->executeScript(qv::permisos::purchaseFinishedScript(idEspera));
    else if (TSpanishDialog::MessageDlg(QStringLiteral("Desea generar la orden de compra para este registro?"),
                                        mtConfirmation, mbYes | mbNo) == mrYes)
        dmData->executeScript(qv::permisos::purchaseToBuyScript(idEspera));
    return false;
}

bool TdmdataPermisos::load_partes_kit_local(int idEspera)
{
    const qv::SqlScript script = qv::permisos::kitPartsToLocalScript(dmData->dbQXV2(), dmData->dbLocal(), idEspera);
    // An order that yields no script counts as loaded, so false means only that the local script
    // failed.
    return script.isEmpty() || dmData->executeScriptLocal(script);
}

QImage TdmdataPermisos::cargarlogotipo()
{
    if (!QFileInfo::exists(dmData->FLogo))
        return {};
    QImageReader reader(dmData->FLogo);
    // The suffix is compared in upper case, so "logo.png" and "logo.PNG" both name the format to
    // the reader.
    if (QFileInfo(dmData->FLogo).suffix().toUpper() == QLatin1String("PNG"))
        reader.setFormat("png");
    QImage image = reader.read();
    TdmData::Proporcional(image, 450, 440);
    return image;
}

bool TdmdataPermisos::moduloEntradasInventarios()
{
    const auto &open = qv::coreSeams().openInventoryEntry;
    // False also when the program has set no hook for the editor.
    return open && open();
}
