#pragma once
// TfrmEditorQtyEntrega, "Editor de entregas (Precios + Iva)": how much of one
// layaway line is handed over now and at which unit price with tax. The caller
// sets FIDP, FIDTalla, FBTallas, FPrecioActual, the pending quantity and whether
// the price list applies; on Accepted it reads entregar() and FPrecio. Rules:
// Deliveries.h.

#include "accounts/layaway/Deliveries.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTableView;

class TfrmEditorQtyEntrega : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorQtyEntrega(QWidget *parent = nullptr);

    int FIDP = 0;
    int FIDTalla = 0;
    int FBTallas = 0;
    qv::Currency FPrecioActual;
    qv::Currency FPrecio;

    // Before showing: the pending quantity and whether the product has no line
    // in the working copy yet (only then may its price change).
    void setPending(double pending, bool priceListEnabled);
    double entregar() const;

    enum class Column { Nombre, Precio, Count };
    using Model = qv::ui::RowTableModel<qv::acct::layaway::DeliveryPrice, Column>;

    QDoubleSpinBox *edExistencia, *edEntregar, *edRestante, *edPrecio;
    QCheckBox *chModificar, *chPersonalizar;
    QTableView *tvPrecios;
    QPushButton *cmdOk, *cmdCancel;

    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void follow();

    Model *m_model;
    bool m_listEnabled = true;
    bool m_shown = false;
};
