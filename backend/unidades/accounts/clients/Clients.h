#pragma once
// The client table CAT_CLIENTS as the client administrator (TfrmClientAdmin) and
// the client editor (TfrmClientEditor) keep it, said without widgets.
//
// - Exactly one client is the default one (B_MAIN 1): the sales fall back on it,
//   so it cannot be deleted, and making another the default clears the mark on
//   every other row in the same transaction.
// - RFCs and names are compared with every blank removed and in upper case
//   ("xaxx 010101000" is "XAXX010101000"). A name never repeats; an RFC repeats
//   only while CONFIG.RFC_REPETIDOS_CLIENTES is 1; an empty RFC is never
//   compared. When editing, the client's own row is left out.
// - A client is written with its own INSERT ... RETURNING or UPDATE, its QR image
//   and the default switch in one transaction, so the id the editor hands back
//   is the row's own key and a failure leaves nothing half written.
// - The QR image is the QR symbol of "<id>|<trimmed name>" with a quiet zone of
//   four modules, one pixel per module, black on white, stored as BMP bytes in
//   FOTO_QR.
// - Every search text is bound; it never enters the SQL text.

#include "core/db/ReadCheck.h"
#include "core/money/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

class TdmData;

namespace qv::acct {

// Privilege bits of the administrator: add, modify, delete (masks 2, 4, 8).
constexpr int AccessAdd = 1 << 1;
constexpr int AccessModify = 1 << 2;
constexpr int AccessDelete = 1 << 3;

// One row of the administrator's list.
struct ClientRow {
    int id = 0;
    QString name, rfc, curp, address, addressAdditional, nameDep, namePosition, nameContactPosition, nameContact;
    QString phone1, phone2, phone3, email;
    int bMain = 0;
};

// The list a page at a time in id order: the rows after `afterId`, at most
// `limit`. A non-empty `search` keeps the clients with id above 0 whose trimmed
// upper-cased name, phones or RFC contain the trimmed upper-cased text.
// Throws qv::DbError.
std::vector<ClientRow> clientPage(const QSqlDatabase &db, const QString &search, int afterId, int limit);
// The default client's id, 0 when none.
int defaultClientId(const QSqlDatabase &db);

// The record the editor edits; texts as stored.
struct ClientRecord {
    int id = 0;
    QString name, rfc, curp;
    QString address, noExt, noInt, colonia, codePost, addressAdditional, claveColonia, idUbicacion, referencia;
    int idCountry = 0, idState = 0, idCity = 0, idLoc = 0;
    QString phone1, phone2, phone3, fax, email, nameContact, nameContactPosition, nameDep, namePosition, redSocial;
    int idClass = 0, idClassSubGrupo = 0, idPromotor = 0;
    QString noCliente;
    int bDistribuidor = 0;
    Currency limitCredito;
    int factorEnganche = 1;
    QString noCuenta;
    int idRazonSocial = 0, idRegimenFiscal = 0, idUsoCfdi = 0;
    int bRetIsr = 0, idRetIsr = 0;
    int bMain = 0, bSend = 0, bOnline = 0;
    QDate dateCaptura;
};

// The stored row of `id`; a missing row reads as a new record. Throws qv::DbError.
ClientRecord loadClient(const QSqlDatabase &db, int id);

// RFC or name as compared: blanks removed, trimmed, upper case.
QString comparisonKey(const QString &text);

// The refusal of the editor's "&Ok", empty when the record may be written.
struct ClientRefusal {
    enum Field { None, Rfc, Name };
    Field field = None;
    QString message;
};
ClientRefusal checkClient(const QSqlDatabase &db, const ClientRecord &record, bool editing);

// What the editor writes besides the bound boxes: the values of step 3 of its
// save (b_tipo 0, b_online 0 for a new client and 2 for an edit, date of
// capture for a new one, the withholding tax only with the flag) are set here.
struct ClientSave {
    bool ok = false;
    int id = 0;
    QString error;
    bool changedMeanwhile = false; // error is then ChangedMeanwhileMessage
};
// The stored values of the columns an edit writes back, read when the editor
// loads the client. Throws DbError.
ReadCheck::Columns clientAsLoaded(const QSqlDatabase &db, int id);
// Writes the client, its default mark and its QR in one transaction; the audit
// row (17 new, 18 edited) follows the commit. Does not check (checkClient). An
// edit given what it loaded writes nothing when another till changed any of
// those columns since.
ClientSave saveClient(TdmData &dm, ClientRecord record, bool editing, const QDate &today,
                      const ReadCheck::Columns &loaded = {});

// "<id>|<trimmed name>".
QString clientQrText(int id, const QString &name);
// The QR image of `text` as described above; a null image when it cannot be encoded.
QImage qrImage(const QString &text);
// The image as BMP bytes; empty for a null image.
QByteArray bmpBytes(const QImage &image);

// The refusal of "Eliminar" for client `id`, empty when it may be deleted: the
// default client, or one that a document names.
QString deleteRefusal(const QSqlDatabase &db, int id);
// Deletes the client row; false with the error when it fails.
bool deleteClientRow(TdmData &dm, int id, QString *error = nullptr);

// A look-up list of the editor: id and caption.
struct Choice {
    int id = 0;
    QString name;
};
std::vector<Choice> countries(const QSqlDatabase &db);
std::vector<Choice> states(const QSqlDatabase &db, int country);
std::vector<Choice> cities(const QSqlDatabase &db, int state);
std::vector<Choice> localities(const QSqlDatabase &db, int city);
std::vector<Choice> clientClasses(const QSqlDatabase &db);
// The sub-groups of a class, captioned by their own name.
std::vector<Choice> subGroups(const QSqlDatabase &db, int idClass);
std::vector<Choice> promoters(const QSqlDatabase &db);
std::vector<Choice> cfdiUses(const QSqlDatabase &db);
// Withholding taxes: cat_taxes with tipo 2 and b_retencion 1.
std::vector<Choice> withholdingTaxes(const QSqlDatabase &db);
// Tax regimes of a natural (0) or legal (1) person.
std::vector<Choice> taxRegimes(const QSqlDatabase &db, int kindOfPerson);

} // namespace qv::acct
