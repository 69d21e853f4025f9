#pragma once
// Columns and tables. `TFldData` is also the body of a domain, a view column, a
// procedure parameter and an external-function argument or result.
//
// Lengths of CHAR, VARCHAR and CSTRING are in characters. `Scale` is the positive
// number of decimals. `Nullable` false means NOT NULL. A column with `FieldType`
// FtDomain takes its type from the domain `DomainName`.

#include "dbobj.h"
#include "objlist.h"

namespace skem::model {

enum FieldTypeCode : int {
    FtUnknown = 0,
    FtInteger = 1,
    FtBigInt = 2,
    FtFloat = 3,
    FtDoublePrecision = 4,
    FtTinyInt = 5,
    FtReal = 6,
    FtDouble = 7,
    FtVarchar = 8,
    FtChar = 9,
    FtLongVarchar = 10,
    FtDate = 11,
    FtTime = 12,
    FtTimestamp = 13,
    FtBlob = 14,
    FtBinary = 15,
    FtLongBinary = 16,
    FtNumeric = 17,
    FtDecimal = 18,
    FtSmallInt = 19,
    FtQuad = 20,
    FtCString = 21,
    FtDomain = 22, // defined by a domain
    FtBoolean = 23,
};

// The type name of a type code ("???" for unknown codes and for FtDomain).
QString fieldTypeName(int fieldType);

// The model's type code of a system type (RDB$FIELD_TYPE); 35 is TIMESTAMP in
// dialect 3 and DATE otherwise.
int fieldTypeFromSystem(int systemType, int dialect);

class TFldData : public TDbObj
{
public:
    TFldData() : TDbObj(KindField) { ImageIndex = 0; }

    QString DefaultSource; // as written after DEFAULT, without the keyword
    int FieldType = FtUnknown;
    int Length = 0; // characters
    int SystemType = 0;
    int Precision = 0;
    int Scale = 0;
    bool Nullable = true;
    int Position = 0;
    bool InTarget = false;
    bool Unchanged = false;
    int DomainIndex = -1;
    QString DomainName;
    QString TableName;
    QString CharSet;
    int CharSetId = 0;
    QString ComputedSource; // with its parentheses
    QString CheckSource;    // with its parentheses
    QString Collation;
    int CollationId = 0;
    int SubType = 0;
    QString SubTypeName; // "TEXT" or "BLR" when named
    int SegmentSize = 0;
    bool ByValue = false;
    bool ByDescriptor = false;
    int ParameterNumber = 0; // "RETURNS PARAMETER n" of a function result
    QString Dimensions;      // bounds of an array column or domain, "[1:5]"; empty otherwise
    // A parameter declared "TYPE OF domain" follows the domain's type but not its
    // constraints; one declared "TYPE OF COLUMN table.column" follows that column.
    bool TypeOf = false;
    QString TypeOfTable;
    QString TypeOfField;

    bool isComputed() const { return !ComputedSource.isEmpty(); }
    bool isDomainBased() const { return FieldType == FtDomain; }
    bool isText() const { return FieldType == FtVarchar || FieldType == FtChar || FieldType == FtCString; }

    // Stores character set and collation for text types (ids 0 read as "NONE");
    // the collation is cleared when it is the set's default; other types clear all four.
    void SetCharSet(int charSetId, const QString &charSet, const QString &collation, int collationId);
    void CopyFrom(const TFldData &other);
    // DefaultSource, a value in double quotes given in single quotes instead.
    QString DefaultText() const;
    QString TypeText() const;
    // The column definition: name, type and attributes.
    QString GetCreateText() const override;
    // A procedure parameter's definition, in the order the server reads it:
    // name, type, NOT NULL, COLLATE, DEFAULT.
    QString ParamText() const;
    // "ALTER TABLE t ADD <definition>;"
    QString GetCreateStatement() const override;
    QString GetDropText() const override;
    QString GetCaption() const override { return Name; }
};

class TTblData : public TDbObj
{
public:
    TTblData() : TDbObj(KindTable), Fields(TObjList<TFldData>::Unsorted) { ImageIndex = 1; }

    TObjList<TFldData> Fields; // keyed by column name, in position order
    bool InTarget = false;
    bool Unchanged = false;
    mutable bool WithoutComputed = false;

    // Appends a column; its TableName and Parent become this table.
    TFldData *addField(std::unique_ptr<TFldData> field);

    QString GetCreateText() const override;
    // The CREATE TABLE text without computed columns (they are added after the table).
    QString GetCreateStatement() const override;
};

} // namespace skem::model
