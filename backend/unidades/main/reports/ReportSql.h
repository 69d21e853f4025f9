#pragma once
// The statements of the "Reportes" tab: what the parameter dialogs build for
// the product list (100), the sales report (200 and its groupings 1044, 1045,
// 1046), the size and colour report (1019), and what the runner builds for the
// commissions (400), the detailed sales (1011), the sales statistics (1007), the
// price lists (1021, 1022), the summary (1023) and the fixed-SQL reports.
//
// Every value is bound: ids, limits, the "ROWS" count and dates (QDate, or
// QDateTime under the hour flag). The text keeps the historical shape: one
// condition per line, each ending in " AND" with the last one's cut, and no
// double quote anywhere. A lookup applies only when its box is ticked and it
// holds an id above 0; a ticked box whose lookup is empty adds nothing.

#include "core/db/SqlScript.h"
#include "core/modules/CashCutFilter.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv::reports {

// A check box and the id its lookup shows (0: nothing chosen).
struct Pick
{
    bool ticked = false;
    int id = 0;
    bool active() const { return ticked && id > 0; }
};

// The five characteristics every product filter offers.
struct Characteristics
{
    Pick prov, cat, brand, group1, group2;
};

// ---- Product list (report 100, TfrmProductReportEditor) ------------------------------------

struct ProductListChoice
{
    Characteristics by;
    bool byStock = false;   // chExistencia
    int stockFilter = 0;    // rgFiltro: 0 with stock, 1 lower and upper limit
    double lower = 0, upper = 0;
    bool withPrices = false; // chPrecios
    int priceDef = 1;        // lucbPrecio
    int order = 0;           // cbOrder's index; -1 no order
    bool boutique = false;   // TdmData::FBoutique
};
SqlStatement productListSql(const ProductListChoice &c);

// ---- Stock count list (report 900, TfrmProductReportWH) ------------------------------------
struct WarehouseChoice
{
    Characteristics by;
    bool byStock = false;
    double lower = 0, upper = 0;
    bool ordered = false; // chOrder
    int order = 0;
};
SqlStatement warehouseSql(const WarehouseChoice &c);

// ---- Sales report (report 200, TfrmSalesReportEditor) --------------------------------------

struct SalesChoice
{
    QDate start, end;
    int chofer = 0;         // the driver panel is shown and a driver chosen; 0 none
    int vendedor = 0;       // the same for the seller
    bool paidOnly = false;  // chVentas; never touched counts as not ticked
    Characteristics by;
    bool bySales = false;
    int bySalesTag = 0;     // 0 "más", 1 "menos"
    QString bySalesQty = QStringLiteral("1");
    bool byProduct = false;
    QString productIds;     // "3,5"
};
// The dialog's date check: the error text, empty when the dates pass.
QString salesDatesError(const QDate &start, const QDate &end);
// The "ROWS" count of a typed quantity: 10 when it is not a whole number.
int rowsCount(const QString &typed);
// grouping 0 "Fecha y productos" (FSQL), 1 and 3 "Por proveedor" (FSSQLProv),
// 2 "Por Folios " (FSSQLFolios, which ignores "Por ventas").
SqlStatement salesSql(const SalesChoice &c, int grouping);

// ---- Size and colour report (1019, TfrmReportInTallas) -------------------------------------
SqlStatement sizesSql(const Characteristics &by);

// ---- Commissions (400, TfrmCalcComs) -------------------------------------------------------
// seller 0: every seller (no seller range at all).
SqlStatement commissionsSql(const QDate &start, const QDate &end, int seller);

// ---- Detailed sales (1011) -----------------------------------------------------------------
// The filter's dates, user (0 every user: no user condition) and client list.
SqlStatement cutDetailSql(const qv::cashcut::Filter &f);

// ---- Sales statistics (1007, TfrmfilterEstadisticoVentas) -----------------------------------

struct StatisticsChoice
{
    QDate start, end;
    QString heading;               // "Del ... Al ... Ordenado por ..."
    std::optional<int> product, prov, cat, client;
    int descending = 0;            // cbOrdenar: 0 "Mayor a Menor", 1 "Menor a Mayor"
    int dato = 0;                  // cbDato: 0 quantity, 1 amount, 2 index
    int limit = 0;                 // 0: no limit
};
QString statisticsHeading(const QString &startText, const QString &endText, const QString &datoText);
// The grand total of the period's sales under the filters (price_cost).
SqlStatement statisticsTotalSql(const StatisticsChoice &c);
// One row per product; indice_ventas is its share of grandTotal in percent, 0
// when grandTotal is 0.
SqlStatement statisticsSql(const StatisticsChoice &c, double grandTotal);

// ---- Price lists (1021, 1022, Tfrmfiltercategoria) ------------------------------------------
SqlStatement pricesVentaSql(const Characteristics &by);
SqlStatement pricesVenta4Sql(const Characteristics &by);

// ---- Summary (1023) -------------------------------------------------------------------------
// "RepVentascontado", "RepVentascredito", "RepAbonosRep", "RepEgresosRep", "RepAdeudosGenerales".
SqlStatement ventasContadoSql(const qv::cashcut::Filter &f, bool simple);
SqlStatement ventasCreditoSql(const qv::cashcut::Filter &f, bool simple);
SqlStatement abonosSql(const qv::cashcut::Filter &f);
SqlStatement egresosRepSql(const qv::cashcut::Filter &f);
SqlStatement adeudosSql();

// ---- Fixed reports ---------------------------------------------------------------------------
// 1012 by day, 1013 by month (months 1-12 inclusive), 1014 by year.
SqlStatement cutDaysSql(const QDate &from, const QDate &to);
SqlStatement cutMonthsSql(int year1, int year2, int month1, int month2);
SqlStatement cutYearsSql(int year1, int year2);
// 1015: the client's payments on credit documents, open documents and address.
SqlStatement clientPaymentsSql(const QDate &from, const QDate &to, int client);
SqlStatement clientDebtsSql(int client);
SqlStatement clientDataSql(int client);
// 1024 cost changes, 1026 entries, 1030 outputs.
SqlStatement costChangesSql(const QDate &from, const QDate &to);
SqlStatement entriesSql(const QDate &from, const QDate &to);
SqlStatement outputsSql(const QDate &from, const QDate &to);

// The joined lines with every double quote removed.
QString joinLines(const QStringList &lines);
// "WHERE " followed by the conditions, one per line joined by " AND" (nothing
// when there is none).
QStringList whereLines(const QStringList &conditions);

} // namespace qv::reports
