#pragma once
// TfrmGeneratecodebar, "Generador de códigos de barras": labels collected in
// tbl_codebar and printed with a chosen label template (Labels.h); with Tag 100
// it labels every unit of the entry FIDEntrada and prints at once. Also its
// product list, filter and date dialogs.

#include "core/ui/RowTableModel.h"
#include "inventory/labels/Labels.h"
#include "report_pipeline.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

class TfrmGeneratecodebar : public QDialog {
public:
    enum class Column { Codigo, CodigoBarras, Descripcion, PrecioPublico, Categoria, Grupo1, Grupo2, Caducidad, Fecha, Count };
    using Model = qv::ui::RowTableModel<qv::inventory::LabelRow, Column>;
    explicit TfrmGeneratecodebar(QWidget *parent = nullptr);

    int Tag = 0;
    int FIDEntrada = 0;
    int FIDReport = 0;

    QDoubleSpinBox *spnQty;
    QLineEdit *edCode;
    QPushButton *cmdSearch, *cmdEliminar, *cmdEditFecha, *cmdFormato, *cmdOk, *cmdCancel;
    QComboBox *lucbReport;
    QTableView *tvLabels;
    QLabel *lbCount;
    QWidget *pnCapture;

    // Adds the labels of one product, asking its variant when it has variants.
    void agregar_etiquetas(int product, double copies);
    void refresh_plantillas();
    void cmdSearchClick();
    void edCodeEnter();
    void cmdEliminarClick();
    void cmdEditFechaClick();
    void cmdFormatoClick();
    void cmdOkClick();
    Model *model() const { return m_model; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void reload();
    Model *m_model;
    bool m_opened = false;
};

class TfrmSearchprodcode : public QDialog {
public:
    enum class Column { Codigo, CodigoProv, CodigoBarras, Descripcion, ClaveSat, Existencia, Marca, Proveedor, Grupo1, Grupo2, Categoria, Count };
    using Model = qv::ui::RowTableModel<qv::inventory::SearchProduct, Column>;
    explicit TfrmSearchprodcode(QWidget *parent = nullptr);
    QString FIDS;
    QCheckBox *chTodos;
    QTableView *tvProducts;
    QList<int> chosenIds() const;
    void cmdFiltrarClick();
    void cmdOkClick();
    Model *model() const { return m_model; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    Model *m_model;
};

class Tfrmfiltercategoria : public QDialog {
public:
    explicit Tfrmfiltercategoria(QWidget *parent = nullptr);
    QCheckBox *chProv, *chCat, *chBrand, *chGroup1, *chGroup2;
    QComboBox *lucbProv, *lucbCat, *lucbBrand, *lucbGroup1, *lucbGroup2;
    // The checked criteria with their chosen ids.
    qv::inventory::ProductFilter filter() const;
};

class TfrmcaducidadCodebar : public QDialog {
public:
    explicit TfrmcaducidadCodebar(QWidget *parent = nullptr);
    QCheckBox *chEmpaque, *chFecha;
    QDateEdit *dtEmpaque, *dtFecha;
    void cmdGuardarClick();

protected:
    void showEvent(QShowEvent *e) override;
};

class TfrmEditorReportes : public QDialog {
public:
    explicit TfrmEditorReportes(QWidget *parent = nullptr);
    int Tag = 0;
    QTableView *tvReportes;
    QLineEdit *edReportes;
    QPushButton *cxButton1, *cxButton2, *cxButton3;
    void reload();
    void cxButton1Click();
    void cxButton3Click();
    std::vector<qv::inventory::TemplateRow> rows;
    // The data the designer's preview shows; the labels collected so far when unset.
    std::function<QvReport::PipelineSet()> previewData;

protected:
    void showEvent(QShowEvent *e) override;

private:
    QAbstractItemModel *m_model = nullptr;
    int focused() const;
};
