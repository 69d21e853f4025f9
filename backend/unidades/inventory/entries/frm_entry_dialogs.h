#pragma once
// The small dialogs of an entry's line capture: the lot editor, the quantity
// and cost of a product picked in the search pane, the box calculator and the
// line's cost editor. Rules: EntryCosts.h.

#include "core/ui/NumberBoxes.h"
#include "core/money/Currency.h"

#include <QDialog>
#include <QVariantList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TfrmEditorlote : public QDialog {
public:
    explicit TfrmEditorlote(QWidget *parent = nullptr);
    QLineEdit *edLote;
    QCheckBox *chCaducidad;
    QDateEdit *dtCaducidad;
    QDoubleSpinBox *spnQty;
    QCheckBox *chPrecios;
    QComboBox *lucbProvider;
    QDoubleSpinBox *curCost, *curVenta;
    QLabel *lbCosto, *lbVenta;
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;
};

class TfrmQtyentradas : public QDialog {
public:
    explicit TfrmQtyentradas(QWidget *parent = nullptr);
    QString strUnidadM;
    bool bBascula = false;
    QDoubleSpinBox *spnQty;
    QDoubleSpinBox *edCosto;
    QPushButton *cmdBalanza, *cmdCalculadora;

protected:
    void showEvent(QShowEvent *e) override;
};

class TfrmcalculadorIn : public QDialog {
public:
    explicit TfrmcalculadorIn(QWidget *parent = nullptr);
    QDoubleSpinBox *spnCaja, *spnQty, *edPrecio, *edprice;
    QLabel *lbQty;
    QPushButton *cmdBalanza;
    double FQtyT = 0;
    double FprecioPQ = 0;
    void recompute();
};

class TfrmeditorInprecios : public QDialog {
public:
    explicit TfrmeditorInprecios(QWidget *parent = nullptr);
    QLineEdit *edDesc;
    QDoubleSpinBox *curCost;
    QCheckBox *chTax;
    QWidget *Panel1;
    QCheckBox *chUpdateProm;
    QDoubleSpinBox *cxCurrencyEdit1;
    QLabel *lbPrecio;
    int FIDProd = 0, FIDTax = 0;
    qv::Currency FPercTax;
    qv::Currency FcurValue;
    double FQtyAnterior = 0, FqtyEntrada = 0;
    qv::Currency FcostoAnterior;
    qv::Currency FcPriceNuevo, FcTaxNuevo, FcCostoNuevo;
    void costChanged();
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;
};

namespace qv::inventory::ui {
// A look-up list: the first column of `sql` is the id (item data), the second the text.
void fillLookup(QComboBox *combo, const QString &sql, const QVariantList &values = {});
int lookupId(const QComboBox *combo);
void selectLookup(QComboBox *combo, int id);
// A money or quantity box: a number box whose range is its bounds.
qv::ui::NumberSpinBox *amountBox(const char *name, int decimals);
} // namespace qv::inventory::ui
