#pragma once
// TfrmProductEditorEx, "Datos adicionales": the extra data of one line of the
// working copy (description, price, taxes included, SAT key, tax-object code,
// notes, delivery area) and its kit parts and ingredients, the `parts_parts`
// rows of FIDSeq. Parts are changed in the working copy at once; the line's
// own fields travel back to the caller through FDesc, FCost and the controls.
//
// Tag: 150 edits a line (no adding or deleting parts, no parts sum), 250 edits
// the notes of the parts only, anything else is full editing.

#include "core/money/Currency.h"
#include "core/ui/RowTableModel.h"
#include "sales/editor/DocEditor.h"
#include "sales/lineeditor/LineEditor.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

class TfrmProductEditorEx : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProductEditorEx(QWidget *parent = nullptr);

    void SetParams(bool bUseDesc, bool bUsePrice, const QString &strCurrDesc, qv::Currency curPrice);

    int Tag = 0;
    int FIDSeq = 0;
    QString FDesc;
    QString FArea;
    qv::Currency FCost;
    qv::Currency FSumaKits;

    QCheckBox *chTax;
    QComboBox *cbObjImp;
    QCheckBox *chClaveSat;
    QLineEdit *edClaveProdSAT;
    QLineEdit *edObs;
    QPlainTextEdit *memArea;
    // Whether the delivery area was offered; after exec() the box itself is hidden.
    bool areaShown() const;

    // Windows of other concerns this one opens; set by the caller. While one is
    // unset its action does nothing.
    struct ProductChoice {
        int id = 0;
        double qty = 0;
        QString desc;
    };
    // The product picker with a quantity (TfrmSelectProductQty, no tag): true on OK.
    // Starts as that picker.
    std::function<bool(ProductChoice &)> selectProductQty;
    // The ingredient picker over the whole ingredient catalogue with its options
    // panel: true on OK with the chosen names and whether to combine them in one row.
    // Starts as that picker.
    std::function<bool(QStringList &names, bool &combine)> pickIngredients;
    // The kit-part editor: quantity and fraction of a part, true on OK. Starts as
    // SalesSeams::editKitPartQuantity.
    std::function<bool(double &qty, int &fraction)> editPartQuantity;
    // The SAT product-key picker: true on OK with the key. Starts as
    // SalesSeams::pickSatProductKey.
    std::function<bool(QString &clave)> pickSatKey;

    enum class Column { Cantidad, Unitario, Precio, Descripcion, Count };
    using Model = qv::ui::RowTableModel<qv::lineeditor::KitPart, Column>;

    void addProduct();
    void addIngredient();
    void deletePart();
    void editPart();
    void applySum();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshParts(int keepId = 0);
    void save();
    const qv::lineeditor::KitPart *focusedPart() const;

    bool FUseDesc = false;
    bool FUsePrice = false;
    bool m_hideSupplies = false;

    QTabWidget *m_tabs;
    QWidget *m_dataTab, *m_partsTab, *m_sumPanel, *m_buttonBar;
    QLineEdit *m_desc, *m_cost, *m_sum;
    QLabel *m_areaLabel;
    QPushButton *m_add, *m_delete, *m_edit, *m_apply, *m_save, *m_cancel, *m_satKey;
    QTableView *m_parts;
    Model *m_model;
};

namespace qv::lineeditor {

// "Editar" on line `seq` of the working copy: a line with a discount is
// confirmed first, then TfrmProductEditorEx (Tag 150) shows its description,
// price (with tax where sale prices include it), notes, SAT key and tax object.
// On OK `edit` holds what was typed, `objIndex` the tax-object choice (-1:
// none) and `product` the line's product. False when there is no such line or
// the user stopped.
struct LineEditChoice {
    qv::editor::ConceptEdit edit;
    int product = 0;
    int objIndex = -1;
};
bool editWorkingCopyLine(QWidget *parent, int seq, LineEditChoice &out);

} // namespace qv::lineeditor
