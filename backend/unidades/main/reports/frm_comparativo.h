#pragma once
// Tfrmcomparativo, "Comparativo": one grid per ticked month of a year with its
// sales per client or product and its purchases and other expenses negated,
// and the five totals of all of them (Analytics.h).

#include "main/reports/Analytics.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QSpinBox;
class QTableView;
class QWidget;

class Tfrmcomparativo : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmcomparativo(QWidget *parent = nullptr);
    QComboBox *rgProducto = nullptr;
    QSpinBox *spnYear = nullptr;
    QListWidget *chMeses = nullptr;
    QCheckBox *chGiro = nullptr, *chSubGrupo = nullptr;
    QComboBox *lucbCategorias = nullptr, *lucbSubGrupo = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QLineEdit *edV = nullptr, *edU = nullptr, *edG = nullptr, *edGN = nullptr, *edC = nullptr;
    qv::reports::ComparisonTotals totals;
    // The month grids left to right, for checks.
    QList<QTableView *> grids() const;
    void cxButton1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_grids = nullptr;
};
