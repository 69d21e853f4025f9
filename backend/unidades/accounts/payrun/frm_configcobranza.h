#pragma once
// TfrmConfigcobranza, "Configuración de cobranza": the collection settings of
// instalment plans (CONFIG_CREDITO row 1). Accepted after a stored OK. Rules: PayRun.h.

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TfrmConfigcobranza : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfigcobranza(QWidget *parent = nullptr);

    QDoubleSpinBox *edInteresIni, *edPenalizacion, *edMoratorio;
    QComboBox *cbPeriodicidad;
    QSpinBox *edLimite;
    QLineEdit *edDescripcion;
    QPushButton *cmdOk, *cmdCancel;

    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
};
