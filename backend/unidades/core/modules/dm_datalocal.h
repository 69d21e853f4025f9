#pragma once
// TdmDatalocal, the local data module: business services over both databases
// (the sale working copy, parked records, taxes, the audit log, station switches,
// back-office prints). One instance, reached through `dmDatalocal`.

#include "core/money/Currency.h"
#include "core/db/MemoryTable.h"
#include "report_pipeline.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <set>

namespace QvReport { class Pipeline; class Report; }

class QDate;
class QDateTime;

class TdmDatalocal : public QObject {
    Q_OBJECT
public:
    explicit TdmDatalocal(QObject *parent = nullptr);

    // ---- Station switches (core/settings/dm_datalocal_station.cpp, core/modules/dm_datalocal.cpp) ----
    // Start mode of the terminal (config row 1, bModoSoftware); 0 without that row.
    int validate_tiposoftware();
    // Document kinds of the sales document editor (id, name): 0 "Nota",
    // 2 "Pedido", 3 "Cotización", 4 "Facturar Notas", 5 "Apartar Productos".
    struct DocumentKinds : qv::MemoryTable {
        DocumentKinds();
    };
    DocumentKinds memDocs;
    // Readers of one value each, asked now; a missing row or NULL reads as 0. The
    // station row is the local config row TdmData::FID_BD.
    int Size_font_cajero();   // config row 1, NO_LETRAS_M_CAJERO
    int width_panelptv();     // station row, widthPanelPTV
    bool modogrid();          // station row, bmodogrid: pickers fetch rows on demand
    bool validate_respaldo(); // station row, b_respaldar: this station makes backups
    int numberBD();           // number of configured data sources
    bool activate_shownotasqty();     // CONFIG.B_SHOWNOTASQTY
    bool viewDatacostoscompraventa(); // CONFIG.B_SHOWDATACOSTO
    bool viewPreciospanelproductos(); // CAT_EMPLOYEES.B_VIEW_PRECIOS of the logged user
    bool activarBuscadorpordesc();    // CAT_EMPLOYEES.b_search_desc of the logged user
    bool validate_ventaIntraSucursal(int userId); // CAT_EMPLOYEES.B_VENTAINTRA_SUC: sells and queries between branches
    // Attachments to the main database other than this one (MON$ATTACHMENTS),
    // counted in a fresh transaction so the figure is current; -1 when unreadable.
    int count_conexbd_notmi();
    // "0." and as many "0" as |TdmData::FNO_DIGITS|.
    QString mascara_view() const;

    // The on-screen keyboard is the program of the installation setting
    // (InstallationSettings::keyboardPath), recognised among running processes
    // by its file name. OpenKeyVirtual starts it, or shows "El teclado esta
    // minimizado." when it already runs; nothing happens when it is missing.
    void OpenKeyVirtual();
    bool Keyboardrunning();

    // ---- Folio lock (core/session/dm_datalocal_folios.cpp) --------------------------------------
    // Folio lock of company TdmData::FIDCompany for this attachment (FolioLock.h).
    // Call outside any open script transaction: the lock must commit at once.
    // The waits poll every FolioLockPollMs for at most FolioLockMaxWaitMs,
    // holding the script lock only for each attempt; then the user is told who
    // holds the lock ("Los folios están ocupados por el usuario ...").
    int FolioLockPollMs = 2000;
    int FolioLockMaxWaitMs = 120000;
    // Asks an administrator's password for clearing a lock that another till
    // holds (the administrator's confirmation window); empty when cancelled.
    // Set by the main window for its own parent; unset, the UI port's
    // administratorPassword serves (every start mode); both unset, a wait that
    // gives up offers nothing.
    std::function<QString()> askFolioAdministrator;
    // Waits until the lock is free (or stale), without taking it.
    bool stopContinueForBloqueo();
    // Waits for the lock and takes it in one step; true when this till holds it.
    // When the wait gives up, offers the administrator's release, and takes the
    // lock once it is cleared.
    bool bloquearRegFolios();
    // Releases the lock when this till holds it, or when it is stale (its holder's
    // attachment is gone); a live lock of another till, even of the same user,
    // stays. True when it was released.
    bool desbloquearRegFolios();
    // Clears a lock held by another till once the password of an administrator
    // (privilege bit 0) is confirmed; otherwise shows why and is false.
    bool desbloquearRegFoliosAjeno(const QString &adminPassword);

    // Holds the folio lock for a scope: a saver reads the folio and advances the
    // counter while held() is true; the destructor releases it.
    class FolioGuard {
    public:
        explicit FolioGuard(TdmDatalocal &dm) : m_dm(dm), m_held(dm.bloquearRegFolios()) {}
        ~FolioGuard()
        {
            if (m_held)
                m_dm.desbloquearRegFolios();
        }
        FolioGuard(const FolioGuard &) = delete;
        FolioGuard &operator=(const FolioGuard &) = delete;
        bool held() const { return m_held; }

    private:
        TdmDatalocal &m_dm;
        bool m_held;
    };

    // ---- Audit log (core/admin/dm_datalocal_audit.cpp) ------------------------------------------
    // Codes and reason texts: AuditLog.h.
    // Writes one BITACORA row (server timestamp, the logged user, the reason, the
    // action code, the detail, the parked record or 0) with bound values, in a
    // script of its own. A failed write goes to the text log; the action goes on.
    void insert_historial(const QString &motivo, int nTipo, const QString &notas = {}, int nIDEspera = 0);
    // Fills the local table reporte_bitacora with the entries whose date lies
    // between the two days, of code nTipo (0 or less: every code), ordered by
    // time; returns 0. A database error throws qv::DbError.
    int generate_reportebitacora(int nTipo, const QDate &dtIni, const QDate &dtFin);
    // The item-list detail as the audit report shows it: each line
    // "id|qty|desc|price|tax|total|real price" becomes "# : qty     Desc : desc
    //     Unitario : real price     Total : total"; short lines are dropped.
    static QString reporteItemList(const QString &notas);

    // ---- Daily cash summary (core/session/dm_datalocal_resumen.cpp) -----------------------------
    // RESUMEN_DIARIO keeps one row per user and working day (the server's date).
    // Opens today's row of the logged user when there is none.
    void inciar_operaciones();
    // Recomputes every open row dated today or earlier in one script. Neither
    // throws: a failed read or script is logged (a script rolled back) and the
    // caller goes on.
    void cerrar_operaciones();
    // Day totals of one user; payment forms 1000 and above never count.
    qv::Currency suma_ingresos_ventas(int nIDUser, const QDate &dtDia);
    qv::Currency suma_ingresos_abonos(int nIDUser, const QDate &dtDia);
    qv::Currency suma_entradacaja(int nIDUser, const QDate &dtDia);
    qv::Currency suma_egresos(int nIDUser, const QDate &dtDia);
    qv::Currency suma_devoluciones(int nIDUser, const QDate &dtDia);
    qv::Currency suma_salidacaja(int nIDUser, const QDate &dtDia);
    // Sales total of a period: line totals of notes and invoices (id_class 0, 1)
    // with status 0 or 1 and payment method nMetodo, dated (or, with
    // bDateTime, time-stamped) between the two; client filter kind 1 or 3 keeps
    // the clients of strClientes ("5,7"), kind 2 leaves them out; nIDUser > 0
    // keeps that user's documents. A list entry that is not a number throws qv::DbError.
    qv::Currency totales_ventas(const QDateTime &dtIni, const QDateTime &dtFin, int nMetodo, const QString &strClientes,
                                int nFiltro, bool bDateTime, int nIDUser);
    // Fills memIngresoReal with profits by document status and expenses by class.
    void select_resumeningresos(bool bSoloPagados, const QDate &dtIni, const QDate &dtFin);
    // Pipeline "ResumenUtilidadesVSegresos": fecha_ini, fecha_fin, notas_,
    // tipo_operacion, metodo_pago, monto_operacion, utilidad, gasto, aritmetica.
    qv::MemoryTable memIngresoReal;
    // Prints the ticket of cash movement nID (tbl_fondocaja, template 1027) on the
    // ticket printer (the default one when that queue is missing), previewed when
    // tickets are; then, unless bReimpresion, opens the cash drawer there. A
    // print or drawer error is logged and leaves the drawer closed.
    void printCajaoper(int nID, bool bReimpresion);

    // ---- Cash cut (cashier/cashcut/dm_data_cashcut.cpp) -----------------------------------------
    // Returns detail of the cash cut ("Devolucion"), filled by TdmData::select_devoluciones.
    QvReport::Pipeline sqlDevolucion{QStringLiteral("Devolucion")};

    // ---- Sale working copy and taxes (sales/workingcopy/dm_datalocal_parts.cpp, dm_datalocal_taxes.cpp) --
    // The working copy is the terminal's one sale in progress: embedded tables
    // `parts` (lines, key `seq`, second key `id`), `parts_parts` (components of a
    // line by `seq`) and `parts_impuestos` (tax rows of a line by `parts.id`).
    // Keys are maximum + 1, so the number of a deleted last line is reused.
    // Values go into SQL bound; an empty result counts as 0.
    int seq_partslocal();
    int id_partslocal();
    // seq of the first line of product nIDP drawn on supplier nIDProv (0 for an
    // ordinary line) and, when nIDT > 0, of size nIDT; 0 when none.
    int selectSEQParts(int nIDP, int nIDT, int nIDProv);
    // Product id for a line whose product is not in this database: -1, or the smallest negative id - 1.
    int minIDLocalParts();
    // Removes the line with its components and tax rows in one local batch; a
    // failed batch has shown its message and still answers true, false only on
    // an exception.
    bool delete_tmpdatos(int nSeq);

    double UpdateAmounts();
    double count_regpartes();
    int contar_total_partes(int nSeq);
    double contar_partes_regSeq(int nSeq);
    double suma_productos_parts(int nID);
    double suma_partes_producto(int nID);
    double suma_productos_parts_tallas(int nID);
    double qty_lote(int nID);
    bool count_withtarifas();
    bool isMostradorBill();

    // Stock in the main database: lot nID's qty with bLote, else product nID's inv_qty.
    double cantidad_productos(int nID, bool bLote);
    int selectCliente_main();
    bool View_listapagos();
    bool print_cancelaciones_res();
    bool registros_separados();
    QString ruta_plano();
    QString last_datosfolio();
    void clearmemDetalles();
    qv::MemoryTable memDetalles;

    // Cascaded taxes (several taxes per product). The product's taxes come from
    // PRODUCTS_IMPUESTOS joined to CAT_TAXES; exempt taxes never add to a price.
    // Unit tax of a net unit price: non-exempt taxes by kind, highest first. Not rounded.
    double sum_impuestos(int nIDProducto, qv::Currency cPrecio);
    // Net price of a gross unit price: non-exempt taxes removed by kind, lowest first. Not rounded.
    double price_notimpuestos(int nIDProducto, qv::Currency cPrecio);
    // Sale price with the non-exempt taxes added by tax id, highest first; for
    // sale prices kept without tax. Not rounded.
    double get_priceventa(int nIDProducto, qv::Currency cPrecio);
    // Rewrites the tax rows of line nIDRelacion (parts.id): every tax, exempt
    // ones included, by kind highest first, six decimals per step. Always 0.
    qv::Currency save_localimpuestos(int nIDRelacion, int nIDProducto, double cCantidad, double cBase);
    void clear_impuestoslocales(int nIDRelacion);
    int id_partsimpuestoslocal();

    // ---- Adding a product (sales/workingcopy/Insertlocal.cpp) ---------------
    // Adds product strSearch (nType 0: a barcode; else its id as text) to the
    // working copy, or raises its line. True when added, and when the open-price
    // or weighing dialog was cancelled; false after its message when a check
    // failed, or when the price-level picker, the ingredients or the kit's
    // options were cancelled or their rows could not be written (the line is
    // then removed). The dialogs are qv::sales::lineDialogs().
    bool Insertlocal(int nType, const QString &strSearch, qv::Currency cPercDesc, double nQtyAdquirido,
                     bool bMultiImpuesto, bool bValidateExistencia);
    // Ingredient rows of line nSeq for a price's action nTipo; false when cancelled or not written.
    bool insert_ingrediente(int nSeq, int nTipo, const QString &strDesc, int nQtyL);
    // Customised slots and components of kit nIDP on line nSeq; false when cancelled or not written.
    bool insert_partes_kits(int nSeq, int nIDP);

    // ---- Client product lists (sales/workingcopy/ClientProducts.cpp) -------
    // The client has rows in cat_clients_prods, active or not.
    bool validate_productos_from_clientes(int nIDC);
    // Appends the client's active list at the agreed prices, in list order. A
    // cancelled lot choice (kinds other than 2 and 3) stops the load there.
    void load_productos_clientes(int nIDC, int nTipoDoc);

    // ---- Stock, lot and size checks (sales/workingcopy/dm_datalocal_stock.cpp) ------------------
    // Each check shows its own message and never changes the working copy.
    // True when every line has enough stock; leaves dmData->FSeqParts on the line where it stopped.
    bool validate_existencia_Local();
    // Inverse sense: true when a line failed (lot missing, size or stock short).
    bool validate_lotes(int nTipoDoc);
    bool validar_prods_prov_QVTE();
    // True when some line lacks its SAT product key or unit key.
    bool validar_codigos_productos();
    // Lines whose description holds "|" or a right double quotation mark.
    int validate_chars();
    int numero_monedas_tmp();
    // Active products whose barcode equals the text, else whose descriptions contain it.
    int numero_registrosrepetidos(const QString &strSearch);
    bool validar_pagado(int nID);
    bool validate_delete(int nID);

    // ---- Back-office prints (core/print/dm_datalocal_prints.cpp) --------------------------------
    // Workshop sheets, payment receipts and delivery work orders from their
    // templates (see TdmData's template printing). Main thread only.

    // documents_kit rows of a document.
    int count_partes_kit(int nID);
    // The server switch CONFIG.b_showparts_kit (row 1) is 1: tickets show kit parts.
    bool print_partskitsnote();
    // Workshop entry sheet (1016) and technical sheet (1017) of a workshop
    // order, and the receipt of a credit payment (every caller passes 1010):
    // the terminal's copy or the REPORTS template, on the ticket printer.
    void printHoja_de_endrada(int nID);
    void printFicha_tecnica(int nID);
    void printPagos(int nID, int nIDReport = 1010);
    // Receipt of a global payment, always the REPORTS template 1028, on the ticket printer.
    void printPagosGenerales(int nID);
    // Delivery work order (1018), previewed, on the default printer.
    void print_ordentrabajo(int nID);

    // The station report object: a terminal's own copy prints through it.
    QvReport::Report &ReportLocal();

    // Data sets of these prints, as the pipelines InTaller, OrdServprod,
    // Pagos, PagosG, MainOrden and DetailOrden. A database error throws qv::DbError.
    QvReport::Pipeline sqlInTaller(int nID);
    QvReport::Pipeline sqlOrdServprod(int nID);
    QvReport::Pipeline sqlPagos(int nID);
    QvReport::Pipeline sqlPagosG(int nIDGlobal);
    QvReport::Pipeline sqlMainOrden(int nID);
    QvReport::Pipeline sqlDetailOrden(int nID);
    // The price list of the active products (pipeline PricesVenta1) with the
    // profit of each price: u_precio_publico, u_precio2, u_precio3, u_precio4.
    QvReport::Pipeline sqlPricesVenta1();

    // ---- Parked records and their tickets (sales/parking/dm_datalocal_parking.cpp) ---------------
    // Rules in sales/parking/ParkedRecords.h and KitchenTickets.h. The edit lock
    // of a record (B_EDIT_MODE) is taken and released through these members, so
    // this terminal knows which records it holds: a round appended or a kitchen
    // ticket printed for a record it holds goes on under that lock.
    // Takes the edit lock; false when another terminal holds it.
    bool tomar_edicion(int nID);
    // Takes over a mark that shows the record as being edited (after the user's yes).
    bool forzar_edicion(int nID);
    // Releases the lock this terminal holds; true when released or not held.
    bool liberar_edicion(int nID);
    bool edicion_propia(int nID) const;
    // Appends the working copy as a kitchen round and prints it in the kitchen;
    // the record, 0 when nothing was stored (told why when another terminal
    // holds the record).
    int save_dataespera(int nID);
    int insert_tbl_espera_ventaR(int nIDCliente);
    // Charges a waiting account (0 with bVentaRapida: the working copy parked as
    // a quick sale first) into a note with the seller and charge windows;
    // true when the note was committed (sales/parking/ChargeAccount.h).
    bool save_documento_notas(int nIDEspera, int nIDCliente, qv::Currency cTotal, qv::Currency cSubtotal,
                              qv::Currency cTax, int nIDMesa, int nIDMesero, const QString &strCuenta,
                              bool bMultiImpuesto, bool bVentaRapida, bool bCredito, bool bDescontar, int nIDChofer,
                              bool bEnviar);
    int idEsperaToidchofer(int nID);
    // The record named by an account ticket code "ID#TOKEN", 0 when none.
    int espera_por_codigo(const QString &strCodigo);
    void load_detalletemporal(int nID, QString &strList);
    void load_detalletemporaltbllocal(QString &strList);
    void compare_localyservertmp(int nID, QString &strList);
    bool vaidate_existereg_temporal(int nID, int nSeq);
    bool vaidate_existereg_temporallocal(int nSeq);
    bool status_edicionTemporales(int nID);
    bool Valite_docEspera();
    int minutos_refresh_docespera();
    bool savePdfBlob(int nIDEspera, int nIDDoc, const QString &strPath, const QString &strCuenta);
    // Writes the note's stored account PDF to PATH_TMP "cuentaDowload.pdf" and
    // opens it in the PDF viewer (a program and its argument, never a shell line).
    bool downloadPdfBlob(int nIDDoc);
    // Kitchen mode: the unprinted lines per print area (1025), marked printed.
    // Otherwise the account ticket (1020) on the ticket printer, or as PATH_TMP
    // "cuenta.pdf" with bPDF (the path returned), then on the extra printers.
    QString printDocument_espera(int nID, bool bOtherPrint, bool bCocina, bool bPDF = false, int nCopias = 0);
    // A round again (nComanda) or the listed lines ("3,4" with nComanda -100);
    // false only for -100 with an empty list.
    bool ReprintComada_espera(int nID, int nComanda, const QString &strList);
    void printEtiqueta(int nID, int nEtiqueta, int nIDReport);
    int numero_bolsas(int nID);
    void print_lastFolio_nota();
    bool is_esperaitems(int nID);
    bool otras_impresoras();

    // ---- Catalogue ids (core/modules/dm_datalocal_catalogue.cpp) --------------------------------
    // Catalogue ids by name (CatalogueIds.h): brand, category and supplier are
    // created when missing (an empty name is "S/D"), the message naming the
    // name when that fails (0); the unit is found by its SAT key only (0 when none).
    int id_marca(const QString &name);
    int id_categoria(const QString &name);
    int id_proveedor(const QString &name);
    int id_unidad(const QString &clave);

private:
    void recompute_resumenes(); // cerrar_operaciones; throws qv::DbError
    std::set<int> m_editLocks; // parked records whose edit lock this terminal holds
};

extern TdmDatalocal *dmDatalocal;
