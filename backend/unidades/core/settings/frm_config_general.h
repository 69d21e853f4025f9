#pragma once
// TfrmConfigG, "Configuraciones generales": the business-wide switches of CONFIG
// row 1, the companies (through the company editor) and the general price lists.
// Nothing reaches CONFIG before "&Guardar"; companies and price lists are saved
// by their own buttons at once.

#include "core/settings/ConfigGeneral.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>
#include <QMap>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;

// A general price list as the price editor edits it.
struct TPriceDefinition {
    int ID = 0;
    QString NAME;
    double PERCENT = 0;
    int IS_MAIN = 0;
    int F_AUTOCREATE = 0;
    int B_COMPARATIVO = 0;
};

class TfrmConfigG : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfigG(QWidget *parent = nullptr);

    enum class CompanyColumn { Nombre, Rfc, Count };
    enum class PriceColumn { Name, Percent, IsMain, FAutocreate, Comparativo, Count };
    using CompanyModel = qv::ui::RowTableModel<qv::config::CompanyListRow, CompanyColumn>;
    using PriceModel = qv::ui::RowTableModel<qv::config::PriceDefinitionRow, PriceColumn>;

    bool FB_RecalculatePrice = false;
    int FTAX_CostoInclude = 0;
    int FTAX_PriceVentaInclude = 0;
    int FTAX_Percent_Include = 0;

    // The values as the controls hold them, in the order of qv::config::generalSwitches().
    qv::config::GeneralValues controlValues() const;
    void setControlValues(const qv::config::GeneralValues &values);
    QWidget *switchControl(const QString &column) const;

    void cmdGuardarClick();
    void cmdEditarCompanyClick();
    void cmdAddPriceClick();
    void cmdEditPriceClick();
    void cmdDeletePriceClick();
    // Writes "cadenadeconex.ini" into `folder` for the other terminals; an empty folder fails.
    bool generateConnectionFile(const QString &folder);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildSwitches();
    void updateDependents();
    void reloadCompanies();
    void reloadPrices();
    void editPrice(int tag);
    // The id of the view's current row, the first row without one; 0 without rows.
    template <typename Model>
    static int currentId(const QTableView *view, const Model *model);

    QTabWidget *m_pages = nullptr;
    QTableView *m_companies = nullptr;
    CompanyModel *m_companyModel = nullptr;
    QTableView *m_prices = nullptr;
    PriceModel *m_priceModel = nullptr;
    QLineEdit *m_pcName = nullptr;
    QLineEdit *m_dbPath = nullptr;
    QPushButton *m_save = nullptr;
    std::vector<QWidget *> m_controls; // one per switch
    qv::config::GeneralValues m_loaded;
    qv::ReadCheck m_read; // row 1's switches as loaded, stated by the save
    bool m_loadedOk = false;
};
