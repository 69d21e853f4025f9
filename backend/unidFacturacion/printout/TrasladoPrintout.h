#pragma once
// The transport data of a transfer document's printed representation (template
// 1031): the Carta Porte complement (3.1, 3.0 or the older 2.0, found by namespace)
// read into the transport columns of tblxml and the tables of locations, goods,
// vehicle and transport figures. Every value is kept as the text of the XML.
//
// Each group is read on its own: a required value that is missing ends that group
// (columns and rows stored before it stay) and reading goes on with the next.
#include <QDomElement>
#include <QList>
#include <QPair>
#include <QVariant>
#include <functional>

namespace qv::cfdi {

using ColumnasStaging = QList<QPair<const char *, QVariant>>;
// Stores one row of a staging table.
using FilaStaging = std::function<void(const char *table, const ColumnasStaging &values)>;

// Appends the header's transport columns to `header` and stores the rows of the
// four tables through `store`. A document without the complement adds nothing.
void leerCartaPorte(const QDomElement &comprobante, ColumnasStaging &header, const FilaStaging &store);

} // namespace qv::cfdi
