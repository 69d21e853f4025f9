#pragma once
// The windows of price definitions and time modifiers:
// - TfrmPriceEditor, "Editor de precio": one general price list (the
//   configuration's price-list buttons, through the core's seam);
// - TfrmPriceEditorEx, "Editor de precio": one price of the product being edited;
// - TfrmListmodificadores, "Lista de modificadores": the time modifiers of one price;
// - TfrmEditorTimePrices, "Modificadores de precios": one time modifier.

#include "core/ui/RowTableModel.h"
#include "products/editor/PriceRules.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimeEdit;
struct TPriceDefinition;

class TfrmPriceEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPriceEditor(QWidget *parent = nullptr);
    int Tag = 0;
    bool FIsMain = false;
    // The definition edited; the controls show it and take it back at OK.
    void setRow(const TPriceDefinition &row);
    void readRow(TPriceDefinition &row) const;
    void cmdOkClick();
    QLineEdit *edName;
    QDoubleSpinBox *spnPercent;
    QCheckBox *chMain, *chAuto, *chComparativo;

protected:
    void showEvent(QShowEvent *e) override;
};

// The configuration's editPriceList seam: true when the row was accepted.
bool editPriceDefinition(QWidget *parent, int tag, TPriceDefinition &row, bool &isMain);

class TfrmPriceEditorEx : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPriceEditorEx(QWidget *parent = nullptr);
    bool FBPriceFijo = false;
    int FTaxID = 0;
    void SetCostPrice(qv::Currency cost);
    // The row edited; the controls show it and take it back at OK.
    void setRow(const qv::products::PriceRow &row);
    qv::products::PriceRow row() const;
    void cmdCalcClick();
    void cmdOkClick();
    QLineEdit *edName;
    QDoubleSpinBox *dbspnPerc, *cedCost, *cedFinal, *edInc;
    QPushButton *cmdCalc;
    QCheckBox *chMain, *chComparativo, *chRenta;
    QComboBox *cbAccion;
    QSpinBox *spnQtyIng;
    QLabel *lbCost, *lbFinal;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void accionChanged();
    qv::Currency FCostPrice;
    qv::products::PriceRow m_row;
};

namespace qv::products {
enum class ModifierColumn { Inicial, Final, Lunes, Martes, Miercoles, Jueves, Viernes, Sabado, Domingo, Incremento, Count };
using ModifierModel = qv::ui::RowTableModel<TimeModifier, ModifierColumn>;
} // namespace qv::products

class TfrmListmodificadores : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListmodificadores(QWidget *parent = nullptr);
    int FID = 0;
    qv::products::ModifierModel *model() const { return m_model; }
    void cmdAddClick();
    void cmdEditClick();
    void cmdDeleteClick();
    void reload(int selectIdM = 0);

protected:
    void showEvent(QShowEvent *e) override;

private:
    int currentIdM() const;
    qv::products::ModifierModel *m_model;
    QTableView *m_grid;
};

class TfrmEditorTimePrices : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorTimePrices(QWidget *parent = nullptr);
    int Tag = 0;
    int FIDM = 0;
    int FIDPD = 0;
    void cmdOkClick();
    QTimeEdit *tmIni, *tmFin;
    QCheckBox *chDays[7];
    QDoubleSpinBox *edMonto;

protected:
    void showEvent(QShowEvent *e) override;
};
