#pragma once
// TfrmExcelStringGrid, "Importación" (GridImport.h): Tag 0 pastes columns from the
// clipboard and saves products, Tag 1 adds products of the preloaded catalogue,
// Tag 2 pastes barcodes and quantities and overwrites stock.

#include "products/import/GridImport.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

class TfrmExcelStringGrid : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExcelStringGrid(QWidget *parent = nullptr);
    int Tag = 0;
    QTableWidget *tvProd = nullptr;
    QCheckBox *chCodebar = nullptr, *chcode = nullptr, *chTalla = nullptr, *chIeps = nullptr, *chFsearch = nullptr;
    QLineEdit *edcodebar = nullptr;
    QWidget *pnPaste = nullptr, *pnSearch = nullptr, *pnValidate = nullptr, *pnOptions = nullptr;
    QPushButton *cmdEstatus = nullptr;
    QLabel *lbCount = nullptr;
    QPushButton *pasteButton(int column) const { return m_paste[column]; }

    void paste_data(int column);
    void cmdGuardarClick();
    void searchEntered();
    // Appends the preloaded catalogue's row of `barcode`, or says why not.
    void addPreloaded(const QString &barcode);
    // Re-applies config_colums_import to its eight columns.
    void configColumnas();
    void setEditable(bool on);
    bool editable() const { return m_editable; }
    // The picker of a cell of the SAT key, unit, IVA or IEPS column; false when cancelled.
    bool pickCell(int column, QString &value);
    qv::products::GridRows rows() const;
    void setRows(const qv::products::GridRows &rows);

protected:
    void showEvent(QShowEvent *event) override;

private:
    qv::products::GridSettings settings() const;
    QPushButton *m_paste[qv::products::GcCount] = {};
    bool m_editable = true;
};
