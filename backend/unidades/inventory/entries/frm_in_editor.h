#pragma once
// TfrmInEditor, "Entrada de producto": one inventory entry captured into the
// staging lines and saved in one transaction (EntrySave.h); the line capture
// rules are EntryLines.h. Created by its caller with Tag 0 and shown modally;
// after OK `FID` holds the saved entry.

#include "core/ui/RowTableModel.h"
#include "inventory/entries/EntryLines.h"

#include <QDialog>
#include <QDate>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

class TfrmInEditor : public QDialog {
public:
    enum class Column {
        Recibido, Codigo, Cantidad, Producto, Precio, Iva, Total, CodigoProveedor, CodigoBarras, CantidadPrevia,
        CantidadFinal, Caducidad, CadFecha, NumLote, Id, Observaciones, CostoAnterior, CostoPromedio, ApPromedio, Count
    };
    using Model = qv::ui::RowTableModel<qv::inventory::InItem, Column>;
    // The search pane's products.
    struct SearchRow {
        int id = 0;
        QString desc, barcode, unit;
        double stock = 0;
        qv::Currency cost;
        int taxId = 0;
        bool weighed = false;
    };
    enum class SearchColumn { Existencia, Descripcion, Codigo, Count };
    using SearchModel = qv::ui::RowTableModel<SearchRow, SearchColumn>;
    static constexpr const char *LayoutKey = "tvPartsIn.View";

    explicit TfrmInEditor(QWidget *parent = nullptr);
    ~TfrmInEditor() override;

    int Tag = 0;
    int FProvID = 0;
    QString FBillNo;
    QDate FDate;
    int FMotiveID = 0;
    double FPriceCosto = 0;
    int FStatus = 0;
    double FTotal = 0, FPagado = 0, FSaldo = 0;
    int FFormapago = -1;
    int FIDOut = 0, FIDSucursal = 0;
    bool FBInManual = false;
    int FcoutnRegTrans = 0, FcountRegNotExist = 0;
    int FID = 0;
    int FBCompra = 0;
    // The cloud module (branch transfers) follows TdmData; the delivery-area
    // module (received marks) is read from TdmData when the window shows.
    bool FBNubeOrvalisTools = false;

    QPushButton *cmdProds, *tbCats, *cmdProductos, *cmdDescargar, *cmdXml, *cmdPrint, *cmdCerrar;
    QComboBox *lucbType, *cbEstatus, *lucbPmtMtd, *lucbProvider;
    QDateEdit *dtDate, *dtLimite;
    QLineEdit *edBillNo;
    QCheckBox *chProv, *chUpdateCosto, *chNotGroup, *chInFisico, *chEtiquetas;
    QTableView *tvItems;
    QLineEdit *edTotal;
    // Manual capture strip, line buttons and search pane.
    QWidget *pnManual, *pnLineButtons, *pnSearch;
    QLineEdit *cxedcodebar, *edSearch;
    QDoubleSpinBox *cxspnC;
    QPushButton *cmdAddItemEx, *cxButton1, *cmdEdit, *cmdRemoveItem, *cmdAddItem, *cmdRelacionar, *cmdAtras;
    QTableView *tvSearch;
    QLabel *lbCostoSearch;

    // agregar_producto: by barcode (`byBarcode`) or by id; a weight asked for weighed products when `askWeight`.
    void agregar_producto(const QString &text, bool byBarcode, bool askWeight, double discountPercent);
    void refrescar_total();
    void marcar_recibidos();
    void habilitar_concepto();
    void habilitar_pago();
    void cmdPrintClick();
    void cmdCerrarClick();
    void cmdEditClick();
    void editQuantity(int row);
    void cmdRemoveItemClick();
    void cmdRelacionarClick();
    void cmdAddItemClick();
    void cmdAddItemExClick();
    void filter_producto(const QString &text);
    void addFromSearch();
    // " Abrir xml": a transfer file or a supplier's CFDI into the lines.
    void cmdXmlClick();
    // "Traspasos": a branch transfer of the cloud into the lines.
    void cmdDescargarClick();
    // Lines as shown.
    Model *model() const { return m_model; }
    void reloadLines();

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    int save_inventory_entry();
    int focusedLine() const;
    void placeOnScreen();
    QList<int> selectedLines() const;
    void toggleSearch();
    void searchRowChanged();
    void lineFocused();
    Model *m_model;
    bool m_opened = false;
    SearchModel *m_searchModel;
    QString m_lastSearch;
    QWidget *m_lower = nullptr;
};

namespace qv::inventory::ui {
// TdmdataPermisos::moduloEntradasInventarios: the entry editor, then the
// labels of the saved entry when asked. True when an entry was saved.
bool runEntryModule(QWidget *parent);
} // namespace qv::inventory::ui
