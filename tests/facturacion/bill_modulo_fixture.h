#pragma once
// The billing module's fixture: three priced products (IEPS 8 %, IVA 16 %, exempt)
// whose amounts end in a half cent, and a loopback stamping service that stamps
// each request with its own UUID.
#include "loopback_peers.h"

#include "billing/GuardarFactura.h"
#include "core/session/Config.h"
#include "core/session/FolioLock.h"
#include "mail/CorreoCfdi.h"

#include <QDomDocument>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

namespace cfditest {

inline const char *BillToken = "token-del-modulo-3";

class BillModuloFixture : public InvoiceFixture {
protected:
    void SetUp() override
    {
        InvoiceFixture::SetUp();
        // Sale prices are kept without tax.
        AppConfig.FTaxIncluded = 0;
        addTax(1, QStringLiteral("002"), 16, 0);
        addTax(2, QStringLiteral("003"), 8, 1);
        addTax(3, QStringLiteral("002"), 0, -1, 1, QStringLiteral("Exento"));
        priced(1, QStringLiteral("Refresco"), 10.3125, 2);
        priced(2, QStringLiteral("Cuaderno"), 10.125, 1);
        priced(3, QStringLiteral("Tortilla"), 5.0675, 3);
        for (int p = 1; p <= 3; ++p)
            giveTax(p, p == 1 ? 2 : p == 2 ? 1 : 3);
        main(QStringLiteral("update cat_clients set b_main = case when id = 50 then 1 else 0 end"));
        dmData->FIdUser = 1;
        dmDatalocal->FolioLockPollMs = 50;
        dmDatalocal->FolioLockMaxWaitMs = 8000;
    }
    void TearDown() override
    {
        peer.reset();
        InvoiceFixture::TearDown();
    }
    void priced(int id, const QString &desc, double price, int tax)
    {
        addProduct({id, desc, 100, 0, 0, {}, 0, tax});
        main(QStringLiteral("insert into products_prices (id_product, price, is_main) values (?, ?, 1)"), {id, price});
    }
    // The stamping service on loopback, the stamped-document folder and a viewer that does nothing.
    void startStamping()
    {
        cert = std::make_unique<LoopbackCertificate>(certs.path());
        peer = std::make_unique<HttpsPeer>(*cert);
        stamping.serve(peer->server);
        peer->start();
        dmData->FBElectronicBills = true;
        dmData->FBillUrl = peer->url("/timbrar");
        dmData->FBillPw = QString::fromLatin1(BillToken);
        dmData->FRutaFolderResponse = folder->path() + QStringLiteral("respuestas/");
        QDir().mkpath(dmData->FRutaFolderResponse);
        qv::cfdi::AjustesCorreo viewer;
        viewer.visorPdf = QStringLiteral("true");
        ASSERT_TRUE(viewer.save());
    }
    // The screen's choices: PUE, the first form of payment of PUE, use G03.
    qv::billing::CapturaFactura captura(bool precision = false)
    {
        qv::billing::CapturaFactura c;
        c.cliente = 50;
        c.rfc = QStringLiteral("XIQB891116QE4");
        c.metodo = mainValue(QStringLiteral("select id from sat_cat_metodopago where clave = 'PUE'")).toInt();
        c.metodoClave = QStringLiteral("PUE");
        c.formaTexto = mainValue(QStringLiteral("select first 1 id from cat_pmtmtd order by id")).toString();
        c.formaElegida = true;
        c.usoCfdi = mainValue(QStringLiteral("select id from sat_cat_usocfdi where trim(clave) = 'G03'")).toInt();
        c.usoClave = QStringLiteral("G03");
        c.precision = precision;
        c.fecha = QDate::currentDate();
        c.hora = QTime::currentTime();
        return c;
    }
    bool lockHeld() { return qv::folio::state(dmData->dbQXV2(), dmData->FIDCompany).locked; }

    QTemporaryDir certs;
    std::unique_ptr<LoopbackCertificate> cert;
    std::unique_ptr<HttpsPeer> peer;
    StampingService stamping;
    std::atomic<int> &stamps = stamping.stamps;           // documents stamped, one per seal
    std::atomic<int> &replyDelayMs = stamping.replyDelayMs; // the service's answer comes after this
};

} // namespace cfditest
