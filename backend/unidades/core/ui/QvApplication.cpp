/*
 * Delivers every event of the application inside a catch-all, and sets up the decimal keys and
 * Spanish texts on construction. A failure is logged first and then shown.
 */
#include "core/ui/QvApplication.h"

#include "core/db/EngineError.h"
#include "core/modules/dm_data.h"
#include "core/ui/DecimalKeys.h"
#include "core/ui/SpanishTranslations.h"
#include "core/seams/SpanishMessageDialog.h"

#include <exception>

namespace qv::ui {

namespace {
void report(const QString &what)
{
    try {
        TdmData::Bitacora(QStringLiteral("Error no controlado: ") + what);
    } catch (...) {
        // a log that cannot be written must not hide the error from the user
    }
    // The log keeps the raw text, while the user gets it through userText().
    TSpanishDialog::MessageDlg(qv::userText(what), mtError, mbOK);
}
} // namespace

bool runGuarded(const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    } catch (...) {
        report(QStringLiteral("Error desconocido."));
    }
    return false;
}

} // namespace qv::ui

TQvApplication::TQvApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    qv::ui::installDecimalKeys(*this);
    if (!qv::ui::installSpanishTranslations(*this))
        TdmData::Bitacora(QStringLiteral("No se encontraron las traducciones de Qt al español (qt6-translations-l10n)."));
}

bool TQvApplication::notify(QObject *receiver, QEvent *event)
{
    // Events sent from within a handler pass through here too, so an exception stops at the
    // innermost delivery, which then gives false.
    return qv::ui::runGuarded([&] { return QApplication::notify(receiver, event); });
}
