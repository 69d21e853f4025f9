#pragma once
// TfrmselectChofer, "Selector de chofer": which driver takes a delivery, or
// none because the goods leave over the counter. Shown modally; callers read
// the modal result and FIDChofer (0 for "Venta de mostrador" or when cancelled).

#include <QDialog>

class QComboBox;
class QPushButton;

class TfrmselectChofer : public QDialog {
public:
    explicit TfrmselectChofer(QWidget *parent = nullptr);

    int FIDChofer = 0;

    QComboBox *lucbChofer;
    QPushButton *cmdEnviar, *cmdMostrador, *cmdCancelar;

    void cmdEnviarClick();

protected:
    void showEvent(QShowEvent *e) override;
};
