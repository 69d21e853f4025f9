#pragma once
// Sales notes staged in the working copy to be invoiced later: for a named receiver
// the notes' product lines (equal products at one price merged when asked), for the
// public in general one line of kind 100 per note, which the global invoice reads.
//
// The notes come in as the keys the note list chose, in its order. An empty choice
// is refused with a message before the working copy is touched. Every value is bound.
#include <QList>
#include <QSqlDatabase>
#include <QString>

class TdmData;

namespace qv::cfdi {

inline constexpr const char *PublicoEnGeneralRfc = "XAXX010101000";

// load_facturaglobal_cliente: bAgrupar 1 merges equal products (single-tax mode only).
bool load_facturaglobal_cliente(TdmData &dm, const QList<int> &notas, int bAgrupar);
// load_facturaglobal_RGL: bQuitarfolioEnNotas 0 keeps "Venta # folio" as the description.
bool load_facturaglobal_RGL(TdmData &dm, const QList<int> &notas, int bQuitarfolioEnNotas);
// True when more than one sales document points to the stamped invoice of that UUID.
bool varias_notas_en_factura(const QSqlDatabase &main, const QString &strUUID);

} // namespace qv::cfdi
