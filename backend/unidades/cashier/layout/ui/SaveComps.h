#pragma once
// TSaveComps: writes chosen properties of every named object of its owner
// window into an ini file, one section per object, and reads them back.
//
// - Integer kinds (int, enums, bool) are written as integers, texts as text;
//   a QStringList property with lines goes into its own section,
//   "<name>@#$<property>", keys "<property>@#$<index>". Other kinds are not saved.
// - "Left", "Top", "Width" and "Height" are a widget's geometry; "Tag" is the
//   object's "Tag" property (0 when it has none), which every object has.
// - "ClassName" is the object's "ClassName" property when set, else its class;
//   "Parent" the parent's name.
// - Loading: an integer key missing or holding -99 leaves the property alone,
//   as does an empty text. Sections without an object go to
//   OnNotExistComponentEvent.
// Objects whose name starts with "qt_" are Qt's own and are left out.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

class TSaveComps : public QObject {
    Q_OBJECT
public:
    explicit TSaveComps(QWidget *owner);

    bool Active = true;
    QString IniFileName;
    QStringList SavedProperties{QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"),
                                QStringLiteral("Height")};
    std::function<void(TSaveComps *sender, const QString &componentName, const QString &componentClassName,
                       const QString &componentParent, const QStringList &props)>
        OnNotExistComponentEvent;

    // IniFileName (".INI" added when it has no "."), or, active without a
    // name, the program's ini file.
    QString fileName() const;
    void LoadComponentsProps();
    // A file there is first renamed to ".bak" unless that one exists already.
    void SaveComponentsProps();
    // The owner calls these when it is built and when it is destroyed: an
    // active component loads once, and saves on the way out.
    void Loaded();
    void OwnerDestroying();

    static constexpr int Missing = -99;

private:
    QWidget *m_owner;
};
