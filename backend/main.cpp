// qvdesk: one copy per computer, first-run set-up, wait window, the five data
// modules, then the main window chosen by the terminal's start mode.

#include "app/ProgramWiring.h"
#include "cashier/frm_mesas.h"
#include "core/db/StopSignal.h"
#include "core/firstrun/Startup.h"
#include "core/firstrun/frm_wizard.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/modules/dm_styles.h"
#include "cloud/dm_dataremote.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/QvApplication.h"
#include "core/ui/SpanishTranslations.h"
#include "core/ui/frm_splash.h"
#include "main/frm_main.h"

#include <QFileInfo>
#include <exception>
#include <instance/InstanceGuard.h>

int main(int argc, char *argv[])
{
    qv::ui::useMexicanSystemDates();
    // Errors a window lets through are reported and the loop goes on (QvApplication.h).
    TQvApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quorvex"));
    // Every unit's upward calls, as the whole-program tests install them.
    qv::app::installProgramWiring();
    qv::quitOnStopSignal();

    qv::InstanceGuard guard(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!guard.acquired()) {
        TSpanishDialog::MessageDlg(QStringLiteral("El sistema esta abierto."), mtInformation, mbOK);
        return 0;
    }

    if (!first_run_wizard())
        return 0;

    try {
        frmSplash = new TfrmSplash;
        frmSplash->show();
        frmSplash->repaint();
        QCoreApplication::processEvents();

        dmStyles = new TdmStyles(&app);
        // Reports a terminal file that does not open and lives without it; the login refuses then.
        dmData = new TdmData(&app);
        dmDatalocal = new TdmDatalocal(&app);
        dmdataremote = new Tdmdataremote(&app);
        dmdataPermisos = new TdmdataPermisos(&app);

        // The wait was for the data modules: the login comes next, alone on the screen.
        frmSplash->hide();
        QWidget *mainWindow = nullptr;
        const int mode = dmData->localDatabaseOpen() ? dmDatalocal->validate_tiposoftware() : 0;
        if (mainWindowKindFor(mode) == MainWindowKind::Tables) {
            auto *mesas = new Tfrmmesas;
            mesas->Tag = 100;
            mainWindow = mesas;
        } else {
            frmMain = new TfrmMain;
            mainWindow = frmMain;
        }
        mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        mainWindow->show();

        delete frmSplash;
        frmSplash = nullptr;

        return app.exec();
    } catch (const std::exception &) {
        TSpanishDialog::MessageDlg(QStringLiteral("El sistema no pudo iniciarse."), mtInformation, mbOK);
        return 1;
    }
}
