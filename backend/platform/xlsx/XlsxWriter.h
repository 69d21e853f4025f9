#pragma once
// Spreadsheet export: a table model written as one .xlsx sheet through
// libxlsxwriter, header row from the model's horizontal headers. Numbers stay
// numbers; everything else is written as text.

#include <QString>

class QAbstractItemModel;

namespace qv {

bool writeModelToXlsx(const QAbstractItemModel &model, const QString &fileName, QString *error = nullptr);

} // namespace qv
