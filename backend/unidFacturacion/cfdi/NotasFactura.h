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

// The loading window the loaders keep up to date while they read (Tfrmsplashload):
// opened with its text and the bar at 0, given the number of rows read, moved one
// step per row with that row's text, closed at the end.
class CargaNotas {
public:
    virtual ~CargaNotas() = default;
    virtual void abrir(const QString &texto) = 0;
    virtual void maximo(int filas) = 0;
    virtual void paso(const QString &texto) = 0;
    virtual void cerrar() = 0;
};

// load_facturaglobal_cliente: bAgrupar 1 merges equal products (single-tax mode only).
// "Cargando conceptos", then "Cargando registro : " and each line's description.
bool load_facturaglobal_cliente(TdmData &dm, const QList<int> &notas, int bAgrupar, CargaNotas *carga = nullptr);
// load_facturaglobal_RGL: bQuitarfolioEnNotas 0 keeps "Venta # folio" as the description.
// "Cargando Notas", then "Cargando Nota No. " and each note's folio.
bool load_facturaglobal_RGL(TdmData &dm, const QList<int> &notas, int bQuitarfolioEnNotas, CargaNotas *carga = nullptr);
// True when more than one sales document points to the stamped invoice of that UUID.
bool varias_notas_en_factura(const QSqlDatabase &main, const QString &strUUID);

} // namespace qv::cfdi
