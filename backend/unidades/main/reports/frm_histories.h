#pragma once
// The read-only history windows of the main window: product history with its
// chart (TfrmhistProductos), client sales history with its two charts
// (TfrmHistorialClienteProds), a document's lines (Tfrmlistdetailpartsdoc), the
// phone stock counts (TfrmListaAjustes) and the reprint of several notes
// (TfrmReprintsNotes). Statements and axis rules: Analytics.h.

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QSpinBox;
class QStandardItemModel;
class QTableView;
class QChartView;
class QBarSeries;

class TfrmhistProductos : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmhistProductos(QWidget *parent = nullptr);
    int FIDP = 0;
    QDateEdit *dtIni = nullptr, *dtFin = nullptr;
    QComboBox *cbTipo = nullptr;
    QLabel *lbCodigo = nullptr, *lbNombre = nullptr, *lbCodigoProv = nullptr, *lbBarcode = nullptr;
    QTableView *tvHProductos = nullptr;
    QChartView *chGrafico = nullptr;
    void cmdFiltroClick();
    void cmdAplicarClick();
    void cmdImprimirClick();

protected:
    void showEvent(QShowEvent *event) override;
};

class TfrmHistorialClienteProds : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmHistorialClienteProds(QWidget *parent = nullptr);
    int FIDCliente = 0;
    QLabel *lbCliente = nullptr;
    QListWidget *chMeses = nullptr;
    QSpinBox *spnYear = nullptr;
    QTableView *tvClienteProds = nullptr, *tvPendientes = nullptr;
    QChartView *chGrafico = nullptr, *chIngresomes = nullptr;
    QCheckBox *chFechas = nullptr;
    QDateEdit *dtP1 = nullptr, *dtP2 = nullptr;
    QComboBox *cbEstatus = nullptr;
    QList<int> tickedMonths() const;
    void cmdClienteClick();
    void cmdFiltroClick();
    void cmdFiltroFoliosClick();
    void productChart(int row);
    void cmdImprimirClick();
    // The left axis top of a chart (for checks).
    static double axisTop(QChartView *chart);

protected:
    void showEvent(QShowEvent *event) override;
};

class Tfrmlistdetailpartsdoc : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmlistdetailpartsdoc(QWidget *parent = nullptr);
    int FID = 0;
    QTableView *tvDetailD = nullptr;
    QLabel *lbDatos = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

class TfrmListaAjustes : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmListaAjustes(QWidget *parent = nullptr);
    QDateEdit *dtIni = nullptr, *dtFin = nullptr;
    QTableView *grid = nullptr;
    void cmdFiltrarClick();
};

class TfrmReprintsNotes : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmReprintsNotes(QWidget *parent = nullptr);
    QDateEdit *date1 = nullptr, *date2 = nullptr;
    QCheckBox *chUpdate = nullptr;
    QStandardItemModel *memFolios = nullptr;
    QTableView *grid = nullptr;
    void cmdFiltrarClick();
    void cmdImprimirClick();
};
