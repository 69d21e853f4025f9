#pragma once
// TfrmProductEditor, "Datos de producto": creates or changes one product with
// its prices, time modifiers, taxes, kit parts, sizes and colours, serial
// numbers, related products and vehicle models.
//
// The caller sets Tag (0 new, 1 change), calls SetMode (0 with -1, or 1 with the
// product's id), may fill boxes, shows it modally and reads FIDPROD and
// chSincronizar after OK. Everything but the product row is edited in staging
// copies and reaches the main database only with "&Ok", as one transaction
// (ProductRecord.h); "&Cancelar" writes nothing.
//
// The questions the tabs ask go through the members below, which start as the
// real dialogs; a test drives the window by replacing them.

#include "core/ui/RowTableModel.h"
#include "products/editor/PriceRules.h"
#include "products/editor/ProductParts.h"
#include "products/editor/ProductRecord.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QToolButton;
class QWidget;

namespace qv::products {
enum class PriceGridColumn { Nombre, Percent, Precio, Principal, Comparativo, Count };
using PriceGridModel = qv::ui::RowTableModel<PriceRow, PriceGridColumn>;
enum class TaxGridColumn { Descripcion, Percent, Tasa, Factor, Count };
using TaxGridModel = qv::ui::RowTableModel<TaxRow, TaxGridColumn>;
enum class KitColumn { Tipo, Producto, Cantidad, Unidad, Unitario, Precio, Agranel, Count };
using KitModel = qv::ui::RowTableModel<KitPart, KitColumn>;
enum class VariantColumn { Color, Clave, Activo, Descripcion, Minorista, Mayoreo, Existencia, Talla, Count };
using VariantModel = qv::ui::RowTableModel<Variant, VariantColumn>;
struct SerialRow {
    QString series;
};
enum class SerialColumn { Serie, Count };
using SerialModel = qv::ui::RowTableModel<SerialRow, SerialColumn>;
enum class RelatedColumn { Id, Descripcion, Count };
using RelatedModel = qv::ui::RowTableModel<RelatedProduct, RelatedColumn>;
enum class ModelColumn { Modelo, Del, Al, Fabricante, Original, Count };
using VehicleModelModel = qv::ui::RowTableModel<VehicleModel, ModelColumn>;
} // namespace qv::products

class TfrmProductEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProductEditor(QWidget *parent = nullptr);
    ~TfrmProductEditor() override;

    int Tag = 0;
    bool FbOpenFirst = false;
    bool FBEditQty = false;
    double FQtyPrev = 0;
    int FIDPROD = 0;
    bool FPriceVolatile = false;
    bool FDescVolatile = false;
    int FTallas = 0;
    qv::Currency FSumaKits;
    QString FCodeOld, FBarcodeOld;

    void SetMode(int mode, int productId);
    void cmdOkClick();
    void cmdCancelClick();

    // ---- The questions of the tabs --------------------------------------------------------
    struct PickedProduct {
        int id = 0;
        double qty = 1;
        QString desc, unit;
        bool isKit = false;
    };
    // "Agregar producto" (TfrmSelectProductQty).
    std::function<bool(PickedProduct &)> pickKitProduct;
    // "Agregar categoría" (TfrmselectCategorias): id, name and quantity.
    std::function<bool(int &id, QString &name, double &qty)> pickCategory;
    // The ingredient picker: the ticked names.
    std::function<bool(int count, QStringList &names)> pickIngredients;
    // "Ingredientes personalizado" (TfrmEditoringCustom).
    std::function<bool(int &qty, bool &halves)> askCustomIngredients;
    // "Insumos" (Tfrmreceta).
    std::function<bool(std::vector<qv::products::RecipeRow> &)> pickRecipe;
    // "Modificar" of a kit part (Tfrmeditorpartskits).
    std::function<bool(double &qty, int &fraction)> askKitPart;
    // Sizes "Nuevo"/"Modificar" (TfrmEditorTallasColores): tag 0 new, 1 edit of `id`; the row written.
    std::function<bool(int tag, int &id)> editVariant;
    // A question with Yes/No (the deletion of a size row).
    std::function<bool(const QString &)> confirm;
    // The serial number input box, showing `current`.
    std::function<bool(const QString &current, QString &text)> askSerial;
    // Related products "Agregar" (TfrmSelectProductEx2, pick only).
    std::function<bool(int &productId)> pickProduct;
    // Vehicle models (TfrmrelaProdmodelo): tag 0 new, 1 edit of `m`.
    std::function<bool(int tag, qv::products::VehicleModel &m)> editModel;
    // Prices "Añadir"/"Editar" (TfrmPriceEditorEx) on `row`; the final price typed.
    std::function<bool(qv::products::PriceRow &row, qv::Currency &finalPrice, bool fixed)> editPrice;
    // The tax picker (TfrmListTax).
    std::function<bool(qv::products::TaxRow &)> pickTax;
    // "Cargar Imagen": the picture file, empty when cancelled.
    std::function<QString()> askPictureFile;

    // ---- Actions, as the buttons run them ---------------------------------------------------
    void cmdAddPriceClick();
    void cmdEditPriceClick();
    void cmdDeletePriceClick();
    void cmdModificadoresClick();
    void cmdConvertirClick();
    void cmdAddImpClick();
    void cmdDeleteImpClick();
    void addKitProduct();
    void addKitCategory();
    void addIngredients(bool combined);
    void addCustomIngredients();
    void cmdInsumosClick();
    void cmdEditKClick();
    void cmdRemovePartClick();
    void cmdAddTallaClick();
    void cmdEditTallaClick();
    void cmdDeleteTallaClick();
    void cmdRepetTallaClick();
    void cmdAddSClick();
    void cmdEditSClick();
    void cmdDelSClick();
    void cmdAddRelClick();
    void cmdDelRelClick();
    void cmdAddModelClick();
    void cmdEditModelClick();
    void cmdDelModelClick();
    void spnLoadimgClick();
    void cmdClaveClick();

    // ---- Controls -----------------------------------------------------------------------------
    QTabWidget *pcProductData;
    QWidget *tsObligatorio, *cxTabSheet5, *tsTallas, *tsKit, *tabImpuestos, *prdRel, *tabRefac;
    QLineEdit *edCode, *edBarcode, *edPRC, *edShortDesc, *edClaveProdSAT, *edCuentapredial;
    QLabel *lbCode, *lbPRC, *lbCost, *lbdbSubclase, *lbPresentacionUnidad, *imgProd;
    QPlainTextEdit *memLongDesc;
    QComboBox *lucbUnit, *lucbProvider, *lucbTax, *lucbMoneda, *lucbBrand, *lucbCat, *lucbGroup1, *lucbGroup2;
    QComboBox *cbObjImp;
    QDoubleSpinBox *cedCost, *spnMin, *spnMax, *spnQty, *spnPeso, *spnPresentacion, *spnComPerc, *edTotal;
    QDateEdit *dtComEnds;
    QCheckBox *chServicio, *cbxIsKit, *chPrestamo, *chTallas, *cbxWeighted, *cbxVirtual, *chExistencia;
    QCheckBox *chLoteycaducidad, *chcodeAuto, *cbxCustomPrices, *chPriceventafijo, *cbxPriceVolatile;
    QCheckBox *chSincronizar, *chCapturar, *chCuentapredial, *chSeries, *chPromocion;
    QGroupBox *grpPrecios, *grpSeries, *grpComision;
    QWidget *pnPresentacion, *pnPredial, *pnPeso;
    QPushButton *cmdAddPrice, *cmdEditPrice, *cmdDeletePrice, *cmdModificadores, *cmdInsumos, *cmdConvertir;
    QPushButton *cmdClave, *cmdOk, *cmdCancel;
    QTableView *tvPrices, *tvKit, *tvTallas, *tvImpuesto, *tvSeries, *tvPromo, *tvModelos;

    qv::products::PriceGridModel *prices() const { return m_prices; }
    qv::products::KitModel *kit() const { return m_kit; }
    qv::products::VariantModel *variants() const { return m_variants; }
    qv::products::TaxGridModel *taxes() const { return m_taxes; }
    QStringList serials() const;
    const std::vector<qv::products::RelatedProduct> &related() const { return m_related->rows(); }
    const QList<int> &deletedVariants() const { return memDeleteT; }
    QByteArray picture() const { return m_picture; }

protected:
    void showEvent(QShowEvent *e) override;
    void done(int result) override;

private:
    struct Settings;
    void buildGenerales(QWidget *page);
    void buildAdicionales(QWidget *page);
    void buildTallas(QWidget *page);
    void buildKit(QWidget *page);
    void buildImpuestos(QWidget *page);
    void buildRelacionados(QWidget *page);
    void buildModelos(QWidget *page);
    void installDialogs();
    void reloadLookups();
    void loadProduct(int id);
    void firstShow();
    void refreshPrices(int selectId = 0);
    void refreshKit();
    void refreshVariants(int selectId = 0);
    void refreshTaxes();
    void priceInputsChanged();
    qv::products::PriceInputs priceInputs() const;
    void applyPriceVolatile();
    void applyTallas();
    void virtualFollows();
    void satKeyEntered();
    void showSatClass(const QString &key);
    bool codeBoxExit(QLineEdit *box, qv::products::CodeKind kind, int tipo);
    void showDuplicate(int tipo, const QString &code);
    qv::products::EditorState editorState() const;
    qv::products::SaveRequest saveRequest() const;
    void focusTab(qv::products::EditorTab tab, const QString &focus);
    int currentRow(QTableView *view) const;

    std::unique_ptr<Settings> m_settings;
    int FMode = 0;
    int FPID = 0;
    bool m_shown = false;
    QString FstrPreciosAntes;
    QList<int> memDeleteT;
    qv::ReadCheck::Columns m_loaded; // the stored row as it was loaded, for the change's check
    qv::ReadCheck m_variantsLoaded;  // its sizes and colours as loaded
    QByteArray m_picture;
    qv::products::PriceGridModel *m_prices;
    qv::products::TaxGridModel *m_taxes;
    qv::products::KitModel *m_kit;
    qv::products::VariantModel *m_variants;
    qv::products::SerialModel *m_serials;
    qv::products::RelatedModel *m_related;
    qv::products::VehicleModelModel *m_models;
    QToolButton *cmdOptions;
    QList<QWidget *> m_costWidgets;
};

// The product editor for an existing product, as the sale screens' seam opens it: true on OK.
bool editExistingProduct(QWidget *parent, int productId);
