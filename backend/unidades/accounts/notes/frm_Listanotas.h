#pragma once
// TfrmListanotas, "Lista  de notas": unstamped sales notes by folio list or by
// date, to be ticked for one invoice. The caller sets FIDCliente, shows it and
// after OK reads FIDCliente, FstrRFC, chAgrupar, chPendientes and the ticked
// rows of memFolios. Rules: NotePickers.h.

#include "accounts/notes/ui/FolioGrid.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

class TfrmListanotas : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListanotas(QWidget *parent = nullptr);

    int FIDCliente = 0;
    QString FstrRFC;
    QString FstrName;

    // The client picker (Tag 3); true with the chosen id. Starts as that window.
    std::function<bool(int &id)> pickClient;

    QPushButton *pnRfc;
    QRadioButton *rbFolios, *rbFecha;
    QLineEdit *edFolios;
    QDateEdit *dtInicio, *dtFin;
    QCheckBox *chAgrupar, *chPendientes, *chSelect;
    QPushButton *cmdFiltro, *cmdActivar, *cmdDesactivar, *cmdOk, *cmdCancel;
    QTableView *tvNotas;
    QLabel *lbSumas;

    void cmdFiltroClick();
    void rgTipoPropertiesEditValueChanged();
    void tvNotasCellDblClick();
    void cmdOkClick();
    void pnRfcClick();
    qv::acct::ui::FolioModel *model() const { return m_model; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void loadClient();
    bool requiredFilled();
    void setCurrentTick(bool on);

    qv::acct::ui::FolioModel *m_model;
};
