// An error that a window's handler lets through: the application object shows it
// (an engine's conflict in the program's words), writes it to the text log and
// keeps the event loop running.

#include "TestEnv.h"
#include "core/db/EngineError.h"
#include "core/db/SqlScript.h"
#include "core/modules/dm_data.h"
#include "core/ui/QvApplication.h"

#include <QFile>
#include <QPushButton>

using AppErrors = qvtest::CoreTest;

TEST_F(AppErrors, HandlerErrorIsShownLoggedAndTheProgramGoesOn)
{
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, [] { throw qv::DbError("lock conflict on no wait transaction"); });
    EXPECT_FALSE(qv::ui::runGuarded([&] {
        button.click();
        return true;
    }));
    EXPECT_EQ(messages->last(), qv::ConflictMessage);
    EXPECT_EQ(messages->asked.back().type, mtError);
    QFile log(folder->path() + "LogEntradas.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("lock conflict on no wait transaction"));

    // the next event is delivered as usual
    EXPECT_TRUE(qv::ui::runGuarded([] { return true; }));
    EXPECT_FALSE(qv::ui::runGuarded([]() -> bool { throw 42; }));
    EXPECT_EQ(messages->last(), "Error desconocido.");
}
