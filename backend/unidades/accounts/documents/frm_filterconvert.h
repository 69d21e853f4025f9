#pragma once
// The filters of the document list (TfrmFilterconvert: client, dates, folio)
// and of the sales editor's waiting tab (Tfrmfiltertipo: the kind of record).
// Neither reads documents: the caller builds its query from what they hold
// after Accepted.

#include "accounts/documents/DocumentList.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QSpinBox;

class TfrmFilterconvert : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFilterconvert(QWidget *parent = nullptr);

    QCheckBox *chClient, *chDate, *chFolio;
    QComboBox *lucblistaClient; // client id as data
    QDateEdit *dtInicial, *dtFinal;
    QSpinBox *spnFolio;
    QPushButton *cmdAplicar, *cmdCancelar;

    qv::acct::ConvertFilter filter() const;

protected:
    void showEvent(QShowEvent *e) override;
};

class Tfrmfiltertipo : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmfiltertipo(QWidget *parent = nullptr);
    // rgFiltro: 0 "Todos", 1 "Comedor", 2 "Pendientes para entrega a domicilio",
    // 3 "Enviados a domicilio", 4 "Venta rápida mostrador".
    QButtonGroup *rgFiltro;
    QPushButton *cmdOk, *cmdCancelar;
    int chosen() const;
};
