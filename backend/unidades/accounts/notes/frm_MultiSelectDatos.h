#pragma once
// TfrmMultiSelectDatos, "Selector de documentos": quotations, notes or orders
// by client and date, to be ticked. After OK ("Aplicar") the caller reads FIDC
// and the ticked rows of memFolios. Rules: NotePickers.h.

#include "accounts/notes/ui/FolioGrid.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

class TfrmMultiSelectDatos : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMultiSelectDatos(QWidget *parent = nullptr);

    int FIDC = 0;

    // The client picker (Tag 4); true with the chosen id and name. Starts as that window.
    std::function<bool(int &id, QString &name)> pickClient;

    QComboBox *cbTipo;
    QPushButton *tbClients, *cxButton1, *cmdOk, *cmdCancel, *cmdProductos, *spnmax;
    QLabel *lbCliente, *lbSumas;
    QCheckBox *chFechas;
    QDateEdit *dtInicio, *dtFin;
    QTableView *tvNotas;

    void tbClientsClick();
    void chFechasPropertiesEditValueChanged();
    void cxButton1Click();
    void cmdOkClick();
    void spnmaxClick();
    qv::acct::ui::FolioModel *model() const { return m_model; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    qv::acct::ui::FolioModel *m_model;
};
