/*
 * Loads configuration into TdmData and answers single questions about it. LoadTermConfig takes
 * this station's row from the local database, LoadConfig takes the business-wide switches from the
 * main one, and both leave their results in AppConfig and in members that stay as they are until
 * the next load. The small readers below them query the database at each call instead, through
 * readMainInt or readLocalInt. Billing access comes from a file in the program folder.
 */
#include "core/modules/dm_data.h"

#include "core/session/Config.h"
#include "core/secrets/ConnectionFileCipher.h"
#include "core/db/DbValues.h"
#include "core/secrets/InstallationSettings.h"
#include "core/secrets/SealedSecret.h"
#include "core/db/Query.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A value that must be a whole number; NULL and blank read as 0.
struct Unreadable {};

// " 3 " gives 3, while "3.5" or "abc" throws Unreadable, which LoadTermConfig turns into a failed
// load.
int wholeNumber(const QVariant &v)
{
    if (v.isNull())
        return 0;
    const QString text = qv::dbText(v).trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        throw Unreadable{};
    return n;
}

// Stricter than wholeNumber: a blank text fails here instead of counting as 0. *out is written
// even on failure, so callers must look at the result first.
bool strictNumber(const QString &text, int *out)
{
    bool ok = false;
    *out = text.trimmed().toInt(&ok);
    return ok;
}

QVariant column(const QSqlRecord &rec, const char *name)
{
    const int i = rec.indexOf(QLatin1String(name));
    // QSqlRecord::value would return an invalid QVariant for an unknown name, and wholeNumber
    // would read that as 0. Throwing keeps a missing column apart from a NULL one. The name lookup
    // ignores case.
    if (i < 0)
        throw Unreadable{};
    return rec.value(i);
}

} // namespace

// Fails when the station has no row or when a required column is missing or not a whole number.
// Bad serial port values do not fail the load; they are replaced by defaults. The key and the
// keyboard path are set before the query, so they change even when the result is false.
bool TdmData::LoadTermConfig()
{
    const qv::InstallationSettings install = qv::InstallationSettings::load();
    FKey = install.mailCredentialOffset;
    const QString keyboard = install.keyboardPath();
    // An empty path stands for a keyboard program that is not installed.
    FRutaKeyBoard = QFileInfo::exists(keyboard) ? keyboard : QString();

    QSqlQuery q(dbLocal());
    q.prepare(QStringLiteral("select * from config where id = ?"));
    q.addBindValue(FID_BD);
    // Another station's row would print on its printers: a missing row is a failure.
    if (!q.exec() || !q.next())
        return false;
    const QSqlRecord rec = q.record();
    TComCfg &scale = AppConfig.FScale;
    // Fields are assigned one by one, so when a column throws, those above it already hold the new
    // values and those below keep the old ones.
    try {
        FBServer = wholeNumber(column(rec, "b_server"));
        FRutaFileKey = qv::dbText(column(rec, "ruta_key"));
        FRutaFileCertificado = qv::dbText(column(rec, "ruta_cer"));
        FRutaFolderResponse = qv::dbText(column(rec, "ruta_response"));
        AppConfig.FBPrnBill = wholeNumber(column(rec, "preview_report"));
        AppConfig.FBPrnTickets = wholeNumber(column(rec, "preview_ticket"));
        AppConfig.FBPrnMarbs = wholeNumber(column(rec, "preview_marbs"));
        AppConfig.FPrnBill = qv::dbText(column(rec, "printer_non_tickets"));
        AppConfig.FPrnTickets = qv::dbText(column(rec, "printer_tickets"));
        AppConfig.FPrnMarbs = qv::dbText(column(rec, "printer_marbs"));
        AppConfig.FTermID = wholeNumber(column(rec, "id_terminal"));
        scale.bEnabled = wholeNumber(column(rec, "phw_scale_use")) == 1;
        scale.bEnableddisplay = wholeNumber(column(rec, "phw_display_use")) == 1;
    } catch (const Unreadable &) {
        return false;
    }

    // Does not go through column(), so a missing column does not throw here.
    const auto text = [&](const char *name) { return qv::dbText(rec.value(QLatin1String(name))); };
    int port = 0, speed = 0, dbits = 0, sbits = 0;
    int dport = 0, dspeed = 0, ddbits = 0, dsbits = 0;
    // mid(3) drops the three-letter prefix of the port name: "COM12" becomes 12, while a bare "3"
    // becomes empty and fails. The numbers go into locals first, so scale and display change
    // together or not at all. One blank display speed is enough to send both to the defaults.
    const bool ok = strictNumber(text("phw_scale_comport").mid(3), &port) && strictNumber(text("phw_scale_speed"), &speed) &&
                    strictNumber(text("phw_scale_databits"), &dbits) && strictNumber(text("phw_scale_stopbits"), &sbits) &&
                    strictNumber(text("phw_display_comport").mid(3), &dport) &&
                    strictNumber(text("phw_display_speed"), &dspeed) &&
                    strictNumber(text("phw_display_databits"), &ddbits) &&
                    strictNumber(text("phw_display_stopbits"), &dsbits);
    if (ok) {
        scale.nCom = port;
        scale.nSpeed = speed;
        scale.nDBits = dbits;
        scale.nSBits = sbits;
        // Parity is stored as a word and takes no part in the check above; the current value is
        // handed along with it.
        scale.nParity = Config::parityFromWord(text("phw_scale_parity"), scale.nParity);
        scale.nComdisplay = dport;
        scale.nSpeeddisplay = dspeed;
        scale.nDBitsdisplay = ddbits;
        scale.nSBitsdisplay = dsbits;
        scale.nParitydisplay = Config::parityFromWord(text("phw_display_parity"), scale.nParitydisplay);
    } else {
        // The defaults differ: the scale gets 7 data bits and the display 8, both on port 1 at
        // 9600 with one stop bit.
        scale.nCom = 1;
        scale.nSpeed = 9600;
        scale.nDBits = 7;
        scale.nSBits = 1;
        scale.nParity = 4;
        scale.nComdisplay = 1;
        scale.nSpeeddisplay = 9600;
        scale.nDBitsdisplay = 8;
        scale.nSBitsdisplay = 1;
        scale.nParitydisplay = 0;
    }
    return true;
}

// A failed query throws DbError rather than returning false; the only return value is true. The
// values are a snapshot, so a change in the table shows here after the next call.
bool TdmData::LoadConfig()
{
    QSqlQuery q(dbQXV2());
    // Qt needs this set before the query runs. One row is read once, so no result cache is needed.
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select first 1 * from config")))
        throw qv::DbError(q.lastError().text().toStdString());
    // Must come before record(), which holds field values only while the query stands on a row.
    const bool found = q.next();
    const QSqlRecord rec = q.record();
    // No row reads every switch as 0.
    const auto num = [&](const char *name) { return found ? rec.value(QLatin1String(name)).toInt() : 0; };
    // Switches kept as int hold the stored number, while those compared with 1 become bool: a
    // stored 2 stays 2 here but makes FBISR false.
    AppConfig.FTaxIncluded = num("TAX_INCLUDED");
    AppConfig.FTaxIncludedCosto = num("TAX_INCLUDED_COMPRA");
    AppConfig.FUsePriceProv = num("USE_PRICES_FOR_PROVEEDOR");
    AppConfig.FBISR = num("USE_RET_ISR") == 1;
    AppConfig.FBRETIVA = num("USE_RET_IVA") == 1;
    AppConfig.FUseCat_Categoria = num("USE_CAT_CATEGORIA");
    AppConfig.FUseCat_Marcas = num("USE_CAT_MARCAS");
    AppConfig.FUseCat_Grupo1 = num("USE_CAT_GRUPO1");
    AppConfig.FUseCat_Grupo2 = num("USE_CAT_GRUPO2");
    AppConfig.FPercTGInclude = num("PERCENT_G_WITHTAX");
    FBSendEmailAuto = num("B_SENDBILL_AUTO") == 1;
    FViewDataCosto = num("B_SHOWDATACOSTO") == 1;
    FViewAreaVentas = num("B_SHOWAREAVENTAS") == 1;
    FViewUserentregaOut = num("B_USER_SEND_OUT") == 1;
    return true;
}

// Electronic billing ends up on only when the access file exists, opens and decodes. A missing
// file is a normal state and is not logged; a file that is there but cannot be used is.
void TdmData::read_dataBillsconexion()
{
    const QString file = programFolder() + QStringLiteral("configdatabill.bill");
    // Cleared first, so that no failure path leaves the access data of an earlier call in place.
    FBillUser.clear();
    FBillPw.clear();
    FBillUrl.clear();
    FBElectronicBills = QFileInfo::exists(file);
    if (!FBElectronicBills)
        return;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        FBElectronicBills = false;
        Bitacora(QStringLiteral("No se pudo leer el acceso de timbrado."));
        return;
    }
    // The log lines here are fixed texts and carry nothing of the file's contents.
    const auto plain = qv::readBillAccessText(in.readAll());
    if (!plain) {
        FBElectronicBills = false;
        Bitacora(QStringLiteral("El acceso de timbrado no tiene un formato válido."));
        return;
    }
    // The order is user, password, address, split at each bar. value() gives an empty string for a
    // part that is absent, so "a|b" leaves the address empty instead of reading past the list.
    const QStringList f = plain->split(QLatin1Char('|'));
    FBillUser = f.value(0);
    FBillPw = f.value(1);
    FBillUrl = f.value(2);
}

// For the main database shared by the business; readLocalInt does the same on the terminal's own.
// Neither catches DbError, so a failed read reaches whoever asked.
int TdmData::readMainInt(const QString &sql, const QVariantList &values)
{
    return qv::scalarInt(dbQXV2(), sql, values);
}

int TdmData::readLocalInt(const QString &sql, const QVariantList &values)
{
    return qv::scalarInt(dbLocal(), sql, values);
}

namespace {
// A column name cannot be bound as a parameter, so it is placed in the text; pass only literals
// from the code. coalesce makes a switch that was never set read as 0.
QString configRow1(const char *column)
{
    return QStringLiteral("select coalesce(%1, 0) from config where id = 1").arg(QLatin1String(column));
}
// Takes whichever row comes first, without asking for id 1. "select first 1" is Firebird syntax,
// so this text belongs with readMainInt.
QString configFirstRow(const char *column)
{
    return QStringLiteral("select first 1 coalesce(%1, 0) from config").arg(QLatin1String(column));
}
} // namespace

// Each of these readers runs a query per call, so a changed switch is seen at once, but calling
// one inside a loop costs a round trip each time. Only a stored 1 counts as on.
bool TdmData::bShowOptionsPurificadora() { return readMainInt(configRow1("B_VENTA_AGUA_GARRAFONES")) == 1; }
bool TdmData::bShowSubGrupocliente() { return readMainInt(configRow1("B_SUBGRUPO_CLIENTE")) == 1; }
bool TdmData::calendario_rentasInv() { return readMainInt(configRow1("B_CALENDARIO_RENTA")) == 1; }
bool TdmData::resumen_simple() { return readMainInt(configRow1("B_SIMPLE_R_VENTAS")) == 1; }
bool TdmData::use_cat_prods_clientes() { return readMainInt(configRow1("B_CATS_PRODS_CLIENTE")) == 1; }
bool TdmData::validate_use_qty_in_codebar() { return readMainInt(configRow1("B_QTY_CODE_BAR")) == 1; }
bool TdmData::validate_use_precargado() { return readMainInt(configRow1("USE_CAT_PROD_PRECARGADOS")) == 1; }
bool TdmData::validate_if_activate_perc_trj() { return readMainInt(configRow1("B_PERC_COMISION_PAGOTRJ")) == 1; }
bool TdmData::bvalidate_generatepdftmp() { return readMainInt(configRow1("B_SAVEPDFTEMP")) == 1; }
bool TdmData::ocultar_insumosKIT() { return readMainInt(configRow1("B_OCULTARINSUMOS")) == 1; }
bool TdmData::activar_insumosKIT() { return readMainInt(configRow1("B_INSUMOS_KIT")) == 1; }
bool TdmData::activar_presentacionProducto() { return readMainInt(configRow1("B_PRESENTACION")) == 1; }
bool TdmData::areaentrega_conceptosactivado() { return readMainInt(configRow1("B_AREA_ENTREGA")) == 1; }
bool TdmData::estatus_pagadotmp() { return readMainInt(configRow1("B_USE_TEMPORALES_PAGADOS")) == 1; }
bool TdmData::b_productos_en0() { return readMainInt(configRow1("B_PROD_PRICE_0")) == 1; }
bool TdmData::b_permitirdescuento_NEG() { return readMainInt(configRow1("B_DESSC_NEG")) == 1; }
bool TdmData::b_Formatodistribuidor() { return readMainInt(configRow1("B_FORMATO_DISTRI")) == 1; }
// Hands back the stored number itself, so callers can tell values other than 0 and 1 apart.
int TdmData::noFolioInDescBillGlobal() { return readMainInt(configRow1("B_BILLGLOB_NO_TICKET")); }
bool TdmData::ver_pagare() { return readMainInt(configRow1("B_PRINTPAGARE")) == 1; }
bool TdmData::barcode_automatico() { return readMainInt(configRow1("B_BARCODEAUTOMATICO")) == 1; }
bool TdmData::ver_calendario() { return readMainInt(configRow1("B_SHOWCALENDAR_P")) == 1; }
bool TdmData::activate_mesas() { return readMainInt(configRow1("B_MESAS")) == 1; }
bool TdmData::descontar_ventas_con_ordenes() { return readMainInt(configRow1("B_DISC_IN_ORDEN")) == 1; }
bool TdmData::activate_selectchofer() { return readMainInt(configRow1("B_SELECT_CHOFER")) == 1; }
bool TdmData::activate_vendedor() { return readMainInt(configRow1("B_VENDEDOR")) == 1; }
bool TdmData::multi_impuesto_activado() { return readMainInt(configRow1("B_MUTIIMPUESTOS")) == 1; }
// From here to not_use_code the switch comes from the first row of config rather than from the row
// with id 1.
bool TdmData::MarcarRegProcesado() { return readMainInt(configFirstRow("B_VIEW_NOT_PROCESADOS")) == 1; }
bool TdmData::PrintPedido() { return readMainInt(configFirstRow("B_PRINTPEDIDO")) == 1; }
bool TdmData::Habilitar_tarifasprestamo() { return readMainInt(configFirstRow("B_SERVICIOS_PRESTAMO")) == 1; }
bool TdmData::Habilitar_noSeries() { return readMainInt(configFirstRow("B_USE_NO_SERIES")) == 1; }
bool TdmData::Habilitar_relationcodebar() { return readMainInt(configFirstRow("B_RELATION_PROD_PRD_CODEBAR")) == 1; }
bool TdmData::Habilitar_edicionFechaDoc() { return readMainInt(configFirstRow("B_EDIT_DATEDOC")) == 1; }
bool TdmData::guardar_ventarapida_tmp() { return readMainInt(configFirstRow("B_SAVE_TMP_VENTARAPIDA")) == 1; }
bool TdmData::preview_print_x_categoria() { return readMainInt(configFirstRow("b_preview_print_cate")) == 1; }
bool TdmData::print_prod_x_categoria() { return readMainInt(configFirstRow("b_print_espera_cate")) == 1; }
bool TdmData::not_use_codeprov() { return readMainInt(configFirstRow("NOT_USE_CODE_PROV")) == 1; }
bool TdmData::not_use_code() { return readMainInt(configFirstRow("NOT_USE_CODE")) == 1; }

// True as soon as one price definition is marked as comparative; count(*) gives a row even for an
// empty table.
bool TdmData::Habilitar_preciocompartivo()
{
    return readMainInt(QStringLiteral("select count(*) from price_definitions where b_comparativo = 1")) > 0;
}

// Despite its name it answers yes or no, not how many. Products whose b_activate is NULL are not
// counted, because NULL does not equal 0.
bool TdmData::count_inactive()
{
    return readMainInt(QStringLiteral("select count(*) from products where b_activate = 0")) > 0;
}

// Returns the number of all rows in tbl_espera, with no filter.
int TdmData::verificate_existeonlinepedidos()
{
    return readMainInt(QStringLiteral("select count(*) from tbl_espera"));
}

bool TdmData::b_cliente_distribuidor(int nIDC)
{
    return readMainInt(QStringLiteral("select coalesce(b_distribuidor, 0) from cat_clients where id = ?"), {nIDC}) == 1;
}

// Asks the parts table of the terminal's own database, not the main one.
bool TdmData::validateProductosRenta()
{
    return readLocalInt(QStringLiteral("select count(*) from parts where B_TARIFARENTA = 1")) > 0;
}

// Reads row 1 of the local config, whereas view_notif_pedientes reads the row of this station
// through FID_BD.
bool TdmData::openWindowdefault()
{
    return readLocalInt(QStringLiteral("select coalesce(b_openWinservice, 0) from config where id = 1")) == 1;
}

bool TdmData::view_notif_pedientes()
{
    return readLocalInt(QStringLiteral("select coalesce(view_notif_pedientes, 0) from config where id = ?"), {FID_BD}) == 1;
}

bool TdmData::virtual_key_active()
{
    const QString keyboard = qv::InstallationSettings::load().keyboardPath();
    // The program must exist before the switch matters, so a terminal without it answers false and
    // skips the query. The path is loaded afresh instead of using FRutaKeyBoard.
    if (keyboard.trimmed().isEmpty() || !QFileInfo::exists(keyboard))
        return false;
    return readLocalInt(QStringLiteral("select coalesce(B_VIRTUALKEY, 0) from config where id = ?"), {FID_BD}) == 1;
}
