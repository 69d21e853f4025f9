#pragma once
// Product labels (TfrmGeneratecodebar) and the label templates' list
// (TfrmEditorReportes).
//
// Labels are rows of the terminal's tbl_codebar, one per label to print; the
// table is emptied when the generator opens and keeps its rows afterwards so
// that the main window can print them. A product gets one set of labels per
// main price, each set the whole part of the copies asked (2.5 gives 2, below
// 1 none); the price is the price with tax rounded to cents. Template groups
// are chosen by the caller's tag. No widget header.

#include "core/db/ReadCheck.h"
#include "core/money/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

class TdmData;
namespace QvReport { class Pipeline; }

namespace qv::inventory {

// The internal numbers of the barcode label templates.
inline constexpr int LabelTemplates[] = {50, 1029, 1037, 1038, 1039};

void vaciar_etiquetas(const QSqlDatabase &local);
// Distinct products among the labels.
int contar_productos(const QSqlDatabase &local);

struct TemplateChoice {
    int idInternal = 0;
    QString name2;
};
// refresh_plantillas: the label templates, in internal-number order.
std::vector<TemplateChoice> labelTemplates(const QSqlDatabase &main);

// The product has size/colour variants (the caller asks which).
bool hasVariants(const QSqlDatabase &main, int product);
// The variant the picker gave.
struct LabelVariant {
    QString talla, color;
    Currency price;
};
// agregar_etiquetas: `variant` is what the picker gave for a product with
// variants (nullopt: cancelled, labels without size, colour or price).
// Returns the number of labels added.
int agregar_etiquetas(const QSqlDatabase &main, const QSqlDatabase &local, int product, double copies,
                      const std::optional<LabelVariant> &variant, bool productHasVariants);

// The lines of a saved entry: (product, quantity) in line order.
std::vector<std::pair<int, double>> entryLabelLines(const QSqlDatabase &main, int entry);
// The product of a scanned barcode, 0 when none.
int productOfBarcode(const QSqlDatabase &main, const QString &barcode);

struct LabelRow {
    int id = 0, product = 0;
    QString code, barcode, desc, categoria, grupo1, grupo2, talla;
    Currency price;
    int bCaducidad = 0;
    QDate caducidad, empaque;
};
std::vector<LabelRow> labelRows(const QSqlDatabase &local);
void deleteLabel(const QSqlDatabase &local, int id);
// "Editar Fechas": an invalid date removes it.
void setLabelDates(const QSqlDatabase &local, int id, const QDate &expiry, const QDate &packing);
// The labels as the templates read them (pipeline "Codebar", the picture as bytes).
QvReport::Pipeline labelPipeline(const QSqlDatabase &local);

// TfrmSearchprodcode's list: active products, narrowed by the filter's choices (0: not chosen).
struct ProductFilter {
    int prov = 0, cat = 0, brand = 0, group1 = 0, group2 = 0;
    bool any() const { return prov || cat || brand || group1 || group2; }
};
struct SearchProduct {
    int id = 0;
    QString code, codeEx, barcode, desc, claveSat, marca, proveedor, grupo1, grupo2, categoria;
    double stock = 0;
};
std::vector<SearchProduct> searchProducts(const QSqlDatabase &main, const ProductFilter &filter);

// ---- Template editor ------------------------------------------------------
struct TemplateRow {
    int id = 0;
    QString name, name2;
};
// Tag 1: order bag labels, tag 2: barcode labels, other: every template; by internal number.
std::vector<TemplateRow> templatesOfTag(const QSqlDatabase &main, int tag);
// "Modificar nombre": NAME and NAME2 of the row.
bool renameTemplate(TdmData &dm, int id, const QString &name);
// The template XML of a row and its save back into the same row.
QByteArray templateXml(const QSqlDatabase &main, int id);
// Stores a designer's template over row `id` while the row still holds
// `asRead`, the template the designer opened with or last stored: another
// till's design saved meanwhile is never written over.
qv::CheckedSave storeTemplateXml(TdmData &dm, int id, const QByteArray &xml, const QByteArray &asRead);
// A designer's save over row `id`: stores `xml` as above and takes it as read
// for the next save; false with what to tell the user in `error` otherwise.
bool storeDesignedTemplate(TdmData &dm, int id, const QByteArray &xml, QByteArray &asRead, QString *error);

} // namespace qv::inventory
