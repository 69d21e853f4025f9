#pragma once
// TdmDatalocal, the local data module: business services over both databases
// (the sale working copy, parked records, taxes, the audit log, station switches,
// back-office prints). One instance, reached through `dmDatalocal`.

#include <QObject>

class TdmDatalocal : public QObject {
    Q_OBJECT
public:
    explicit TdmDatalocal(QObject *parent = nullptr);

    // ---- Station switches --------------------------------------------------
    // Start mode of the terminal (config row 1, bModoSoftware); 0 without that row.
    int validate_tiposoftware();

    // ---- Audit log ---------------------------------------------------------

    // ---- Daily cash summary ------------------------------------------------

    // ---- Sale working copy and taxes ---------------------------------------

    // ---- Stock, lot and size checks ----------------------------------------

    // ---- Back-office prints ------------------------------------------------
};

extern TdmDatalocal *dmDatalocal;
