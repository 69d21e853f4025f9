#pragma once
// TfrmOutEditor, "Salida de producto": one inventory output captured into the
// terminal's in_items (OutputLines.h) and handed back to its caller, which
// saves it (OutputSave.h). The window never writes the main database. With it
// come the lot picker TfrmlistaLotes and the list of other branches' online
// sales TfrmListaventasonline.

#include "core/ui/RowTableModel.h"
#include "inventory/entries/EntryLines.h"
#include "inventory/outputs/OutputCloud.h"
#include "inventory/outputs/OutputLines.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTableWidget;

class TfrmlistaLotes : public QDialog {
public:
    explicit TfrmlistaLotes(QWidget *parent = nullptr);

    int FIDProducto = 0;
    double FQtyPedido = 0;
    QLabel *lbName, *lbQty;
    QTableWidget *tvLotes;
    QPushButton *cmdSeleccionar, *cmdCancelar;
    // memData: the lots offered with the quantities typed in "Entregar".
    std::vector<qv::inventory::LotOffer> memData;

    void cmdSeleccionarClick();

protected:
    void showEvent(QShowEvent *e) override;
};

class TfrmListaventasonline : public QDialog {
public:
    enum class Column { Folio, Cliente, SucursalOrigen, SucursalAplicar, Fecha, Count };
    using Model = qv::ui::RowTableModel<qv::inventory::OnlineSale, Column>;
    explicit TfrmListaventasonline(QWidget *parent = nullptr);

    int FIDOnline = 0;
    QString FstrFolio, FstrCliente, FstrSucVenta, FstrSucDescuento;
    QLineEdit *edSearch;
    QTableView *tvVentas;
    QPushButton *cmdAceptar, *cmdCancelar;
    Model *model() const { return m_model; }

    void cmdAceptarClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void filter(const QString &text);
    Model *m_model;
    std::vector<qv::inventory::OnlineSale> m_all;
};

class TfrmOutEditor : public QDialog {
public:
    enum class Column {
        Cantidad, Descripcion, Precio, Iva, Total, Codigo, CodigoProv, CodigoBarras, Unitario, Observaciones, Count
    };
    using Model = qv::ui::RowTableModel<qv::inventory::InItem, Column>;
    static constexpr const char *LayoutKey = "tvPartsout.View";

    explicit TfrmOutEditor(QWidget *parent = nullptr);
    ~TfrmOutEditor() override;

    QDateTime FDate;
    int FType = 0;
    QString FNotes;
    int FIDUserOut = 0;
    int FBRuta = 0;
    int FIDVendedor = 0;
    int FIDChofer = 0;
    int FIDOnline = 0;
    int FWH1 = 0, FWH2 = 0;

    QDateEdit *dtDate;
    QComboBox *lucbType, *lucbProvider, *lucbRecibio;
    QPlainTextEdit *memNotes;
    QWidget *pnRecibio;
    QCheckBox *chRuta, *chTransaccion, *chXml;
    QLabel *lbPath, *lbTotal;
    QLineEdit *cxedCodeBar;
    QDoubleSpinBox *cxspnC;
    QPushButton *cmdAdd, *cmdDescargar, *cmdEliminar, *cmdCatalogos, *cmdGuardar, *cmdCancelar;
    QTableView *tvItems;
    Model *model() const { return m_model; }

    // add_product: by trimmed barcode or by id.
    void add_product(const QString &text, bool byBarcode);
    void editLine(int row);
    void cmdEliminarClick();
    void cmdDescargarClick();
    void cmdAddClick();
    void cmdGuardarClick();
    void cmdCancelarClick();
    void reloadLines();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void loadBranches();
    void xmlToggled(bool checked);
    bool saveChecks();
    void finishAdding();
    Model *m_model;
    bool m_shown = false;
};

namespace qv::inventory::ui {
// The main window's "&Salida": the editor, then the save, the served online
// sale's notice, the transfer file and the printed output. True when saved.
// `servedOnlineSale` tells the cloud (operation 6) when the output served one.
bool runOutputModule(QWidget *parent, const std::function<void(int idOnline)> &servedOnlineSale = {});
// The save of an editor closed with OK: the output, the notice, the file and
// the print; the new output's id, 0 when it was not saved (after its message).
int saveEditorOutput(TfrmOutEditor &editor, const std::function<void(int idOnline)> &servedOnlineSale = {});
} // namespace qv::inventory::ui
