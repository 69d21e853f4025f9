#pragma once
// Tfrmfiltercut, "Filtro de corte de caja": the period, the hour filter, the
// employee and the client filter of a cash cut. The caller sets
// lucbEmps->setEnabled from privilege 24 before showing it and reads the
// editors, FStrCliente and the result afterwards. PrintCashCut is the whole
// sequence the sale screens run.

#include "core/db/ReadCheck.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;
class QWidget;

class Tfrmfiltercut : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmfiltercut(QWidget *parent = nullptr);

    QString FStrCliente;
    int FIdCliente = 0;

    QDateEdit *dtStart = nullptr;
    QDateEdit *dtEnd = nullptr;
    QCheckBox *chTm = nullptr;
    QWidget *pnTime = nullptr;
    QTimeEdit *spnTmini = nullptr;
    QTimeEdit *spnTmFin = nullptr;
    QCheckBox *chCut = nullptr;
    QComboBox *lucbEmps = nullptr;
    QComboBox *cbCliente = nullptr;
    QLabel *lbCliente = nullptr;
    QPushButton *cmdSelect = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;

    // The employee the box shows, 0 when blank.
    int chosenEmployee() const;

    void chTmClick();
    void cbClienteChange();
    void cmdSelectClick();
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    qv::ReadCheck m_marks; // the user's cut marks the proposed start hour rests on
};

// Runs the cash cut of the sale screens: the filter dialog, then the report of
// template 10 on the screen. Nothing happens when the dialog is cancelled.
void PrintCashCut(QWidget *parent = nullptr);
