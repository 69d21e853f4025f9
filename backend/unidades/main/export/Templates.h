#pragma once
// The blank spreadsheet templates of the "Formatos" bar (products, clients,
// suppliers) that users fill for the importers, and the size-and-colour stock
// template filled from its report. Their titles are the importers' layouts.

#include <xlsx/XlsxSheets.h>

#include <QStringList>

namespace QvReport {
class Pipeline;
}

namespace qv::mainwin {

enum class SheetTemplate { Products, Clients, Suppliers };

// The product template's one row, twelve titles A to L.
const QStringList &productTemplateTitles();
qv::TitledSheet clientTemplate();
qv::TitledSheet supplierTemplate();
// The size-and-colour stock template over the rows the report read (its fields
// code, clv_color, desc_short, desc_, price_cost, minorista, mayorita, existencia, tallas).
qv::TitledSheet sizeColourTemplate(const QvReport::Pipeline &rows);

// Asks for the file and writes the template; the completion message on success,
// the reason on failure; nothing on Cancel. True when a file was written.
bool saveTemplate(SheetTemplate kind);
bool saveSheet(const qv::TitledSheet &sheet);

} // namespace qv::mainwin
