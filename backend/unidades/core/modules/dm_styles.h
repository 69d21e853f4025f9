#pragma once
// TdmStyles: shared look of the windows and the storage in which they keep their
// layout ("persist.xml" in the program folder).

#include <QObject>
#include <persist/FormStorage.h>

class TdmStyles : public QObject {
    Q_OBJECT
public:
    explicit TdmStyles(QObject *parent = nullptr);
    void DataModuleCreate();

    qv::FormStorage &JvAppXMLFileStorage1() { return m_storage; }
    // The point-of-sale document editor is open.
    bool FBShowFormDocments = false;

private:
    qv::FormStorage m_storage;
};

extern TdmStyles *dmStyles;
