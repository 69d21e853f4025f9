#pragma once
// Secrets the program keeps in the main database or in its own files (the seal
// key's password, the mail account, the stamping access) are sealed with
// AES-256-GCM under the installation key: a fresh 12-byte nonce, the cipher
// text and the 16-byte tag, so a changed character or another installation's
// key opens to nothing instead of a wrong secret.
//
// The installation key is 32 random bytes in "binPTV/BD/instalacion.key",
// beside the terminal file, readable by its owner only; the main database
// never holds it. Every till of an installation has the same key: the server
// writes it, with the connection file's pass phrase, into "instalacion.llave"
// beside the connection file it carries to the other tills, and a till set up
// from that file takes both as its own.
//
// A sealed text is one mark character followed by characters of 13 bits each
// (from U+4E00), so a 50-character column such as CAT_COMPANY.CLAVE_KEY holds a
// password of up to 51 bytes. A stored value without the mark was written
// before values were sealed; readers take it as their old form.

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <stdexcept>

namespace qv {

class SecretError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// This till's key file.
QString installationKeyFileName();
// The installation key, made when the till has none yet. Throws SecretError.
QByteArray installationKey();

// The sealed text of `clear`; empty for empty. Throws SecretError when there is
// no key or the sealed text would be longer than `maxCharacters` (0: no limit).
QString sealSecret(const QString &clear, int maxCharacters = 0);
bool isSealedSecret(const QString &stored);
// The clear text of a sealed value; nullopt when it was sealed with another key,
// was altered, or is no sealed text.
std::optional<QString> openSealedSecret(const QString &stored);

// The password of the company's seal key (CAT_COMPANY.CLAVE_KEY), in the clear;
// empty when null or when it does not open. A value stored before sealing is
// returned as stored. Throws DbError.
QString companyKeyPassword(const QSqlDatabase &main, int idCompany);

// The stamping-access file (user, token and address joined by "|"): written
// sealed and readable by its owner only; read sealed or in the old scrambling.
bool writeBillAccessFile(const QString &fileName, const QString &user, const QString &token, const QString &url);
// The plain "user|token|url" text of the file's bytes; nullopt when they do not decode.
std::optional<QString> readBillAccessText(const QByteArray &stored);

// The file carried beside the connection file, and what it holds.
inline constexpr const char *CarriedKeyFileName = "instalacion.llave";
struct CarriedInstallation {
    QByteArray key;
    QString passPhrase;
};
// Writes this till's key and pass phrase into `folder`, readable by its owner only.
bool writeCarriedInstallation(const QString &folder);
// The key and pass phrase carried beside `connectionFile`; nullopt without a
// readable carried file.
std::optional<CarriedInstallation> readCarriedInstallation(const QString &connectionFile);
// The pass phrase that opens `connectionFile`: the carried one, else the
// installation's setting.
QString connectionPassPhraseFor(const QString &connectionFile);
// Takes the key and pass phrase carried beside `connectionFile` as this till's;
// true when there was nothing to take.
bool adoptCarriedInstallation(const QString &connectionFile);
// Takes `carried` as this till's key and pass phrase; false when it could not be written.
bool adoptCarriedInstallation(const CarriedInstallation &carried);

// Gives a new installation its own random pass phrase, unless it has one.
bool ensureInstallationPassPhrase();

} // namespace qv
