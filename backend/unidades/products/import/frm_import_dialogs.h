#pragma once
// The small windows of "Importación": the preloaded catalogue searched by
// description (TfrmDataprecargado), the SAT unit picker (TfrmcatUnidades) and the
// optional columns (TfrmconfigColImp, "Configurar").

#include "core/ui/RowTableModel.h"
#include "products/import/GridImport.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;

namespace qv::products {
enum class PreloadedColumn { Categoria, Descripcion, Iva, Count };
using PreloadedModel = qv::ui::RowTableModel<PreloadedMatch, PreloadedColumn>;
enum class UnitColumn { Nombre, Clave, Count };
using UnitModel = qv::ui::RowTableModel<UnitKey, UnitColumn>;
enum class ColumnConfigColumn { Activar, Columna, ValorDefault, Count };
using ColumnConfigModel = qv::ui::RowTableModel<ColumnConfigRow, ColumnConfigColumn>;
} // namespace qv::products

class TfrmDataprecargado : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDataprecargado(QWidget *parent = nullptr);
    // The text searched; after a choice, the chosen barcode.
    QString FSearch;
    // Adds the chosen barcode to the caller's grid.
    std::function<void(const QString &barcode)> addBarcode;
    QCheckBox *chAbierto = nullptr;
    QTableView *grid() const { return m_grid; }
    qv::products::PreloadedModel *model() const { return m_model; }
    void cmdSeleccionarClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    qv::products::PreloadedModel *m_model;
    QTableView *m_grid;
};

class TfrmcatUnidades : public QDialog {
    Q_OBJECT
public:
    explicit TfrmcatUnidades(QWidget *parent = nullptr);
    QString FstrClave;
    QLineEdit *edFind = nullptr;
    QTableView *grid() const { return m_grid; }
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    qv::products::UnitModel *m_model;
    QSortFilterProxyModel *m_filter;
    QTableView *m_grid;
};

class TfrmconfigColImp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmconfigColImp(QWidget *parent = nullptr);
    QTableView *grid() const { return m_grid; }
    qv::products::ColumnConfigModel *model() const { return m_model; }
    void toggleRow(int row);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void reload(int row);
    qv::products::ColumnConfigModel *m_model;
    QTableView *m_grid;
};
