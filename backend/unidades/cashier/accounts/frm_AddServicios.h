#pragma once
// TfrmAddServicios, "Agregar servicios": the products of one kitchen round of
// account FIDEspera, picked from category cards, a search or the product
// picker, saved as a round with "Guardar" (Tag 0); with Tag 1000 or 2000 the
// same capture charged at once as a quick sale. Closing empties the working
// copy.
// TfrmAddServiciosTouch: the cashier's touch picker, adding straight into the
// sale in progress, best sellers first.
// Card views are QListViews in icon mode over a model of the cards.
// Rules: cashier/accounts/AddServices.h.

#include "cashier/accounts/AddServices.h"
#include "core/money/Currency.h"
#include "core/ui/RowTableModel.h"

#include <QAbstractListModel>
#include <QDialog>
#include <vector>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTableView;

namespace qv::accounts::ui {

// Cards of categories or products: the display text, a picture when shown.
class CardModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void setCategories(std::vector<CategoryCard> cards);
    void setProducts(std::vector<ProductCard> cards, const CardLook &look);
    // The product cards of productCards(...); none when they cannot be read (logged).
    void loadProducts(int category, const QString &search, int top, const CardLook &look);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    int idAt(int row) const;

private:
    std::vector<CategoryCard> m_categories;
    std::vector<ProductCard> m_products;
    CardLook m_look;
};

// A card view in icon mode.
QListView *cardView(const char *name, QAbstractItemModel *model, QSize grid);
// The cards as many text lines high as the settings say; counts of 0 keep the built sizes.
void applyCardLines(QListView *products, QListView *categories, const CardLook &look);

} // namespace qv::accounts::ui

class TfrmAddServicios : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddServicios(QWidget *parent = nullptr);

    struct Line {
        int seq = 0;
        double qty = 0;
        QString desc;
        qv::Currency precioReal, total;
        bool kit = false;
        QString obs;
    };
    enum class Column { Cantidad, Descripcion, Precio, Total, Count };
    using Model = qv::ui::RowTableModel<Line, Column>;

    int Tag = 0;
    int FIDEspera = 0;
    bool FBAddProdCuenta = false;
    bool FMultiImpuesto = false;
    qv::Currency FTSub, FTTax, FTTotal, FTDescuent, FSumSubTotalNeto;
    int Ffolio = 0;

    QLabel *panelMesa = nullptr;
    QListView *cardCategoria = nullptr;
    QListView *cardSpeedproductos = nullptr;
    qv::accounts::ui::CardModel *sqlCate = nullptr, *sqlSearchCate = nullptr;
    QPushButton *cmdCatPr = nullptr, *cmdCatNext = nullptr;
    QPushButton *cxGotoFirstP = nullptr, *cmdProdPrev = nullptr, *cmdProdNext = nullptr, *cxGotoLast = nullptr;
    QLineEdit *edCodebar = nullptr;
    QDoubleSpinBox *spnQty = nullptr;
    QPushButton *cmdAdd = nullptr;
    QTableView *tvPartsAddS = nullptr;
    Model *sqlParts = nullptr;
    QLineEdit *edTotal = nullptr;
    QPushButton *cmdEdit = nullptr, *cmdDelete = nullptr, *spnNotas = nullptr;
    QPushButton *cmdOk = nullptr, *cmdCancel = nullptr;
    QPushButton *SpeedButton1 = nullptr; // Impresoras
    QPushButton *cmdProducto = nullptr;  // Nuevo producto

    void select_prod_x_categoria(int category);
    void addProduct(int productId);
    void searchClick();
    void pickProduct();
    void quantityClick();
    void editClick();
    void deleteClick();
    void notesClick();
    void saveClick();

    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshLines();
    int focusedSeq() const;
    void stepCategory(int delta);
    qv::accounts::CardLook m_look;
    bool m_shown = false;
};

class TfrmAddServiciosTouch : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddServiciosTouch(QWidget *parent = nullptr);

    bool FMultiImpuesto = false;
    int FTopPedidos = 0;
    qv::Currency FTTotal; // articles added in this opening

    QListView *cardCategoria = nullptr;
    QListView *cardSpeedproductos = nullptr;
    qv::accounts::ui::CardModel *memCate = nullptr, *sqlSearchCate = nullptr;
    QLineEdit *edCodebar = nullptr;
    QPushButton *cxGotoFirstP = nullptr, *cmdProdPrev = nullptr, *cmdProdNext = nullptr, *cxGotoLast = nullptr;
    QPushButton *cmdOk = nullptr;
    QLineEdit *edQtyT = nullptr;

    void select_prod_x_categoria(int category);
    void addProduct(int productId);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    qv::accounts::CardLook m_look;
};

namespace qv::accounts {
// The capture window for account `id` named `cuenta` (Tag 0), or a quick sale
// (tag 1000 or 2000, id 0); true when it closed with OK.
bool openCaptureWindow(QWidget *parent, int tag, int id, const QString &cuenta, bool addingToAccount);
} // namespace qv::accounts
