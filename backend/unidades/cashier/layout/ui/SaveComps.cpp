/*
 * Stores chosen properties of an owner widget's named descendants in an ini file and puts them
 * back later. Each object has a section under its object name; saving and loading both walk
 * namedObjects and ask published about each name in SavedProperties, so the same Kind decides the
 * format both ways. Sections that match no object go to OnNotExistComponentEvent with their class,
 * parent and properties. Loaded and OwnerDestroying do their work only while Active is set.
 */
#include "cashier/layout/ui/SaveComps.h"

#include "cashier/layout/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QWidget>

using qv::layout::IniFile;

namespace {

// Joins an object name to a list property, and that property to an item number: section
// "box@#$Items" holds the keys "Items@#$0", "Items@#$1" and so on.
const QString Marker = QStringLiteral("@#$");

// How a value is stored: as a number, as one text, or as a section of its own with one key per
// line. None is skipped in both directions.
enum class Kind { None, Integer, Text, Lines };

bool isGeometry(const QString &p)
{
    return p == QLatin1String("Left") || p == QLatin1String("Top") || p == QLatin1String("Width")
           || p == QLatin1String("Height");
}

// A type outside these cases, such as a double, is not stored; an enumeration is stored by its
// number.
Kind kindOf(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort: return Kind::Integer;
    case QMetaType::QString: return Kind::Text;
    case QMetaType::QStringList: return Kind::Lines;
    default: return v.metaType().flags().testFlag(QMetaType::IsEnumeration) ? Kind::Integer : Kind::None;
    }
}

// What the object publishes under that name, with its kind.
Kind published(const QObject *o, const QString &p, QVariant *value)
{
    // These four names come from the widget's rectangle, not from a property lookup, so an object
    // that is not a widget has none of them.
    if (isGeometry(p)) {
        const auto *w = qobject_cast<const QWidget *>(o);
        if (!w)
            return Kind::None;
        const QRect g = w->geometry();
        *value = p == QLatin1String("Left") ? g.x() : p == QLatin1String("Top") ? g.y()
                 : p == QLatin1String("Width") ? g.width() : g.height();
        return Kind::Integer;
    }
    const QByteArray name = p.toLatin1();
    const QVariant v = o->property(name.constData());
    // Tag counts as published even where it was never set, reading as 0, so a stored Tag can be
    // restored to an object that has none yet.
    if (p == QLatin1String("Tag")) {
        *value = v.toInt();
        return Kind::Integer;
    }
    if (!v.isValid())
        return Kind::None;
    *value = v;
    return kindOf(v);
}

void apply(QObject *o, const QString &p, const QVariant &v)
{
    // Each name changes one part of the rectangle: the moves keep the size, and setWidth and
    // setHeight keep the corner. For a widget at 10,20 sized 100 by 50, a Left of 30 gives 30,20
    // and still 100 by 50.
    if (auto *w = qobject_cast<QWidget *>(o); w && isGeometry(p)) {
        QRect g = w->geometry();
        const int n = v.toInt();
        if (p == QLatin1String("Left"))
            g.moveLeft(n);
        else if (p == QLatin1String("Top"))
            g.moveTop(n);
        else if (p == QLatin1String("Width"))
            g.setWidth(n);
        else
            g.setHeight(n);
        w->setGeometry(g);
        return;
    }
    o->setProperty(p.toLatin1().constData(), v);
}

// An object's own ClassName property wins over its C++ class name.
QString classNameOf(const QObject *o)
{
    const QVariant c = o->property("ClassName");
    return c.isValid() ? c.toString() : QString::fromLatin1(o->metaObject()->className());
}

// Searches all levels below the owner but leaves out the owner itself. Qt gives its internal
// widgets names that start with qt_.
QList<QObject *> namedObjects(QWidget *owner)
{
    QList<QObject *> out;
    for (QObject *o : owner->findChildren<QObject *>()) {
        const QString n = o->objectName();
        if (!n.isEmpty() && !n.startsWith(QLatin1String("qt_")))
            out << o;
    }
    return out;
}

} // namespace

TSaveComps::TSaveComps(QWidget *owner) : QObject(owner), m_owner(owner)
{
}

QString TSaveComps::fileName() const
{
    if (!IniFileName.isEmpty() || !Active) {
        // A name without a dot gets the extension: "plano" becomes "plano.INI", while "plano.cfg"
        // stays.
        QString n = IniFileName.trimmed();
        if (!n.contains(QLatin1Char('.')))
            n += QStringLiteral(".INI");
        return n;
    }
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName() + QStringLiteral(".ini");
}

void TSaveComps::SaveComponentsProps()
{
    const QString file = fileName();
    if (QFileInfo::exists(file)) {
        const QFileInfo fi(file);
        QFile::rename(file, fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".bak"));
    }
    IniFile ini(file);
    // Objects that share a name share a section, so the last one visited overwrites the values of
    // the others.
    for (QObject *o : namedObjects(m_owner)) {
        const QString section = o->objectName();
        for (const QString &p : SavedProperties) {
            QVariant v;
            switch (published(o, p, &v)) {
            case Kind::Integer: ini.writeInt(section, p, v.toInt()); break;
            case Kind::Text: ini.write(section, p, v.toString()); break;
            case Kind::Lines: {
                const QStringList lines = v.toStringList();
                if (lines.isEmpty())
                    break;
                const QString listSection = section + Marker + p;
                // Old items go first; otherwise a list cut from three items to two would keep its
                // third.
                ini.eraseSection(listSection);
                for (int i = 0; i < lines.size(); ++i)
                    ini.write(listSection, p + Marker + QString::number(i), lines[i]);
                break;
            }
            case Kind::None: break;
            }
        }
        ini.write(section, QStringLiteral("ClassName"), classNameOf(o));
        if (o->parent() && o->isWidgetType() && !static_cast<QWidget *>(o)->isWindow())
            ini.write(section, QStringLiteral("Parent"), o->parent()->objectName());
    }
    ini.save(file);
}

void TSaveComps::LoadComponentsProps()
{
    const IniFile ini(fileName());
    // Starts with every section and loses those that belong to an existing object; the rest feed
    // the event below.
    QStringList left = ini.sections();
    left.sort(Qt::CaseInsensitive);
    for (QObject *o : namedObjects(m_owner)) {
        const QString section = o->objectName();
        left.removeAll(section);
        if (!ini.hasSection(section))
            continue;
        for (const QString &p : SavedProperties) {
            QVariant current;
            switch (published(o, p, &current)) {
            case Kind::Integer: {
                // Missing stands for an entry that is absent or not a number, and leaves the
                // object's value alone. A flag is stored as 0 or 1 and turned back into a bool by
                // the type of the current value.
                const int v = ini.readInt(section, p, Missing);
                if (v != Missing)
                    apply(o, p, current.metaType().id() == QMetaType::Bool ? QVariant(v != 0) : QVariant(v));
                break;
            }
            case Kind::Text: {
                const QString v = ini.read(section, p);
                // An empty text counts as absent.
                if (!v.isEmpty())
                    apply(o, p, v);
                break;
            }
            case Kind::Lines: {
                // Items come back in file order; the number in the key is not read.
                QStringList lines;
                for (const auto &kv : ini.values(section + Marker + p))
                    lines << kv.second;
                if (!lines.isEmpty())
                    apply(o, p, lines);
                break;
            }
            case Kind::None: break;
            }
        }
    }
    if (!OnNotExistComponentEvent)
        return;
    // Runs after the loop, so objects the handler creates do not get their properties from it and
    // depend on props. The order is alphabetical: "mesa_10" comes before "mesa_2".
    for (const QString &section : std::as_const(left)) {
        QStringList props;
        for (const auto &[k, v] : ini.values(section))
            props << k + QLatin1Char('=') + v;
        OnNotExistComponentEvent(this, section, ini.read(section, QStringLiteral("ClassName")),
                                 ini.read(section, QStringLiteral("Parent")), props);
    }
}

void TSaveComps::Loaded()
{
    if (Active)
        LoadComponentsProps();
}

// Must be called while the owner's children still exist, since saving walks them.
void TSaveComps::OwnerDestroying()
{
    if (Active)
        SaveComponentsProps();
}
