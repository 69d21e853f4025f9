/*
 * Modal dialogs that collect the parameters of one report run. The caller builds a dialog, runs it
 * with exec() and, once it is accepted, reads the answer from the public members. Some dialogs
 * leave the answer in their controls, some pack it into choice(), and others hand over a finished
 * SqlStatement in statement. The controls stay reachable while the dialog object lives, so they
 * have to be read before it goes out of scope.
 */
#pragma once
// The small parameter dialogs of the report runner: general (1009), expenses
// (1005), sales statistics (1007), category sales (1012), debtors (1015), sizes
// and colours (1019), the date
// range with an optional audit action (1024, 1026, 1030, 1047) and the stock
// count list (900). Each only reads its controls; the runner fills the data.

#include "main/reports/ReportSql.h"
#include "main/reports/frm_report_editors.h"

#include <QDialog>

// Forward declarations are enough here because the controls are held by pointer; a source file
// that reads one must include its Qt header.
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;

// The date range and employee shared by the general and expenses filters.
class TfrmfilterGeneral : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmfilterGeneral(QWidget *parent = nullptr);
    QDateEdit *dtStart = nullptr, *dtEnd = nullptr;
    // The runner enables or disables this box by privilege between construction and exec(), so its
    // enabled state is part of the answer.
    QComboBox *lucbEmps = nullptr;
    QPushButton *cmdOk = nullptr, *cmdCancel = nullptr;
    // The employee the box shows when it is enabled; 0 otherwise.
    int chosenEmployee() const;
    virtual void cmdOkClick();
};

// A type of its own so that the runner, which holds both dialogs through a base pointer, can
// recognise expenses with a dynamic_cast.
class Tfrmfilteregresos : public TfrmfilterGeneral
{
    Q_OBJECT
public:
    explicit Tfrmfilteregresos(QWidget *parent = nullptr);
    QCheckBox *chProv = nullptr, *chCat = nullptr;
    QComboBox *lucbProv = nullptr, *lucbCat = nullptr;
    void cmdOkClick() override;
};

class TfrmfilterEstadisticoVentas : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmfilterEstadisticoVentas(QWidget *parent = nullptr);
    int FIDProd = 0;
    int FIdCliente = 0;
    QDateEdit *dtStart = nullptr, *dtEnd = nullptr;
    QComboBox *cbOrdenar = nullptr, *cbDato = nullptr;
    QCheckBox *chLimitar = nullptr, *chProducto = nullptr, *chProv = nullptr, *chCat = nullptr, *chCliente = nullptr;
    QSpinBox *spnLimitar = nullptr;
    QPlainTextEdit *memProd = nullptr;
    QPushButton *cmdProd = nullptr, *cmdSelect = nullptr, *cmdOk = nullptr, *cmdCancel = nullptr;
    QComboBox *lucbProv = nullptr, *lucbCat = nullptr;
    QLabel *lbCliente = nullptr;
    qv::reports::StatisticsChoice choice() const;
    void cmdOkClick();
};

// The index of rgOptions decides which controls count: 1 reads the years and months, 2 reads the
// years alone, and any other index reads dtIni and dtFin.
class TfrmFilter : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFilter(QWidget *parent = nullptr);
    QComboBox *rgOptions = nullptr, *cbMesIni = nullptr, *cbMesfin = nullptr;
    QDateEdit *dtIni = nullptr, *dtFin = nullptr;
    QSpinBox *spnYear1 = nullptr, *spnYear2 = nullptr;
    QPushButton *cmdOk = nullptr, *cmdCancel = nullptr;
    void rgOptionsChange();
    void cmdOkClick();
};

class Tfrmfiltroadeudos : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmfiltroadeudos(QWidget *parent = nullptr);
    int FIDC = 0;
    QTableView *grid = nullptr;
    // When this is not ticked, the runner ignores dt1 and dt2 and asks for the payments of today
    // instead.
    QCheckBox *chFecha = nullptr;
    QComboBox *cmTipo = nullptr;
    QDateEdit *dt1 = nullptr, *dt2 = nullptr;
    QPushButton *cmdExport = nullptr, *cmdOk = nullptr, *cmdCancel = nullptr;
    void cmdOkClick();
};

class TfrmReportInTallas : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmReportInTallas(QWidget *parent = nullptr);
    QString FSQL;
    qv::SqlStatement statement;
    CharacteristicBoxes by;
    QPushButton *cmdOk = nullptr, *cmdCancel = nullptr;
};

class TfrmComReport : public QDialog
{
    Q_OBJECT
public:
    // The runner passes tag 10 for the audit report and leaves the default 0 for cost changes,
    // entries and outputs.
    explicit TfrmComReport(QWidget *parent = nullptr, int tag = 0);
    int Tag = 0;
    int FIDM = 0;
    QDateEdit *dtStart = nullptr, *dtEnd = nullptr;
    QCheckBox *chAccion = nullptr;
    QComboBox *lucbAccion = nullptr;
    QPushButton *cmdOk = nullptr, *cmdCancel = nullptr;
    void cmdOkClick();
};

class TfrmProductReportWH : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmProductReportWH(QWidget *parent = nullptr);
    QString FSQL;
    // Must be complete when the dialog is accepted: the runner opens it as it stands.
    qv::SqlStatement statement;
    CharacteristicBoxes by;
    QCheckBox *chExistencia = nullptr, *chInventario = nullptr, *chOrder = nullptr;
    QDoubleSpinBox *spnIni = nullptr, *spnFin = nullptr;
    QComboBox *cbOrder = nullptr;
    QPushButton *cmdOk = nullptr, *cmdCancel = nullptr;
};
