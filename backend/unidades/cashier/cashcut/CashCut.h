#pragma once
// The cash cut ("Corte de caja"): what a till or a user took in over a period,
// by tender, with the detail datasets of its report (template 10).
//
// It changes no stored data but the optional cut mark of tbl_cutcash. The
// period is bound (dates, or time stamps with the hour filter). A user without
// privilege 24 (general sales summary) always gets the cut of their own user;
// with it, the chosen employee or, with none chosen, every user (no user
// condition at all). Amounts are summed by the database in four decimals and
// combined here with Currency.
//
// The summary (memResumen) has one row per tender, appended in the order the
// steps first meet it: cash in, cash out, sales payments, credit payments,
// tips, cancellations, expenses, cash refunds. resultado = suma + fondo_caja +
// abono + propinas - (cancelar + resta + devolucion + salida_caja); r_ingreso
// equals it except on tender 1000 (a balance in favour applied is no income).

#include "core/db/ReadCheck.h"
#include "core/db/SqlScript.h"
#include "core/modules/CashCutFilter.h"
#include "core/money/Currency.h"
#include "report_pipeline.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <memory>
#include <vector>

class ScriptTransaction;
class TdmData;

namespace qv::cashcut {

constexpr int GeneralSummaryMask = 0x1000000; // privilege bit 24
constexpr int BalanceTender = 1000;
constexpr int CutTemplate = 10;

struct ResumenRow
{
    int idTipo = 0;
    QString formaPago;
    Currency fondoCaja, salidaCaja, suma, abono, propinas, cancelar, resta, devolucion;
    Currency resultado() const;
    Currency rIngreso() const;
};

// The summary of the period. bSimple is CONFIG.B_SIMPLE_R_VENTAS: cancellations
// are then the cancelled documents' totals by their own tender instead of the
// cancelled payments. Throws qv::DbError.
std::vector<ResumenRow> resumenRows(const QSqlDatabase &db, const Filter &f, bool bSimple);
// The eight grouped statements of the summary, in step order; each gives
// tender id, tender name and one sum per tender.
std::vector<SqlStatement> resumenStatements(const Filter &f, bool bSimple);
// memResumen's field names, in order.
QStringList resumenFields();
// TdmData::memResumen as the pipeline "Resumen".
QvReport::Pipeline resumenPipeline();
// The period's ends as the report prints them, the pipeline "Periodo" (one row,
// DEL and AL): dates, with the time only when the cut is filtered by hour.
QvReport::Pipeline periodPipeline(const Filter &f);

// The statements of the report datasets. verUtilidades false shows every profit as 0.
SqlStatement listaProductosSql(const Filter &f);
SqlStatement cortesiaSql(const Filter &f);
SqlStatement saldoFavorSql(const Filter &f);
SqlStatement desgloseImpsSql(const Filter &f);
SqlStatement rDevolucionesSql(const Filter &f);
SqlStatement resumenxFormaPagoSql(const Filter &f);
SqlStatement totalxUsuarioSql(const Filter &f);
SqlStatement resumenInoutMoneySql(const Filter &f);
SqlStatement prodsGroupClienteSql(const Filter &f, bool verUtilidades);
// Grouped by SAT method and category; porcentaje is added by the caller from
// the method totals, rows come by method and amount, largest first.
SqlStatement prodsGroupsCatsSql(const Filter &f, bool verUtilidades);
SqlStatement propinasSql(const Filter &f);
// Expense lines; 0 for the supplier, the class or the user is no filter.
SqlStatement egresosSql(const Filter &f, int idProv, int idClass);
SqlStatement devolucionesSql(const Filter &f);

// The share of `amount` in `total`, in percent to four decimals; 0 for a total of 0.
Currency percentOf(Currency amount, Currency total);

// The user of a cut: without privilege 24 the logged user; with it the chosen
// employee (userChosen) or 0, every user.
struct CutUser
{
    int userId = 0;
    bool userChosen = false;
};
CutUser cutUser(bool generalSummary, int loggedUser, bool employeeEnabled, int chosenEmployee);
// The user of the expenses detail: the logged user without privilege 24; with
// it the passed user when chosen, else every user.
int expenseUser(bool generalSummary, int loggedUser, int userId, bool userChosen);

// The payments detail "Cortecaja" ordered by the active groupings: each
// str_field, trimmed and compared without case, must be one of the detail's
// column expressions ("d.fecha" becomes "d.dt_time_doc" with the hour filter);
// any other is left out and named in `skipped`.
SqlStatement cutsSql(const Filter &f, const QStringList &groupFields, QStringList *skipped = nullptr);
// str_field of the active groupings of tbl_agrupacion_corte, by ID.
QStringList activeGroupings(const QSqlDatabase &db);

// The period of the dialog: without the hour filter the two days; with it each
// day at its time.
Filter periodOf(const QDate &dStart, const QDate &dEnd, bool byTime, const QTime &tStart, const QTime &tEnd);

// The dialog's client list for kinds 1 and 2: the ids of every client whose
// trimmed RFC is the generic public one, joined with ",".
QString genericPublicClients(const QSqlDatabase &db);
// The start hour the dialog proposes: the user's cut mark of that day, else 08:00:00.
QTime proposedStartHour(const QSqlDatabase &db, const QDate &day, int userId);
// Stores the user's cut mark (today's date, the end time) as one script.
SqlScript cutMarkScript(const QDate &day, const QTime &time, int userId);
// The user's cut marks of the day as the proposal of the start hour read them.
// Throws qv::DbError.
ReadCheck cutMarksRead(const QSqlDatabase &db, const QDate &day, int userId);
// Stores the mark while the user's marks of the day are still those `read`: a
// mark another till stored since would make this cut cover its period again.
// The user's employee row is locked meanwhile, so two tills storing at once
// store one mark.
CheckedSave storeCutMark(TdmData &dm, const ReadCheck &read, const QDate &day, const QTime &time, int userId);

// The cut's reads as of one moment. While it lives, every read of the cut on the
// main connection sees the state committed when it began, so the detail, the
// summary and the other datasets agree to the cent however many sales, payments
// or cash movements other tills finish meanwhile; the next cut sees them. The
// cut writes nothing in it: it ends rolled back. Hold it only for the reads.
class CutSnapshot
{
public:
    explicit CutSnapshot(TdmData &dm);
    ~CutSnapshot();
    CutSnapshot(const CutSnapshot &) = delete;
    CutSnapshot &operator=(const CutSnapshot &) = delete;
    bool active() const;

private:
    std::unique_ptr<ScriptTransaction> m_tx;
};

// What the filter dialog hands to the cut.
struct CutRequest
{
    QDate dStart, dEnd;
    bool byTime = false;
    QTime tStart, tEnd;
    bool employeeEnabled = false;
    int chosenEmployee = 0; // 0: the box shows no employee
    int clientKind = 0;
    QString clientList;
};
// Steps 2 to 8 of the cut: the template by name, the detail, expenses, summary
// and returns (read in one CutSnapshot), then the preview. False after "No se encontró el formato de
// impresión." when REPORTS has no template 10 (nothing is read then).
bool runCashCut(const CutRequest &request);

} // namespace qv::cashcut
