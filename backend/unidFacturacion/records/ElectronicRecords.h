#pragma once
// Rows of stamped documents and their folios.
//
// An invoice is stored with its concepts in one transaction (ELECTRONIC_BILL and
// ELECTRONIC_BILL_PARTS, copied from the working copy in line order): the bill's
// key comes from INSERT ... RETURNING, so the concepts always name the row just
// written even while other terminals insert. A failure stores nothing and is
// reported. A payment complement and the advance of its counter are one
// transaction too.
//
// Each folio counter of the company row holds the last folio used (null as 0). The
// next folio is the counter plus one, skipping folios a stored document of that
// kind already has: the counter is a hint, and a caller that stamps without
// advancing it still gets fresh folios. Every value is bound; UUIDs and keys are
// compared trimmed on both sides.
#include "core/money/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <QVariant>
#include <optional>
#include <vector>

class TdmData;

namespace qv::cfdi {

// One concept of a stored bill (ELECTRONIC_BILL_PARTS).
struct LineaElectronica {
    QVariant idProducto;
    double qty = 0;
    QString concepto;
    Currency price, tax, total;
    QString obs, objetoImp;
};
// The working copy's lines as a bill stores them.
std::vector<LineaElectronica> lineasDeTrabajo(const QSqlDatabase &local);

struct FacturaElectronica {
    int nIDDoc = 0;              // the sale stamped, 0 when none
    Currency cSubtotal, cTax, cTotal;
    QString strRutapdf;
    QString strFolderMain;       // the stamped-document folder
    QString uuid;
    QString strFolio;            // stored as an integer
    int nIDCliente = 0;
    int nIDFormapago = 0;
    int nIDPayment = 0;
    QString strCuenta;
    int nIDMetodopago = 1;       // 2: in instalments or deferred
    int nIdRetencion = 0;
    int nIdusocfdi = 0;
    QString cadenaQR;
    QString clvPeriodo, clvMes, clvYear; // InformacionGlobal of a global invoice
    // The concepts stamped, when taken at the stamp; none: the working copy's lines.
    std::optional<std::vector<LineaElectronica>> lineas;
};

// The new bill's id, or 0 after an error message when nothing could be stored.
int insertBillEctronic(TdmData &dm, const FacturaElectronica &f);

struct ComplementoElectronico {
    int nIDCliente = 0;
    int nIDBill = 0;
    int nIDMetodopago = 0;
    int nIDFormapago = 0;
    int nFolio = 0;
    QString strUUID;
    QString strRutaPdf;
    QString strRutaMain;
    Currency cMonto;
    QDate dtFechapago;
    QTime tmHorapago;
    int nLetra = 0;
    QString cadenaQR;            // not stored
};

// The new complement's id, 0 after an error message (neither row nor counter change stored).
int insert_electroniccomplemento(TdmData &dm, const ComplementoElectronico &c);

enum class TipoFolio { Factura, Egreso, Traslado, Complemento };

// The next free folio of the kind for the company. Throws qv::DbError.
int nextFolio(const QSqlDatabase &db, int idCompany, TipoFolio tipo);
// True when a stored document of that kind has the folio.
bool folioTaken(const QSqlDatabase &db, TipoFolio tipo, int nNoFolio);
// Stores nID as the kind's last folio; false (logged) when it cannot be written.
bool updateFolio(const QSqlDatabase &db, int idCompany, TipoFolio tipo, int nID);

// The id of a stamped document still in force by UUID (nTIpo 0 bill, 1 complement),
// -1 when none or after the message of a cancelled or cancelling one.
int id_doc_electronic(const QSqlDatabase &db, const QString &strUUID, int nTIpo);
int no_ticketsEnComplemento(const QSqlDatabase &db, int nIDComp);

// Look-ups of the local data module on the main database: empty or 0 when nothing matches.
QString str_seriefactura(const QSqlDatabase &db, int idCompany);
int countDocInBill(const QSqlDatabase &db, const QString &struuid);
int uuidmainToIdDoc(const QSqlDatabase &db, const QString &struuid);
int IDComplemento(const QSqlDatabase &db, const QString &strUuid);
QString strMetodopagof(const QSqlDatabase &db, const QString &cclave);
QString strUsocfdif(const QSqlDatabase &db, const QString &cclave);
QString strTipodocumentof(const QSqlDatabase &db, const QString &cclave);
QString strFormapagof(const QSqlDatabase &db, const QString &cclave);
QString select_tiporelacion(const QSqlDatabase &db, const QString &clave);
QString select_strrentencion(const QSqlDatabase &db, int nID);
QString uuid_origendocumento(const QSqlDatabase &db, int nIDR);
bool is_notecredito(const QSqlDatabase &db, int nIDDoc);

} // namespace qv::cfdi
