/*
 * Builds the column table of a grid of association rows, where a column is a caption, a function
 * that reads its value from a row and, for figures, an alignment. A common list of 16 columns is
 * made first, then the flag adds the tail of one of the two windows, and the result is copied into
 * the fixed-size array the row model takes. Position alone links a column to its enumerator.
 */
#pragma once
// The association grid's columns, shared by the list (its "Estatus" last) and
// the picker (currency, tax and SAT key last).

#include "core/ui/RowTableModel.h"
#include "products/workshop/Associations.h"

#include <QLocale>
#include <vector>

namespace qv::products::ui {

// The Column enumeration and the flag have to agree: picker true yields 19 columns, false yields
// 17, in the order written below.
template <typename Column>
typename qv::ui::RowTableModel<AssocRow, Column>::Columns assocColumns(bool picker)
{
    using C = qv::ui::GridColumn<AssocRow>;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Two decimals in the default locale's format. The lambdas that use it capture it by value
    // because they are returned with the columns and outlive this call.
    const auto number = [](double v) { return QLocale().toString(v, 'f', 2); };
    std::vector<C> all = {
        {QStringLiteral("Marca"), [](const AssocRow &r) { return r.marca; }},
        {QStringLiteral("Modelo"), [](const AssocRow &r) { return r.modelo; }},
        {QStringLiteral("Año inicio"), [](const AssocRow &r) { return r.year1; }, right},
        {QStringLiteral("Año final"), [](const AssocRow &r) { return r.year2; }, right},
        {picker ? QStringLiteral("Oem") : QStringLiteral("OEM"), [](const AssocRow &r) { return r.oem; }},
        {QStringLiteral("Parte original"), [](const AssocRow &r) { return r.originalPart; }},
        {QStringLiteral("Código"), [](const AssocRow &r) { return r.code; }},
        {QStringLiteral("Código proveedor"), [](const AssocRow &r) { return r.codeEx; }},
        {QStringLiteral("Código de barras"), [](const AssocRow &r) { return r.barcode; }},
        {QStringLiteral("Descripción"), [](const AssocRow &r) { return r.descShort; }},
        {QStringLiteral("Grupo1"), [](const AssocRow &r) { return r.grupo1; }},
        {QStringLiteral("Grupo 2"), [](const AssocRow &r) { return r.grupo2; }},
        {QStringLiteral("Proveedor"), [](const AssocRow &r) { return r.proveedor; }},
        {QStringLiteral("Existencia"), [number](const AssocRow &r) { return number(r.invQty); }, right},
        {QStringLiteral("Maximo"), [number](const AssocRow &r) { return number(r.invMax); }, right},
        {QStringLiteral("Minimo"), [number](const AssocRow &r) { return number(r.invMin); }, right},
    };
    if (picker) {
        all.push_back({QStringLiteral("Moneda"), [](const AssocRow &r) { return r.moneda; }});
        all.push_back({QStringLiteral("IVA"), [number](const AssocRow &r) { return number(r.iva); }, right});
        all.push_back({QStringLiteral("Clave SAT"), [](const AssocRow &r) { return r.claveSat; }});
    } else {
        all.push_back({QStringLiteral("Estatus"), [](const AssocRow &r) { return minimoText(r.minimo); }});
    }
    typename qv::ui::RowTableModel<AssocRow, Column>::Columns columns;
    // The shorter side ends the copy: spare places keep a default column, and columns beyond the
    // array are dropped without any message, so an addition above needs its enumerator too.
    for (std::size_t i = 0; i < columns.size() && i < all.size(); ++i)
        columns[i] = all[i];
    return columns;
}

} // namespace qv::products::ui
