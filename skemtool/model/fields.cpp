/*
 * Turns field and table data into the SQL text of columns, parameters and CREATE TABLE statements.
 * TypeText() is the core: it settles on a parameter number, a domain, a computed expression or a
 * built-in type, and GetCreateText and ParamTypeText put the remaining clauses around it in the
 * order the server's grammar expects. CurrentDialect affects the type names, so one field can give
 * different text under another dialect. A table joins the texts of its fields, with or without the
 * computed ones.
 */
#include "fields.h"

namespace skem::model {

namespace {

// Indexed by field type code, so the order must match the Ft codes, and an entry can only be moved
// together with its code.
const char *const kTypeNames[] = {
    "???", "INTEGER", "BIGINT", "FLOAT", "DOUBLE PRECISION", "TINYINT", "REAL", "DOUBLE",
    "VARCHAR", "CHAR", "LONG VARCHAR", "DATE", "TIME", "TIMESTAMP", "BLOB", "BINARY",
    "LONG BINARY", "NUMERIC", "DECIMAL", "SMALLINT", "QUAD", "CSTRING", "???", "BOOLEAN",
};

// DOUBLE PRECISION belongs here because dialect 1 stores NUMERIC and DECIMAL of more than 9 digits
// as doubles.
bool isExactNumeric(int type)
{
    switch (type) {
    case FtSmallInt:
    case FtInteger:
    case FtBigInt:
    case FtDoublePrecision:
    case FtNumeric:
    case FtDecimal:
        return true;
    default:
        return false;
    }
}

} // namespace

QString fieldTypeName(int fieldType)
{
    // The table has 24 names, so codes 0 to 23 are valid; -1 or 24 would read outside it.
    if (fieldType < 0 || fieldType >= int(std::size(kTypeNames)))
        return QStringLiteral("???");
    return QLatin1String(kTypeNames[fieldType]);
}

// Takes the codes of RDB$FIELD_TYPE. NUMERIC and DECIMAL are not among the results: the server
// stores them as integers or doubles, and TypeText restores them from precision, scale and
// sub-type.
int fieldTypeFromSystem(int systemType, int dialect)
{
    switch (systemType) {
    case 7: return FtSmallInt;
    case 8: return FtInteger;
    case 9: return FtQuad;
    case 10: return FtFloat;
    case 12: return FtDate;
    case 13: return FtTime;
    case 14: return FtChar;
    case 16: return FtBigInt;
    case 23: return FtBoolean;
    case 27: return FtDoublePrecision;
    // Code 35 holds date and time together, which dialect 1 calls DATE.
    case 35: return dialect == 3 ? FtTimestamp : FtDate;
    case 37: return FtVarchar;
    case 40: return FtCString;
    case 261: return FtBlob;
    default: return FtUnknown;
    }
}

void TFldData::SetCharSet(int charSetId, const QString &charSet, const QString &collation, int collationId)
{
    // Only text and text blobs (sub-type 1) have a character set, so FieldType and SubType must be
    // set before this call; for other types the values passed in are discarded.
    if (isText() || (FieldType == FtBlob && SubType == 1)) {
        CharSetId = charSetId;
        CharSet = charSetId == 0 ? QStringLiteral("NONE") : charSet.trimmed();
        CollationId = collationId;
        Collation = collationId == 0 ? QStringLiteral("NONE") : collation.trimmed();
        // A default collation has the name of its character set, so UTF8 with collation UTF8
        // leaves Collation empty and no COLLATE is written. CollationId keeps its value.
        if (Collation == CharSet || Collation == QLatin1String("NONE"))
            Collation.clear();
    } else {
        CharSetId = 0;
        CharSet.clear();
        CollationId = 0;
        Collation.clear();
    }
}

// TableName, Parent, the dependency links and the Done and Dropped flags are not copied, so the
// copy stays with its own table. A new member that TypeText reads must be added here as well,
// because TypeText works on such a copy for computed columns.
void TFldData::CopyFrom(const TFldData &other)
{
    Name = other.Name;
    FieldType = other.FieldType;
    SystemType = other.SystemType;
    Length = other.Length;
    Precision = other.Precision;
    Scale = other.Scale;
    Nullable = other.Nullable;
    Position = other.Position;
    DefaultSource = other.DefaultText();
    DomainIndex = other.DomainIndex;
    DomainName = other.DomainName;
    CharSet = other.CharSet;
    CharSetId = other.CharSetId;
    ComputedSource = other.ComputedSource;
    CheckSource = other.CheckSource;
    Collation = other.Collation;
    CollationId = other.CollationId;
    SetDescription(other.Description);
    SubType = other.SubType;
    SubTypeName = other.SubTypeName;
    SegmentSize = other.SegmentSize;
    ByValue = other.ByValue;
    ByDescriptor = other.ByDescriptor;
    ParameterNumber = other.ParameterNumber;
    Dimensions = other.Dimensions;
    Identity = other.Identity;
    TypeOf = other.TypeOf;
    TypeOfTable = other.TypeOfTable;
    TypeOfField = other.TypeOfField;
}

QString TFldData::DefaultText() const
{
    const QString value = DefaultSource;
    // Dialect 1 allows text in double quotes, which dialect 3 would read as an identifier, so
    // "abc" is passed to QuoteLiteral as abc. The length test keeps a single quote character,
    // which both starts and ends the value, from being taken for a quoted text.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return QuoteLiteral(value.mid(1, value.size() - 2));
    return value;
}

QString TFldData::TypeText() const
{
    // The order of these tests matters: a parameter number wins over a domain, and a domain over a
    // computed expression.
    if (ParameterNumber != 0)
        return QStringLiteral("PARAMETER ") + QString::number(ParameterNumber);
    if (isDomainBased())
        return QuoteName(DomainName);
    if (isComputed()) {
        // With the type it has, as the server's tool writes it: the server would
        // derive another width or character set from the expression.
        QString typed;
        // A typed computed column takes the set's default collation; only the
        // expression can give it another, as it did where the master has one.
        if (FieldType != FtUnknown && Collation.isEmpty()) {
            TFldData plain;
            plain.CopyFrom(*this);
            // Without its expression the copy no longer counts as computed, so the nested TypeText
            // call goes on to the built-in type instead of entering this branch again.
            plain.ComputedSource.clear();
            // The server gives a derived integer a precision; NUMERIC and DECIMAL have a sub-type.
            if (plain.SubType == 0 && plain.Scale == 0)
                plain.Precision = 0;
            typed = plain.TypeText();
            // GetCreateText leaves out the character set of a computed column, so it has to be
            // written here, between the type and COMPUTED BY.
            if (isText() && !CharSet.isEmpty())
                typed += QStringLiteral(" CHARACTER SET ") + CharSet;
            typed += QLatin1Char(' ');
        }
        return typed + QStringLiteral("COMPUTED BY ") + EndSource(ComputedSource);
    }

    // A local copy, so that writing TIME and TIMESTAMP as DATE outside dialect 3 leaves FieldType
    // unchanged.
    int type = FieldType;
    if (CurrentDialect != 3 && (type == FtTime || type == FtTimestamp))
        type = FtDate;
    QString text = fieldTypeName(type);
    if (isText()) {
        text += QLatin1Char('(') + QString::number(Length) + QLatin1Char(')');
    } else if (type == FtBlob) {
        if (!SubTypeName.isEmpty())
            text += QStringLiteral(" SUB_TYPE ") + SubTypeName;
        else if (SubType != 0)
            text += QStringLiteral(" SUB_TYPE ") + QString::number(SubType);
        if (SegmentSize != 0)
            text += QStringLiteral(" SEGMENT SIZE ") + QString::number(SegmentSize);
    }
    // Scale is written as it stands, so it must be held as a positive digit count, not negated as
    // in the system tables. An INTEGER with precision 9, scale 2 and sub-type 1 becomes
    // NUMERIC(9,2); with precision and scale both 0 it stays INTEGER.
    const QString precisionScale =
        QLatin1Char('(') + QString::number(Precision) + QLatin1Char(',') + QString::number(Scale) + QLatin1Char(')');
    // DECIMAL is sub-type 2; the server stores DECIMAL(4) wider than NUMERIC(4).
    if (isExactNumeric(type) && (Precision != 0 || Scale != 0))
        text = (SubType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC")) + precisionScale;
    else if (type == FtNumeric || type == FtDecimal)
        text += precisionScale;
    if (!Dimensions.isEmpty())
        text += QLatin1Char(' ') + Dimensions;
    return text;
}

QString TFldData::ParamText() const
{
    // The default comes last, after any NOT NULL and COLLATE that ParamTypeText has added.
    QString text = QuoteName(Name) + QLatin1Char(' ') + ParamTypeText();
    if (!DefaultSource.isEmpty())
        text += QStringLiteral(" = ") + EndSource(DefaultText());
    return text;
}

QString TFldData::ParamTypeText() const
{
    // A column reference wins over a domain. Only a type written out in full gets a CHARACTER SET,
    // as a referenced column or domain brings its own.
    QString text;
    if (!TypeOfTable.isEmpty())
        text += QStringLiteral("TYPE OF COLUMN ") + QuoteName(TypeOfTable) + QLatin1Char('.') + QuoteName(TypeOfField);
    else if (isDomainBased())
        text += (TypeOf ? QStringLiteral("TYPE OF ") : QString()) + QuoteName(DomainName);
    else {
        text += TypeText();
        if (!CharSet.isEmpty())
            text += QStringLiteral(" CHARACTER SET ") + CharSet;
    }
    if (!Nullable)
        text += QStringLiteral(" NOT NULL");
    if (!Collation.isEmpty())
        text += QStringLiteral(" COLLATE ") + Collation;
    return text;
}

QString TFldData::GetCreateText() const
{
    QString text;
    if (!Name.isEmpty())
        text = QuoteName(Name) + QLatin1Char(' ');
    text += TypeText();
    // A reference to a parameter number is complete by itself; the column clauses below do not
    // apply to it.
    if (ParameterNumber != 0)
        return text;
    if (ByDescriptor)
        text += QStringLiteral(" BY DESCRIPTOR");
    if (ByValue)
        text += QStringLiteral(" BY VALUE");
    if (Identity)
        text += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
    // A domain brings its own character set, and TypeText has already dealt with that of a
    // computed column.
    if (!CharSet.isEmpty() && !isDomainBased() && !isComputed())
        text += QStringLiteral(" CHARACTER SET ") + CharSet;
    if (!DefaultSource.isEmpty())
        text += QStringLiteral(" DEFAULT ") + EndSource(DefaultText());
    if (!Nullable)
        text += QStringLiteral(" NOT NULL");
    if (!CheckSource.isEmpty())
        text += QStringLiteral(" CHECK") + EndSource(CheckSource);
    // A computed column takes no COLLATE: its expression gives the collation.
    if (!Collation.isEmpty() && !isComputed())
        text += QStringLiteral(" COLLATE ") + Collation;
    return text;
}

QString TFldData::GetCreateStatement() const
{
    return QStringLiteral("ALTER TABLE ") + QuoteName(TableName) + QStringLiteral(" ADD ") + GetCreateText()
           + QLatin1Char(';');
}

QString TFldData::GetDropText() const
{
    return QStringLiteral("ALTER TABLE ") + QuoteName(TableName) + QStringLiteral(" DROP ") + QuoteName(Name)
           + QLatin1Char(';');
}

// The field takes over the table's name for its ALTER TABLE statements, so Name must be set before
// fields are added; a later rename does not reach them.
TFldData *TTblData::addField(std::unique_ptr<TFldData> field)
{
    field->TableName = Name;
    field->Parent = this;
    // Copied out first, because the order in which arguments are evaluated is not fixed and
    // `field` may already be moved from.
    const QString key = field->Name;
    return Fields.add(key, std::move(field));
}

QString TTblData::GetCreateText() const
{
    QStringList defs;
    for (TFldData *f : Fields)
        if (!(WithoutComputed && f->isComputed()))
            defs << f->GetCreateText();
    // Of the non-zero values only TempDeleteRows gives DELETE ROWS; any other is written as
    // PRESERVE ROWS.
    if (TemporaryType == 0)
        return QStringLiteral("CREATE TABLE ") + QuoteName(Name) + QLatin1Char('(') + defs.join(QLatin1String(",\r\n"))
               + QStringLiteral(");");
    return QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ") + QuoteName(Name) + QLatin1Char('(')
           + defs.join(QLatin1String(",\r\n")) + QStringLiteral(")") + CRLF
           + (TemporaryType == TempDeleteRows ? QStringLiteral("ON COMMIT DELETE ROWS;")
                                              : QStringLiteral("ON COMMIT PRESERVE ROWS;"));
}

QString TTblData::GetCreateStatement() const
{
    // GetCreateText reads this flag from the object, so it must be cleared again, or later calls
    // would also lose the computed columns. The columns left out can be added afterwards through
    // TFldData::GetCreateStatement.
    WithoutComputed = true;
    const QString text = GetCreateText();
    WithoutComputed = false;
    return text;
}

} // namespace skem::model
