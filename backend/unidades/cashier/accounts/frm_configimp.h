#pragma once
// Tfrmconfigimp, "Configurar área de impresión": the printer each user's
// kitchen tickets use per print area, added, edited and deleted through
// TfrmEditorApp. FIDUser 0 lists every user; above 0 only that user, and new
// or edited rows are always that user's. Rules: cashier/accounts/PrintAreas.h.

#include "cashier/accounts/PrintAreas.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

class Tfrmconfigimp : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmconfigimp(QWidget *parent = nullptr);

    enum class Column { Area, Impresora1, Impresora2, Usuario, ImpresoraApp, Count };
    using Model = qv::ui::RowTableModel<qv::accounts::PrintAssignment, Column>;

    int FIDUser = 0;
    QLineEdit *edBuscar = nullptr; // the find panel
    QTableView *tvApps = nullptr;
    Model *sqlApps = nullptr;
    QSortFilterProxyModel *found = nullptr;
    QLabel *lbVacio = nullptr;
    QPushButton *cxButton1 = nullptr; // Agregar
    QPushButton *cxButton2 = nullptr; // Editar
    QPushButton *cxButton3 = nullptr; // Eliminar

    void addClick();
    void editClick();
    void deleteClick();
    void openList();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int selectedId() const;
    bool runEditor(int tag, int id);
};

// TfrmEditorApp, "Editor App": one assignment. Tag 0 adds, 1 edits row FID.
class TfrmEditorApp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorApp(QWidget *parent = nullptr);

    int Tag = 0;
    int FID = 0;
    int FIDUser = 0; // above 0: the user box holds this user, read-only
    QComboBox *cbPrinters = nullptr; // the print areas
    QComboBox *lucbEmps = nullptr;
    QComboBox *rgPrinter = nullptr;  // data: NO_PRINTER
    QPushButton *cxButton1 = nullptr; // Guardar
    QPushButton *cxButton2 = nullptr; // Cancelar

    void areaChanged();
    void saveClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    qv::accounts::AssignmentRow m_loaded; // the row as read, for the save's check
};
