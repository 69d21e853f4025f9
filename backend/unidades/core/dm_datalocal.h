#pragma once
// TdmDatalocal, the local data module: business services over both databases
// (the sale working copy, parked records, taxes, the audit log, station switches,
// back-office prints). One instance, reached through `dmDatalocal`.

#include <QObject>
#include <memory>

namespace QvReport { class Pipeline; class Report; }

class TdmDatalocal : public QObject {
    Q_OBJECT
public:
    explicit TdmDatalocal(QObject *parent = nullptr);

    // ---- Station switches --------------------------------------------------
    // Start mode of the terminal (config row 1, bModoSoftware); 0 without that row.
    int validate_tiposoftware();

    // ---- Audit log ---------------------------------------------------------

    // ---- Daily cash summary ------------------------------------------------

    // ---- Sale working copy and taxes ---------------------------------------

    // ---- Stock, lot and size checks ----------------------------------------

    // ---- Back-office prints ------------------------------------------------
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

private:
    std::shared_ptr<QvReport::Report> m_reportLocal;

public:
};

extern TdmDatalocal *dmDatalocal;
