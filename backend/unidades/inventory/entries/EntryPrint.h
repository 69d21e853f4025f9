#pragma once
// The printed entry (TdmDatalocal::print_entrada): the template named
// "Entrada" over the entry's header (pipeline In) and its lines (InItems),
// previewed on the screen. Also shown by the entry history.

#include <QSqlDatabase>

namespace QvReport { class Pipeline; }

namespace qv::inventory {

QvReport::Pipeline qryIn(const QSqlDatabase &main, int entry);
QvReport::Pipeline qryInItems(const QSqlDatabase &main, int entry);
// Shows the entry; a failure says "La impresión no pudo realizarse intente de nuevo.".
void print_entrada(int entry);

} // namespace qv::inventory
