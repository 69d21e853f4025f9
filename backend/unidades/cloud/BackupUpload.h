#pragma once
// The upload of a backup archive to the branch's cloud backup address.

#include <QString>

namespace qv::cloud {

// Posts the archive as the file part "fileImg" (application/zip) after the
// envelope of `keyDigest`, which travels as "clave32" (the caller passes the MD5
// of the branch key). True when the reply is a whole number above 0; a
// transport failure is told to the user with its reason.
bool send_httpfile(const QString &keyDigest, const QString &file, const QString &url);

} // namespace qv::cloud
