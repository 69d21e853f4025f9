#pragma once
// Files of stamped documents: where a stored folder and UUID put the XML, copies
// of XML, PDF or whole folders into a chosen folder, and the one-line PEM texts of
// the company's key and certificate for the receiver operations.
//
// Folders stored by Windows terminals carry backslashes; they are read with either
// separator, and paths are composed here, never in SQL. Copies are made with Qt
// (no shell); an existing file of the same name is replaced. The PEM texts are
// made in memory with libcrypto: no key, decrypted or not, is written to disk.
#include "core/money/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

namespace qv::cfdi {

// A stored folder or file path with the platform's separators.
QString rutaLocal(const QString &stored);
// folder + separator + uuid + ".xml", from a stored folder.
QString rutaXml(const QString &storedFolder, const QString &uuid);

// A row of TfrmMoveFiles' tables (memElec, memComple).
struct DocumentoArchivo {
    int no_folio = 0;
    QString uuid;
    QString cliente;
    QString tipo;      // kind name; bills only
    QString rutag;     // the stamped-document folder
    QString rutapdf;
    qv::Currency amount;
    bool b_selec = false;
};

std::vector<DocumentoArchivo> listarFacturasArchivos(const QSqlDatabase &db, const QDate &date1, const QDate &date2);
std::vector<DocumentoArchivo> listarComplementosArchivos(const QSqlDatabase &db, const QDate &date1, const QDate &date2);

enum class QueMover { Xml = 0, Pdf = 1, Carpeta = 2 };
// The source of a row: the XML, the PDF or the folder itself.
QString origenArchivo(const DocumentoArchivo &d, QueMover que);
// Copies a file or a whole folder (as a sub-folder of its own name) into `destino`,
// replacing what is there; false when the source is missing or a copy fails.
bool copiarEnCarpeta(const QString &origen, const QString &destino);
// Copies the selected rows' sources; the sources that could not be copied.
QStringList moverArchivos(const std::vector<DocumentoArchivo> &rows, QueMover que, const QString &destino);

// The company key (DER PKCS#8 with its password) as unencrypted PKCS#8 PEM, without
// its begin and end lines and without line breaks. Throws FacturaError.
QString pemLlave(const QString &keyPath, const QString &password);
// The certificate's public key PEM (with its own begin and end lines) followed by the
// certificate's Base64, without the certificate's begin and end lines, all on one
// line. Throws FacturaError.
QString pemCertificado(const QString &cerPath);

} // namespace qv::cfdi
