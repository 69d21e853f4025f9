#pragma once
// The original chain ("cadena original") and the seal of every CFDI.
//
// A chain is "||", each non-empty cleaned value followed by "|", and one more "|".
// Values are cleaned the way the SAT's chain rules normalise white space, so the
// chain matches the SAT stylesheet run over the written XML; a "|" is removed from
// the XML value too (CfdiValue), so both always carry the same text.
//
// The seal is made in-process: SHA-256 and RSA PKCS#1 v1.5 with the key decrypted in
// memory, the bytes the signing command of the design gives. The key is opened and
// checked against the certificate once per session and kept in memory only, so each
// seal is a hash and a signature. The support copies ("cadena_original.txt",
// "cadenaoriginal.txt", "sellobinario.bin", "sello.txt") are still written in the
// work folder, readable by its owner only, after the stale ones are deleted.
#include "ssl/CertificadoEmpresa.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv::cfdi {

// Runs of blanks, carriage returns and line feeds become one blank; trailing blanks are cut.
QString CompactarEspacios(const QString &s);
// Removes every "|", turns CR, LF and tab into blanks, trims, then CompactarEspacios.
QString LimpiarValor(const QString &s);
// LimpiarValor followed by "|" when something is left; empty otherwise.
QString ValorParaCadena(const QString &s);
// A value as it goes into an XML attribute: without "|", otherwise as given.
QString CfdiValue(const QString &s);

// Builds a chain value by value.
class CadenaOriginal {
public:
    CadenaOriginal &add(const QString &value)
    {
        m_text += ValorParaCadena(value);
        return *this;
    }
    // "||" + values + "|".
    QString finished() const { return QStringLiteral("||") + m_text + QLatin1Char('|'); }
    QString values() const { return m_text; }
    void append(const CadenaOriginal &other) { m_text += other.m_text; }

private:
    QString m_text;
};

// Seals a finished chain in the work folder (created owner-only when missing) and
// returns the seal in Base64. Throws FacturaError when the key does not open, a work
// file cannot be written, or the key does not belong to the certificate.
QByteArray SellarCadenaOriginal(const QString &chain, const LlaveSello &key, const QByteArray &certificateDer,
                                const QString &workFolder);

// Runs a program with an argument list (no shell), feeding `input` plus a line end to
// its standard input when given, and returns what it wrote to standard output and error.
QByteArray CmdExec(const QString &program, const QStringList &arguments, const QByteArray &input = {});
// Starts a program without waiting; true when it started.
bool OpenCmdLine(const QString &program, const QStringList &arguments);

// The work files of a seal.
inline constexpr const char *ChainCopyFile = "cadena_original.txt";
inline constexpr const char *SignedChainFile = "cadenaoriginal.txt";
inline constexpr const char *BinarySealFile = "sellobinario.bin";
inline constexpr const char *SealTextFile = "sello.txt";

// Creates the folder when missing and leaves it readable and writable by its owner only.
bool ownerOnlyFolder(const QString &folder);
// Writes a file readable and writable by its owner only (replacing one of that name).
bool writeOwnerOnly(const QString &path, const QByteArray &bytes);

} // namespace qv::cfdi
