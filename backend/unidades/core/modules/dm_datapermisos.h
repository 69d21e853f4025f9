#pragma once
// TdmdataPermisos, the secondary data module: per-user and company switches and
// assorted services. One instance, reached through `dmdataPermisos`.

#include <QObject>

class TdmdataPermisos : public QObject {
    Q_OBJECT
public:
    explicit TdmdataPermisos(QObject *parent = nullptr);
};

extern TdmdataPermisos *dmdataPermisos;
