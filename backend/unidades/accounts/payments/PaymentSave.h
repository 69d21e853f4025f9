#pragma once
// The save of the payment windows (TfrmCredpayment, Tfrmeditorcomplemento,
// Tfrmpagoslote, TfrmAddpaymentFacturaToNotas and the history's "&Timbrar"):
// one ScriptTransaction for everything they write.
//
// It first takes each paid balance by one conditional update (the document's
// amount_saldo must still cover the amount, or the part of it that lowers the
// balance, and hold the balance read when one is given): no row means another
// terminal paid first, and the whole save is refused with BalanceTaken. With a
// complement, each linked invoice's balance is taken as well; an invoice none
// of whose notes is paid here must still hold the previous balance its link
// states. A balance read that moved is refused with BalanceMoved. The
// complement is then stamped inside the transaction, under the company folio lock (taken before
// the transaction and released after it); a refused stamp writes nothing. The
// complement row, the substitution marks, the payments (insertPayment, whose 0
// fails the save), the global payment, the invoice links, the invoice and line
// updates, the caller's extra statements and, for a payment outside a pay run,
// what it takes from its note's pending instalments (PlanBalance.h) commit
// together. A failure after a good stamp keeps the stamped files and shows and
// logs the UUID.

#include "core/db/ReadCheck.h"
#include "core/db/SqlScript.h"
#include "core/money/Currency.h"
#include "pagos/TimbradoPago.h"

#include <QDate>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>
#include <vector>

class TdmData;

namespace qv::acct::pay {

inline constexpr char BalanceTaken[] = "No se puede capturar una aportación mayor al saldo.";
inline constexpr char BalanceMoved[] =
    "El saldo ya no es el saldo anterior capturado: otra terminal registró un pago. "
    "Vuelva a capturar el complemento.";
inline constexpr char RecordTaken[] = "El registro fue modificado en otra terminal, por favor intente de nuevo.";

// One DOCUMENTS_CRED_PAYMENT row and what its document's balance loses.
struct PaidDocument {
    int idDoc = 0;
    Currency amount;
    Currency subtotal, iva;
    Currency saldoAnterior, saldoInsoluto;
    int noLetra = 0;
    int idBill = 0;
    // What the document's balance loses when it is not the whole amount: an
    // instalment's penalty and surcharge are paid on top of the balance.
    std::optional<Currency> balanceTake;
    // The balance the payment was captured against (a complement's previous
    // balance): the take also requires the document to still hold it.
    std::optional<Currency> heldSaldo;
    // The previous and unpaid balances (of the payment and of the complement's
    // single invoice) are the document's own, read inside the save; the
    // complement then states as paid what the balance loses.
    bool balanceFromSave = false;
};

// One ELECTRONIC_RELATIONAL row of the complement and the update of its invoice.
struct InvoiceLink {
    int idBill = 0;
    QString uid;
    Currency pagado, saldoAnterior, saldoInsoluto;
    int noLetra = 0;
};

struct ComplementStamp {
    const cfdi::CertificadoEmpresa *cert = nullptr;
    cfdi::ComplementoPorTimbrar complemento;
};

struct PaymentSave {
    int idFormaPago = 0;
    QDate fecha;
    QTime hora;
    QString cuenta;        // NO_CUENTA
    QString cliente;       // the client named in the audit row
    bool facturado = false;
    std::vector<PaidDocument> documents;
    std::optional<ComplementStamp> complement;
    std::vector<InvoiceLink> links; // written only with a stored complement
    // TBL_PAGOS_GLOBALES for the client, with every payment of this save under it.
    bool globalPayment = false;
    int globalClient = 0;
    // Lines paid in part (memDetalles): DOCUMENTS_PARTS id and quantity.
    std::vector<std::pair<int, double>> linesPaid;
    // Statements run last, inside the save, with the first payment's id; each
    // must change exactly one row, else the record moved under us and the save
    // is refused with RecordTaken.
    std::function<SqlScript(int paymentId)> extra;
    // Rows the save rests on besides the balances, checked before anything is
    // taken; when another till changed them nothing is written and the save is
    // refused with `readTaken` (ChangedMeanwhileMessage when empty).
    qv::ReadCheck read;
    QString readTaken;
};

enum class SaveStatus {
    Saved,
    BalanceTaken,     // a balance no longer covers its amount, an extra statement found no row or the
                      // read rows moved; nothing written
    StampRefused,     // the complement was not stamped; nothing written
    Failed,           // a write failed before any stamp; nothing written
    StampedNotStored, // stamped, then a write failed: nothing written, the files kept, the UUID shown
};

struct SaveResult {
    SaveStatus status = SaveStatus::Failed;
    std::vector<int> paymentIds;
    int idComplemento = 0;
    int folio = 0;
    int idGlobal = 0;
    QString uuid;
    QMap<QString, QString> files;
    QString error;
    bool saved() const { return status == SaveStatus::Saved; }
};

// A payment of `amount` on document idDoc split in the document's own
// proportion of subtotal to tax (a total of 0 puts it all in the subtotal).
// Throws qv::DbError.
PaidDocument paidDocument(const QSqlDatabase &main, int idDoc, Currency amount, Currency saldoAnterior,
                          Currency saldoInsoluto, int noLetra, int idBill);

// The save. Its refusals are not shown here (BalanceTaken and Failed are for the
// caller's message); a stamp refused and a failure after the stamp are.
SaveResult savePayments(TdmData &dm, const PaymentSave &s);

} // namespace qv::acct::pay
