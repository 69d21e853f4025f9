#include "core/ui/SpanishTranslations.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qv::ui {

namespace {
// The file dialog names the kind of a folder or a drive in a context Qt's
// Spanish texts do not carry.
class FileKindTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        if (qstrcmp(source, "Folder") == 0)
            return QStringLiteral("Carpeta");
        if (qstrcmp(source, "Drive") == 0)
            return QStringLiteral("Unidad");
        if (qstrcmp(source, "Unknown") == 0)
            return QStringLiteral("Desconocido");
        return {};
    }
};
} // namespace

bool installSpanishTranslations(QCoreApplication &app)
{
    // Mexico writes numbers with a decimal point and a comma between thousands,
    // as the program's number boxes and texts already do.
    const QLocale mexico(QLocale::Spanish, QLocale::Mexico);
    QLocale::setDefault(mexico);
    QCoreApplication::installTranslator(new FileKindTexts(&app));
    auto *qt = new QTranslator(&app);
    // qtbase_es_MX.qm when there is one, else qtbase_es.qm.
    if (!qt->load(mexico, QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    return QCoreApplication::installTranslator(qt);
}

void useMexicanSystemDates()
{
    // LC_ALL would win over the time category: what it said stays as LANG.
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
        qputenv("LANG", all);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_TIME", "es_MX.UTF-8");
}

} // namespace qv::ui
