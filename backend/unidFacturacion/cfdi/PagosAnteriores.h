#pragma once
// The payment that settles an invoice: per tax and rate, the invoice's figure less
// what the complements of its earlier payments stated, so that over all its payments
// the complements carry the invoice's figures to the cent. Each earlier complement
// is read from its stored XML; cancelled and substituted ones do not count.
#include "cfdi/Decimal6.h"

#include <QSqlDatabase>
#include <QString>
#include <tuple>
#include <map>
#include <optional>

namespace qv::cfdi {

// A tax of a paid invoice; the rate of an exempt one is "Exento".
struct ClaveImpuesto {
    bool retencion = false;
    QString impuesto, factor, tasa;
    bool operator<(const ClaveImpuesto &o) const
    {
        return std::tie(retencion, impuesto, factor, tasa) < std::tie(o.retencion, o.impuesto, o.factor, o.tasa);
    }
};
struct FiguraImpuesto {
    Dec6 base, importe;
};
using FigurasImpuesto = std::map<ClaveImpuesto, FiguraImpuesto>;

// What the complements in force of an invoice's payments stated for it.
struct PagosAnteriores {
    bool leidos = true; // every complement's XML was read
    Currency pagado;
    FigurasImpuesto figuras;
};

// The complements in force of invoice idBill (ELECTRONIC_BILL), the document of UUID
// `uuid` in each, leaving out the complement of UUID `excluido` (one being replaced).
PagosAnteriores pagosAnteriores(const QSqlDatabase &main, int idBill, const QString &uuid,
                                const QString &excluido = {});

// The settling payment's figures of one tax: the invoice's (`base`, `importe`, rounded
// to cents) less the earlier payments', the amount kept within the filling guide's
// bounds of that base times the rate. False when earlier payments leave nothing.
bool restoDelImpuesto(const ClaveImpuesto &clave, Dec6 base, Dec6 importe, const PagosAnteriores &antes,
                      FiguraImpuesto &out);

// The earlier payments of invoice idBill when a payment of `monto` leaving `insoluto`
// settles it (of `total`) and their complements account for the whole balance
// before it; nothing otherwise, and the payment takes its share.
std::optional<PagosAnteriores> saldoDeFactura(const QSqlDatabase &main, int idBill, const QString &uuid, Currency monto,
                                              Currency total, Currency insoluto, const QString &excluido = {});

} // namespace qv::cfdi
