#pragma once
// The supplier windows (Suppliers.h):
// - TfrmProvAdmin, "Administrador de proveedores": the list with add, edit and
//   delete, each behind its right (4, 5, 6);
// - TfrmProvEditor, "Editor de datos de proveedor": the record and its staged
//   price lists. The caller sets Tag (0 new, 1 edit) and FID; "&Ok" saves the
//   row and the lists as one and closes with Accepted, a refusal or a failed
//   save keeps it open with its message;
// - TfrmEditorpriceprov, "Precio por proveedor": one staged list.

#include "core/ui/RowTableModel.h"
#include "products/suppliers/Suppliers.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QDoubleSpinBox;
class QTabWidget;
class QTableView;

namespace qv::products {
enum class SupplierColumn { Id, Name, Phone1, Phone2, Rfc, Curp, Email, City, State, Country, Count };
using SupplierModel = qv::ui::RowTableModel<SupplierListRow, SupplierColumn>;
enum class PriceColumn { Precio, Percent, Principal, Autocreacion, Eliminado, Count };
using PriceModel = qv::ui::RowTableModel<StagedPrice, PriceColumn>;
} // namespace qv::products

class TfrmEditorpriceprov : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorpriceprov(QWidget *parent = nullptr);
    int Tag = 0;
    int FMAX = 0;
    // The staged row edited; filled on OK.
    qv::products::StagedPrice price;
    void setPrice(const qv::products::StagedPrice &p);
    void cmdOkClick();

private:
    QLineEdit *m_name = nullptr;
    QDoubleSpinBox *m_percent = nullptr;
    QCheckBox *m_main = nullptr, *m_auto = nullptr;
};

class TfrmProvEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProvEditor(QWidget *parent = nullptr);
    int Tag = 0;
    int FID = 0;

    qv::products::PriceModel *prices() const { return m_prices; }
    void cmdOkClick();
    void cmdAnadirClick();
    void cmdEditarClick();
    void cmdEliminarClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void dblucbCountryExit();
    void dblucbStateExit();
    void fillLookup(QComboBox *box, const QString &sql, const QVariantList &values, int select);
    void refreshPrices();
    int currentPriceId() const;

    int FMAXID = 0;
    bool m_usePrices = false;
    bool m_shown = false;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_pricesTab = nullptr;
    QLineEdit *m_rfc = nullptr, *m_name = nullptr, *m_contact = nullptr, *m_position = nullptr;
    QLineEdit *m_address = nullptr, *m_phone = nullptr, *m_cell = nullptr, *m_email = nullptr;
    QComboBox *m_country = nullptr, *m_state = nullptr, *m_city = nullptr;
    QTableView *m_priceView = nullptr;
    qv::products::PriceModel *m_prices = nullptr;
    qv::products::SupplierRow m_row;
    qv::ReadCheck::Columns m_loaded; // the row as it was loaded, for the edit's check
};

class TfrmProvAdmin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProvAdmin(QWidget *parent = nullptr);
    qv::products::SupplierModel *list() const { return m_list; }
    QTableView *view() const { return m_view; }
    void cmdAddClick();
    void cmdEditClick();
    void cmdDeleteClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void reload(int selectId = 0);
    int currentId() const;

    QTableView *m_view = nullptr;
    qv::products::SupplierModel *m_list = nullptr;
    QPushButton *m_add = nullptr, *m_edit = nullptr, *m_delete = nullptr;
};
