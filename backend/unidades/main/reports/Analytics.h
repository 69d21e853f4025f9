#pragma once
// The statements and small rules behind the histories, the monthly comparison
// and the purchase periodicity screens. Every value is bound; an empty list of
// months drops the month condition instead of building "in ()".

#include "core/db/SqlScript.h"
#include "core/money/Currency.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

namespace qv::reports {

// ---- Chart axes --------------------------------------------------------------------------------
// Product history: the largest whole quantity plus 1.
int quantityAxisTop(const QList<double> &quantities);
// Client history: walking the values with a running top T from 0, a value above
// T makes T that value plus 30; the axis top is T plus 1.
double runningAxisTop(const QList<double> &values);

// The Spanish month name (1-12).
QString monthName(int month);

// ---- Product history (TfrmhistProductos) --------------------------------------------------------
SqlStatement productDataSql(int product);
SqlStatement productLinesSql(int product, const QDate &from, const QDate &to);
// lineaX, cantidad, total per day ("dd/mm/yyyy") or per month ("Enero-2026").
SqlStatement productChartSql(int product, const QDate &from, const QDate &to, bool byMonth);

// ---- Client history (TfrmHistorialClienteProds) ------------------------------------------------
// precio_prom is null for a month whose quantity sums to 0.
SqlStatement clientProductsSql(int client, int year, const QList<int> &months);
SqlStatement clientIncomeSql(int client, int year, const QList<int> &months);
SqlStatement clientProductChartSql(int client, int product, int year, const QList<int> &months);
// status: 0 "Todos", 1 "Pendientes", 2 "Pagados"; dates only when given.
SqlStatement clientFoliosSql(int client, int status, const std::optional<std::pair<QDate, QDate>> &range);

// ---- Document detail, adjustments, reprint -------------------------------------------------------
SqlStatement documentHeaderSql(int document);
SqlStatement documentLinesSql(int document);
SqlStatement adjustmentsSql(const QDate &from, const QDate &to);
SqlStatement reprintListSql(const QDate &from, const QDate &to);

// ---- Monthly comparison (Tfrmcomparativo) -----------------------------------------------------
struct ComparisonChoice
{
    bool products = false; // rgProducto 1
    int year = 0;
    std::optional<int> clientClass, subGroup; // "Giro comercial" / "Grupo" ticked (0 when none chosen)
};
struct ComparisonRow
{
    QString name;
    Currency total;
    double quantity = 0;
};
struct ComparisonMonth
{
    int month = 0;
    QString caption; // "Clientes (" + month name of the first sales row + ")"
    std::vector<ComparisonRow> rows; // sales, then purchases and expenses negated
    Currency footer() const;
};
struct ComparisonTotals
{
    Currency ventas, utilidad, gastos;
    Currency gananciaNeta() const { return utilidad - gastos; }
    Currency costoRecuperado() const { return ventas - gastos; }
};
SqlStatement comparisonSalesSql(const ComparisonChoice &c, int month);
// Purchases and other expenses summed per day, so equal amounts of one day both count.
SqlStatement comparisonPurchasesSql(int year, int month);
SqlStatement comparisonExpensesSql(int year, int month);
// One month's grid, adding to the running totals. Throws qv::DbError.
ComparisonMonth comparisonMonth(const QSqlDatabase &db, const ComparisonChoice &c, int month,
                                ComparisonTotals &totals);

// ---- Purchase periodicity (Tfrmperiodicidadcompras) ---------------------------------------------
struct PeriodicityChoice
{
    bool byMonth = false; // rgTipo 1
    QDate from, to;
    int year = 0;
    QList<int> months;
    int grouping = 0; // 0 clients, 1 products, 2 periods
    std::optional<int> client, clientClass, subGroup;
};
// AGRUPADO, PERIODO, QTY, TOTAL.
SqlStatement periodicityListSql(const PeriodicityChoice &c);
// MES, PERIODO, TOTAL, TICKETS.
SqlStatement periodicityChartSql(const PeriodicityChoice &c);

// The sub-groups of a client class (id, name, subgrupo).
SqlStatement subGroupsSql(int clientClass);

} // namespace qv::reports
