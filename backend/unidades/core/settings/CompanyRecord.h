#pragma once
// One issuing company (a CAT_COMPANY row) as the company editor edits it.
//
// Only one company may be the main one (BDEFAULT = 1); name, tax id and postal
// code are required. The key password CLAVE_KEY is a secret: it is saved only
// when the editing user may see it, it is read only for such a user, it is
// stored sealed with the installation key (SealedSecret.h) and it never reaches
// a log. Counters are shown as they stand, but tills advance them
// while the editor is open: a save writes only the counters the user changed,
// each on condition that it still holds the value loaded, and refuses the whole
// row when one moved. Nothing here includes a widget header.

#include "core/db/ReadCheck.h"
#include "core/db/SqlScript.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

namespace qv::company {

struct CompanyRow {
    int id = 0;
    QString nombre, rfc, telefono, direccion, colonia, cp;
    int noExt = 0, noInt = 0;
    int idPais = 0, idEstado = 0, idCiudad = 0;
    int bDefault = 0;
    QByteArray foto; // PNG bytes of the logo; empty stores null
    QString aliasComercial;
    int idNote = 0, idOrder = 0, idQuote = 0, idReturn = 0, idElectronicBill = 0, idApartado = 0,
        idOutApartado = 0, noEgreso = 0, noComplemento = 0;
    QString claveKey;
    bool claveKeyUnreadable = false; // stored sealed with a key this till lacks: shown empty, kept unless retyped
    int idRazonSocial = 0, idRegimenFiscal = 0;
    QString serieFactura;
    int billUseCuentaPredial = 0;
    QString uuidBill;
    QString clvSucursal;
    int minSincronizar = 0;
    int bSendIngresos = 0, bSendEgresos = 0, bSendEntradas = 0, bSendSalidas = 0, bSendOnlineRuntime = 0;
    // The columns as stored when loadCompany read them: a save states those it writes.
    ReadCheck::Columns stored;
};

// Reads a row (the key password only withKey); false when there is none.
// Throws qv::DbError on a database error.
bool loadCompany(const QSqlDatabase &db, int id, CompanyRow *row, bool withKey = false);

enum class Problem { None, SecondMain, MissingFields };
// Why "&Aceptar" refuses the row: another main company (checked only when this one
// is marked main), then a blank name, tax id or postal code.
Problem validateCompany(const QSqlDatabase &db, const CompanyRow &row);
QString problemText(Problem p);

// What the save writes besides the plain columns.
struct SaveScope {
    bool billing = false;   // CLAVE_KEY is written only with billing available and the user allowed
    bool keyVisible = false;
};
// The update of the row; the billing values (stamping client id, property-tax
// switch) only with billing, the key password only when it was shown (and, when
// it could not be read here, only when one was typed in its place); of the
// counters only those that differ from `loaded`, each conditioned on its loaded
// value (so the update changes no row when one moved).
SqlStatement saveCompanyStatement(const CompanyRow &row, const CompanyRow &loaded, SaveScope scope);
// The refusal of a text longer than its column, naming the field as the editor
// shows it (the key password by its sealed length); empty when every text fits.
// Throws qv::DbError.
QString tooLongText(const QSqlDatabase &db, const CompanyRow &row, SaveScope scope);
// The column of the field tooLongText refused, for the editor to mark it.
QString tooLongColumn(const QSqlDatabase &db, const CompanyRow &row, SaveScope scope);
enum class SaveOutcome { Saved, Moved, ChangedMeanwhile, Failed };
// Runs that update in a transaction of its own on `db` (no transaction open),
// through the checked path: a text too long for its column fails with the reason.
// Another till having changed a column the update writes since `loaded` was read
// writes nothing (ChangedMeanwhile); a moved counter is Moved.
SaveOutcome saveCompany(QSqlDatabase db, const CompanyRow &row, const CompanyRow &loaded, SaveScope scope,
                        QString *error = nullptr);
QString movedText();

// Regime rows for a taxpayer kind: 0 natural person (b_fisica), 1 legal person (b_moral).
QString regimeListSql(int razonSocial);

} // namespace qv::company
