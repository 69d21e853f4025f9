#pragma once
// A grid as a landscape letter printout through the report engine: a title,
// the column captions on every page and one line per row, every column as the
// grid shows it.

#include "report.h"

#include <QString>

class QAbstractItemModel;

namespace qv {

// The report of the model's rows and columns under `title`.
QvReport::Report gridPrintout(const QString &title, const QAbstractItemModel &model);
// Shows it in the preview window; false with the reason when it could not.
bool previewGrid(const QString &title, const QAbstractItemModel &model, QString *error = nullptr);

} // namespace qv
