#pragma once
// TfrmProductAdmin, "Administrador de productos" (ProductAdmin.h): the products of
// the main database, found by code or name, added, changed, deleted and
// reactivated. In grid mode the list is fetched as the grid scrolls and searched
// through the search box; otherwise it is held whole and a find line filters it.

#include <QDialog>
#include <functional>

class QAbstractItemModel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSortFilterProxyModel;
class QSqlQueryModel;
class QTableView;

namespace qv {
class MemoryTable;
}
namespace qv::products {
class CaptionedList;
}

class TfrmProductAdmin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProductAdmin(QWidget *parent = nullptr);

    QTableView *tvProductsAdm = nullptr;
    QWidget *pnButtons = nullptr, *pnSearch = nullptr;
    QPushButton *cmdAdd = nullptr, *cmdEdit = nullptr, *cmdDelete = nullptr, *cmdActivar = nullptr;
    QRadioButton *rbActivos = nullptr, *rbDesactivados = nullptr;
    QLineEdit *edSearch = nullptr, *edFind = nullptr;

    void load_product_list(const QString &text);
    bool check_privilege(int bits);
    void cmdEditClick();
    void cmdDeleteClick();
    void cmdActivarClick();
    // The product editor for Tag 0 (new) or 1 (id); true on OK. Tests replace it.
    std::function<bool(int tag, int id)> editProduct;
    int rowCount() const;
    int focusedId() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QAbstractItemModel *shown() const;
    QList<int> selectedIds() const;
    void focusId(int id);
    bool m_gridMode = false;
    qv::MemoryTable *m_rows = nullptr;
    qv::products::CaptionedList *m_captioned = nullptr;
    QSortFilterProxyModel *m_find = nullptr;
    QSqlQueryModel *m_scrolling = nullptr;
};
