// Secrets sealed with the installation key: the key file, the sealed text in
// its column, the stamping access, and the key carried to the other tills.

#include "TestDb.h"
#include "TestEnv.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/secrets/ConnectionFileCipher.h"
#include "core/secrets/InstallationSettings.h"
#include "core/secrets/SealedSecret.h"
#include "core/settings/CompanyRecord.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTemporaryDir>

using SealedSecret = qvtest::CoreTest;

namespace {
QFileDevice::Permissions othersBits(const QString &file)
{
    return QFileInfo(file).permissions() &
           (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
            QFileDevice::WriteOther | QFileDevice::ExeOther);
}
} // namespace

// A sealed value opens to what was sealed, fits the key password's 50 characters
// up to the editor's 50 typed characters, and never shows its clear text.
TEST_F(SealedSecret, SealedTextsOpenToWhatWasSealedAndFitTheirColumn)
{
    const QString fifty(50, QLatin1Char('x'));
    const QString fourByte = QString::fromUtf8("\xF0\x9F\x94\x91") + QStringLiteral("clave") +
                             QString::fromUtf8("\xF0\x9F\x94\x91");
    for (const QString &clear : {QStringLiteral("a"), QStringLiteral("12345678a"), QStringLiteral("contraseña|ñ"),
                                 fourByte, fifty}) {
        const QString sealed = qv::sealSecret(clear, 50);
        EXPECT_TRUE(qv::isSealedSecret(sealed)) << clear.toStdString();
        EXPECT_LE(qv::textCharacters(sealed), 50) << clear.toStdString();
        EXPECT_FALSE(sealed.contains(clear)) << clear.toStdString();
        EXPECT_EQ(qv::openSealedSecret(sealed).value_or("?"), clear);
        EXPECT_NE(qv::sealSecret(clear), sealed) << "a fresh nonce every time";
    }
    EXPECT_EQ(qv::sealSecret(QString()), QString());
    EXPECT_THROW(qv::sealSecret(QString(52, QLatin1Char('x')), 50), qv::SecretError);

    const QFileInfo key(qv::installationKeyFileName());
    ASSERT_TRUE(key.exists());
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(othersBits(key.filePath()), QFileDevice::Permissions());

    // A changed character, a cut text or another installation's key open to nothing.
    const QString sealed = qv::sealSecret(QStringLiteral("12345678a"));
    QString changed = sealed;
    changed[5] = QChar(changed[5].unicode() ^ 1);
    EXPECT_FALSE(qv::openSealedSecret(changed).has_value());
    EXPECT_FALSE(qv::openSealedSecret(sealed.left(sealed.size() - 1)).has_value());
    EXPECT_FALSE(qv::openSealedSecret(QStringLiteral("12345678a")).has_value());
    ASSERT_TRUE(QFile::remove(key.filePath()));
    EXPECT_FALSE(qv::openSealedSecret(sealed).has_value());
}

// The key password reaches the invoicing code in the clear through one routine:
// sealed by the company editor's save, or as an older row stored it.
TEST_F(SealedSecret, CompanyKeyPasswordReadsSealedAndOlderRows)
{
    connectMain();
    const QSqlDatabase db = dmData->dbQXV2();
    qv::company::CompanyRow row;
    ASSERT_TRUE(qv::company::loadCompany(db, 1, &row, true));
    const qv::company::CompanyRow loaded = row;
    row.claveKey = QStringLiteral("12345678a");
    ASSERT_EQ(qv::company::saveCompany(db, row, loaded, {true, true}), qv::company::SaveOutcome::Saved);
    const QString stored = qv::dbText(qv::scalar(db, "select clave_key from cat_company where id = 1"));
    EXPECT_TRUE(qv::isSealedSecret(stored));
    EXPECT_FALSE(stored.contains("12345678a"));
    EXPECT_EQ(qv::companyKeyPassword(db, 1), "12345678a");
    qv::company::CompanyRow again;
    ASSERT_TRUE(qv::company::loadCompany(db, 1, &again, true));
    EXPECT_EQ(again.claveKey, "12345678a");

    qvtest::exec(dmData->dbQXV2(), "update cat_company set clave_key = 'antigua-9' where id = 1");
    EXPECT_EQ(qv::companyKeyPassword(db, 1), "antigua-9");
    qvtest::exec(dmData->dbQXV2(), "update cat_company set clave_key = null where id = 1");
    EXPECT_EQ(qv::companyKeyPassword(db, 1), "");
}

// The shared company model never holds the key password.
TEST_F(SealedSecret, SharedCompanyModelLeavesTheKeyPasswordOut)
{
    connectMain();
    qvtest::exec(dmData->dbQXV2(), "update cat_company set clave_key = 'antigua-9' where id = 1");
    QSqlTableModel *company = dmData->sharedTable("CAT_COMPANY");
    ASSERT_NE(company, nullptr);
    ASSERT_GE(company->rowCount(), 1);
    EXPECT_EQ(company->fieldIndex("CLAVE_KEY"), -1);
    EXPECT_FALSE(company->record(0).contains("CLAVE_KEY"));
    EXPECT_GE(company->fieldIndex("NOMBRE"), 0);
    company->select();
    EXPECT_EQ(company->fieldIndex("CLAVE_KEY"), -1);
    for (int c = 0; c < company->columnCount(); ++c)
        EXPECT_NE(company->data(company->index(0, c)).toString(), "antigua-9");
}

// The stamping access is written sealed and owner-only; a file in the old
// scrambling still reads.
TEST_F(SealedSecret, StampingAccessIsWrittenSealedAndOldFilesStillRead)
{
    const QString file = folder->path() + "configdatabill.bill";
    ASSERT_TRUE(qv::writeBillAccessFile(file, "usuario@pac", "t0k3n-secreto", "https://pac.example/api"));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    EXPECT_FALSE(bytes.contains("t0k3n-secreto"));
    EXPECT_FALSE(bytes.contains("usuario@pac"));
    EXPECT_EQ(othersBits(file), QFileDevice::Permissions());
    EXPECT_EQ(qv::readBillAccessText(bytes).value_or("?"), "usuario@pac|t0k3n-secreto|https://pac.example/api");

    const int offset = qv::InstallationSettings::load().billAccessOffset;
    EXPECT_EQ(qv::readBillAccessText(qv::encryp_text("viejo|cl4ve|https://x", offset).toLatin1()).value_or("?"),
              "viejo|cl4ve|https://x");
    EXPECT_FALSE(qv::readBillAccessText("***").has_value());
}

// The server carries its key and pass phrase beside the connection file; a till
// that takes them opens what the server sealed and reads the file; without the
// carried file the installation's pass phrase reads an older file.
TEST_F(SealedSecret, CarriedKeyAndPassPhraseOpenTheServersSecretsOnATill)
{
    ASSERT_TRUE(qv::ensureInstallationPassPhrase());
    const QString phrase = qv::InstallationSettings::load().connectionPassPhrase;
    EXPECT_NE(phrase, qv::InstallationSettings().connectionPassPhrase);
    EXPECT_GE(phrase.size(), 20);
    ASSERT_TRUE(qv::ensureInstallationPassPhrase());
    EXPECT_EQ(qv::InstallationSettings::load().connectionPassPhrase, phrase) << "made once per installation";

    const QString sealed = qv::sealSecret("12345678a");
    QTemporaryDir carry;
    const QString connection = carry.filePath("cadenadeconex.ini");
    ASSERT_TRUE(qv::writeConnectionFile(connection, {"SERVIDOR", "/srv/BD", "QXDATA.FDB", "caja", "pw", "S/D"}, phrase));
    ASSERT_TRUE(qv::writeCarriedInstallation(carry.path()));
    const QString carried = carry.filePath(qv::CarriedKeyFileName);
    EXPECT_EQ(othersBits(carried), QFileDevice::Permissions());

    qvtest::ProgramFolder till(false); // another till's program folder
    EXPECT_EQ(qv::InstallationSettings::load().connectionPassPhrase, qv::InstallationSettings().connectionPassPhrase);
    EXPECT_FALSE(qv::openSealedSecret(sealed).has_value());
    EXPECT_EQ(qv::connectionPassPhraseFor(connection), phrase);
    ASSERT_TRUE(qv::adoptCarriedInstallation(connection));
    EXPECT_EQ(qv::openSealedSecret(sealed).value_or("?"), "12345678a");
    EXPECT_EQ(qv::InstallationSettings::load().connectionPassPhrase, phrase);
    EXPECT_EQ(othersBits(qv::installationKeyFileName()), QFileDevice::Permissions());

    ASSERT_TRUE(QFile::remove(carried));
    const QString old = qv::InstallationSettings().connectionPassPhrase;
    ASSERT_TRUE(qv::writeConnectionFile(connection, {"SERVIDOR", "/srv/BD", "QXDATA.FDB", "caja", "pw", "S/D"}, old));
    qvtest::ProgramFolder older(false);
    EXPECT_EQ(qv::connectionPassPhraseFor(connection), old);
    EXPECT_TRUE(qv::adoptCarriedInstallation(connection)) << "nothing carried, nothing to take";
    EXPECT_TRUE(qv::readConnectionFile(connection, qv::connectionPassPhraseFor(connection)).has_value());
}
