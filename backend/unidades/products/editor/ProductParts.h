#pragma once
// The product editor's kit parts, recipes and size-and-colour variants, kept in
// the terminal's `kit_parts` and `tbl_tallascolores` until the product is saved.
//
// The kind of a kit row (`nTipo`: -1 ingredient, 0 product, 1 category, 100
// supply), `b_custom` (1 custom ingredients, 2 by halves) and `id_prod` -1 on
// ingredient rows are read by the sale screens and stay exactly so.

#include "core/money/Currency.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qv::products {

struct KitPart {
    qint64 rowId = 0; // the row in kit_parts
    int idProd = 0;
    double qty = 0;
    int nTipo = 0;
    QString nameDesc;
    int bCustom = 0;
    Currency unitario;
    Currency precio;
    int noFrac = 0;
    QString unidad;
    double qtyAgranel = 0;
    double qtyPresentacion = 0;
};

std::vector<KitPart> kitParts(const QSqlDatabase &local);
// sum_amountkits: the prices of every row ("Precio sugerido").
Currency sum_amountkits(const QSqlDatabase &local);
// The product's main sale price with tax, two decimals; 0 without a main price.
Currency kitUnitPrice(const QSqlDatabase &main, int productId);

struct Refusal {
    QString text;
    bool warning = false; // a warning box rather than an error box
    explicit operator bool() const { return !text.isEmpty(); }
};

// "Agregar producto": the product at its unit price times the quantity,
// rounded to the program's rounding digit.
Refusal addKitProduct(const QSqlDatabase &main, const QSqlDatabase &local, int productId, bool productIsKit, double qty,
                      const QString &desc, const QString &unit, int roundingDigit);
// "Agregar categoría".
Refusal addKitCategory(const QSqlDatabase &local, int categoryId, double qty, const QString &name);
// "Ingrediente individual": a row per name; "Ingredientes combinados": one row of the names joined by " + ".
void addIngredients(const QSqlDatabase &local, const QStringList &names, bool combined);
// "Ingredientes personalizado": "<qty> Ing personalizado", " (Mitades)" by halves.
void addCustomIngredients(const QSqlDatabase &local, int qty, bool halves);

struct RecipeRow {
    int idProd = 0;
    QString unidad;
    double qty = 0; // presentations
    QString desc;
    double qtyAgranel = 0;
    double qtyPresentacion = 0;
};
struct Supply {
    int id = 0;
    double qty = 0;
    QString desc;
    double qtyAgranel = 0;
    QString unidad;
    double qtyPresentacion = 0;
};
// The products of the categories not for sale (left join: an empty category gives an empty row).
std::vector<Supply> supplies(const QSqlDatabase &main);
// "Enviar": empty when added.
QString addRecipeRow(std::vector<RecipeRow> &recipe, const Supply &s);
// "Moficar cantidad": the bulk quantity and presentations; empty when accepted.
QString setRecipeQuantity(RecipeRow &row, double bulk);
// "Insumos": the recipe as rows of kind 100 at price 0.
void addSupplies(const QSqlDatabase &local, const std::vector<RecipeRow> &recipe);

// "Modificar": the quantity and fraction, the price from the stored unit price.
bool changeKitPart(const QSqlDatabase &local, qint64 rowId, double qty, int fraction);
bool deleteKitPart(const QSqlDatabase &local, qint64 rowId);
bool clearKitParts(const QSqlDatabase &local);
// "Aplicar" of the part dialog: 1 / fraction to five decimals; nullopt when not above 0.
std::optional<double> fractionQuantity(int fraction);

// ---- Variants (tbl_tallascolores) ---------------------------------------------
struct Variant {
    int id = 0;
    QString codeColor;
    QString clvColor;
    int bExiste = 1;
    QString desc;
    Currency precioVenta;
    std::optional<Currency> precioMayoreo;
    double existencia = 0;
    QString tallas;
    int bNew = 0;
};
std::vector<Variant> variants(const QSqlDatabase &local);
std::optional<Variant> variant(const QSqlDatabase &local, int id);
// "&Guardar": a new row (id 0: the next one, b_new 1) or the row changed; empty when
// stored, else why ("No se ha capturado el color." or the file's refusal).
QString storeVariant(const QSqlDatabase &local, Variant &v);
// "Repetir": a new row copying the row but its wholesale price; its id.
std::optional<int> repeatVariant(const QSqlDatabase &local, int id);
// "Eliminar": a stored row's id goes to `deleted` (memDeleteT).
bool deleteVariant(const QSqlDatabase &local, int id, QList<int> &deleted);

} // namespace qv::products
