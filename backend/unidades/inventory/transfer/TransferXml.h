#pragma once
// Stock-transfer XML between branches and suppliers' CFDI files read into an
// inventory entry (TdmDatalocal's create_xmlout, load_xmlFile, addnewRegxml).
//
// The transfer file is shaped like a CFDI 3.3 invoice with TipoDeComprobante
// "ENTRADA01"; its concepts carry the product's catalogue data, lot data and
// price list. It is written with QXmlStreamWriter so attributes keep their
// order; amounts carry the amount mask's decimals, quantities up to six,
// prices four, never an exponent.
//
// Reading matches elements by local name in the CFDI 3.3 and 4.0 namespaces.
// A whole file is read and checked before anything is written: one that is not
// well formed, has no Comprobante root or has a concept whose Cantidad,
// Descripcion or ValorUnitario does not read is refused with its message. Tax
// rows are the concept's Impuestos/Traslados/Traslado; retentions are not
// transfers. Every value from the file is bound. No widget header.

#include "core/money/Currency.h"

#include <QDate>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class TdmData;

namespace qv::inventory {

inline constexpr char TransferMarker[] = "ENTRADA01";

// ---- Writing ------------------------------------------------------------------

// The file of output `output` at `path` (replaced); false with the reason.
// `roundingDigit` is the program-wide rounding digit (FNO_DIGITS).
bool writeTransferXml(const QSqlDatabase &main, int company, int output, int roundingDigit, const QString &path,
                      QString *error = nullptr);
// create_xmlout: writes and tells the user where ("XML generado en : ").
bool create_xmlout(TdmData &dm, const QString &path, int output);
// TdmData::Savexml: the file to write an output's XML to ("*.xml", the suffix added
// when none was typed); empty when the user cancelled.
QString askTransferXmlPath();

// ---- Reading ------------------------------------------------------------------

struct XmlTax {
    QString tasa, importe; // TasaOCuota, Importe as written
};
struct XmlPrice {
    QString name;
    double percent = 0;
    int isMain = 0, comparativo = 0;
    Currency precioFinal;
};
struct XmlConcept {
    QMap<QString, QString> attributes; // every attribute by name
    double qty = 0;
    Currency unitValue;
    // A transfer file's ValorTax, ValorUnitario + ValorTax and whole perc_tax, checked on reading.
    Currency unitTax, cost;
    int percTax = 0;
    QString desc;
    std::vector<XmlTax> taxes;
    bool hasPriceList = false;
    std::vector<XmlPrice> prices;
    QString value(const char *name) const { return attributes.value(QLatin1String(name)); }
};
struct XmlFile {
    QString tipo; // TipoDeComprobante
    std::vector<XmlConcept> concepts;
    bool isTransfer() const;
};
struct XmlRead {
    std::optional<XmlFile> file; // nullopt: refused (or missing, then without a message)
    QString error;
};
XmlRead readCfdiFile(const QString &path);

// The value a match key compares for a concept: 0 NoIdentificacion, 1
// ClaveProdServ, 2 Code or 3 Barcode in a transfer file, else NoIdentificacion.
QString keyValue(const XmlConcept &c, int key, bool transferFile);

// addnewRegxml over a read transfer file: per concept its product created or
// brought up to date, its price rows replaced, in one transaction each. A
// concept that fails rolls back alone; the count of concepts written.
// `notify` gets the catalogue look-ups' failure messages.
int addnewRegxml(TdmData &dm, const XmlFile &file, int key, bool costsIncludeTax, bool salePricesIncludeTax,
                 const std::function<void(const QString &)> &notify = {});

// The variant asked for a product with sizes: its id and text, nullopt when none was chosen.
using SizePicker = std::function<std::optional<std::pair<int, QString>>(int product)>;

struct XmlLoad {
    int appended = 0;
    QString message; // the refusal or why the import stopped; empty when done
};
// load_xmlFile: with `transfer`, addnewRegxml first; then one staging line per
// concept in in_items. A cancelled variant stops the import, keeping the lines
// appended before it. A missing file does nothing.
XmlLoad load_xmlFile(TdmData &dm, const QString &path, int key, bool transfer, const SizePicker &pickSize);

} // namespace qv::inventory
