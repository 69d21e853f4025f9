#pragma once
// TfrmImportprod, "Importador de productos": clients (FTIPO 0), suppliers (1) or
// products (2) from one sheet of a workbook (SheetImport.h); TfrmExcel, "Seleccionar
// excel": the workbook and the sheet. The caller reads the modal result (OK when a
// row was written) and FBRecalculatePrecios.

#include "products/import/SheetImport.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace qv {
class MemoryTable;
}

class TfrmExcel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExcel(QWidget *parent = nullptr);
    bool FB_Fileprod = false;
    QLabel *lbRuta = nullptr;
    QComboBox *cbTables = nullptr;
    QCheckBox *chPlantilla = nullptr;
    // Shows the workbook's sheets; false with its message when it is not an .xlsx.
    bool openWorkbook(const QString &fileName);
    void cmdOpenClick();
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *event) override;
};

class TfrmImportprod : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportprod(QWidget *parent = nullptr);
    int FTIPO = 0;
    int FBRecalculatePrecios = 0;
    int FTipoImportarColumnas = 0;
    bool FBCustom_excelprod = false;

    QLabel *lbRuta = nullptr;
    QTableView *tvGrid = nullptr;
    QPushButton *cmdOpen = nullptr, *cxButton2 = nullptr;
    QWidget *Panel2 = nullptr;
    QComboBox *cbCode = nullptr;
    QCheckBox *chCantidad = nullptr, *chSobreescribir = nullptr;

    // The workbook chooser, shown modally; tests replace it.
    std::function<bool(TfrmExcel &chooser)> chooseWorkbook;
    // Loads a sheet as "Abrir Excel" does after the chooser.
    bool loadSheet(const QString &fileName, const QString &sheet, bool hardware);
    void cmdOpenClick();
    void cxButton2Click();
    qv::products::ImportOptions options() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    qv::products::ImportSheet m_sheet;
    qv::MemoryTable *m_rows = nullptr;
};
