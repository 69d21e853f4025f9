#pragma once
// "Relacionar factura" (TfrmAdduuid): the UUID of the cancelled invoice a new one
// substitutes, typed or picked from the stamped invoices; on OK it is in edUuid.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmAdduuid : public QDialog {
public:
    explicit TfrmAdduuid(QWidget *parent = nullptr);

    QLineEdit *edUuid;
    QPushButton *cmdBuscar, *cmdOk;

    void cmdBuscarClick();
};

namespace qv::cfdi {
// The invoicing windows the sales finish opens: the invoice substituted
// (InvoiceSeams::askRelatedUuid) and the period of a global invoice (pedirPeriodicidad).
void installInvoiceWindows();
} // namespace qv::cfdi
