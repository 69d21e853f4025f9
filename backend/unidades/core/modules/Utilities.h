#pragma once
// Small shared routines of the core library.

#include <QString>

// Every occurrence replaced, scanning left to right; replaced text is not scanned again.
QString reemplazar_cadena(const QString &cadena, const QString &textoAReemplazar, const QString &textoNuevo);
// Base64 of the whole file on one line; throws std::runtime_error "No existe el archivo: ..." when missing.
QString FileToBase64(const QString &fileName);
