#pragma once
// Tfrmwizard: the first-run set-up wizard of a terminal. Start-up shows it,
// before any data module exists, while the terminal's first-run flag is set;
// start-up goes on only when it closes with OK ("Finalizar"). The rules of its
// pages live in WizardSteps.h; this window reads its controls and calls them.
//
// File and folder pickers go through one routine that tests answer by a hook,
// as they answer the wizard's messages (frm_messageWizard.h).

#include "core/firstrun/WizardSteps.h"

#include <QDialog>
#include <QImage>
#include <QSqlDatabase>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QToolButton;

enum class WizardPick { ConfigFile, Logo, BillsFolder, KeyFile, CerFile, DownloadFolder };
// The purpose the wizard's file requests carry on the UI port (qv::FileRequest).
QString wizardPickName(WizardPick kind);

class Tfrmwizard : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmwizard(QWidget *parent = nullptr);
    ~Tfrmwizard() override;

    // The wizard's own connections: it runs before the data modules.
    static constexpr const char *LocalConnection = "localdatawizard";
    static constexpr const char *MainConnection = "Fdatabase";

    int GetCurrentClientMode() const { return m_clientMode; }
    int GetCurrentAppMode() const { return m_appMode; }
    int currentPage() const;
    const qv::wizard::PageRoute &route() const { return FRoute; }
    bool mainConnected() const { return Fdatabase.isOpen(); }

    // Sets local config row 1 for the installation kind and opens the wizard's
    // main-database connection; a till first asks for its connection file.
    bool open_and_config_database(bool server);

    // The steps run when a page is left forward; true lets it be left.
    bool save_client();
    bool save_company();
    bool save_billing();
    bool save_catalogues();
    bool save_mail();
    bool save_printer();
    // "Descargar": the connection file for the tills.
    bool download_config();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildWelcome();
    QWidget *buildClients();
    QWidget *buildSetupType();
    QWidget *buildCompany();
    QWidget *buildBilling();
    QWidget *buildAppCfg();
    QWidget *buildEmail();
    QWidget *buildPrinter();
    QWidget *buildEndDownload();
    QWidget *buildEnd();
    QToolButton *hintButton(int tag, QWidget *parent);

    void goToPage(int page);
    void focusFirstBox(QWidget *pageWidget);
    void showPage(int page);
    void updateButtons();
    bool leaveStep(int page);
    void onNext();
    void onPrev();
    void onCancelOk();
    void onMonocaja();
    void onMulticaja();
    void onServidor();
    void onCaja();
    void onConfigFile();
    void onLoadLogo();
    void onMailService(int index);
    void setGroupEnabled(QGroupBox *group, bool on);
    void loadRegimes();
    void showHint(QToolButton *button);
    QString pick(WizardPick kind);
    bool runLocal(const qv::SqlScript &script);
    bool openLocal();
    // The database-error window with its reason, which the text log keeps too.
    void databaseFailed(const QString &reason);

    QSqlDatabase dbLocal;
    QSqlDatabase Fdatabase;
    qv::wizard::PageRoute FRoute;
    int m_clientMode = qv::wizard::NoClientMode; // tsClients.Tag
    int m_appMode = qv::wizard::NoAppMode;       // pciTypeSetup.Tag
    bool FBContinueTAB = false;
    bool m_oneTill = false;                      // the database step runs for "Monocaja"
    QString m_stepRefusal; // what a step that refused says is wrong; blank: the general text
    int m_downloadMark = 0;                      // cmdWizDlCfgbtn.Tag
    bool m_companySaved = false;                 // company and first administrator stored
    QImage m_logo;
    QString m_tillResponse;                      // the server's stamped-documents folder, for a till

    QLabel *m_side = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *cxPageControl1 = nullptr;
    QStackedWidget *pciTypeSetup = nullptr;
    QFrame *m_buttonBar = nullptr;
    QPushButton *cmdWizPrev = nullptr;
    QPushButton *cmdWizNext = nullptr;
    QPushButton *cmdWizCancelOk = nullptr;
    QFrame *pnShowmessage = nullptr;
    QLabel *lbInfo = nullptr;

    QLineEdit *edServerPwd = nullptr;
    QLineEdit *edCfgPath = nullptr;
    QGroupBox *gbCer = nullptr;
    QGroupBox *gbKey = nullptr;
    QLineEdit *edCer = nullptr;
    QLineEdit *edKey = nullptr;

    QLineEdit *edCompanyName = nullptr;
    QLineEdit *edCompanyLogo = nullptr;
    QLineEdit *edAdminUser = nullptr;
    QLineEdit *edAdminPwd = nullptr;
    QLineEdit *edAdminPwd2 = nullptr;

    QCheckBox *swBilling = nullptr;
    QGroupBox *gbBilling = nullptr;
    QRadioButton *rbFisica = nullptr;
    QRadioButton *rbMoral = nullptr;
    QLineEdit *edRFC = nullptr;
    QLineEdit *edRazonSocial = nullptr;
    QLineEdit *edPwdCSD = nullptr;
    QLineEdit *edBillsFolder = nullptr;
    QLineEdit *edKeyFilePath = nullptr;
    QLineEdit *edCerFilePath = nullptr;
    QComboBox *lucbRegimen = nullptr;
    QLineEdit *edCodep = nullptr;

    QCheckBox *chkMarcas = nullptr;
    QCheckBox *chkCategorias = nullptr;
    QCheckBox *chkGrupo1 = nullptr;
    QCheckBox *chkGrupo2 = nullptr;

    QCheckBox *swEmail = nullptr;
    QGroupBox *gbEmail = nullptr;
    QComboBox *cbEmailServices = nullptr;
    QLineEdit *edMailUser = nullptr;
    QLineEdit *edEmailPwd = nullptr;
    QFrame *pnServer = nullptr;
    QLineEdit *edServidor = nullptr;
    QSpinBox *spnPort = nullptr;
    QComboBox *cbVerSSL = nullptr;
    QComboBox *cbModeSSL = nullptr;

    QCheckBox *swPrinter = nullptr;
    QGroupBox *gbPrinter = nullptr;
    QComboBox *cbPrinters = nullptr;
    QCheckBox *chPeview = nullptr;

    QPushButton *cmdWizDlCfgbtn = nullptr;
    QLabel *lbDownloaded = nullptr;
};

// Shows the wizard modally, full screen; true when it ended with "Finalizar".
bool runSetupWizard();

// The first-run step of start-up. True: go on. False: the wizard was needed and
// did not end with OK.
bool first_run_wizard();
