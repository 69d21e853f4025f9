#pragma once
// The sales-document lists' columns that read another table for each document:
// its client (Cliente, rfc, email), its tenders (Tipo_pago), whether a line carries a discount (aplico_desc),
// whether a return points to it (devoluciones), its vehicle (Serie, Placa,
// Marca, Modelo, Color), its mechanic (Mecanico), and the names of its user, class,
// status and payment method (Usuario, Clase_doc, Estatus_doc, metodo_pago).
//
// Computed in the list's statement they cost a procedure call, two lookups,
// eleven joins and a blob read per row. A long list selects placeholders for them instead and
// readSalesDocuments completes the placeholders from a few statements that read
// the listed documents' payments, lines and returns by ranges of their ids, each
// listed client once, the user's, class's, status's and payment method's names from their
// catalogues once, and the vehicle and mechanic of those that have one; every value is the one the
// statement would have computed.

#include "core/db/SqlScript.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qv::acct {

// Select-list expressions with their aliases (documents as d) and the joins they need.
struct PerDocumentColumns {
    QString tenders;  // Tipo_pago
    QString client;   // Cliente, rfc
    QString vehicle;  // Serie, Placa, Marca, Modelo, Color, Mecanico
    QString discount; // aplico_desc
    QString email;    // email
    QString returns;  // devoluciones
    QString user;     // Usuario
    QString docClass; // Clase_doc
    QString status;   // Estatus_doc
    QString method;   // metodo_pago
    QString joins;    // the client's, the catalogues', the vehicle's and the mechanic's tables
};
// inStatement: each value computed per row; otherwise the placeholders readSalesDocuments completes.
PerDocumentColumns perDocumentColumns(bool inStatement);

struct ListedRows {
    QStringList fields;
    QList<QVariantList> rows;
};
// Runs a statement built on perDocumentColumns(false), which must select d.id
// and d.id_client as ID and ID_CLIENT, and completes its placeholders. Throws
// DbError.
ListedRows readSalesDocuments(const QSqlDatabase &db, const SqlStatement &query);

} // namespace qv::acct
