#pragma once
// Protection of stored connection values and credentials.
//
// The terminal connection file "cadenadeconex.ini" carries one data source's
// connection line from the server terminal to the others. The file is
//   bytes 0-7 salt, bytes 8-15 initialisation vector, then the cipher text,
// exactly as long as the plain line. The key is the first 8 bytes of
// MD5(salt + pass phrase as 8-bit text, Latin-1, which Windows-1252 matches on
// letters); the cipher is DES-CBC, and a last
// partial block of k bytes is the plain bytes XOR the first k bytes of
// DES(last cipher block, or the vector when there is none). Salt and vector are
// fresh random bytes for every file. The line is enciphered and deciphered in
// memory only: its clear text never reaches the disk.
//
// A file is accepted only when it deciphers to the six fields of a connection
// line; with no integrity field, that check is what refuses a wrong pass phrase.
//
// Short credentials (mail account, stamping access) are scrambled as text:
// each byte b becomes the decimal text of b + offset and a ".", that text's
// characters become upper-case hexadecimal pairs, and the result is Base64.
// The pass phrase and both offsets are installation settings
// (InstallationSettings). Nothing here logs a value it handles.

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

namespace qv {

// A scrambled text that does not decode (bad Base64, hexadecimal or number).
class ConversionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Enciphers `plain` with a new random salt and vector; empty when the
// cipher cannot be set up.
QByteArray encryptConnectionBytes(const QByteArray &plain, const QString &passPhrase);
// The same with the given 8-byte salt and vector.
QByteArray encryptConnectionBytes(const QByteArray &plain, const QString &passPhrase, const QByteArray &salt,
                                  const QByteArray &iv);
// The plain bytes of an enciphered file's content; nullopt when it is shorter
// than its 16-byte header or the cipher cannot be set up. A wrong pass phrase
// is not detected here (see readConnectionFile).
std::optional<QByteArray> decryptConnectionBytes(const QByteArray &file, const QString &passPhrase);

// The line of "cadenadeconex.ini", fields in file order.
struct ConnectionLine {
    QString host;     // the server computer's name, used as db_host
    QString path;     // db_path
    QString name;     // db_name
    QString user;     // db_user
    QString password; // db_pw
    QString response; // RUTA_RESPONSE ("S/D" when blank)
};

// The six fields joined by "|". A field holding "|" or a line break cannot be
// carried; such a line is refused by writeConnectionFile.
QByteArray formatConnectionLine(const ConnectionLine &line);
// The first non-blank line split at "|": exactly six fields (blanks kept in
// place), all printable text; nullopt otherwise.
std::optional<ConnectionLine> parseConnectionLine(const QByteArray &plain);

// Writes the enciphered line to `fileName`, readable by its owner only.
bool writeConnectionFile(const QString &fileName, const ConnectionLine &line, const QString &passPhrase);
// Reads and deciphers the file. A missing file, or one that does not decipher
// to a connection line, shows "El archivo de conexión no es válido o fue
// creado con otra frase de acceso." (error) and gives nullopt.
std::optional<ConnectionLine> readConnectionFile(const QString &fileName, const QString &passPhrase);

// Credential scrambling. The decoders throw ConversionError on malformed input.
QString encryp_text(const QByteArray &text, int offset);
QString decryp_text(const QString &text, int offset);
QByteArray decryp_text_ansi(const QString &text, int offset);
QString base64_codificar(const QByteArray &text);
QByteArray base64_decodificar(const QString &text);
QString texto_a_hex(const QByteArray &text);
QByteArray hex_a_texto(const QString &text);

} // namespace qv
