#pragma once
// The instalment plan of a credit sale as TfrmCorridapagos draws it up: the
// down payment suggested by the client's factor, equal instalments of the
// balance on dates laid out by the company's payment period, and the late rules
// for instalments already due. The plan goes to the terminal's scratch
// DOCUMENTS_CORRIDA, from which storeInstalmentPlan copies it to the saved
// document. Amounts are Currency; every division is rounded to four decimals.

#include "core/money/Currency.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace qv::checkout {

enum PaymentPeriod { Weeks = 0, Fortnights = 1, Months = 2 };

// CONFIG_CREDITO row 1; a missing row reads as zeros.
struct CreditSettings {
    int period = Weeks;
    double lateRate = 0;  // PERC_MORATORIO, percent
    int overdueLimit = 0; // LIMITE_ADEUDOS: overdue instalments from which the rate applies
    Currency penalty;     // MONT_PENALIZACION
};
CreditSettings creditSettings();
// CAT_CLIENTS.FACTOR_ENGANCHE.
int clientFactor(int client);
// The saved document already has a down payment (main DOCUMENTS_CORRIDA, TIPO_COBRO 0).
bool hasStoredDownPayment(int document);

QString periodName(int period);                          // "SEMANAS", "QUINCENAS", "MESES"
QString paymentDayText(int period, const QDate &first);  // "CADA MES" or the first date's weekday

struct PlanSplit {
    Currency downPayment, balance, instalment;
};
// Down payment T / f, balance T - down payment, instalment balance / f;
// nullopt for a factor below 1.
std::optional<PlanSplit> splitByFactor(Currency total, int factor);
// balance / payments; nullopt for fewer than one payment.
std::optional<Currency> instalmentOf(Currency balance, int payments);

// Due date of instalment i (from 1): a week or a fortnight apart, or the first
// date's day of each following month, the month's last day where it lacks it.
QDate dueDate(const QDate &first, int period, int i);

struct PlanRow {
    QDate date;
    Currency monto, recargo, penalizacion, totalCobrar;
    int percMoratorio = 0;
    int tipoCobro = 1; // 0 down payment, 1 instalment
    int seq = 1;       // -1 for the down payment
};
// The rows of "Calendario": the down payment dated `today` when above 0, then
// `payments` instalments. Instalments due before `today` carry the fixed
// penalty while fewer than the limit are overdue, the late rate on their amount
// (and no penalty anywhere) once as many as the limit or more are.
std::vector<PlanRow> buildPlan(Currency downPayment, Currency instalment, int payments, const QDate &first,
                               const QDate &today, const CreditSettings &settings);
// The late rules on instalments (TIPO_COBRO 1) with an amount: those due before
// `today` carry the fixed penalty while fewer than the limit are overdue, the
// late rate on their amount (and no penalty) once as many as the limit or more
// are; every instalment's amount to collect is then its amount, penalty and surcharge.
void applyLateRules(std::vector<PlanRow> &rows, const QDate &today, const CreditSettings &settings);

// The scratch table replaced by `rows` in one batch; false (the local failure
// shown) when it could not be written.
bool writeScratchPlan(const std::vector<PlanRow> &rows);
bool clearScratchPlan();
std::vector<PlanRow> scratchPlan();

inline constexpr char NoPlanMessage[] = "No se ha generado la lista de pagos. ";

} // namespace qv::checkout
