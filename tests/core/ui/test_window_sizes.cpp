// Every top-level window of the core fits a 1024 x 768 screen, a common till size:
// whatever a page holds beyond that scrolls inside the window.

#include "TestEnv.h"
#include "core/admin/frm_resetsistem.h"
#include "core/admin/frm_sql_editor.h"
#include "core/firstrun/frm_messageWizard.h"
#include "core/firstrun/frm_splashwizard.h"
#include "core/firstrun/frm_wizard.h"
#include "core/modules/dm_data.h"
#include "core/session/frm_confirmcancel.h"
#include "core/session/frm_login.h"
#include "core/session/frm_passwordconfirm.h"
#include "core/settings/frm_company.h"
#include "core/settings/frm_config_general.h"
#include "core/settings/frm_config_terminal.h"
#include "core/settings/frm_database_access.h"
#include "core/settings/frm_serialsettings.h"
#include "core/settings/frm_ticket_formats.h"
#include "core/ui/frm_splash.h"

#include <QApplication>
#include <QLabel>
#include <functional>
#include <memory>

using WindowSizes = qvtest::CoreTest;

TEST_F(WindowSizes, EveryCoreWindowFitsA1024By768Screen)
{
    connectMain();
    dmData->SetLoginData(1, 1);
    const std::pair<const char *, std::function<QWidget *()>> windows[] = {
        {"Tfrmpassword", [] { return new Tfrmpassword; }},
        {"Tfrmwizard", [] { return new Tfrmwizard; }},
        {"TfrmmessageWizard", [] { return new TfrmmessageWizard; }},
        {"TfrmSplashWizard", [] { return new TfrmSplashWizard; }},
        {"TfrmSplash", [] { return new TfrmSplash; }},
        {"TfrmConfig", [] { return new TfrmConfig; }},
        {"Tfrmeditorprint", [] { return new Tfrmeditorprint; }},
        {"Tfrmlocalcomando", [] { return new Tfrmlocalcomando; }},
        {"TfrmConfigG", [] { return new TfrmConfigG; }},
        {"TfrmCompanyEditor", [] { return new TfrmCompanyEditor; }},
        {"TfrmSQLEditor", [] { return new TfrmSQLEditor; }},
        {"Tfrmresetsistem", [] { return new Tfrmresetsistem; }},
        {"TfrmconfigPathBD", [] { return new TfrmconfigPathBD; }},
        {"TfrmSelectConexiones", [] { return new TfrmSelectConexiones; }},
        {"TfrmEditorReports", [] { return new TfrmEditorReports; }},
        {"Tfrmconfigformatocortecaja", [] { return new Tfrmconfigformatocortecaja; }},
        {"TfrmEditorcaja", [] { return new TfrmEditorcaja; }},
        {"TfrmEditorRespaldo", [] { return new TfrmEditorRespaldo; }},
        {"TfrmSerialSettings", [] { return new TfrmSerialSettings; }},
        {"Tfrmpasswordconfirm", [] { return new Tfrmpasswordconfirm; }},
        {"TfrmconfirmCancel", [] { return new TfrmconfirmCancel; }},
    };
    for (const auto &[name, make] : windows) {
        std::unique_ptr<QWidget> w(make());
        w->show();
        QApplication::processEvents();
        // A full-screen window (the wizard) takes the screen it is on, whatever its size.
        if (!(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
            const QSize size = w->frameGeometry().size();
            EXPECT_LE(size.width(), 1024) << name;
            EXPECT_LE(size.height(), 768) << name;
        }
        // The layout's own minimum decides what a smaller screen could not show.
        EXPECT_LE(w->minimumSizeHint().width(), 1024) << name;
        EXPECT_LE(w->minimumSizeHint().height(), 768) << name;
    }
}

// The wizard's message grows to its text: a long reason (a database path) wraps onto
// lines of its own instead of being drawn over the lines below it.
TEST_F(WindowSizes, TheWizardsMessageShowsEveryLineOfItsText)
{
    for (const int tag : {-1, 3}) {
        SCOPED_TRACE(tag);
        TfrmmessageWizard w;
        w.Tag = tag;
        w.FstrMSG = QStringLiteral("La base de datos /home/tienda/Quorvex/binPTV/BD/QXDATA.FDB ya existe y no se "
                                   "conoce su usuario en el servidor; muévala a otra carpeta para crear la del servidor.");
        w.show();
        QApplication::processEvents();
        for (QLabel *label : w.findChildren<QLabel *>()) {
            if (!label->isVisible() || !label->wordWrap())
                continue;
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
    }
}
