#pragma once
// TfrmSelectProductEx2, "Seleccione el/los productos": the sale screens' product
// picker. A searchable grid fetched a page at a time as the user scrolls, the
// focused product's sale price, and on selection the quantity (or weight).
// Tag 100 picks only; any other Tag asks the quantity. Results are the public
// fields after Accepted.

#include "core/ui/RowTableModel.h"
#include "sales/pickers/ProductPicker.h"
#include "sales/pickers/ui/PickerWidgets.h"

#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

class TfrmSelectProductEx2 : public QDialog {
    Q_OBJECT
public:
    enum class Column {
        Id, Codigo, CodigoProveedor, CodigoBarras, Nombre, DescripcionOpcional, Existencia, Clase, Marca,
        Categoria, Grupo1, Grupo2, Unidad, Costo, Virtual, Pesado, Kit, Iva, ClaveSat, Proveedor, Moneda,
        BOnline, BSendOnline, Count
    };
    using Model = qv::ui::RowTableModel<qv::sales::SaleProductRow, Column>;
    static constexpr int PageSize = 200;
    static constexpr const char *LayoutKey = "SelectVentasProducts.View";

    explicit TfrmSelectProductEx2(QWidget *parent = nullptr);

    int FPID = 0;
    QString FSTRP;
    double Fqty = 0;
    double FQtySearch = 0;
    QString FStrDEsc;
    QString FstrNotas;
    int Tag = 0;

    // The quantity dialog (TfrmQty with Tag 0, the scale button off), proposing
    // `proposed`. True on OK with the quantity and, when its notes panel was
    // shown, the notes. Starts as that dialog; unset: the picker stays open.
    struct QuantityAnswer {
        double qty = 0;
        QString notes;
        bool notesShown = false;
    };
    std::function<bool(double proposed, QuantityAnswer &answer)> askQuantity;
    // The weight of a product sold by weight, at unit price 0
    // (TdmdataPermisos::select_productoPesado); 0 or below when cancelled.
    // Starts as that routine; unset: reads as cancelled.
    std::function<double(int productId)> weighProduct;

    // Builds the list for a search text (blank: every product).
    // With `tell`, a search that finds nothing says so.
    void buscar(const QString &text, bool tell = true);
    void seleccionar();
    void marcarVirtual(int value);
    Model *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void prepare();
    void showFocusedPrice();
    void focusRow(int row);
    // Fetches pages until the product is held (ids come in order), then focuses it.
    void locate(int productId);
    void placeKeyboard(bool top);

    Model *m_model = nullptr;
    QTableView *m_grid = nullptr;
    qv::ui::PickerSearch m_search;
    QLabel *m_price = nullptr;
    QPushButton *m_key = nullptr;
    QFrame *m_keyboard = nullptr;
    QPushButton *m_onVirtual = nullptr;
    QPushButton *m_offVirtual = nullptr;
    bool m_gridMode = false;
    bool m_prepared = false;
    QString m_lastSearch;
};
