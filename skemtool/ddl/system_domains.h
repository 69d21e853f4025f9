#pragma once
// The server's own domains, which a procedure parameter or a column may name as
// its type: a database stores such a parameter with the domain's base type.

#include <QtCore/QString>

namespace skem::ddl {

struct TSystemDomain
{
    const char *name;
    int type;   // RDB$FIELD_TYPE
    int length; // characters for texts, else bytes
    int scale;  // RDB$FIELD_SCALE
    int subType;
    int segmentLength;
    int precision;
    int charSetId;
    const char *charSet;
    int collationId;
    const char *collation;
};

// The domain of that name (any letter case), or null.
const TSystemDomain *findSystemDomain(const QString &name);

} // namespace skem::ddl
