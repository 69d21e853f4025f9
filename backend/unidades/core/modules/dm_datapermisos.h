#pragma once
// TdmdataPermisos, the secondary data module: per-user and company switches and
// assorted services that many windows call (the till-date check, a user's printer
// for a print area, the serial scale, the preloaded catalogue, rental
// availability, the purchase state of waiting orders, the company logo). One
// instance, reached through `dmdataPermisos`; it keeps no state between calls but
// FrestarChar. The rules live in SecondaryServices.h, PreloadedCatalogue.h and
// core/settings/SerialScale.h; windows of higher units are reached through
// core/seams/CoreSeams.h.

#include "core/modules/PriceRecalc.h"
#include "core/money/Currency.h"
#include "report_pipeline.h"

#include <QDate>
#include <QImage>
#include <QObject>
#include <QString>

class TdmdataPermisos : public QObject {
    Q_OBJECT
public:
    explicit TdmdataPermisos(QObject *parent = nullptr);

    // Characters cut from the scale's reply; refreshed from config_hardware on every reading.
    int FrestarChar = 0;

    // Switches of the logged user (CAT_EMPLOYEES), of CONFIG row 1 and of the company
    // in use: true only for a value of 1.
    bool show_AllDocuments();
    bool ver_utilidades();
    bool mostrar_panelabonosonline();
    bool Devolucion_confirmacion();
    bool Cancelar_ptv_confirmacion();
    bool view_modulocajero();
    bool view_modulofactura();
    bool viewnotes_prods();
    bool show_datapasarRecoger();
    bool fb_ocultarCorquis();
    bool useWhatsapp();
    bool use_cuenta_predial();
    // Counts above 0: pending balances, open workshop orders, rentals due today or earlier.
    bool tiene_saldos_favor(int idCliente);
    bool tiene_ordenes(int idCliente);
    bool show_pasarRecogerHoy();

    // False, after the three-line error, when the server's date is not this computer's.
    bool fecha_server_igual_caja();
    // The logged user's printer for a print area, or empty.
    QString impresora_personalizada(int idArea);

    // The scale's raw reply (config_hardware n_tipo 0 in use), or empty. Waits at
    // most `waitMs` for it. A line setting the port refuses is reported by name.
    QString DetectarBascula(int waitMs = 5000);
    // A quantity from the scale, else from the quantity dialog; -100 when cancelled.
    double select_qty(int waitMs = 5000);
    // A weight from the scale, else from the amount-or-weight dialog at that unit
    // price; -100 when cancelled.
    double select_productoPesado(double unitPrice, int waitMs = 5000);
    // An amount typed in the amount dialog "Precio temporal"; 0 when cancelled.
    qv::Currency read_preciovolatil();

    // A scanned code: the local product's id, else the id of the last product taken
    // from the preloaded catalogue and priced by the cashier; -1 when the service
    // has nothing (or is not set up), 0 when every offer was declined.
    int validate_downloadnubeprecarg(const QString &code);

    // A stamped invoice's PDF and XML sent to a phone through the cloud service;
    // the service's reply is shown as it is, a failure only logged.
    void EnviarWhatsApp(const QString &pdfPath, const QString &xmlPath, const QString &phone);

    // The text of a JSON string saved to a file as UTF-8.
    void GuardarXML(const QString &jsonString, const QString &path);
    // products.comision_botellon, 0 when missing.
    qv::Currency montoComision(int idProducto);

    // Rental lines of the working copy against the parked records of `date`:
    // false at the first product that is not available.
    bool select_productos_renta(int idEspera, const QDate &date);
    // Shows the shortage and stores the pending stock addition when not available.
    bool validate_prods_renta(int idProducto, int idEspera, const QDate &date, double qty);

    // Purchase state of a waiting order (TBL_ESPERA.ID_ESTATUS_VENTA).
    bool cambiar_estatus_compra_listo(int idEspera);
    bool cambiar_estatus_comprar(int idEspera);
    // The order's kit parts into the working copy's parts_parts.
    bool load_partes_kit_local(int idEspera);
    // The parked record into a paid note and gone, in one transaction; a failure
    // leaves both as they were and is logged (sales/parking/ChargeAccount.h).
    void convertir_temporalToNotas(int idEspera);

    // TdmData::FLogo fitted to 450 x 440; a null image when the file is missing.
    QImage cargarlogotipo();
    // The inventory entry editor; whether an entry was saved.
    bool moduloEntradasInventarios();

    // ---- Cash-cut report datasets (core/modules/dm_datapermisos_cashcut.cpp) ---------------------
    // Filled by TdmData::load_resumen (cashier/cashcut), each under the pipeline
    // name the templates read. openDataset replaces a dataset's rows with those
    // of a select and adds its calculated field: suma_ = ventas + abonos on
    // sqlRepResumenxFormaPago, total_ventas_creditos_ = ingreso_real + creditos
    // on sqlRepTotalxUsuario, 0 when either is missing. Throws qv::DbError.
    QvReport::Pipeline sqlResumenInoutMoney{QStringLiteral("ResumenInoutMoney")};
    QvReport::Pipeline sqlProdsGroupsCats{QStringLiteral("RepProdsGroupsCats")};
    QvReport::Pipeline sqlProdsGroupCliente{QStringLiteral("ppProdsGroupCliente")};
    QvReport::Pipeline sqlRepTotalxUsuario{QStringLiteral("RepTotalxUsuario")};
    QvReport::Pipeline sqlRepResumenxFormaPago{QStringLiteral("ResumenxFormaPago")};
    QvReport::Pipeline sqlSaldoFavor{QStringLiteral("ResumenSaldoFavor")};
    QvReport::Pipeline sqlRDevoluciones{QStringLiteral("ResumenDevoluciones")};
    QvReport::Pipeline sqlDesgloseImps{QStringLiteral("DesgloseImps")};
    QvReport::Pipeline sqlCortesia{QStringLiteral("ReporteCortesia")};
    QvReport::Pipeline sqlListaProductos{QStringLiteral("ListaproductosCorte")};
    void openDataset(QvReport::Pipeline &dataset, const QString &sql, const QVariantList &values);
    // The ten datasets above, as one print adds them.
    std::vector<QvReport::Pipeline> cashCutDatasets() const;

    // The client card of template 1049 on the screen: the company and
    // "ConsultarQRCliente" (the client with class, subgroup, city, state,
    // promoter, phones joined with ", " and its FOTO_QR picture).
    void imprimir_qr_cliente(int idCliente);
    // The items to buy of template 1048 on the screen ("ItemsEnviadoCompras"):
    // those of one waiting order with B_ESTATUS_EXISTENCIA 2, or for 0 those of
    // every order summed per description (id_espera 0). The title band prints
    // only for one order.
    void imprimir_registros_comprar(int idEspera);

    // Sale prices rebuilt from costs (PriceRecalc.h): every product whose price
    // is not fixed, after the user confirms, or only those whose cost changed.
    // Nothing happens unless cost data is shown. The progress goes to `bar`
    // when bShowProgress. A failed batch is reported with its product and
    // ends the run. Returns the products processed.
    int recalcular_precios(bool bSoloCambios, bool bShowProgress, const qv::prices::RecalcProgress &bar = {});
};

extern TdmdataPermisos *dmdataPermisos;
