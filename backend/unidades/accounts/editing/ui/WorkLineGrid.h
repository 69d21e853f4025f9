#pragma once
// The grid of working-copy lines that the document line editor, the delivery
// form and the exit conversion show, with its footer of descriptions and total.

#include "accounts/editing/DocumentLines.h"
#include "core/ui/RowTableModel.h"

class QLabel;
class QObject;

namespace qv::acct::editing::ui {

enum class WorkColumn { Cantidad, Entregados, Unidad, Descripcion, Precio, Iva, Total, CodigoBarras, Codigo,
                        CodigoProv, Count };
using WorkLineModel = qv::ui::RowTableModel<WorkLine, WorkColumn>;

WorkLineModel *workLineModel(QObject *parent);
// "N descripciones   $total" of the model's rows.
QString footerText(const WorkLineModel &model);

} // namespace qv::acct::editing::ui
