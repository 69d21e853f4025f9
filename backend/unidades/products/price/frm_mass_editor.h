#pragma once
// TfrmMassEditor, "Editor en masa": the mass change of costs and sale prices
// (MassPriceChange.h). OK always closes, except when a ticked filter has no
// value chosen.

#include "products/price/MassPriceChange.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

class TfrmMassEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMassEditor(QWidget *parent = nullptr);
    QComboBox *rgTipo = nullptr;
    QDoubleSpinBox *spnPerc = nullptr, *cedFixed = nullptr;
    QCheckBox *chAction = nullptr, *chPreciosfijos = nullptr;
    QCheckBox *chProv = nullptr, *chCat = nullptr, *chBrand = nullptr, *chGroup1 = nullptr, *chGroup2 = nullptr;
    QComboBox *lucbProv = nullptr, *lucbCat = nullptr, *lucbBrand = nullptr, *lucbGroup1 = nullptr,
              *lucbGroup2 = nullptr;
    qv::products::MassChange choice() const;
    void cmdOkClick();
};
