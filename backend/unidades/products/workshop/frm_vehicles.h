/*
 * Declares three Qt dialogs that share one style: widgets are public pointers that start null,
 * slots are plain public methods named after their buttons, and an integer FID says which record
 * the dialog works on. The editor keeps a read check of the loaded vehicle beside its catalogue
 * helpers. The history window holds two table models, one row type per model, and finds the sheet
 * to act on from the focused row of its list.
 */
#pragma once
// The workshop's vehicle windows (Vehicles.h): TfrmVehicleEditor, "Editor de
// vehículos"; Tfrmhistvehiculos, "Historial de vehiculos"; Tfrmoutvehiculo,
// "Salida del taller".

#include "core/ui/RowTableModel.h"
#include "products/workshop/Vehicles.h"

#include "core/db/ReadCheck.h"

#include <QDialog>

// Forward declarations are enough here because the widgets appear only as pointers; code that
// calls their methods must include the Qt headers itself.
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimeEdit;

class TfrmVehicleEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVehicleEditor(QWidget *parent = nullptr);
    int Tag = 0;
    int FID = 0;
    int FCID = 0;

    QPushButton *tbClients = nullptr, *cmdAddMarca = nullptr, *cmdModelo = nullptr, *cmdColor = nullptr;
    QLabel *lbCliente = nullptr;
    QComboBox *lucbMarca = nullptr, *lucbModelo = nullptr, *lucbColor = nullptr;
    QLineEdit *edYear = nullptr, *edPlaca = nullptr, *edKilometraje = nullptr, *edSerie = nullptr;

    // Shows client `id` (0: the general public).
    void showClient(int id);
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    qv::ReadCheck m_loaded; // the vehicle as loaded: a change writes every column back
    void loadModels(int select);
    void reloadCatalogues();
    void addBrand();
    void addModel();
    void addColor();
};

class Tfrmoutvehiculo : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmoutvehiculo(QWidget *parent = nullptr);
    int FID = 0;
    QDateEdit *dtFecha = nullptr;
    QTimeEdit *tmHora = nullptr;
    QPlainTextEdit *memNotas = nullptr;
    void cmdOkClick();
};

class Tfrmhistvehiculos : public QDialog {
    Q_OBJECT
public:
    // The enumerator's position is the column's position in the grid, so Count must stay last:
    // with Folio at 0 and Capturo at 10 it is 11, the number of columns.
    enum class SheetColumn {
        Folio, Estatus, Fecha, Hora, Placa, Gasolina, Kilometraje, FechaSalida, HoraSalida, Cliente, Capturo, Count
    };
    // The same rule with 18 columns, Folio at 0 to Clase at 17. A column inserted in the middle
    // moves the ones after it.
    enum class LineColumn {
        Folio, Fecha, Hora, Documento, Estatus, Codigo, CodigoProveedor, CodigoBarras, Cantidad, Descripcion, Precio,
        Impuesto, Total, Descuento, Usuario, Proveedor, Cliente, Clase, Count
    };
    using SheetModel = qv::ui::RowTableModel<qv::products::SheetRow, SheetColumn>;
    using LineModel = qv::ui::RowTableModel<qv::products::HistoryLine, LineColumn>;

    explicit Tfrmhistvehiculos(QWidget *parent = nullptr);
    int FID = 0;

    QLabel *lbVehiculo = nullptr, *lbCliente = nullptr;
    QCheckBox *chRango = nullptr;
    QDateEdit *dtInicio = nullptr, *dtFin = nullptr;
    QTabWidget *pcHistorial = nullptr;
    QTableView *tvSheets = nullptr, *tvLines = nullptr;
    SheetModel *sheets() const { return m_sheets; }
    LineModel *lines() const { return m_lines; }

    void cmdFiltroClick();
    void cmdImprimirClick();
    void cmdImprimirEntradaClick();
    void cmdFichaClick();
    void cmdSalidaClick();

protected:
    void showEvent(QShowEvent *event) override;
    // QDialog brings accept, reject and the window's close button together in done, so an override
    // sees them all. It has to pass the result on to QDialog::done, or the window stays open.
    void done(int result) override;

private:
    void load();
    // The focused sheet, or nullptr after saying the list is empty.
    const qv::products::SheetRow *focusedSheet();
    SheetModel *m_sheets = nullptr;
    LineModel *m_lines = nullptr;
};
