#pragma once
// Tfrmperiodicidadcompras, "Periodicidad de compras": sales per day or month
// grouped by client, product or period, with a bar chart of the sales of each
// day or month (Analytics.h), exported or printed from its list.

#include "main/reports/Analytics.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QSpinBox;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class QChartView;

class Tfrmperiodicidadcompras : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmperiodicidadcompras(QWidget *parent = nullptr);
    int FIDCliente = 0;
    QComboBox *rgTipo = nullptr, *rgCliente = nullptr;
    QStackedWidget *pgFiltro = nullptr;
    QDateEdit *dt1 = nullptr, *dt2 = nullptr;
    QListWidget *chMeses = nullptr;
    QSpinBox *spnYear = nullptr;
    QCheckBox *chCliente = nullptr, *chGiro = nullptr, *chSubGrupo = nullptr;
    QLabel *lbCliente = nullptr;
    QComboBox *lucbCategorias = nullptr, *lucbSubGrupo = nullptr;
    QStandardItemModel *list = nullptr;
    QTableView *tvClienteG = nullptr;
    QChartView *chart = nullptr;
    qv::reports::PeriodicityChoice choice() const;
    void cxButton1Click();
    void cxButton2Click();
    void cxButton3Click();

protected:
    void showEvent(QShowEvent *event) override;
};
