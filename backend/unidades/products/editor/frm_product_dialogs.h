/*
 * Declares dialogs that act as small input forms: the caller fills the public fields, runs the
 * dialog, and on acceptance reads the result from the same object. The widgets are public too, and
 * in several dialogs they are the only place where the answer is kept, so the dialog object must
 * outlive the reading. The grid dialogs pair a QTableView with a RowTableModel typed by a row
 * struct and a column enum.
 */
#pragma once
// The product editor's small questions, one modal dialog each: the duplicate
// notice, the SAT key picker, one size-and-colour row, the tax picker, a
// category and quantity, custom ingredients, a vehicle model association, a
// kit part's fraction, a supply quantity and the recipe builder.

#include "core/ui/RowTableModel.h"
#include "products/editor/PriceRules.h"
#include "products/editor/ProductParts.h"
#include "products/editor/ProductRecord.h"
#include "products/editor/SatKeys.h"

#include <QDialog>

// Forward declarations suffice because the classes hold only pointers to these widgets; code that
// uses a widget needs its Qt header.
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace qv::products {
// In this enum and those below, the order matches the accessor list given to the model in the
// dialog's constructor. Count comes last and so equals the number of columns, 3 here.
enum class SatKeyColumn { Clave, Descripcion, Tipo, Count };
using SatKeyModel = qv::ui::RowTableModel<SatItem, SatKeyColumn>;
enum class TaxColumn { Clave, Descripcion, Percent, Tasa, Factor, Count };
using TaxModel = qv::ui::RowTableModel<TaxRow, TaxColumn>;
enum class SupplyColumn { Cantidad, Descripcion, Agranel, Unidad, Count };
using SupplyModel = qv::ui::RowTableModel<Supply, SupplyColumn>;
// Cantidad shows a row's qtyAgranel and Presentaciones its qty, unlike SupplyColumn, where
// Cantidad shows qty.
enum class RecipeColumn { Cantidad, Unidad, Presentaciones, Descripcion, Count };
using RecipeModel = qv::ui::RowTableModel<RecipeRow, RecipeColumn>;
} // namespace qv::products

// Shows the details of one existing product and offers just an Ok button. FTipo and FCode pick the
// product and must be set before showing.
class TfrmWelcome : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWelcome(QWidget *parent = nullptr);
    int FTipo = 0;
    QString FCode;
    QLabel *lbDatos;

protected:
    void showEvent(QShowEvent *e) override;
};

// Finds a key either by narrowing type, division, group and class, or by searching text; both ways
// fill the same grid.
class TfrmSelectclvProd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectclvProd(QWidget *parent = nullptr);
    // The chosen key and its description, set only when a row is confirmed.
    QString FstrClave, FstrDesc;
    QComboBox *cbTipo, *cbDivision, *cbGrupo, *cbClase;
    QLineEdit *edBuscar;
    qv::products::SatKeyModel *keys() const { return m_keys; }
    void buscar();
    void cmdSeleccionarClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void tipoChanged();
    void divisionChanged();
    void grupoChanged();
    void claseChanged();
    qv::products::SatKeyModel *m_keys;
    QTableView *m_grid;
    bool m_filling = false;
};

class TfrmEditorTallasColores : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorTallasColores(QWidget *parent = nullptr);
    // 1 edits the row FID; any other value adds a new one.
    int Tag = 0;
    // Read as the row to edit when Tag is 1, and set from the stored record after a successful
    // save.
    int FID = 0;
    // The colour: a swatch that opens the colour dialog.
    QPushButton *cbColor;
    QLineEdit *edClave, *edDesc, *edTalla;
    QDoubleSpinBox *edMinorista, *edMayorista, *edExistencia;
    QCheckBox *chActivo;
    void cmdGuardarClick();

protected:
    void showEvent(QShowEvent *e) override;
};

class TfrmListTax : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListTax(QWidget *parent = nullptr);
    // Passed to taxList when the dialog is shown, so set it before then.
    int Tag = 0;
    // This and the fields down to FTipo are a copy of the confirmed row; they keep their defaults
    // until then.
    int FIDTax = 0;
    double FPercent = 0;
    QString FDesc, FTasa, FFactor, FClave;
    int FTipo = 0;
    qv::products::TaxModel *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    qv::products::TaxModel *m_model;
    QTableView *m_grid;
};

// The answer stays in lucbCat and spnQty; acceptance guarantees that a category is selected.
class TfrmselectCategorias : public QDialog {
    Q_OBJECT
public:
    explicit TfrmselectCategorias(QWidget *parent = nullptr);
    QComboBox *lucbCat;
    QDoubleSpinBox *spnQty;
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;
};

class TfrmEditoringCustom : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditoringCustom(QWidget *parent = nullptr);
    QSpinBox *spnqty;
    QCheckBox *chcustom;
};

// Adds an association, or with Tag 1 edits the one given to preset. model() builds the result from
// the widgets on top of that preset.
class TfrmrelaProdmodelo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmrelaProdmodelo(QWidget *parent = nullptr);
    int Tag = 0;
    QComboBox *lucbMarca, *lucbModelo;
    QSpinBox *spnYear1, *spnyear2;
    QLineEdit *edOem, *edOriginal;
    // Before showing with Tag 1.
    void preset(const qv::products::VehicleModel &m);
    qv::products::VehicleModel model() const;
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void loadModels(int brand, int select);
    qv::products::VehicleModel m_preset;
};

// Quantity and fraction are separate answers, and only cmdAplicarClick derives one from the other.
// askKitPartQuantity wraps the whole exchange.
class Tfrmeditorpartskits : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmeditorpartskits(QWidget *parent = nullptr);
    QDoubleSpinBox *spnqty;
    QSpinBox *spnFrac;
    void cmdAplicarClick();
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;
};

// The kit part's quantity and fraction window; false when it was cancelled.
bool askKitPartQuantity(QWidget *parent, double &qty, int &fraction);

class TfrmqtyReceta : public QDialog {
    Q_OBJECT
public:
    explicit TfrmqtyReceta(QWidget *parent = nullptr);
    QLabel *lbUnidad;
    QDoubleSpinBox *spnQty;
    void cmdAplicarClick();
};

// Builds a recipe in memory from a searchable list of supplies. memReceta is the working data and
// m_recipe its display, reloaded after an edit; showing the dialog empties both.
class Tfrmreceta : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmreceta(QWidget *parent = nullptr);
    // memReceta: the recipe as the caller reads it.
    std::vector<qv::products::RecipeRow> memReceta;
    qv::products::SupplyModel *supplies() const { return m_supplies; }
    QTableView *supplyGrid() const { return m_supplyGrid; }
    QTableView *recipeGrid() const { return m_recipeGrid; }
    void cmdEnviarClick();
    void cmdEliminarClick();
    void cmdModificarClick();
    // The quantity question of "Moficar cantidad"; starts as TfrmqtyReceta.
    std::function<bool(const QString &unit, double &qty)> askQuantity;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void filter(const QString &text);
    // The full supply list, kept so that filtering needs no new query.
    std::vector<qv::products::Supply> m_all;
    qv::products::SupplyModel *m_supplies;
    qv::products::RecipeModel *m_recipe;
    QTableView *m_supplyGrid, *m_recipeGrid;
};
