#pragma once
// TdmData, the main data module.
//
// It owns the two connections of a run: `dbLocal`, the terminal's embedded
// database (SQLite, opened when the module is created) and `dbQXV2`, the shared
// main database (Firebird, connected per data source at login). Every write that
// touches several rows goes through one of its script runners as a list of
// statements with bound values. The script runner's transaction is guarded by one
// recursive lock: a document save, a script run and the cloud thread's writes
// never interleave, and no run rolls back another caller's open work.
//
// Paths are the program folder (the executable's folder, or QVDESK_HOME) plus the
// fixed layout under binPTV/. One instance, reached through `dmData`.

#include "core/money/Currency.h"
#include "core/db/MemoryTable.h"
#include "core/db/Query.h"
#include "core/session/Credentials.h"
#include "report_pipeline.h"

#include <QMutex>
#include <QSet>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemModel;
class QDate;
class QDateTime;
class QTime;
class QImage;
class QSqlTableModel;
namespace QvReport { class Pipeline; class Report; }
namespace qv { struct PrintTarget; }

class TdmData : public QObject {
    Q_OBJECT
public:
    explicit TdmData(QObject *parent = nullptr);
    ~TdmData() override;

    // Connection names: every embedded-database user names "localdata".
    static constexpr const char *MainConnection = "dbQXV2";
    static constexpr const char *LocalConnection = "localdata";

    QSqlDatabase dbQXV2() const;
    QSqlDatabase dbLocal() const;
    // A new query on either connection; callers set their own SQL on every use.
    QSqlQuery mainQuery() const { return QSqlQuery(dbQXV2()); }
    QSqlQuery localQuery() const { return QSqlQuery(dbLocal()); }

    // The program folder with a trailing separator.
    static QString programFolder();

    // ---- Start-up, paths and connections (core/modules/dm_data.cpp) -----------------------------
    void DataModuleCreate();
    void load_pathsistema();
    // Opens the embedded database; false after its message when the file is
    // missing. A file that is there but does not open throws qv::DbError.
    bool conectar_BD_local();
    // False after its message when the row is missing, the database does not
    // connect or its settings cannot be read.
    bool conectar_BD(int nIDL);
    // Whether the embedded database opened; when not, why (empty: file missing).
    bool localDatabaseOpen() const;
    QString localDatabaseError() const { return m_localError; }
    // The database string of a data-source row: host ":" path "/" name, or the
    // bare path for the embedded engine (blank host). A path ending in "/" or
    // "\" gives the same string as one without; a folder written with
    // backslashes is completed with one.
    static QString databaseString(const QString &host, const QString &path, const QString &name);
    QString GetPCName() const;
    static bool IsDirectoryWriteable(const QString &AName);
    // Tables opened when a data source connects (shared datasets).
    static const QStringList &sharedTableNames();
    QSqlTableModel *sharedTable(const QString &name);
    // Shared queries, positioned before their first row; a database error throws qv::DbError.
    // Count (`total`) of active, non-virtual products with a minimum above 0 whose
    // stock is below it or at or below 0.
    QSqlQuery sqlStockMon();
    // Client data for documents: Rfc, Nombre, Calle, No_exterior, No_interior,
    // Colonia, Municipio, Estado, Pais, Code_postal, clv_regimen, desc_,
    // id_usocfdi, id_retisr.
    QSqlQuery sqlDataCliente(int id);
    // Mail account row 1 of config_databills with `vencido` 1 when its token has
    // expired (0 while TIME_END_TOKEN is null).
    QSqlQuery sqlDataEmail();
    // A second connection to the same main database for another thread.
    QSqlDatabase openThreadConnection(const QString &connectionName) const;
    // The attachments those connections made (open or since closed), for the
    // count of other tills to leave out.
    QList<qint64> ownThreadAttachments() const;

    QString FLogo;
    QString FRutaKeyBoard;
    QString PATH_APPLICATION;
    QString PATH_SSL;
    QString PATH_SUMATRAPDF;
    QString PATH_TMP;
    QString PATH_DB_LOCAL;
    QString PATH_DB_MAIN;
    int FNO_DIGITS = -2;
    int FIDProd = 0;
    int FIDLocal = 0;
    int FID_BD = 1;
    QString FStrOrigenData;
    int FKey = 0;
    bool FShowSQLEditor = false;
    bool FBElectronicBills = false;
    QString FBillUser;
    QString FBillPw;
    QString FBillUrl;

    // ---- Script runner, generators and scratch queries (core/modules/dm_data.cpp) ---------------
    // Runs the list in one transaction; false (and nothing kept but what a
    // "COMMIT WORK" made permanent) when any statement fails. The failure goes to
    // the text log; telling the user is the caller's.
    bool executeScript(const qv::SqlScript &strList);
    // Runs the list on the embedded database in one transaction; an empty list is true.
    bool executeScriptLocal(const qv::SqlScript &strList);
    // The generator's current value, -1 when no row; a database error throws qv::DbError.
    qint64 GetLastGenValue(const QString &strGen);
    // Advances the generator by one and returns the new value.
    qint64 IncLastGenValue(const QString &strGen);
    // Runs an INSERT and returns the key column of the new row (INSERT ... RETURNING).
    // Throws qv::DbError on failure. Inside a ScriptTransaction it joins that transaction.
    QVariant insertReturning(const QString &insertSql, const QVariantList &values, const QString &keyColumn);
    void ClearTempParts();
    void CreateCache(QSqlQuery &dsData);
    qv::MemoryTable *mtblCache() { return &m_cache; }
    // The last error of the script runner, for the caller's message or log.
    QString lastScriptError() const { return m_lastScriptError; }

    // Taken by ScriptTransaction; public so a background writer can hold it around a batch.
    QRecursiveMutex &scriptLock() { return m_scriptLock; }

    // ---- Utilities (core/modules/dm_data_utils.cpp) ---------------------------------------------
    // Appends a dated line to LogEntradas.txt of the program folder; needs no open database.
    static void Bitacora(const QString &strCadena);
    static double FnRound(double AValue, int ADigit);
    static QString reemplazarTexto(const QString &cadena, const QString &textoAReemplazar, const QString &textoNuevo);
    static QString clear_espacios(const QString &strCadena);
    // Asks for a file and writes the model as .xlsx; messages as the list export shows them.
    void Export_gird(const QAbstractItemModel *Vista, QWidget *parent = nullptr);
    QString RedimensionarYGuardarImagen(const QImage &ImagenOriginal, int AnchoDestino, int AltoDestino);
    static void Proporcional(QImage &Imagen, int Ancho, int Alto);
    static void LoadBitmapFromBlob(QImage &Bitmap, const QVariant &Blob);
    // Rounds money to the program-wide rounding digit, halves to even.
    qv::Currency roundMoney(qv::Currency value) const { return value.roundTo(FNO_DIGITS); }

    // ---- Session and privileges (core/session/dm_data_session.cpp) ------------------------------
    // The login check: clears the whole session first, then looks the user up by
    // user name and checks the typed password against the stored one
    // (core/session/Credentials.h; an old clear-text password is rehashed).
    // False leaves no user logged (FIdUser and GetLoggedUser 0, no privileges).
    // Several employees with that user name: the first by id whose password
    // matches. A match sets FIDCompany from Default_Company. Shows nothing; a
    // database error throws qv::DbError.
    bool Validate_clave(const QString &nClave, const QString &nUser);
    // No user logged: no id, rights, name, point-of-sale mark or shift.
    void clearSession();
    // The one credential check: employees (of that user name, when given) whose
    // password is nClave, in id order; rows still in clear text are rehashed.
    // The session is not touched. Throws qv::DbError.
    QList<qv::session::Credential> checkCredentials(const QString &nClave, const std::optional<QString> &nUser);
    // The employee id whose user name and password match, 0 when none.
    int employeeForCredentials(const QString &nUser, const QString &nClave);
    using EmployeeMatch = qv::session::Credential;
    QList<EmployeeMatch> employeesWithPassword(const QString &nClave);
    void SetLoginData(int nUID, int nUPerms);
    int GetLoggedUser() const { return FUID; }
    int GetCurrentPrivileges() const { return FUPerms; }
    bool VerifyAccess(int nLevel) const;
    // Finds the user's open shift (true) or opens one (false), as one step
    // (core/session/Shift.h). When the new
    // shift cannot be written it shows "No se pudo abrir el turno del usuario."
    // and clears the session: the login is refused (FIdUser and FIDTurno 0).
    bool validate_turno();
    QString username(int nID);

    int FIdUser = 0;
    QString FStrUser;
    bool FBPTV = false;
    int FIDTurno = 0;

    // Per-user switches of the logged user (CAT_EMPLOYEES row FIdUser); NULL reads as 0.
    bool user_descuentos();
    bool user_cancelar();
    bool user_bills();
    bool entradasmanuales();
    bool view_fondocaja_ptv();
    bool verificate_EditQty();
    bool change_user_close_ptv();
    bool verificate_showpendientesUser();
    bool b_showmotivo_del_prodtmp();
    bool Habilitar_eliminarcuenta();
    bool Activar_formatos();
    bool Activar_importador();
    // Inverted: true when B_NOT_VIEW_COSTO is 0 or NULL.
    bool ver_precio_costo();

    // ---- Settings (core/settings/dm_data_settings.cpp) ------------------------------------------
    // Terminal settings of local config row FID_BD into AppConfig (Config.h) and
    // the fields below. False, with the values read so far kept and the server
    // settings untouched, when the row is missing or a value cannot be read.
    // Unreadable serial settings take their fallback values and stay true.
    bool LoadTermConfig();
    // Server settings of the first CONFIG row; true. A database error throws qv::DbError.
    bool LoadConfig();
    // Stamping access: FBElectronicBills, FBillUser, FBillPw, FBillUrl from
    // "configdatabill.bill" (scrambled with the installation's access offset).
    // A file that does not unscramble leaves the access off, logged without its content.
    void read_dataBillsconexion();

    int FBServer = 0;
    // Optional modules of the installation, set by the main window from
    // qv::InstallationSettings::modules each time it connects; read everywhere else.
    bool FBRefacionaria = true;
    bool FBApartadointerno = true;
    bool FBCustomBill = true;
    bool FBNubeOrvalisTools = true;
    bool FBAppInventarios = true;
    bool FB_TALO_VEX = true;
    bool FBoutique = true;
    // Grid (paged) mode of the product list, copied from the station at show.
    bool FBModoGrid = false;
    // The temporary key file of the company; blank, as the key stays in memory.
    QString FrutaFilePem;
    QString FSkinName;
    QString FRutaFileKey;
    QString FRutaFileCertificado;
    QString FRutaFolderResponse;
    bool FBSendEmailAuto = false;
    bool FViewDataCosto = false;
    bool FViewAreaVentas = false;
    bool FViewUserentregaOut = false;

    // One-query readers: each asks the database now; true when the value is 1,
    // NULL or a missing row reading as 0. Database errors throw qv::DbError.
    bool bShowOptionsPurificadora();
    bool bShowSubGrupocliente();
    bool calendario_rentasInv();
    bool resumen_simple();
    bool use_cat_prods_clientes();
    bool validate_use_qty_in_codebar();
    bool validate_use_precargado();
    bool validate_if_activate_perc_trj();
    bool bvalidate_generatepdftmp();
    bool ocultar_insumosKIT();
    bool activar_insumosKIT();
    bool activar_presentacionProducto();
    bool areaentrega_conceptosactivado();
    bool estatus_pagadotmp();
    bool b_productos_en0();
    bool b_permitirdescuento_NEG();
    bool b_Formatodistribuidor();
    int noFolioInDescBillGlobal();
    bool ver_pagare();
    bool barcode_automatico();
    bool ver_calendario();
    bool activate_mesas();
    bool descontar_ventas_con_ordenes();
    bool activate_selectchofer();
    bool activate_vendedor();
    bool multi_impuesto_activado();
    bool MarcarRegProcesado();
    bool PrintPedido();
    bool Habilitar_tarifasprestamo();
    bool Habilitar_noSeries();
    bool Habilitar_relationcodebar();
    bool Habilitar_edicionFechaDoc();
    bool guardar_ventarapida_tmp();
    bool preview_print_x_categoria();
    bool print_prod_x_categoria();
    bool not_use_codeprov();
    bool not_use_code();
    bool Habilitar_preciocompartivo();
    bool count_inactive();
    int verificate_existeonlinepedidos();
    bool b_cliente_distribuidor(int nIDC);
    bool validateProductosRenta();
    bool openWindowdefault();
    bool view_notif_pedientes();
    // B_VIRTUALKEY of the station row, and the keyboard program must exist.
    bool virtual_key_active();

    // ---- Company, counters and folios (core/session/dm_data_company.cpp) ------------------------
    // The company row in use; set from Default_Company at login.
    int FIDCompany = 1;
    // Id of the first CAT_COMPANY row, 0 when there is none.
    int Default_Company();
    // A save reads a kind's folio while holding the folio lock
    // (TdmDatalocal::bloquearRegFolios) and advances its counter inside the
    // document's own transaction with qv::folio::counterAdvance.
    // id_return of the company row, 0 when there is none.
    int Get_idReturn(int nId);
    // Company data for printed headers and electronic documents (rfc, NAME, CALLE,
    // no_ext, no_int, colonia, cp, regimen, clave_regimen, PAIS, ESTADO,
    // MUNICIPIO, serie, ALIAS_COMERCIAL), positioned before its row. The key
    // password is left out: only the code that opens the key reads it.
    // Throws qv::DbError when it cannot run.
    QSqlQuery sqlDataEmpresa(int id);

    // ---- Stock checks and product look-ups (dm_data_products.cpp, sales/workingcopy/dm_data_workingcopy.cpp)
    // Stock held by open parked records (kind other than 4) is the sum of their
    // lines of a product plus their kit rows of it times the line's quantity;
    // net stock (`qty_real`) is inv_qty minus that, used while the restaurant
    // tables module is on. Checks read the database at the moment they are asked.
    struct TProductInfoBlock {
        int nID = 0;
        int nIDprd = 0;   // unit id
        int nIDclass = 0;
        int nModelo = 0;  // not filled
        QString strName;
        double nMin = 0;
        double nMax = 0;
        double nQty = 0;
        QString strCode;
        QString strBarcode;
        bool bIsVirtual = false;
        bool bIsKit = false;
        bool bIsWeighted = false;
        qv::Currency curPrice; // price_cost
        bool bPriceVolatile = false;
        bool bDescVolatile = false;
        double dComPerc = 0;   // com_perc / 100
        int nTaxID = 0;
    };
    // The working copy's current line (parts.seq), where the routines that walk or add lines leave it.
    int FSeqParts = 0;
    // Stock may go below zero: the screens copy b_permitirdescuento_NEG into it.
    bool FBDescCNEG = false;

    // False without a message for lack of stock; a missing product is reported.
    bool validateExistencia(int nTipoDoc, int nIdProd, double nQty, int nIDLote);
    bool validateExistenciaTallas(int nIdTalla, double nQty, int nTipoDoc);
    bool IsKitAvailable(int nKID, double nQty);
    bool LocateProduct(int APID, TProductInfoBlock &ApibData);
    // Product id of a code (TypeSearch 0: barcode, trimmed, any case; else the id
    // as text) among sellable products; 0 unless exactly one matches.
    int function_id_producto(const QString &strCodeBar, int TypeSearch);
    bool Locate_prods(int nIdp);
    bool validate_prod_pendientes_prov(int idProducto, int idProveedor, double nQty);
    double prod_pendientes_for_id(int idProducto);
    // (Re)opens the main window's product list; typed texts are bound values.
    void load_viewproductos(bool bActivos, int idProv, int idCat, const QString &strdesc, const QString &strNotas,
                            bool bFiltro, const QString &strCode, const QString &strCodebar, bool bPanel);
    qv::MemoryTable sqlProdView;
    bool sqlProdViewActive = false;
    int sqlProdViewRow = -1; // row of FIDProd after opening, -1 when not listed
    // Replaces the working copy (lines, components, tax rows) by the lines of
    // document nId, numbering their ids from 1.
    void Load_parts(int nId);
    int CopyKitPartsToLocal(int AID);
    int CopyPricesToLocal(int AID);
    double factor_unidad(int nID);
    int getIdTax(int nIDP);
    double GetTaxPerc(int nTaxID);
    QString Str_Marca(int nId);
    QString Get_Unit(int nId);
    qv::Currency suma_impuestos(int nIDParts);
    void selectEstados(int nID);
    void selectMunicipios(int nID);
    void selectLocalidad(int nID);
    void select_modelos(int nID);
    int select_vehiculos(int nID);
    qv::MemoryTable sqlEdosearch;
    qv::MemoryTable sqlCitysearch;
    qv::MemoryTable sqlLocsearch;
    qv::MemoryTable sqlModelobyid;
    qv::MemoryTable sqlXIDVehiculos;
    // CAT_TAXES row of a tax key and rate (a negative rate: the exempt factor); 0 when none.
    int id_impuesto_clave(const QString &clave, qv::Currency rate);
    // Text of the calculated `type_` of products and services: typeprod 0 or 1, else empty.
    static QString typeProdText(const QVariant &typeprod);

    // ---- Prices, payments and clients (core/modules/dm_data_prices.cpp) -------------------------
    // The time modifier of a product's price list in force at the server's time
    // and weekday: the first row covering the time decides; 0 when none applies.
    qv::Currency selectAmountIncremento(int nIDP, int nIDDP);
    qv::Currency selectAmountIncremento(int nIDP, int nIDDP, const QDateTime &serverNow);
    qv::Currency noPreciounicoproducto(int nIDP);
    qv::Currency noPreciounicoproducto(int nIDP, const QDateTime &serverNow);
    int noPreciosporproducto(int nIDP);
    qv::Currency noPreciocomparativoproducto(int nIDP);
    // Stores the supplier's price lists edited in the embedded PRICE_FORPROVEEDOR
    // in one transaction; false (nothing stored) when it fails.
    bool save_precios_x_proveedor(int nIDP);
    bool validate_priceasignadoProv(int nIDProv);
    // The new payment's id, taken from the insert; 0 when nothing was stored.
    int insertPayment(int nID, qv::Currency cTotal, qv::Currency cTax, qv::Currency cSubTotal, int idPmtMtd,
                      qv::Currency cRecibido, qv::Currency cCambio, bool bFacturado, int nTipoPago, int nIDBill,
                      int nIDComplemento, const QString &strUUID, const QDate &dtPago, const QTime &tmTime,
                      qv::Currency saldoAnterior, qv::Currency saldoInsoluto, const QString &strCuenta, int nLetra,
                      const QString &strCliente);
    bool delete_dataespera(int nID);
    qv::Currency limite_creditocliente(int nID);
    qv::Currency adeudos_cliente(int nID);
    bool validateUseCliente(int idClient);
    void updateDefaultcliente(int nID);
    // The employee standing for an online user, created on first sight with no
    // rights and no usable password; 0 when it could not be created.
    int id_clienteonline(const QString &strName, int nIDOnline);

    // ---- Template printing and cash drawer (core/print/dm_data_print.cpp) -----------------------
    // Templates are found by internal number; the terminal's own copy wins over
    // REPORTS (see TemplatePrint.h). A number found nowhere prints nothing and
    // says "No se encontró el formato de impresión.". Main thread only; one
    // print at a time, as ppReport and ReportLocal are shared.

    // Prints a sales document with template nIDReport on the printer and
    // preview of its number. With bOtherprint a ticket (1002, 1034) goes once
    // more to every extra printer (config_otherprint, or the printer picker
    // after a preview). bMultiprint keeps one copy: templates carry no copy
    // count of their own, so every print is one copy.
    void printDocument(int nID, int nIDReport, bool bOtherprint = false, bool bMultiprint = false);
    // Writes the document as PATH_TMP + strNameFile + ".pdf" from the REPORTS
    // template; the path written, empty when nothing was written.
    QString printToFileSend(int nID, int nIDReport, const QString &strNameFile);
    // Labels from the pipelines the caller added to ppReport() beforehand, on
    // the label printer; a failed print is ignored.
    void printer_codigosBarra(int nIDReporte);
    // Preview of the expense receipt (1043), the promissory note (1032) and
    // the inventory output (the template named "Salida").
    void printer_egreso(int nIDDoc);
    void printer_pagare(int nIDDoc);
    void imprimir_salida(int nPID);
    // Sends the drawer's opening codes (config_hardware row n_tipo 1 in use) to
    // the queue as one raw job. False when no drawer is in use or the queue
    // refused the job; throws qv::PrintError when a code is not a byte or the
    // queue does not exist ("No se pudo abrir la impresora.").
    bool AbrirCajon(const QString &strImpresora);

    // The main report object; the output of the last print.
    QvReport::Report &ppReport();
    // The report object of the terminal's own copies of templates.
    QvReport::Report &terminalReport();

    struct TemplateSource {
        bool found = false;
        bool terminalCopy = false; // from tbl_report (type_print 1), not REPORTS
        QString name;
        QByteArray xml;
    };
    // The template of a number: the terminal's copy when consultTerminal and
    // its row has type_print 1, else the REPORTS row of that ID_INTERNAL.
    TemplateSource findTemplate(int nIDReport, bool consultTerminal = true);
    // The REPORTS template of that NAME.
    TemplateSource findTemplateByName(const QString &name);
    // Loads a template into a report, clearing its pipelines and band
    // switches. False after telling the user when it is missing or unreadable.
    bool loadTemplate(QvReport::Report &report, const TemplateSource &source);

    // One print of a template, the path every template print takes: the
    // template of a number (or of a REPORTS name), loaded into the report
    // object of its source, then the company row unless left out, then the
    // caller's data.
    struct TemplateJob {
        int nIDReport = 0;
        bool consultTerminal = true;
        QString byName; // a REPORTS name instead of the number
        bool withCompany = true;
        std::vector<QvReport::Pipeline> data;
    };
    // The loaded report, nullptr after telling the user that the template is missing.
    QvReport::Report *prepareTemplate(const TemplateJob &job, TemplateSource *source = nullptr);
    // Prints a prepared report on its target. A failure is written to the log
    // and, with `tell`, shown as "No se pudo imprimir en : " and the queue.
    bool printOnTarget(const QvReport::Report &report, const qv::PrintTarget &target, bool tell);

    // Prints on a queue (empty: the default one) or shows the preview, from
    // which the user may print; false with the reason when the print failed.
    bool printReportTo(const QvReport::Report &report, const QString &printer, bool preview, int copies = 1,
                       QString *error = nullptr);
    // The queue an empty printer name stands for.
    static QString printerOrDefault(const QString &printer);
    // Names of the active extra ticket printers, in table order.
    QStringList activeExtraPrinters();
    // The data sets the templates read, as their pipelines: DataEmpresa (the
    // company of sqlDataEmpresa, without its key password),
    // Docs, DocsItems (one row per kit part when withKitParts), Formapago,
    // DocPropina, DocsMecanicos, DocsVehiculos, ReciboEgreso, Out, OutItems,
    // and ReportLocal (the terminal's tbl_report row of a number). A database
    // error throws qv::DbError.
    QvReport::Pipeline dataEmpresaPipeline(int nIDCompany);
    QvReport::Pipeline sqlDocs(int nID);
    QvReport::Pipeline sqlDocsitems(int nID, bool withKitParts);
    QvReport::Pipeline qryFormapago(int nID);
    QvReport::Pipeline sqlDocPropina(int nID);
    QvReport::Pipeline sqlDocsMecanicos(int nID);
    QvReport::Pipeline sqlDocsVehiculos(int nID);
    QvReport::Pipeline sqlReciboEgreso(int nIDDoc);
    QvReport::Pipeline qryOut(int pid);
    QvReport::Pipeline qryOutItems(int pid);
    QvReport::Pipeline reportLocalRow(int nIDReport);

    // ---- Cash cut (cashier/cashcut/dm_data_cashcut.cpp) -----------------------------------------
    // Start and end are bound: dates, or time stamps with the hour filter
    // (core/modules/CashCutFilter.h). A user id of 0 is every user; the client
    // filter kinds are those of the cut's dialog. Each run rebuilds its datasets;
    // a database error throws qv::DbError and leaves them half filled.

    // memResumen ("Resumen"), one row per tender: id_tipo, forma_pago, fondo_caja,
    // salida_caja, suma, abono, propinas, cancelar, resta, devolucion, resultado,
    // r_ingreso (amounts as four-decimal texts); and the ten cash-cut datasets of
    // TdmdataPermisos.
    void load_resumen(const QDateTime &dtStart, const QDateTime &dtEnd, int nIDUser, bool bTime, int nFiltroCliente,
                      const QString &strClientes);
    // sqlEgresos, one row per expense line; 0 for the supplier or the class is
    // no filter. Without privilege 24 only the logged user's; with it the user
    // passed when bUserChosen, else every user.
    void select_egresos(int nIDProv, int nIDClass, const QDateTime &dtStart, const QDateTime &dtEnd, int nIDUser,
                        bool bUserChosen, bool bTime);
    // TdmDatalocal::sqlDevolucion, one row per line of every return with its
    // balance; bUserChosen is not used.
    void select_devoluciones(const QDateTime &dtStart, const QDateTime &dtEnd, int nIDUser, bool bUserChosen, bool bTime,
                             int nFiltroCliente, const QString &strClientes);
    qv::MemoryTable memResumen;
    QvReport::Pipeline sqlCuts{QStringLiteral("Cortecaja")};
    QvReport::Pipeline sqlEgresos{QStringLiteral("Egresos")};
    QvReport::Pipeline sqlPropinas{QStringLiteral("RepPropina")};

private:
    bool userSwitch(const char *column);
    int FUID = 0;
    int FUPerms = 0;

    int readMainInt(const QString &sql, const QVariantList &values = {});
    int readLocalInt(const QString &sql, const QVariantList &values = {});

    struct PrintState;
    std::shared_ptr<PrintState> m_print;

    friend class ScriptTransaction;
    // GEN_ID(strGen, step) of a checked generator name; -1 when no row.
    qint64 generatorValue(const QString &strGen, int step);

    struct ConnectionParams {
        QString host, database, user, password;
    };
    QString m_localError;
    mutable QMutex m_paramsLock;
    ConnectionParams m_mainParams;
    mutable QSet<qint64> m_ownAttachments;
    QString m_openMark; // the embedded main database this module marked open (DbValidation.h)
    void closeMark();
    QRecursiveMutex m_scriptLock;
    int m_scriptDepth = 0; // open ScriptTransactions on this thread
    QString m_lastScriptError;
    qv::MemoryTable m_cache;
    std::map<QString, std::unique_ptr<QSqlTableModel>> m_sharedTables;
};

// One multi-statement save on the main database: takes the script lock, starts
// the transaction and rolls it back unless commit() is reached. Not copyable.
class ScriptTransaction {
public:
    explicit ScriptTransaction(TdmData &dm);
    ~ScriptTransaction();
    ScriptTransaction(const ScriptTransaction &) = delete;
    ScriptTransaction &operator=(const ScriptTransaction &) = delete;

    bool active() const { return m_active; }
    // Runs one statement; on failure records the error and returns false (the
    // transaction is then only good for rollback).
    bool exec(const qv::SqlStatement &st);
    bool exec(const qv::SqlScript &script);
    // An INSERT whose new key is returned; throws qv::DbError on failure.
    QVariant insertReturning(const QString &insertSql, const QVariantList &values, const QString &keyColumn);
    bool commit();
    void rollback();
    QString error() const { return m_error; }

private:
    TdmData &m_dm;
    QSqlDatabase m_db;
    bool m_active = false;
    QString m_error;
};

extern TdmData *dmData;
