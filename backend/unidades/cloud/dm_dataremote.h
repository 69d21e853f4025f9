#pragma once
// Tdmdataremote, the remote data module: the run guard of the cloud
// synchronisation, its pending counters and the cloud's HTTP clients. The rules
// live in the cloud unit's folders; these members are their adapters.

#include "cloud/CloudRequest.h"

#include <QObject>
#include <atomic>

class Tdmdataremote : public QObject {
    Q_OBJECT
public:
    explicit Tdmdataremote(QObject *parent = nullptr);

    void DataModuleCreate() { FBExecuteHilo = false; }

    // A synchronisation run is in progress: set and cleared by the worker in one
    // atomic step each, read by the main window's close.
    std::atomic<bool> FBExecuteHilo{false};

    // The two long-lived clients of the cloud service.
    qv::cloud::CloudClient &IdHTTP1() { return qv::cloud::httpRemote(); }
    qv::cloud::CloudClient &IdHTTP_ext() { return qv::cloud::httpExt(); }
    void delete_cookies() { IdHTTP1().deleteCookies(); }
    static QString encryptMD5(const QString &text) { return qv::cloud::encryptMD5(text); }

    // Pending counters on the main connection (cloud/upload/Uploads.h); 0 when unreadable.
    int count_clientessubir();
    int count_productossubir();
    int count_ingresossubir();
    int count_egresossubir();
    int count_entradassubir();
    int count_salidassubir();
    int count_ventasOnline();
    // Everything the closing run would send.
    int pendingTotal();
};

extern Tdmdataremote *dmdataremote;
