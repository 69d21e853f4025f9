#pragma once
// "Periodicidad" (Tfrmperiodicidad): the period a global invoice covers, the tax
// object of its concepts and the document's date and time.
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;

class Tfrmperiodicidad : public QDialog {
public:
    explicit Tfrmperiodicidad(QWidget *parent = nullptr);

    int FIDP = 0;
    QString FstrP;
    int FIDM = 0;
    QString FstrM;
    QString FstrYear_;

    QComboBox *cbPublicidad, *cbMes, *cbObjImp;
    QLineEdit *edYear_;
    QDateEdit *dtDate;
    QTimeEdit *tmTime;
    QPushButton *BitBtn1, *BitBtn2;

    // "Aceptar": the keys of the chosen items, the year as typed.
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *e) override;
};
