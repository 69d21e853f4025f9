#pragma once
// Tdmdataremote, the remote data module of the cloud synchronisation.

#include <QObject>

class Tdmdataremote : public QObject {
    Q_OBJECT
public:
    explicit Tdmdataremote(QObject *parent = nullptr);
};

extern Tdmdataremote *dmdataremote;
