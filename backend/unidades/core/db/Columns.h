#pragma once
// Copies of rows between tables, column by column by name.
//
// A copy between two tables (the main database's document lines into the
// working copy, a kit's parts into the editor's table, ...) is one constexpr
// list of {source column, target column, kind}. The select list, the insert
// statement and the values it binds all derive from that list, so a column is
// named once, in one place, and a copy never depends on the position a column
// happens to have in a select list written somewhere else.
//
// The kind says how a source value becomes the bound target value: the
// drivers' raw values (money through double, texts as blob bytes) are turned
// back into what the target column holds.

#include "core/money/Currency.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <span>

namespace qv::columns {

enum class Kind {
    Int,    // whole number, NULL as 0
    Flag,   // 1 when the source is 1, else 0
    Double, // floating point, NULL as 0
    Money,  // four exact decimals (Currency), NULL as 0
    Text,   // text, NULL as empty
    Date,   // a date; NULL stays NULL
};

struct Column {
    const char *source; // a column or expression of the source select ("dp.qty")
    const char *target; // the column of the target table
    Kind kind;
};

using ColumnList = std::span<const Column>;

// "a, b, c": the sources, in list order, for a select.
QString selectList(ColumnList columns);
// "insert into table (t1, t2, ..., extra...) values (?, ?, ...)": the targets
// in list order, then `extra` columns whose values the caller appends.
QString insertSql(const QString &table, ColumnList columns, const QStringList &extra = {});
// The values of the current row of `row` (a select of selectList(columns)),
// converted by kind, ready to bind to insertSql(...).
QVariantList values(const QSqlQuery &row, ColumnList columns);

// documents_parts (dp) of a saved document, with its product (p), into the
// working copy `parts`; the line's own id is appended by the caller.
inline constexpr Column DocumentLineToWorkingCopy[] = {
    {"dp.id_prod", "id_prod", Kind::Int},
    {"dp.seq", "seq", Kind::Int},
    {"dp.code", "code", Kind::Text},
    {"dp.code_ex", "code_ex", Kind::Text},
    {"dp.barcode", "barcode", Kind::Text},
    {"dp.qty", "qty", Kind::Double},
    {"dp.qty_sfavor", "qty_sfavor", Kind::Double},
    {"dp.qty_return", "qty_Return", Kind::Double},
    {"dp.qty_real", "qty_Real", Kind::Double},
    {"dp.desc_short", "desc_short", Kind::Text},
    {"dp.price", "price", Kind::Money},
    {"dp.tax", "tax", Kind::Money},
    {"dp.total", "total", Kind::Money},
    {"dp.id_status", "id_status", Kind::Int},
    {"dp.com_perc", "com_perc", Kind::Double},
    {"dp.b_talla", "b_talla", Kind::Int},
    {"dp.id_talla", "id_talla", Kind::Int},
    {"dp.unid", "unid", Kind::Text},
    {"p.f_is_kit", "is_kit", Kind::Flag},
    {"p.f_virtual", "f_virtual", Kind::Int},
    {"dp.b_lote", "b_caducidad", Kind::Int},
    {"dp.dt_caducidad", "dt_caducidad", Kind::Date},
    {"dp.no_lote", "NO_LOTE", Kind::Text},
    {"dp.id_lote", "id_lote", Kind::Int},
    {"dp.b_renta_activa", "B_TARIFARENTA", Kind::Int},
};

// products_kits rows of a kit into the editor's `kit_parts`.
inline constexpr Column KitPartToEditor[] = {
    {"id_prod", "id_prod", Kind::Int},
    {"qty", "qty", Kind::Double},
    {"name_desc", "name_desc", Kind::Text},
    {"ntipo", "nTipo", Kind::Int},
    {"b_custom", "b_custom", Kind::Int},
    {"unitario", "unitario", Kind::Money},
    {"precio", "precio", Kind::Money},
    {"NO_FRAC_UNIDAD", "NO_FRAC_UNIDAD", Kind::Int},
    {"qty_agranel", "qty_agranel", Kind::Double},
    {"qty_presentacion", "qty_presentacion", Kind::Double},
    {"unidad", "unidad", Kind::Text},
};

// products_prices rows of a product into the editor's `prices_shadow`; the
// shadow row's own id is appended by the caller.
inline constexpr Column PriceToShadow[] = {
    {"id_product", "id_product", Kind::Int},
    {"id_pdef", "id_pdef", Kind::Int},
    {"price_name", "price_name", Kind::Text},
    {"percent", "percent", Kind::Double},
    {"price", "price", Kind::Double},
    {"is_main", "is_main", Kind::Int},
    {"id_cat", "id_cat", Kind::Int},
    {"b_concat", "b_concat", Kind::Int},
    {"VALUE_INC", "value_inc", Kind::Money},
    {"VALIDATE_QTY", "validate_qty", Kind::Int},
    {"b_comparativo", "b_comparativo", Kind::Int},
    {"b_tarifarenta", "b_tarifarenta", Kind::Int},
};

} // namespace qv::columns
