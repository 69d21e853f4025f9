#pragma once
// TfrminTaller, "Hoja de servicio": a client's vehicle enters the workshop and
// its entry sheet (template 1016) prints for the folio the insert returned.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

class TfrminTaller : public QDialog {
    Q_OBJECT
public:
    explicit TfrminTaller(QWidget *parent = nullptr);

    QPushButton *tbClients = nullptr, *cmdAdd = nullptr;
    QLabel *lbCliente = nullptr, *lbAdeudo = nullptr;
    QWidget *pnAdeudo = nullptr;
    QComboBox *lucbVehiculo = nullptr;
    QLineEdit *edKilometraje = nullptr, *edCantidad = nullptr;
    QPlainTextEdit *memFalla = nullptr, *memNota = nullptr;

    // The folio of the sheet stored by "&Ok".
    int FFolio = 0;
    int clientId() const { return FCID; }

    // Shows client `id` (0: the general public) with its debt and vehicles.
    void showClient(int id);
    void cmdOkClick();

private:
    void loadVehicles();
    int FCID = 0;
};
