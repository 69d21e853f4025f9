#pragma once
// What the stamped-document picker lists and what the cancellation-reason dialog
// accepts, without widgets.
//
// The picker lists income invoices (kind key "I") or payment complements of users
// above 0, filtered by state, client and dates, every value bound. The XML path of
// a row is composed here from its stored folder (either separator) and its UUID.
#include "core/money/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qv::cfdi {

struct FiltroBills {
    int tipo = 0;           // 0 "Facturas", 1 "Complementos"
    int estatus = 0;        // index in estatusOpciones(tipo)
    bool porCliente = false;
    int idCliente = 0;
    bool porFechas = true;
    QDate date1, date2;
};

struct FilaBill {
    int id = 0;
    int no_folio = 0;
    QDate date_;
    QString uid;
    QString name;
    qv::Currency amount_total;
    QString Tipo_comprobante;
    QString estatus;
    QString ruta;
};

// "Todos", "Cancelados" and, for invoices, "Pendientes".
QStringList estatusOpciones(int tipo);
std::vector<FilaBill> listarBills(const QSqlDatabase &db, const FiltroBills &f);

// A stamped CFDI file as the pickers of a related document read it. Elements are
// matched by namespace URI and local name, whatever prefixes the file uses.
struct XmlCfdi {
    QString tipo;          // TipoDeComprobante of the root, trimmed; empty when unreadable
    QString uuid;          // UUID of the first TimbreFiscalDigital, trimmed
    QString folio;         // Folio and MetodoPago of the root, trimmed
    QString metodoPago;
    // "I": the root's Total; "P": Monto of the first Pagos 2.0 Pago; nullopt when missing or unreadable
    std::optional<qv::Currency> total;
    QString refusal;       // why the file cannot be used (unreadable, not well formed, not a
                           // Comprobante, no stamp); empty when it was read
};
XmlCfdi leerXmlCfdi(const QString &path);
// The open dialog of a CFDI XML file (purpose "CfdiXml"); empty when cancelled.
QString pedirXmlCfdi();

// OK of "Motivo de cancelación": the message that refuses it, empty when accepted.
QString motivoRefusal(const QString &clave, const QString &uuid);

} // namespace qv::cfdi
