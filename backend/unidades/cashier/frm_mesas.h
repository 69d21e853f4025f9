#pragma once
// Tfrmmesas, "Lista de mesas": the restaurant screen. The dining room as a
// floor plan (one tile per table, coloured by its state, with the running
// total of its accounts) beside the list of open accounts off the tables.
// Tag 100 makes it the program's main window: it connects data source 1 and
// asks for a user itself. Shown modally it ends with OK through "Salir del
// módulo"; a user switch left with Esc or "Cancelar" keeps the user who was
// working. Esc does nothing: leaving is "Salir del módulo" only (in main-window
// mode a refused first login ends the program, as the login window's does).
// Rules: cashier/floor/FloorPlan.h; layout: cashier/layout/ui.

#include "cashier/floor/FloorPlan.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>
#include <QList>
#include <map>
#include <optional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSortFilterProxyModel;
class QSplitter;
class QTableView;
class QTimer;
class TSaveComps;
class TSelectOnRunTime;

class Tfrmmesas : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmmesas(QWidget *parent = nullptr);
    ~Tfrmmesas() override;

    enum class Column { Folio, Cliente, Total, Cuenta, Usuario, Count };
    using Model = qv::ui::RowTableModel<qv::plan::AccountRow, Column>;

    int Tag = 0;
    int FIDTK = 0;
    bool FBOcultarCorquis = false;
    bool FBRefreshPendiente = false;
    int FIDIndex = 0;
    // The tiles and their labels in creation order, and the tile index of each table id.
    QList<QFrame *> ListaSchede;
    QList<QLabel *> ListaSchedeL1;
    std::map<int, int> memPanel;

    QWidget *pnOpcionesMenu = nullptr;
    QLabel *lbEmpresa = nullptr, *lbUser = nullptr;
    QPushButton *cmdPedidos = nullptr, *cmdPos = nullptr, *cmdIn = nullptr, *cmdOut = nullptr;
    QPushButton *cxButton11 = nullptr, *cmdUser = nullptr, *cmdConfig = nullptr, *cmdBill = nullptr;
    QPushButton *cmdCloseM = nullptr, *cmProductos = nullptr, *cxButton1 = nullptr;
    QCheckBox *Modificar = nullptr;
    QSplitter *splitter = nullptr;
    QScrollArea *sbPlano = nullptr;
    QWidget *pnlPlano = nullptr;
    QLabel *imgPlano = nullptr;
    QWidget *panleinfo = nullptr;
    QGroupBox *gbGeneral = nullptr;
    QPushButton *cxButton2 = nullptr, *cxButton3 = nullptr, *cxButton4 = nullptr, *cxButton5 = nullptr;
    QPushButton *cxButton6 = nullptr, *cxButton7 = nullptr, *cxButton8 = nullptr, *cxButton9 = nullptr;
    QPushButton *cxButton10 = nullptr, *cmdSave = nullptr, *cmdDelete = nullptr;
    QWidget *pnLista = nullptr;
    QLineEdit *edFind = nullptr;
    QTableView *tvTk = nullptr;
    Model *qryTickets = nullptr;
    QSortFilterProxyModel *found = nullptr;
    QPushButton *cmdCobrar = nullptr, *cxButton12 = nullptr, *cmdComent = nullptr, *cmdOpciones = nullptr;
    QTimer *tmRefresh = nullptr;
    TSelectOnRunTime *SelectOnRunTime = nullptr;
    TSaveComps *SaveComps1 = nullptr;

    // The layout file beside the program.
    static QString croquisFile();

    QFrame *CreateCuarto(const QString &strMesa, QWidget *AParent, int ALeft, int ATop, int AWidth, int AHeigt);
    void change_color_panel(QLabel *Sender, int nStatus);
    void refresh_cuartos();
    void refresh_listcuentas();
    void load_croquis();
    void save_croquis();
    int save_dataespera(const QString &value, int nTipoOper, const QString &strNotas, int nIDEspera, bool bUpdate,
                        int nIDMesa);
    // `read`: the account as its menu showed it; nothing is cancelled when another till changed it.
    bool delete_dataespera(int nID, int nIDM, const qv::ReadCheck &read = {});
    void Asignacioncuarto(QLabel *Sender);
    void OnMesaClick(QWidget *Sender);
    void OnMesaClickPlano();

    // Everything the window does when it is first shown; true when it may stay.
    bool FormShow();
    bool loaded() const { return m_loaded; }
    // The window ended because a user switch (or, as main window, the login) was refused.
    bool userSwitchRefused() const { return m_userRefused; }

    void cmdPedidosClick();
    void cmdPosClick();
    void cashClick(int tipo);
    void cmdUserClick();
    void cmdConfigClick();
    void cmdBillClick();
    void cmdCloseMClick();
    void cmdCobrarClick();
    void cxButton12Click();
    void cmdComentClick();
    void cmdOpcionesClick();
    void ModificarClick();
    void nudge(int dx, int dy, int dw, int dh);
    void generalClick();
    void cmdSaveClick();
    void cmdDeleteClick();
    void tmRefreshTimer();
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Switches the timer off for a dialog and back on afterwards when the refresh is in use.
    struct TimerPause {
        explicit TimerPause(Tfrmmesas &w);
        ~TimerPause();
        Tfrmmesas &w;
    };
    void applyEmployeeSwitches();
    void applyPrivileges();
    void fitPlan();
    std::optional<qv::plan::AccountRow> currentAccount() const;
    // The account menu and what it asked for; true when the menu closed with OK.
    bool runAccountMenu(const qv::plan::AccountRef &acc, const QString &shown, int mesa, bool onTable);
    void openCaptureAfterOpen(int id, const QString &name);
    void ending(int result);
    // What closing keeps: the list's width (0 when hidden) and the plan back at its origin.
    void leaving();
    bool m_loaded = false;
    bool m_started = false;
    bool m_userRefused = false;
};
