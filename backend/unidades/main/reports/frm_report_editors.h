#pragma once
// The parameter editors of the report runner that build SQL: the product list
// (TfrmProductReportEditor, report 100), the sales report (TfrmSalesReportEditor,
// report 200) with its product picker (TfrmfilterProductoslista), and the
// commissions dialog (TfrmCalcComs, report 400). The statements come from
// ReportSql.h; the dialogs only read their controls into a choice.

#include "main/reports/ReportSql.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class QStandardItemModel;
class QWidget;

// The five characteristic boxes and their lookups.
struct CharacteristicBoxes
{
    QCheckBox *cbxByProv = nullptr, *cbxByCat = nullptr, *cbxByBrand = nullptr, *cbxByGroup1 = nullptr,
              *cbxByGroup2 = nullptr;
    QComboBox *lucbProv = nullptr, *lucbCat = nullptr, *lucbBrand = nullptr, *lucbGroup1 = nullptr,
              *lucbGroup2 = nullptr;
    QWidget *build(QWidget *parent, const QString &title, const QString &hint);
    qv::reports::Characteristics choice() const;
};

class TfrmProductReportEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmProductReportEditor(QWidget *parent = nullptr);
    QString FSQL;
    qv::SqlStatement statement; // FSQL with its bound values

    CharacteristicBoxes by;
    QCheckBox *chExistencia = nullptr, *chPrecios = nullptr, *chOrder = nullptr;
    QComboBox *rgFiltro = nullptr, *lucbPrecio = nullptr, *cbOrder = nullptr;
    QDoubleSpinBox *spnIni = nullptr, *spnFin = nullptr;
    QPushButton *cmdOk = nullptr, *cmdCancel = nullptr;

    qv::reports::ProductListChoice choice() const;
    void cmdOkClick();
};

class TfrmfilterProductoslista : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmfilterProductoslista(QWidget *parent = nullptr);
    QString Fstr;
    QStringList FstrLista;
    QStandardItemModel *memProds = nullptr;
    QTableView *grid = nullptr;
    void cmdSeleccionarClick();
};

class TfrmSalesReportEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSalesReportEditor(QWidget *parent = nullptr);
    qv::SqlStatement FSQL, FSSQLProv, FSSQLFolios;
    QString FstrIDs;

    QDateEdit *dtStart = nullptr, *dtEnd = nullptr;
    QCheckBox *chVentas = nullptr;
    QComboBox *cbTipoFiltro = nullptr;
    QWidget *pnRepartidor = nullptr, *pnVendedor = nullptr;
    QComboBox *lucbchofer = nullptr, *lucbVendedores = nullptr;
    QGroupBox *grpLimites = nullptr;
    CharacteristicBoxes by;
    QCheckBox *cbxBySales = nullptr;
    QSpinBox *spnBySalesQty = nullptr;
    QRadioButton *rbBySalesMore = nullptr, *rbSalesLess = nullptr;
    QCheckBox *chProducto = nullptr;
    QListWidget *listProd = nullptr;
    QPushButton *cmdBuscar = nullptr, *cmdOk = nullptr, *cmdCancel = nullptr;
    int bySalesTag = 0;

    qv::reports::SalesChoice choice() const;
    // The paid-only box as a number: 1 ticked, 0 otherwise (an untouched box too).
    int ventasValue() const;
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *event) override;
};

class TfrmCalcComs : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCalcComs(QWidget *parent = nullptr);
    QCheckBox *chComisiones = nullptr;
    QComboBox *lucbVendedor = nullptr;
    QDateEdit *dtStart = nullptr, *dtEnd = nullptr;
    QPushButton *cmdOk = nullptr, *cmdCancel = nullptr;
    void cmdOkClick();
};
