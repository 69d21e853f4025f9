#pragma once
// The filter dialogs of the document list: TfrmFilterDocIn (sales documents),
// TfrmFilterDocs (two dates: expenses and receipts) and TfrmfilterBill
// (invoices and complements). Each only collects and checks its criteria; the
// list builds its statement from what they hand back (DocumentLists.h).
#include "main/documents/DocumentLists.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TfrmFilterDocIn : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFilterDocIn(QWidget *parent = nullptr);
    QButtonGroup *rgDocs = nullptr; // button ids are the item values
    QRadioButton *chMixto = nullptr, *chFolio = nullptr;
    QCheckBox *chDate = nullptr, *chClient = nullptr, *chStatus = nullptr;
    QDateEdit *dtInicial = nullptr, *dtFinal = nullptr;
    QPushButton *cmdCliente = nullptr, *cmdAceptar = nullptr, *cmdCancelar = nullptr;
    QLabel *lbCliente = nullptr;
    QButtonGroup *rgStatusdoc = nullptr;
    QSpinBox *spnFolio = nullptr;
    int FIDCliente = 0;
    qv::mainwin::docs::SalesFilter filter() const;
    void setClient(int id, const QString &name);

private:
    void accept() override;
};

class TfrmFilterDocs : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFilterDocs(QWidget *parent = nullptr);
    QDateEdit *dtDate1 = nullptr, *dtDate2 = nullptr;
    QPushButton *cmdOk = nullptr, *cmdCancelar = nullptr;
};

class TfrmfilterBill : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmfilterBill(QWidget *parent = nullptr);
    QButtonGroup *rgType = nullptr;
    QCheckBox *chDate = nullptr, *chFolio = nullptr, *chClient = nullptr, *chBill = nullptr;
    QDateEdit *dtInicial = nullptr, *dtFinal = nullptr;
    QSpinBox *spnFolio = nullptr;
    QPushButton *cmdCliente = nullptr, *cmdAceptar = nullptr, *cmdCancelar = nullptr;
    QLabel *lbCliente = nullptr;
    QLineEdit *edBill = nullptr;
    int FIDC = 0;
    qv::mainwin::docs::ElectronicFilter filter() const;
    void setClient(int id, const QString &name);
};
