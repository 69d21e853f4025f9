#pragma once
// The company's mail account pointed at an SMTP peer on loopback that offers
// STARTTLS with a certificate made for the test and trusted by the mail settings.
#include "../cloud/FakeCloud.h"
#include "../cloud/SmtpPeer.h"
#include "TestDb.h"
#include "cloud/mail/MailSender.h"
#include "cloud/mail/MailSettings.h"
#include "core/modules/dm_data.h"

#include <gtest/gtest.h>
#include <memory>

namespace maintest {

struct LoopbackMail
{
    cloudtest::TestCertificate cert;
    std::unique_ptr<cloudtest::SmtpPeer> peer;

    // False (with a test failure) when the certificate or the settings cannot be written.
    bool start(const QString &sender)
    {
        if (!cert.make()) {
            ADD_FAILURE() << "no test certificate";
            return false;
        }
        qv::cloud::mail::MailSettings settings;
        settings.caFile = cert.cert();
        settings.timeoutMs = 5000;
        if (!settings.save()) {
            ADD_FAILURE() << "mail settings not written";
            return false;
        }
        dmData->FKey = 17;
        peer = std::make_unique<cloudtest::SmtpPeer>(cert.cert().toStdString(), cert.key().toStdString());
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("delete from config_databills"));
        qvtest::exec(dmData->dbQXV2(),
                     QStringLiteral("insert into config_databills (id, tipo, str_server, no_puerto, str_usuario, "
                                    "str_password) values (1, 0, '127.0.0.1', ?, ?, ?)"),
                     {peer->port(), sender, qv::cloud::mail::storeSecret(*dmData, QStringLiteral("clave"))});
        return true;
    }
};

} // namespace maintest
