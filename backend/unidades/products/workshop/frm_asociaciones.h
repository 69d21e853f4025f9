#pragma once
// TfrmAdminasociaciones, "Asociaciones", and its editor TfrmAssocEditor,
// "Editor de asociación" (Associations.h).

#include "core/ui/RowTableModel.h"
#include "products/workshop/Associations.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QSpinBox;
class QTableView;
class QWidget;

class TfrmAssocEditor : public QDialog {
    Q_OBJECT
public:
    enum class Column { Codigo, CodigoProveedor, CodigoBarras, Descripcion, Count };
    using Model = qv::ui::RowTableModel<qv::products::AssocProduct, Column>;

    explicit TfrmAssocEditor(QWidget *parent = nullptr);
    int Tag = 0;
    int FID = 0;

    QComboBox *lucbMarca = nullptr, *lucbModelo = nullptr;
    QSpinBox *spnYear1 = nullptr, *spnyear2 = nullptr;
    QLineEdit *edOem = nullptr, *edOriginal = nullptr;
    QWidget *pnoptions = nullptr;
    QTableView *tvProds = nullptr;
    Model *memProd() const { return m_prods; }

    // "Agregar": the product picker (pick only); true with the chosen ids. Tests replace it.
    std::function<bool(QList<int> &ids)> pickProducts;

    bool validate_existencia(int productId);
    void cmdAgregarClick();
    void cmdEliminarClick();
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    qv::products::AssocData data() const;
    void loadModels(int select);
    Model *m_prods = nullptr;
    qv::ReadCheck m_loaded; // the association as loaded: a change writes every column back
};

class TfrmAdminasociaciones : public QDialog {
    Q_OBJECT
public:
    enum class Column {
        Marca, Modelo, AnioInicio, AnioFinal, Oem, ParteOriginal, Codigo, CodigoProveedor, CodigoBarras, Descripcion,
        Grupo1, Grupo2, Proveedor, Existencia, Maximo, Minimo, Estatus, Count
    };
    using Model = qv::ui::RowTableModel<qv::products::AssocRow, Column>;

    explicit TfrmAdminasociaciones(QWidget *parent = nullptr);

    QComboBox *lucbMarca = nullptr, *lucbModelo = nullptr;
    QSpinBox *spnYear1 = nullptr, *spnyear2 = nullptr;
    QLineEdit *edOem = nullptr, *edOriginal = nullptr;
    QTableView *tvAsoc = nullptr;
    Model *model() const { return m_model; }

    // The editor of "Agregar" (tag 0, id 0) and "Editar"; true on OK. Tests replace it.
    std::function<bool(int tag, int id)> editAssociation;

    void cmdFilterAsocClick();
    void cmdAgregarClick();
    void cmdEditarClick();
    void cmdEliminarClick();
    void cmdExportarClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    // Runs the last filter again and focuses association `id` when listed.
    void reload(int id);
    int focusedId();
    std::optional<qv::products::AssocFilter> m_filter;
    Model *m_model = nullptr;
};
