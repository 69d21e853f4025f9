#pragma once
// Tfrmpagoslote's rules: several open documents of one client settled by one
// payment each, grouped under one global payment, optionally with one payment
// complement for all the ticked invoices. Each ticked document is paid exactly
// its balance. No widget header; every value is bound.

#include "accounts/payments/PaymentSave.h"
#include "core/money/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <vector>

class TdmData;

namespace qv::acct::pay {

// memData: an open document of the client (also the notes of an invoice).
struct OpenDocument {
    int id = 0;
    Currency total, payment, saldo;
    int b_marcar = 0;
    int folio = 0;
    QString uid;
    int id_bill = 0;
};

// The client's documents pending payment whose invoice, when they have one, is
// CFDI 4.0, by folio. Throws qv::DbError.
std::vector<OpenDocument> batchDocuments(const QSqlDatabase &main, int client);

// "Seleccionar todos los registros": cleared unticks all; checked ticks all, or
// only the invoiced ones while "Facturar monto" is checked.
void selectAll(std::vector<OpenDocument> &rows, bool all, bool facturar);
// "Facturar monto": checked unticks the rows without invoice; cleared with
// "Seleccionar todos los registros" checked ticks every row.
void facturarChanged(std::vector<OpenDocument> &rows, bool facturar, bool all);
// The total of the ticked balances.
Currency tickedTotal(const std::vector<OpenDocument> &rows);
// The tax lines of every ticked row (relation = the document), rebuilt in one
// transaction of the terminal's file. Throws qv::DbError.
void stageBatchTaxes(TdmData &dm, const std::vector<OpenDocument> &rows);

struct BatchInput {
    int client = 0;
    QString clientName;
    int tender = 0;
    QString tenderKey;
    QDate date;
    QTime time;
    QString uuidSustituido;
    int idSustituido = 0;
    std::vector<OpenDocument> rows;
    // The loaded certificate for "Facturar monto"; nullptr: no complement.
    const cfdi::CertificadoEmpresa *cert = nullptr;
};
// "OK" before anything is stored: the client and the list.
QString batchRefusal(const QString &clientLabel, const std::vector<OpenDocument> &rows);
// The batch; nothing ticked stores nothing ("No se pudo finalizar.").
SaveResult saveBatch(TdmData &dm, const BatchInput &in);

inline constexpr char NotFinished[] = "No se pudo finalizar.";

} // namespace qv::acct::pay
