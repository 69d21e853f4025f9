#pragma once
// What the note picker (TfrmListanotas) and the document picker
// (TfrmMultiSelectDatos) list, without widgets. Both fill the one memory table
// memFolios, which the caller reads after OK: the rows with b_procesar 1.
//
// The folio text of the note picker is whole numbers separated by commas
// (blanks around them allowed); each number is bound as a value of its own.
// Any other piece refuses the search: nothing is listed, so a typing slip never
// reads as "no notes".

#include "core/money/Currency.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace qv::acct {

// One row of memFolios.
struct FolioRow {
    int id = 0;
    int id_doc = 0;
    int Folio = 0;
    Currency subtotal, iva, monto;
    QDate fecha;
    QTime hora;
    QString Forma_pago;
    int b_procesar = 0;
    QString cliente;
};

// TdmDatalocal.memFolios of this process (main thread).
std::vector<FolioRow> &memFolios();
// The document ids of the ticked rows, in list order.
QList<int> tickedDocuments(const std::vector<FolioRow> &rows);

// The folio text read as numbers; `refusal` names the first piece that is not
// a whole number (empty pieces included), empty when the text reads.
struct FolioList {
    QList<int> folios;
    QString refusal;
};
FolioList parseFolios(const QString &text);

// Unstamped notes (class 0), pending (status 0) or paid (status 1), by folio
// list or by date range. Throws qv::DbError.
std::vector<FolioRow> notesByFolios(const QSqlDatabase &db, const QList<int> &folios, bool pending);
std::vector<FolioRow> notesByDates(const QSqlDatabase &db, const QDate &from, const QDate &to, bool pending);

// Documents of one class (3 quotations, 0 notes, 2 orders), of one client when
// `client` is set, leaving out processed ones when `hideProcessed`, in a date
// range when `dates` is set. Throws qv::DbError.
struct DocumentFilter {
    int idClass = 0;
    std::optional<int> client;
    bool hideProcessed = false;
    std::optional<std::pair<QDate, QDate>> dates;
};
std::vector<FolioRow> documentsBy(const QSqlDatabase &db, const DocumentFilter &filter);

// The kind box "Tipo de documento": "Cotizaciones", "Notas", "Pedidos" give 3, 0, 2.
int classOfKind(int index);

} // namespace qv::acct
