#pragma once
// TfrmCatMan, "Administrador de catálogos": every small catalogue as one tab of
// a west-side tab strip (CatalogueTabs.h), each a grid behind a find line, with
// "Añadir", "Editar" and "Eliminar" acting on the tab activated last. The
// caller creates it, shows it modally and rereads its own look-up lists.

#include "core/ui/RowTableModel.h"
#include "products/catalogues/CatalogueTabs.h"

#include <QDialog>
#include <map>

class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;

namespace qv::products {
// Columns of a catalogue grid by position; a tab shows as many as it has.
enum class CatalogueColumn { C0, C1, C2, C3, C4, C5, C6, Count };
using CatalogueModel = qv::ui::RowTableModel<CatalogueRow, CatalogueColumn>;
} // namespace qv::products

class TfrmCatMan : public QDialog {
    Q_OBJECT
public:
    // Access as the session gives it, unless a test hands its own.
    explicit TfrmCatMan(QWidget *parent = nullptr);
    TfrmCatMan(const qv::products::CatalogueAccess &access, QWidget *parent = nullptr);
    ~TfrmCatMan() override;

    // gridCatMan.Tag: the tab activated last, -1 while none is.
    int activeCatalogue() const { return m_active; }
    // The grid of a tab, for tests and the activation.
    QTableView *view(int number) const;
    qv::products::CatalogueModel *model(int number) const;

    void cmdAddClick();
    void cmdEditClick();
    void cmdDeleteClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    struct Page {
        const qv::products::CatalogueTab *tab = nullptr;
        int index = -1; // in the tab strip; -1 for a tab the user does not see
        QWidget *page = nullptr;
        QTableView *view = nullptr;
        qv::products::CatalogueModel *model = nullptr;
        QSortFilterProxyModel *filter = nullptr;
    };
    void build();
    void ActivateCatalogue(int number);
    void reload(int number, int selectId = 0, bool selectLast = false);
    // The current row's id on the active tab; 0 when the grid has no rows.
    int currentId() const;
    QString currentName() const;
    void updateButtons();

    qv::products::CatalogueAccess m_access;
    QTabWidget *m_tabs = nullptr;
    QPushButton *m_add = nullptr, *m_edit = nullptr, *m_delete = nullptr;
    std::map<int, Page> m_pages;
    int m_active = -1;
    bool m_ready = false;
};
