#pragma once
// TfrmMenuPtv, the options menu of the sales document editor: a borderless
// window of large flat buttons in three columns. Almost every button names an
// action in FTipoAccion and closes the menu with OK, and the editor carries it
// out; "Corte de caja" and "Entrada de inventario" act here and leave the menu
// open. "Cerrar" closes it with Cancel. The editor sets the visibility and
// enabled state of prodRapido, cmdOtherbd, cmdLoadInfo, cmdCatalogos and
// cmdCambio before showing it.

#include <QDialog>

class QPushButton;

class TfrmMenuPtv : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMenuPtv(QWidget *parent = nullptr);

    // The chosen action code; -1 when closed without a choice.
    int FTipoAccion = -1;

    QPushButton *SpeedButton7 = nullptr;
    QPushButton *SpeedButton6 = nullptr;
    QPushButton *cmdLoadInfo = nullptr;
    QPushButton *SpeedButton4 = nullptr;
    QPushButton *prodRapido = nullptr;
    QPushButton *cmdLastventas = nullptr;
    QPushButton *cmdSaldo = nullptr;
    QPushButton *SpeedButton13 = nullptr;
    QPushButton *cmdCatalogos = nullptr;
    QPushButton *cmdCambio = nullptr;
    QPushButton *cmdFondoCaja = nullptr;
    QPushButton *cmdSalidaCaja = nullptr;
    QPushButton *cmdOtherbd = nullptr;
    QPushButton *cmdCorte = nullptr;
    QPushButton *cmdIn = nullptr;
    QPushButton *spnDevolver = nullptr;
    QPushButton *cmdClose = nullptr;

    void cmdCorteClick();
    void cmdInClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPushButton *action(const char *name, const QString &caption, int code);
};

// The sale editor's "Opciones": the menu set up for the editor `parent` (a new
// document is its Tag 0) and shown modally; its FTipoAccion afterwards.
// "Agregar producto rápido" hides while products carry several taxes,
// "Cargar venta de otra DB" needs more than one data source, "Catálogos
// adicionales" privilege 17, "Tipo de cambio" an active currency 2, and
// "Convertir a factura" the stamping access and a user who may invoice.
int openOptionsMenu(QWidget *parent);
