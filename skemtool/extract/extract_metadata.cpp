/*
 * Reads a Firebird database's metadata from its system tables into a TObjs and links the objects
 * that depend on each other. ExtractMetadata() makes an Extractor, whose run() goes through a
 * fixed list of steps, one kind of object each; later steps look up what earlier ones added, and
 * the dependencies come last. The steps share one connection and transaction, the ODS version that
 * decides which columns a query may name, and a few statements kept prepared. ReadRowsForNotNull()
 * is a separate pass over two loaded sets that asks the target about its rows.
 */
#include "extract_metadata.h"

#include "fb_statement.h"

#include <memory>

namespace skem::extract {

using namespace skem::model;
using fb::Statement;

namespace {

// Bodies, view sources and the sources of checks, computed columns and
// expression indexes keep their text with CR LF line breaks, the breaks an
// update statement gives them, so a source reads the same on both sides.
QString crlfBody(const QString &source)
{
    QString text = source.trimmed();
    // All breaks become a single LF first; replacing LF directly would turn a CR LF already there
    // into CR CR LF. "a\r\nb\nc" ends as "a\r\nb\r\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// What follows the CHECK keyword of a stored check or validation source. The
// server keeps the source as typed, so comments may stand before the keyword.
QString afterCheck(const QString &source)
{
    int i = 0;
    const int n = int(source.size());
    while (i < n) {
        if (source.at(i).isSpace()) {
            ++i;
        } else if (source.mid(i, 2) == QLatin1String("/*")) {
            const int close = int(source.indexOf(QLatin1String("*/"), i + 2));
            // A comment that never closes hides whatever follows, so the source is left as it is.
            if (close < 0)
                return source;
            i = close + 2;
        } else if (source.mid(i, 2) == QLatin1String("--")) {
            // Stops on the line feed itself, which the blank branch then passes.
            while (i < n && source.at(i) != QLatin1Char('\n'))
                ++i;
        } else {
            break;
        }
    }
    // mid() past the end gives a shorter or empty text, so a source made of comments alone fails
    // the comparison and needs no length check.
    if (source.mid(i, 5).compare(QLatin1String("CHECK"), Qt::CaseInsensitive) != 0)
        return source;
    return source.mid(i + 5);
}

// The index of a key when USING INDEX named it: neither the server's own name
// ("RDB$PRIMARY1", "RDB$FOREIGN2", ...) nor the constraint's.
QString usingIndex(const QString &indexName, const QString &constraintName)
{
    // "RDB$PRIMARY1" gives an empty text, and so does "PK_A" for a constraint PK_A; "IX_A" for
    // PK_A gives "IX_A".
    return indexName.startsWith(QLatin1String("RDB$")) || indexName == constraintName ? QString() : indexName;
}

// Keeps the constraints of the server's own tables out: only user tables.
QString userRelation(const char *alias)
{
    // Starts with "and" and ends with a blank, so it can only be joined to a where clause that has
    // a condition already and may be followed directly by an order clause. The null test is needed
    // because "<> 1" is not true for a null flag. `alias` must stand for a table with a
    // Rdb$Relation_Name column.
    return QStringLiteral("and exists (select * from Rdb$Relations UR where UR.Rdb$Relation_Name=%1.Rdb$Relation_Name "
                          "and (UR.Rdb$System_Flag <> 1 or UR.Rdb$System_Flag is null)) ")
        .arg(QLatin1String(alias));
}

// The system-table columns that describe a type, as one query names them.
struct TypeColumns
{
    // charLength, segment and precision may be null when a query has no such column, and
    // readType() then passes over them. The other four must name columns of the result.
    const char *type;
    const char *length;
    const char *charLength;
    const char *scale;
    const char *subType;
    const char *segment;
    const char *precision;
};

// Made for one run. It keeps references to the database, transaction, object set and options, so
// these must outlive it, and run() must set m_ods before a step asks modern() or withPackages().
class Extractor
{
public:
    Extractor(fb::Database &db, fb::Transaction &transaction, TObjs &objs, const ExtractOptions &options)
        : m_db(db), m_tr(transaction), m_objs(objs), m_options(options)
    {}

    void run();

private:
    std::unique_ptr<Statement> query(const QString &sql);
    // A statement run once per object: prepared on first use and again after a reconnect.
    Statement &cached(std::unique_ptr<Statement> &slot, const QString &sql);
    // Names in the system tables are blank-padded, so they are trimmed before they are compared or
    // used as keys.
    QString name(const Statement &q, const char *column) const { return q.text(QLatin1String(column)).trimmed(); }
    // Many queries here use "select *", whose columns differ between server versions; a column is
    // asked for by this test before it is read where older servers lack it.
    bool hasColumn(const Statement &q, const char *column) const { return q.columnIndex(QLatin1String(column)) >= 0; }
    // Decides whether queries may name the precision and character length columns of the field
    // tables.
    bool modern() const { return m_ods > 9; }
    // Packages exist from ODS 12 on. Without the test, queries would name package columns that an
    // older server does not have.
    bool withPackages() const { return m_ods >= 12; }
    void fullLog(const QString &line) const
    {
        if (m_options.fullLog)
            log(line);
    }
    void readType(const Statement &q, TFldData &field, const TypeColumns &columns) const;
    // The server names constraints the user left unnamed "INTEG_" and a number.
    static bool startsWithInteg(const QString &name) { return name.startsWith(QLatin1String("INTEG")); }

    void extractFunctions();
    void extractDomains();
    void extractTables();
    void extractViews();
    void extractGenerators();
    void extractProcedures();
    void extractTriggers();
    void extractIndexes();
    void extractExceptions();
    void extractUniques();
    void extractPrimaryKeys();
    void extractForeignKeys();
    void extractChecks();
    void extractRoles();
    void extractGrants();
    void extractObjectGrants(const QString &object);
    void extractDependencies();
    QStringList indexSegments(const QString &indexName);
    QString dimensions(const Statement &q, const char *countColumn, const QString &fieldSource);
    TDbObj *findByType(int type, const QString &name);
    TCtrData *findFkOfTrigger(const QString &triggerName);
    void addDependency(TDbObj *dependent, int dependentType, TDbObj *dependedOn, int dependedOnType,
                       const QString &field);
    void addComputedFieldDependency(const QString &fieldSource, TDbObj *dependedOn, int dependedOnType,
                                    const QString &field);
    void linkForeignKeys();

    fb::Database &m_db;
    fb::Transaction &m_tr;
    TObjs &m_objs;
    const ExtractOptions &m_options;
    // Zero until run() has read the database's ODS version.
    int m_ods = 0;
    // One slot for each SQL text used through cached(). A slot is bound and executed anew for each
    // object, so its rows must be read before the same helper is called again.
    std::unique_ptr<Statement> m_segments;
    std::unique_ptr<Statement> m_dimensions;
    std::unique_ptr<Statement> m_objectGrants;
    std::unique_ptr<Statement> m_executeGrants;
    std::unique_ptr<Statement> m_memberGrants;
    std::unique_ptr<Statement> m_fkOfTrigger;
    std::unique_ptr<Statement> m_computedField;
};

// Prepares but does not execute, so parameters can be bound first. The caller owns the statement
// and may execute it again with other values.
std::unique_ptr<Statement> Extractor::query(const QString &sql)
{
    auto q = std::make_unique<Statement>(m_db, m_tr);
    q->prepare(sql);
    return q;
}

// `sql` is used only while the slot is unprepared; a slot passed with a different text later would
// still run the first one. The returned reference stays valid as long as the slot keeps its
// statement.
Statement &Extractor::cached(std::unique_ptr<Statement> &slot, const QString &sql)
{
    if (!slot)
        slot = std::make_unique<Statement>(m_db, m_tr);
    if (!slot->isPrepared())
        slot->prepare(sql);
    return *slot;
}

// Fills the type part of a field from the current row, under the column names the query gave them.
// It sets FieldType from the system type; callers that find a named domain replace it with
// FtDomain afterwards, so this call has to come first.
void Extractor::readType(const Statement &q, TFldData &field, const TypeColumns &c) const
{
    field.SystemType = int(q.integer(QLatin1String(c.type)));
    field.FieldType = fieldTypeFromSystem(field.SystemType, CurrentDialect);
    // The system tables store the scale as a negative number: -2 becomes 2, the count of decimals.
    field.Scale = -int(q.integer(QLatin1String(c.scale)));
    field.Precision = c.precision && hasColumn(q, c.precision) ? int(q.integer(QLatin1String(c.precision))) : 0;
    // A scaled number without a stored precision gets the one that its storage type allows. System
    // type 8 with stored scale -2 ends as Scale 2 and Precision 9. Unscaled fields and other types
    // keep 0.
    if (field.Scale != 0 && field.Precision == 0) {
        switch (field.SystemType) {
        case 7: field.Precision = 4; break;
        case 8: field.Precision = 9; break;
        case 27: field.Precision = 15; break;
        default: break;
        }
    }
    // Lengths are characters: the byte length only where the character length is unknown.
    const bool haveCharLength = c.charLength && hasColumn(q, c.charLength) && !q.isNull(QLatin1String(c.charLength));
    // A VARCHAR(10) in UTF8 occupies 40 bytes and reads as 10; without a character length the 40
    // would be taken.
    field.Length = int(q.integer(QLatin1String(haveCharLength ? c.charLength : c.length)));
    field.SubType = int(q.integer(QLatin1String(c.subType)));
    if (c.segment)
        field.SegmentSize = int(q.integer(QLatin1String(c.segment)));
}

// Loads everything between beginLoad() and finishLoad(). A terminate is looked at between steps,
// so a step under way runs to its end; the return then leaves the objects read so far and skips
// finishLoad(). Database errors are not caught here and leave the load in the same unfinished
// state.
void Extractor::run()
{
    using Step = void (Extractor::*)();
    // A mask of 0 means that the step runs in every load; otherwise it runs only when CompareMask
    // has one of its bits.
    struct StepDef
    {
        Step step;
        std::uint16_t mask;
    };
    // The order matters. Tables and procedures look up the index of a domain, so domains come
    // first, and dependencies are last because they connect objects found in the lists filled
    // before. A step that a mask leaves out leaves its list without those objects, which the
    // linking has to tolerate.
    static const StepDef steps[] = {
        {&Extractor::extractFunctions, 0},       {&Extractor::extractDomains, 0},
        {&Extractor::extractTables, 0},          {&Extractor::extractViews, 0},
        {&Extractor::extractGenerators, 0},      {&Extractor::extractProcedures, 0},
        {&Extractor::extractTriggers, 0},        {&Extractor::extractIndexes, MaskIndexes},
        {&Extractor::extractExceptions, 0},      {&Extractor::extractUniques, MaskUniques},
        {&Extractor::extractPrimaryKeys, MaskPrimaryKeys}, {&Extractor::extractForeignKeys, MaskForeignKeys},
        {&Extractor::extractChecks, MaskChecks}, {&Extractor::extractRoles, MaskRoles},
        {&Extractor::extractGrants, MaskGrants}, {&Extractor::extractDependencies, 0},
    };

    m_objs.beginLoad();
    const fb::DatabaseInfo info = m_db.info();
    m_objs.OdsMajor = info.odsMajor;
    m_objs.OdsMinor = info.odsMinor;
    // Set before the first step, since the steps build their SQL by it.
    m_ods = info.odsMajor;

    if (FTerminated)
        return;
    {
        // The braces end the statement's life before the steps begin.
        Statement q(m_db, m_tr);
        ReadDbCharSet(q, m_objs);
    }
    for (const StepDef &s : steps) {
        if (FTerminated)
            return;
        if (s.mask == 0 || (CompareMask & s.mask))
            (this->*s.step)();
        // A step left out by its mask advances the gauge as well, so the gauge reaches the same
        // end for each mask.
        if (m_options.advanceGauge)
            m_options.advanceGauge();
    }
    m_objs.finishLoad();
}

// Reads external functions with their arguments. One statement lists the functions and a second,
// prepared once, is executed for each of them with its name bound; being two statements, the inner
// one does not disturb the outer cursor.
void Extractor::extractFunctions()
{
    log(QStringLiteral("Extract UDFs..."));
    auto q = query(QStringLiteral("select * from rdb$Functions where (rdb$system_flag<>1 or rdb$system_flag is null) "
                                  "order by Rdb$Function_Name "));
    // The text is put together by version: a column that the server does not know would make the
    // prepare fail for all functions.
    QString argSql = QStringLiteral("Select A.Rdb$Field_Type, A.Rdb$Field_Length, A.Rdb$Field_Scale,\n"
                                    "A.Rdb$Field_Sub_Type, A.Rdb$Character_Set_ID, A.Rdb$Mechanism,\n"
                                    "A.Rdb$Argument_Position,\n");
    if (modern())
        argSql += QStringLiteral("A.Rdb$Field_Precision,\n");
    if (m_ods >= 11)
        argSql += QStringLiteral("A.Rdb$Character_Length,\n");
    argSql += QStringLiteral("(Select C.RDB$Character_Set_Name from Rdb$Character_Sets C\n"
                             "where C.Rdb$Character_Set_ID=A.Rdb$Character_Set_ID) RDB$Character_Set_Name\n"
                             "from Rdb$Function_Arguments A\n"
                             "where A.Rdb$Function_Name=:NAME\n");
    if (withPackages())
        argSql += QStringLiteral("and A.Rdb$Package_Name is null\n");
    argSql += QStringLiteral("Order by A.Rdb$Argument_Position");
    auto args = query(argSql);
    // Function arguments have no segment length. On a server below ODS 11 the character length is
    // not selected either, and readType() falls back to the byte length.
    static const TypeColumns argColumns{"RDB$FIELD_TYPE",     "RDB$FIELD_LENGTH", "RDB$CHARACTER_LENGTH",
                                        "RDB$FIELD_SCALE",    "RDB$FIELD_SUB_TYPE", nullptr,
                                        "RDB$FIELD_PRECISION"};

    q->execute();
    while (q->next()) {
        const QString functionName = name(*q, "RDB$FUNCTION_NAME");
        if (hasColumn(*q, "RDB$PACKAGE_NAME") && !q->isNull(QStringLiteral("RDB$PACKAGE_NAME")))
            continue; // listed with its package
        // The flag is tested only where the column exists. A value of 1 stays here;
        // extractProcedures() picks up those with 0, so a function is not listed twice.
        if (hasColumn(*q, "RDB$LEGACY_FLAG") && q->integer(QStringLiteral("RDB$LEGACY_FLAG")) != 1)
            continue; // a PSQL function, read with the procedures
        auto udf = std::make_unique<TUdfData>();
        udf->Name = functionName;
        udf->EntryPoint = name(*q, "RDB$ENTRYPOINT");
        udf->ModuleName = name(*q, "RDB$MODULE_NAME");
        udf->Description = q->text(QStringLiteral("RDB$DESCRIPTION"));
        const int returnArgument = int(q->integer(QStringLiteral("RDB$RETURN_ARGUMENT")));

        args->bind(QStringLiteral("NAME"), functionName);
        args->execute();
        while (args->next()) {
            const int position = int(args->integer(QStringLiteral("RDB$ARGUMENT_POSITION")));
            const int mechanism = int(args->integer(QStringLiteral("RDB$MECHANISM")));
            // Used for the result and for arguments, both read from the current row of `args`. The
            // query selects no collation, so an empty name and 0 are passed.
            auto readArgument = [&](TFldData &f) {
                readType(*args, f, argColumns);
                f.SetCharSet(int(args->integer(QStringLiteral("RDB$CHARACTER_SET_ID"))),
                             name(*args, "RDB$CHARACTER_SET_NAME"), QString(), 0);
            };
            // The row at the return position describes the result. With a return position of 0
            // that row is the result alone. With 2, the row at position 2 fills the result, which
            // notes parameter 2, and is then added as an argument too, because the test below
            // looks only for a position other than 0.
            if (position == returnArgument) {
                TFldData &result = *udf->Result;
                readArgument(result);
                // The mechanism of the result tells how it is handed back: -1 sets FreeIt, 0 by
                // value, 2 by descriptor. Other values leave the flags as they were.
                if (mechanism == -1)
                    udf->FreeIt = true;
                else if (mechanism == 0)
                    result.ByValue = true;
                else if (mechanism == 2)
                    result.ByDescriptor = true;
                if (returnArgument != 0)
                    result.ParameterNumber = returnArgument;
            }
            if (position != 0) {
                auto argument = std::make_unique<TFldData>();
                readArgument(*argument);
                argument->ByDescriptor = mechanism == 2;
                udf->addArgument(std::move(argument));
            }
        }
        // add() takes ownership and `udf` is empty after the move, so the object is reached
        // through the returned pointer from here on. The other steps add their objects in the same
        // way.
        TUdfData *kept = m_objs.add(std::move(udf));
        fullLog(QStringLiteral("---") + kept->Name);
    }
}

// Reads the user's collations and then the domains, each with its own query.
void Extractor::extractDomains()
{
    {
        log(QStringLiteral("Extract collations..."));
        auto collations = query(QStringLiteral(
            "select C.RDB$COLLATION_NAME, C.RDB$BASE_COLLATION_NAME, C.RDB$COLLATION_ATTRIBUTES, C.RDB$DESCRIPTION, "
            "C.RDB$SPECIFIC_ATTRIBUTES, S.RDB$CHARACTER_SET_NAME from RDB$COLLATIONS C join RDB$CHARACTER_SETS S on "
            "S.RDB$CHARACTER_SET_ID = C.RDB$CHARACTER_SET_ID where C.RDB$SYSTEM_FLAG = 0 order by C.RDB$COLLATION_NAME"));
        collations->execute();
        while (collations->next()) {
            auto collation = std::make_unique<TColData>();
            collation->Name = name(*collations, "RDB$COLLATION_NAME");
            collation->CharSet = name(*collations, "RDB$CHARACTER_SET_NAME");
            collation->BaseCollation = name(*collations, "RDB$BASE_COLLATION_NAME");
            collation->Attributes = int(collations->integer(QStringLiteral("RDB$COLLATION_ATTRIBUTES")));
            collation->SpecificAttributes =
                TColData::withoutVersion(collations->text(QStringLiteral("RDB$SPECIFIC_ATTRIBUTES")));
            collation->Description = collations->text(QStringLiteral("RDB$DESCRIPTION"));
            TColData *kept = m_objs.add(std::move(collation));
            fullLog(QStringLiteral("---") + kept->Name);
        }
    }
    log(QStringLiteral("Extract domains..."));
    // Names beginning with RDB$ are left out: the server makes such a domain itself for a column
    // declared with a plain type. The collation is looked up by character set and collation number
    // together, because collation numbers are counted within a character set.
    auto q = query(QStringLiteral(
        "select F.*, (Select C.Rdb$Character_Set_Name from Rdb$Character_Sets C where "
        "C.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) RDB$CHARACTER_SET_NAME, (Select C1.Rdb$Collation_Name "
        "from Rdb$Collations C1 where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID and "
        "C1.Rdb$Collation_ID=F.Rdb$Collation_ID) RDB$COLLATION_NAME from RDB$fields F where "
        "(F.rdb$system_flag<>1 or F.rdb$system_flag is null) and (F.rdb$field_name not like 'RDB$%') order by "
        "F.rdb$field_name "));
    static const TypeColumns columns{"RDB$FIELD_TYPE",  "RDB$FIELD_LENGTH",   "RDB$CHARACTER_LENGTH",
                                     "RDB$FIELD_SCALE", "RDB$FIELD_SUB_TYPE", "RDB$SEGMENT_LENGTH",
                                     "RDB$FIELD_PRECISION"};
    q->execute();
    while (q->next()) {
        auto domain = std::make_unique<TDmnData>();
        domain->Name = name(*q, "RDB$FIELD_NAME");
        TFldData &body = *domain->Body;
        readType(*q, body, columns);
        // The bounds of an array are stored under the name of the field source, which for a domain
        // is the domain itself.
        body.Dimensions = dimensions(*q, "RDB$DIMENSIONS", domain->Name);
        body.DefaultSource = StripDefault(q->text(QStringLiteral("RDB$DEFAULT_SOURCE")));
        body.ComputedSource = crlfBody(q->text(QStringLiteral("RDB$COMPUTED_SOURCE")));
        // NOT NULL is stored as a flag of 1, and 0 stands for nullable.
        body.Nullable = q->integer(QStringLiteral("RDB$NULL_FLAG")) == 0;
        if (body.SubType == 1)
            body.SubTypeName = QStringLiteral("TEXT");
        else if (body.SubType == 2)
            body.SubTypeName = QStringLiteral("BLR");
        body.SetCharSet(int(q->integer(QStringLiteral("RDB$CHARACTER_SET_ID"))), name(*q, "RDB$CHARACTER_SET_NAME"),
                        name(*q, "RDB$COLLATION_NAME"), int(q->integer(QStringLiteral("RDB$COLLATION_ID"))));
        body.Description = q->text(QStringLiteral("RDB$DESCRIPTION"));
        domain->Description = body.Description;
        const QString validation = crlfBody(q->text(QStringLiteral("RDB$VALIDATION_SOURCE")));
        // "CHECK (VALUE > 0)" is kept as "(VALUE > 0)", without the keyword and the blank it
        // leaves behind.
        body.CheckSource = afterCheck(validation).trimmed();
        TDmnData *kept = m_objs.add(std::move(domain));
        fullLog(QStringLiteral("---") + kept->Name);
    }
}

// Works in two passes: the first adds all tables, the second goes through the list in m_objs and
// fills in the columns with one prepared query. Domains must be loaded by then.
void Extractor::extractTables()
{
    log(QStringLiteral("Extract tables..."));
    {
        auto q = query(QStringLiteral("select * from rdb$relations where "
                                      "(rdb$system_flag <> 1 or Rdb$System_Flag is null) and Rdb$View_Source is null "
                                      "order by rdb$relation_name "));
        q->execute();
        while (q->next()) {
            auto table = std::make_unique<TTblData>();
            table->Name = name(*q, "RDB$RELATION_NAME");
            // Servers without this column leave TemporaryType as it is. A type other than 0 later
            // keeps ReadRowsForNotNull() from asking for rows in the table.
            if (hasColumn(*q, "RDB$RELATION_TYPE")) {
                const int type = int(q->integer(QStringLiteral("RDB$RELATION_TYPE")));
                if (type == TTblData::TempPreserveRows || type == TTblData::TempDeleteRows)
                    table->TemporaryType = type;
                else if (type == 2 || type == 3)
                    log(QStringLiteral("Not compared: external table ") + table->Name);
            }
            if (!q->isNull(QStringLiteral("RDB$DESCRIPTION")))
                table->Description = q->text(QStringLiteral("RDB$DESCRIPTION"));
            TTblData *kept = m_objs.add(std::move(table));
            fullLog(QStringLiteral("---") + kept->Name);
        }
    }

    log(QStringLiteral("Extract table fields..."));
    // The column table R and the field table F share many column names, so F's are given an "F_"
    // alias where both could be meant. The "%1" is the place for the identity column, filled below
    // by version.
    QString sql = QStringLiteral("Select R.Rdb$Field_Name, R.rdb$field_position,\n"
                                 "R.Rdb$default_source, R.Rdb$null_flag, R.Rdb$collation_ID,\n"
                                 "F.Rdb$Character_Set_ID F_Character_Set_ID,\n"
                                 "R.Rdb$DESCRIPTION,\n"
                                 "%1"
                                 "F.Rdb$field_name F_Fld_Name,\n"
                                 "F.Rdb$field_type,\n"
                                 "F.Rdb$field_length F_Fld_length,\n"
                                 "F.Rdb$field_sub_type F_Fld_sub_type,\n"
                                 "F.Rdb$Segment_Length F_Segment_Length,\n"
                                 "F.Rdb$VALIDATION_Source F_VALIDATION_SOURCE,\n"
                                 "F.Rdb$COMPUTED_Source,\n"
                                 "F.Rdb$Dimensions F_Dimensions,\n");
    if (modern())
        sql += QStringLiteral("F.RDB$FIELD_PRECISION,\nF.RDB$CHARACTER_LENGTH F_Char_Length,\n");
    // Picks the column's own collation. When it has none, only a computed column takes that of its
    // field source; for others the result is null, so a collation that merely comes with the
    // domain is not taken for one set on the column.
    sql += QStringLiteral("F.Rdb$Field_Scale F_Field_Scale,\n"
                          "(Select C1.Rdb$Collation_Name from Rdb$Collations C1\n"
                          "where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID\n"
                          "and C1.Rdb$Collation_ID=coalesce(R.Rdb$Collation_ID, iif(F.Rdb$Computed_Source is null, "
                          "null, F.Rdb$Collation_ID))) Rdb$Collation_Name,\n"
                          "coalesce(R.Rdb$Collation_ID, iif(F.Rdb$Computed_Source is null, null, "
                          "F.Rdb$Collation_ID)) F_Collation_ID,\n"
                          "(Select C2.Rdb$Character_Set_Name from Rdb$Character_Sets C2\n"
                          "where C2.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Character_Set_Name\n"
                          "from rdb$Relation_Fields R, RDB$FIELDS F\n"
                          "where R.Rdb$Relation_Name = :RELATION_NAME and F.rdb$field_name=R.Rdb$field_source\n"
                          "order by R.rdb$field_position, R.rdb$field_name");
    sql = sql.arg(withPackages() ? QStringLiteral("R.Rdb$Identity_Type,\n") : QString());
    auto q = query(sql);
    // Names the aliases chosen in the query above; the two have to be changed together.
    static const TypeColumns columns{"RDB$FIELD_TYPE", "F_FLD_LENGTH",   "F_CHAR_LENGTH",      "F_FIELD_SCALE",
                                     "F_FLD_SUB_TYPE", "F_SEGMENT_LENGTH", "RDB$FIELD_PRECISION"};
    for (TTblData *table : m_objs.Tables()) {
        q->bind(QStringLiteral("RELATION_NAME"), table->Name);
        q->execute();
        // Positions are counted anew from 0, because stored positions may have gaps: 0, 2 and 5
        // become 0, 1 and 2. The query also sorts by name, so equal positions still give the same
        // order in each run.
        int position = 0;
        while (q->next()) {
            auto field = std::make_unique<TFldData>();
            field->Name = name(*q, "RDB$FIELD_NAME");
            field->Position = position++;
            readType(*q, *field, columns);
            field->Description = q->text(QStringLiteral("RDB$DESCRIPTION"));
            field->DefaultSource = StripDefault(q->text(QStringLiteral("RDB$DEFAULT_SOURCE")));
            field->Nullable = q->integer(QStringLiteral("RDB$NULL_FLAG")) == 0;
            // The column's presence alone says nothing; it holds a value only for an identity
            // column.
            field->Identity = hasColumn(*q, "RDB$IDENTITY_TYPE") && !q->isNull(QStringLiteral("RDB$IDENTITY_TYPE"));
            // A computed column's collation is its expression's, kept on its field source.
            field->SetCharSet(int(q->integer(QStringLiteral("F_CHARACTER_SET_ID"))), name(*q, "RDB$CHARACTER_SET_NAME"),
                              name(*q, "RDB$COLLATION_NAME"), int(q->integer(QStringLiteral("F_COLLATION_ID"))));
            const QString validation = crlfBody(q->text(QStringLiteral("F_VALIDATION_SOURCE")));
            field->CheckSource = afterCheck(validation).trimmed();
            field->ComputedSource = crlfBody(q->text(QStringLiteral("RDB$COMPUTED_SOURCE")));
            const QString source = name(*q, "F_FLD_NAME");
            // A source beginning with RDB$ is the server's own domain for a type written at the
            // column, so the array bounds are read from it. Otherwise the column uses a named
            // domain, and the type read above gives way to FtDomain.
            if (source.startsWith(QLatin1String("RDB$"))) {
                field->Dimensions = dimensions(*q, "F_DIMENSIONS", source);
            } else {
                field->DomainName = source;
                field->DomainIndex = m_objs.Domains().indexOf(source);
                field->FieldType = FtDomain;
                // The check read through the join belongs to the domain, which carries it already;
                // kept here, it would count as the column's own.
                field->CheckSource.clear();
            }
            table->addField(std::move(field));
        }
        fullLog(QStringLiteral("---") + table->Name);
    }
}

// Keeps the source of a view and the names of its columns in position order. Types of view columns
// are not read.
void Extractor::extractViews()
{
    log(QStringLiteral("Extract views..."));
    auto q = query(QStringLiteral("select R.Rdb$Relation_Name, R.Rdb$View_Source, R.Rdb$Description from Rdb$Relations R "
                                  "where (R.Rdb$System_Flag <> 1 or R.Rdb$System_Flag is Null) and not R.Rdb$View_BLR "
                                  "is null and R.Rdb$Flags = 1 Order by R.Rdb$Relation_Name "));
    auto fields = query(QStringLiteral("Select R.Rdb$Field_Name, R.rdb$field_position\n"
                                       "from rdb$Relation_Fields R\n"
                                       "where R.Rdb$Relation_Name = :NAME\n"
                                       "order by R.rdb$field_position, R.rdb$field_name"));
    q->execute();
    while (q->next()) {
        auto view = std::make_unique<TViwData>();
        view->Name = name(*q, "RDB$RELATION_NAME");
        view->Description = q->text(QStringLiteral("RDB$DESCRIPTION"));
        view->Source = crlfBody(q->text(QStringLiteral("RDB$VIEW_SOURCE")));
        // The second statement is bound and executed anew for each view while the first one still
        // has rows to give.
        fields->bind(QStringLiteral("NAME"), view->Name);
        fields->execute();
        while (fields->next())
            view->addColumn(name(*fields, "RDB$FIELD_NAME"));
        TViwData *kept = m_objs.add(std::move(view));
        fullLog(QStringLiteral("---") + kept->Name);
    }
}

void Extractor::extractGenerators()
{
    log(QStringLiteral("Extract generators..."));
    // Generators of identity columns carry a system flag of their own; only
    // generators made by the user are objects of the compare.
    auto q = query(QStringLiteral("select * from rdb$generators where (Rdb$System_Flag = 0 or Rdb$System_Flag is Null) "
                                  "order by rdb$generator_name "));
    q->execute();
    while (q->next()) {
        // Only name and description are taken; the current value of a generator is not read.
        auto generator = std::make_unique<TGnrData>();
        generator->Name = name(*q, "RDB$GENERATOR_NAME");
        generator->Description = q->text(QStringLiteral("RDB$DESCRIPTION"));
        TGnrData *kept = m_objs.add(std::move(generator));
        fullLog(QStringLiteral("---") + kept->Name);
    }
}

// Fills one list with procedures and PSQL functions, the latter marked by IsFunction, and then
// reads the parameters for the whole list. Packages are only named in the log, and routines that
// belong to one are kept out by the package conditions in the queries.
void Extractor::extractProcedures()
{
    log(QStringLiteral("Extract procedures..."));
    if (withPackages()) {
        auto packages = query(QStringLiteral("select RDB$PACKAGE_NAME from RDB$PACKAGES where (RDB$SYSTEM_FLAG = 0 or "
                                             "RDB$SYSTEM_FLAG is null) order by RDB$PACKAGE_NAME"));
        packages->execute();
        while (packages->next())
            log(QStringLiteral("Not compared: package ") + name(*packages, "RDB$PACKAGE_NAME"));
    }
    QString sql = QStringLiteral("select * from rdb$procedures where (Rdb$System_Flag <> 1 or Rdb$System_Flag is Null) ");
    if (withPackages())
        sql += QStringLiteral("and Rdb$Package_Name is Null ");
    sql += QStringLiteral("order by rdb$procedure_name ");
    auto q = query(sql);
    q->execute();
    while (q->next()) {
        auto procedure = std::make_unique<TPrcData>();
        procedure->Name = name(*q, "RDB$PROCEDURE_NAME");
        procedure->Description = q->text(QStringLiteral("RDB$DESCRIPTION"));
        procedure->Body = crlfBody(q->text(QStringLiteral("RDB$PROCEDURE_SOURCE")));
        // A second copy of the body as the database has it, beside Body.
        procedure->InitialBody = procedure->Body;
        TPrcData *kept = m_objs.add(std::move(procedure));
        fullLog(QStringLiteral("---") + kept->Name);
    }
    // Also decides further down whether the statement for function arguments is made.
    const bool psqlFunctions = m_ods >= 12;
    if (psqlFunctions) {
        log(QStringLiteral("Extract PSQL functions..."));
        // Takes the functions that extractFunctions() passes over by their legacy flag.
        auto functions = query(QStringLiteral("select * from rdb$functions where (rdb$system_flag <> 1 or rdb$system_flag "
                                              "is null) and rdb$legacy_flag = 0 and rdb$package_name is null "
                                              "order by rdb$function_name"));
        functions->execute();
        while (functions->next()) {
            auto function = std::make_unique<TPrcData>();
            function->IsFunction = true;
            function->Name = name(*functions, "RDB$FUNCTION_NAME");
            function->Description = functions->text(QStringLiteral("RDB$DESCRIPTION"));
            function->Body = crlfBody(functions->text(QStringLiteral("RDB$FUNCTION_SOURCE")));
            function->InitialBody = function->Body;
            function->Deterministic = functions->integer(QStringLiteral("RDB$DETERMINISTIC_FLAG")) == 1;
            TPrcData *kept = m_objs.add(std::move(function));
            fullLog(QStringLiteral("---") + kept->Name);
        }
    }

    log(QStringLiteral("Extract procedure params..."));
    // A parameter is read whole: its domain (or "TYPE OF"), default, NOT NULL and
    // collation, so that a procedure written back keeps what its callers rely on.
    const bool wholeParams = m_ods >= 11;
    // "P.*" brings whatever parameter columns this server version has, and the later reads test
    // for them. The field table's columns get "F_" aliases so that they do not hide parameter
    // columns of the same name.
    QString paramSql = QStringLiteral("select P.*,\n"
                                      "F.RDB$FIELD_NAME F_FLD_NAME,\n"
                                      "F.RDB$FIELD_TYPE F_FLD_TYPE,\n"
                                      "F.RDB$FIELD_LENGTH F_FLD_LENGTH,\n"
                                      "F.RDB$FIELD_SUB_TYPE F_FLD_SUB_TYPE,\n"
                                      "F.RDB$SEGMENT_LENGTH F_SEGMENT_LENGTH,\n");
    if (modern())
        paramSql += QStringLiteral("F.RDB$FIELD_PRECISION F_FLD_PRECISION,\nF.RDB$CHARACTER_LENGTH F_CHAR_LENGTH,\n");
    // Before ODS 11 parameters are read without a collation of their own, so that of the field
    // source is used. From ODS 11 on the parameter's own comes first.
    const QString collationId = wholeParams ? QStringLiteral("coalesce(P.Rdb$Collation_ID, F.Rdb$Collation_ID)")
                                            : QStringLiteral("F.Rdb$Collation_ID");
    // arg(collationId) belongs to this literal alone and fills both "%1" places. "%2" and "%3"
    // stay open until the table and its name column are given below, so one text serves procedures
    // and functions.
    paramSql += QStringLiteral("F.RDB$FIELD_SCALE F_FLD_SCALE,\n"
                               "F.RDB$Character_Set_ID F_CHARACTER_SET_ID,\n"
                               "%1 F_COLLATION_ID,\n"
                               "(Select C1.Rdb$Collation_Name from Rdb$Collations C1\n"
                               "where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID\n"
                               "and C1.Rdb$Collation_ID=%1) F_Collation_Name,\n"
                               "(Select C2.Rdb$Character_Set_Name from Rdb$Character_Sets C2\n"
                               "where C2.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) F_Character_Set_Name\n"
                               "from %2 P, rdb$fields F\n"
                               "where P.%3=:NAME and F.rdb$field_name=P.rdb$field_source\n")
                    .arg(collationId);
    if (withPackages())
        paramSql += QStringLiteral("and P.rdb$package_name is null\n");
    // Inputs come before outputs, each in the order of their numbers, which is the order in which
    // they are added.
    auto paramsOfProcedures =
        query(paramSql.arg(QStringLiteral("rdb$procedure_parameters"), QStringLiteral("rdb$procedure_name"))
              + QStringLiteral("Order by P.rdb$parameter_type, P.rdb$parameter_number"));
    // A function's arguments under the names of procedure parameters; its result
    // (position 0) comes as the one output.
    std::unique_ptr<Statement> arguments;
    // Works on a copy of the text, so the procedure query is unaffected. The replaced head has to
    // match the start of paramSql letter for letter, or the aliases that the reading loop needs
    // would be missing. Position 0 gives parameter type 1, an output, and other positions give 0,
    // an input.
    if (psqlFunctions)
        arguments = query(QString(paramSql)
                              .replace(QStringLiteral("select P.*,"),
                                       QStringLiteral("select P.*, P.RDB$ARGUMENT_NAME RDB$PARAMETER_NAME,\n"
                                                      "P.RDB$ARGUMENT_MECHANISM RDB$PARAMETER_MECHANISM,\n"
                                                      "iif(P.RDB$ARGUMENT_POSITION = 0, 1, 0) RDB$PARAMETER_TYPE,"))
                              .arg(QStringLiteral("rdb$function_arguments"), QStringLiteral("rdb$function_name"))
                          + QStringLiteral("Order by P.rdb$argument_position"));
    static const TypeColumns columns{"F_FLD_TYPE",     "F_FLD_LENGTH",     "F_CHAR_LENGTH",  "F_FLD_SCALE",
                                     "F_FLD_SUB_TYPE", "F_SEGMENT_LENGTH", "F_FLD_PRECISION"};
    for (TPrcData *procedure : m_objs.Procedures()) {
        // Entries with IsFunction are added only under psqlFunctions, the same condition that
        // creates `arguments`, so the pointer is set when it is used.
        Statement &params = procedure->IsFunction ? *arguments : *paramsOfProcedures;
        // Gives an empty text both when the server version lacks the column and when the value is
        // null.
        auto optionalText = [this, &params](const char *column) {
            return hasColumn(params, column) && !params.isNull(QLatin1String(column)) ? name(params, column)
                                                                                      : QString();
        };
        params.bind(QStringLiteral("NAME"), procedure->Name);
        params.execute();
        while (params.next()) {
            auto param = std::make_unique<TFldData>();
            param->Name = name(params, "RDB$PARAMETER_NAME");
            if (!params.isNull(QStringLiteral("RDB$DESCRIPTION")))
                param->Description = params.text(QStringLiteral("RDB$DESCRIPTION"));
            readType(params, *param, columns);
            param->SetCharSet(int(params.integer(QStringLiteral("F_CHARACTER_SET_ID"))),
                              name(params, "F_CHARACTER_SET_NAME"), name(params, "F_COLLATION_NAME"),
                              int(params.integer(QStringLiteral("F_COLLATION_ID"))));
            const QString source = name(params, "F_FLD_NAME");
            // As with table columns, a source beginning with RDB$ means a type written out at the
            // parameter, and another name is a user's domain.
            if (!source.startsWith(QLatin1String("RDB$"))) {
                param->DomainName = source;
                param->DomainIndex = m_objs.Domains().indexOf(source);
                param->FieldType = FtDomain;
                // A domain's own collation comes with the domain.
                if (!hasColumn(params, "RDB$COLLATION_ID") || params.isNull(QStringLiteral("RDB$COLLATION_ID")))
                    param->Collation.clear();
            }
            // Tells a "TYPE OF" the domain from the domain as a whole.
            param->TypeOf = hasColumn(params, "RDB$PARAMETER_MECHANISM")
                            && params.integer(QStringLiteral("RDB$PARAMETER_MECHANISM")) == 1;
            // Set when the type is taken from a column of a table. The column name is read only
            // together with the table name.
            param->TypeOfTable = optionalText("RDB$RELATION_NAME");
            if (!param->TypeOfTable.isEmpty())
                param->TypeOfField = optionalText("RDB$FIELD_NAME");
            param->DefaultSource = StripDefault(optionalText("RDB$DEFAULT_SOURCE"));
            // Where the server keeps no NOT NULL flag for parameters, they count as nullable.
            param->Nullable = !hasColumn(params, "RDB$NULL_FLAG") || params.integer(QStringLiteral("RDB$NULL_FLAG")) == 0;
            // Type 0 is an input. An output of a function is its one result and goes to Result;
            // those of a procedure are collected. Each branch moves `param` away, so it must not
            // be used below.
            if (params.integer(QStringLiteral("RDB$PARAMETER_TYPE")) == 0)
                procedure->addInput(std::move(param));
            else if (procedure->IsFunction)
                procedure->Result = std::move(param);
            else
                procedure->addOutput(std::move(param));
        }
        fullLog(QStringLiteral("---") + procedure->Name);
    }
}

// Triggers named in RDB$CHECK_CONSTRAINTS are left out: the server made them to enforce check and
// foreign key constraints, which are read as constraints.
void Extractor::extractTriggers()
{
    log(QStringLiteral("Extract triggers..."));
    auto q = query(QStringLiteral("select * from rdb$triggers T where (T.rdb$system_flag <> 1 or T.rdb$system_flag is "
                                  "Null) and NOT EXISTS (SELECT * FROM RDB$CHECK_CONSTRAINTS CHK WHERE "
                                  "T.RDB$TRIGGER_NAME = CHK.RDB$TRIGGER_NAME) order by T.rdb$trigger_name "));
    q->execute();
    while (q->next()) {
        const QString triggerName = name(*q, "RDB$TRIGGER_NAME");
        // Kept in 64 bits, unlike the other codes read here, and handed on without narrowing.
        const qint64 type = q->integer(QStringLiteral("RDB$TRIGGER_TYPE"));
        // A trigger without a table is kept only when eventText() has a text for its type; for the
        // rest a log line is all that remains.
        if (q->isNull(QStringLiteral("RDB$RELATION_NAME")) && TTrgData::eventText(type).isEmpty()) {
            log(QStringLiteral("Not compared: database trigger ") + triggerName);
            continue;
        }
        auto trigger = std::make_unique<TTrgData>();
        trigger->Name = triggerName;
        trigger->Description = q->text(QStringLiteral("RDB$DESCRIPTION"));
        trigger->RelationName = name(*q, "RDB$RELATION_NAME");
        trigger->Sequence = int(q->integer(QStringLiteral("RDB$TRIGGER_SEQUENCE")));
        trigger->Body = crlfBody(q->text(QStringLiteral("RDB$TRIGGER_SOURCE")));
        trigger->InitialBody = trigger->Body;
        // The table stores the opposite, an inactive flag, so 0 means active.
        trigger->TriggerActive = q->integer(QStringLiteral("RDB$TRIGGER_INACTIVE")) == 0;
        trigger->TriggerType = type;
        TTrgData *kept = m_objs.add(std::move(trigger));
        fullLog(QStringLiteral("---") + kept->Name);
    }
}

// Gives the column names of an index in key order. The order is part of the answer, since
// linkForeignKeys() compares such lists position by position. All rows are read before the return,
// so the shared statement is free for the next index.
QStringList Extractor::indexSegments(const QString &indexName)
{
    Statement &q = cached(m_segments, QStringLiteral("select * from rdb$index_segments\n"
                                                     "where rdb$index_name=:NAME\n"
                                                     "order by rdb$field_position"));
    q.bind(QStringLiteral("NAME"), indexName);
    q.execute();
    QStringList fields;
    while (q.next())
        fields << name(q, "RDB$FIELD_NAME");
    return fields;
}

// The bounds of an array field source as a declaration writes them, "[1:5, 0:3]";
// empty for a field that is no array.
QString Extractor::dimensions(const Statement &q, const char *countColumn, const QString &fieldSource)
{
    // The count comes from the caller's row, under the name the caller's query gave it, and saves
    // a query for each field that is no array.
    if (q.integer(QLatin1String(countColumn)) <= 0)
        return QString();
    Statement &d = cached(m_dimensions, QStringLiteral("select RDB$LOWER_BOUND, RDB$UPPER_BOUND from RDB$FIELD_DIMENSIONS\n"
                                                       "where RDB$FIELD_NAME = :NAME\n"
                                                       "order by RDB$DIMENSION"));
    // `fieldSource` is the name in RDB$FIELDS, not the name of a table's column.
    d.bind(QStringLiteral("NAME"), fieldSource);
    d.execute();
    QStringList bounds;
    while (d.next())
        bounds << QString::number(d.integer(QStringLiteral("RDB$LOWER_BOUND"))) + QLatin1Char(':')
                      + QString::number(d.integer(QStringLiteral("RDB$UPPER_BOUND")));
    return QLatin1Char('[') + bounds.join(QLatin1String(", ")) + QLatin1Char(']');
}

// Reads the indexes made by themselves. One that serves a constraint is left out here, as the
// constraint steps read it, and so are names beginning with RDB$.
void Extractor::extractIndexes()
{
    log(QStringLiteral("Extract indices..."));
    auto q = query(QStringLiteral("Select * from RDB$Indices I where Not Exists (select RC.Rdb$Constraint_Name from "
                                  "Rdb$Relation_Constraints RC where RC.Rdb$Index_Name=I.Rdb$Index_Name) and "
                                  "I.rdb$index_name not like 'RDB$%' Order By I.rdb$index_name "));
    q->execute();
    while (q->next()) {
        auto index = std::make_unique<TIdxData>();
        index->Name = name(*q, "RDB$INDEX_NAME");
        index->Unique = q->integer(QStringLiteral("RDB$UNIQUE_FLAG")) != 0;
        index->TableName = name(*q, "RDB$RELATION_NAME");
        index->Description = q->text(QStringLiteral("RDB$DESCRIPTION"));
        index->IndexActive = q->integer(QStringLiteral("RDB$INDEX_INACTIVE")) == 0;
        // Type 1 is a descending index; other values count as ascending.
        index->Descending = q->integer(QStringLiteral("RDB$INDEX_TYPE")) == 1;
        index->ExpressionSource = crlfBody(q->text(QStringLiteral("RDB$EXPRESSION_SOURCE")));
        // An index on an expression has no column segments. Its Segments stay empty and
        // ExpressionSource describes it.
        if (q->integer(QStringLiteral("RDB$SEGMENT_COUNT")) > 0)
            index->Segments = indexSegments(index->Name);
        TIdxData *kept = m_objs.add(std::move(index));
        fullLog(QStringLiteral("---") + kept->Name);
    }
}

void Extractor::extractExceptions()
{
    log(QStringLiteral("Extract exceptions..."));
    // A message is kept in the bytes of the connection that wrote it, the
    // database's own character set: it is read through the same set.
    auto q = query(QStringLiteral("select * from rdb$exceptions\n"
                                  "where (rdb$system_flag = 0 or rdb$system_flag is null)\n"
                                  "order by rdb$exception_name"));
    q->execute();
    while (q->next()) {
        auto exception = std::make_unique<TExcData>();
        exception->Name = name(*q, "RDB$EXCEPTION_NAME");
        // Taken untrimmed, unlike the name: blanks at either end belong to the message.
        exception->Message = q->text(QStringLiteral("RDB$MESSAGE"));
        exception->Description = q->text(QStringLiteral("RDB$DESCRIPTION"));
        TExcData *kept = m_objs.add(std::move(exception));
        fullLog(QStringLiteral("---") + kept->Name);
    }
}

// The columns come from the index behind the constraint, so IndexName is read before
// indexSegments() is called with it.
void Extractor::extractUniques()
{
    log(QStringLiteral("Extract unique constraints..."));
    auto q = query(QStringLiteral("Select Rdb$Constraint_Name, Rdb$Relation_Name, Rdb$Index_Name from "
                                  "Rdb$Relation_Constraints RC where Rdb$Constraint_Type='UNIQUE' ")
                   + userRelation("RC") + QStringLiteral("order by Rdb$Constraint_Name"));
    q->execute();
    while (q->next()) {
        auto unique = std::make_unique<TCtrData>();
        unique->ConstraintType = CtrUnique;
        unique->Name = name(*q, "RDB$CONSTRAINT_NAME");
        // ConstraintName is filled only for a name the user gave; one the server made up stays in
        // Name alone.
        if (!unique->Name.startsWith(QLatin1String("INTEG_")))
            unique->ConstraintName = unique->Name;
        unique->TableName = name(*q, "RDB$RELATION_NAME");
        unique->IndexName = name(*q, "RDB$INDEX_NAME");
        unique->UsingIndex = usingIndex(unique->IndexName, unique->Name);
        unique->Columns = indexSegments(unique->IndexName);
        TCtrData *kept = m_objs.add(std::move(unique));
        fullLog(kept->GetCreateText());
    }
}

// The columns are those of the index that enforces the key.
void Extractor::extractPrimaryKeys()
{
    log(QStringLiteral("Extract primary keys..."));
    auto q = query(QStringLiteral("Select * from Rdb$Relation_Constraints RC\n"
                                  "where Rdb$Constraint_Type='PRIMARY KEY'\n")
                   + userRelation("RC") + QStringLiteral("Order by rdb$relation_name"));
    q->execute();
    while (q->next()) {
        auto key = std::make_unique<TCtrData>();
        key->ConstraintType = CtrPrimaryKey;
        key->Columns = indexSegments(name(*q, "RDB$INDEX_NAME"));
        key->Name = name(*q, "RDB$CONSTRAINT_NAME");
        // Compares with key->Name, so the name has to be set before this line.
        key->UsingIndex = usingIndex(name(*q, "RDB$INDEX_NAME"), key->Name);
        // A name made by the server goes to IndexName and one given by the user to ConstraintName;
        // one of the two is filled. Foreign keys and checks follow the same rule.
        if (startsWithInteg(key->Name))
            key->IndexName = key->Name;
        else
            key->ConstraintName = key->Name;
        key->TableName = name(*q, "RDB$RELATION_NAME");
        TCtrData *kept = m_objs.add(std::move(key));
        fullLog(QStringLiteral("---") + kept->GetCreateText());
    }
}

// Rules that are not listed, such as RESTRICT, which the server stores when none was written, give
// RuleNone.
int ruleCode(const QString &rule)
{
    if (rule == QLatin1String("CASCADE"))
        return RuleCascade;
    if (rule == QLatin1String("SET DEFAULT"))
        return RuleSetDefault;
    if (rule == QLatin1String("SET NULL"))
        return RuleSetNull;
    if (rule == QLatin1String("NO ACTION"))
        return RuleNoAction;
    return RuleNone;
}

// Reads each foreign key with its own columns, the referenced table and columns, and the two
// rules. The keys they point at are joined later, in linkForeignKeys().
void Extractor::extractForeignKeys()
{
    log(QStringLiteral("Extract foreign keys..."));
    // The referenced table is found through the indexes: I1 is the key's own index, its
    // foreign_key column names the index I2 of the referenced key, and I2 belongs to the
    // referenced table.
    auto q = query(QStringLiteral(
        "Select C.rdb$constraint_name, C.rdb$constraint_type, C.rdb$relation_name, C.rdb$index_name INDEX_NAME, "
        "R.rdb$UPDATE_RULE, R.rdb$DELETE_RULE, I2.rdb$relation_name RELATION_NAME from Rdb$Relation_Constraints C, "
        "rdb$ref_constraints R, rdb$indices I1, rdb$indices I2 where C.Rdb$Constraint_Type='FOREIGN KEY' and "
        "I1.Rdb$index_name = C.Rdb$index_name and I2.Rdb$index_name=I1.Rdb$foreign_key and "
        "R.rdb$constraint_name=C.rdb$constraint_name ") + userRelation("C")
                   + QStringLiteral("Order by C.rdb$relation_name, C.rdb$constraint_name "));
    // Takes the same way over I1 and I2 to the segments of the referenced index. They are sorted
    // by position, so the nth entry of RefColumns belongs to the nth of Columns.
    auto refFields = query(QStringLiteral("Select S.Rdb$field_name\n"
                                          "from rdb$indices I1, Rdb$indices I2, Rdb$index_segments S\n"
                                          "where I1.rdb$Index_name = :INDEX_NAME\n"
                                          "and I2.rdb$Index_name=I1.rdb$foreign_key\n"
                                          "and S.rdb$Index_name=I2.rdb$Index_name\n"
                                          "order by S.rdb$field_position"));
    q->execute();
    while (q->next()) {
        auto key = std::make_unique<TCtrData>();
        key->ConstraintType = CtrForeignKey;
        const QString indexName = name(*q, "INDEX_NAME");
        key->Columns = indexSegments(indexName);
        // Two names that differ only by the prefix: RDB$RELATION_NAME is the table that holds the
        // key, and the alias RELATION_NAME is the one it refers to.
        key->TableName = name(*q, "RDB$RELATION_NAME");
        key->RefTable = name(*q, "RELATION_NAME");
        key->Name = name(*q, "RDB$CONSTRAINT_NAME");
        key->UsingIndex = usingIndex(indexName, key->Name);
        if (startsWithInteg(key->Name))
            key->IndexName = key->Name;
        else
            key->ConstraintName = key->Name;
        refFields->bind(QStringLiteral("INDEX_NAME"), indexName);
        refFields->execute();
        while (refFields->next())
            key->RefColumns << name(*refFields, "RDB$FIELD_NAME");
        key->OnUpdate = ruleCode(name(*q, "RDB$UPDATE_RULE"));
        key->OnDelete = ruleCode(name(*q, "RDB$DELETE_RULE"));
        TCtrData *kept = m_objs.add(std::move(key));
        fullLog(QStringLiteral("---") + kept->GetCreateText());
    }
}

// A check constraint is enforced by one trigger for inserts and one for updates, both with the
// same source. Taking trigger type 1 alone, the one before insert, gives each constraint once.
void Extractor::extractChecks()
{
    log(QStringLiteral("Extract check constraints..."));
    auto q = query(QStringLiteral("select C.Rdb$Constraint_Name, C.Rdb$Trigger_Name, T.Rdb$Trigger_Source, "
                                  "T.Rdb$Relation_Name from Rdb$Check_Constraints C, Rdb$Triggers T where "
                                  "T.Rdb$Trigger_Name=C.Rdb$Trigger_Name and T.Rdb$Trigger_Type=1 ")
                   + userRelation("T") + QStringLiteral("Order by C.Rdb$Constraint_Name "));
    q->execute();
    while (q->next()) {
        auto check = std::make_unique<TCtrData>();
        check->ConstraintType = CtrCheck;
        check->TableName = name(*q, "RDB$RELATION_NAME");
        // The text after the keyword may still begin with a blank, as it is not trimmed again
        // here.
        check->CheckSource = afterCheck(crlfBody(q->text(QStringLiteral("RDB$TRIGGER_SOURCE"))));
        check->Name = name(*q, "RDB$CONSTRAINT_NAME");
        if (startsWithInteg(check->Name))
            check->IndexName = check->Name;
        else
            check->ConstraintName = check->Name;
        TCtrData *kept = m_objs.add(std::move(check));
        fullLog(kept->GetCreateText());
    }
}

void Extractor::extractRoles()
{
    // No roles are read from databases with ODS 8 or below.
    if (m_objs.OdsMajor <= 8)
        return;
    log(QStringLiteral("Extract roles..."));
    auto q = query(QStringLiteral("Select * from RDB$Roles R\nOrder By R.Rdb$Role_Name"));
    q->execute();
    while (q->next()) {
        // The server's own roles (RDB$ADMIN) are not user objects.
        if (hasColumn(*q, "RDB$SYSTEM_FLAG") && q->integer(QStringLiteral("RDB$SYSTEM_FLAG")) != 0)
            continue;
        auto role = std::make_unique<TRolData>();
        role->Name = name(*q, "RDB$ROLE_NAME");
        role->Owner = name(*q, "RDB$OWNER_NAME");
        role->Description = q->text(QStringLiteral("RDB$DESCRIPTION"));
        TRolData *kept = m_objs.add(std::move(role));
        fullLog(QStringLiteral("--- ") + kept->Name);
    }
}

// Letters that are not listed give 0 and so add nothing to a set of privileges.
int privilegeBit(const QString &letter)
{
    if (letter == QLatin1String("D"))
        return PrivDelete;
    if (letter == QLatin1String("I"))
        return PrivInsert;
    if (letter == QLatin1String("R"))
        return PrivReferences;
    if (letter == QLatin1String("S"))
        return PrivSelect;
    if (letter == QLatin1String("U"))
        return PrivUpdate;
    return 0;
}

// Tries the name as a table or view first, and gathers its rows into one grant for each grantee,
// column and grant option. Only when that yields nothing is the name tried for execute rights on a
// procedure and for role membership.
void Extractor::extractObjectGrants(const QString &object)
{
    // Rights of the owner are left out, and membership rows too. The sort order is needed by the
    // grouping below, which compares a row only with the one before it. METAOBJECT stands twice in
    // the text and is bound once by its name.
    Statement &q = cached(m_objectGrants, QStringLiteral(
        "SELECT PRV.RDB$USER, PRV.RDB$GRANT_OPTION, PRV.RDB$FIELD_NAME,        PRV.RDB$USER_TYPE, PRV.RDB$PRIVILEGE, "
        "PRV.RDB$OBJECT_TYPE FROM RDB$USER_PRIVILEGES PRV, RDB$RELATIONS REL WHERE   PRV.RDB$RELATION_NAME = "
        ":METAOBJECT AND   REL.RDB$RELATION_NAME = :METAOBJECT AND   PRV.RDB$PRIVILEGE <> 'M' AND   "
        "REL.RDB$OWNER_NAME <> PRV.RDB$USER ORDER BY  PRV.RDB$USER, PRV.RDB$FIELD_NAME, PRV.RDB$GRANT_OPTION"));
    q.bind(QStringLiteral("METAOBJECT"), object);
    q.execute();

    QString prevUser;
    int prevUserType = GranteeUser;
    bool prevColumnPresent = true;
    QString prevColumn;
    // Stands for "no row read yet"; the test after the loop relies on it.
    int prevGrantOption = -1;
    int prevObjectType = 0;
    int privileges = 0;
    int records = 0;
    auto closeGroup = [&]() {
        auto grant = std::make_unique<TGntData>();
        grant->Grantee = prevUser;
        grant->GranteeType = prevUserType;
        grant->GrantObject = object;
        grant->Privileges = privileges;
        grant->GrantOption = prevGrantOption;
        grant->ObjectType = prevObjectType;
        if (prevColumnPresent && !prevColumn.isEmpty())
            grant->ColumnList = QLatin1Char('(') + QuoteName(prevColumn) + QLatin1Char(')');
        TGntData *kept = m_objs.add(std::move(grant));
        fullLog(kept->GetCreateText());
        privileges = 0;
        ++records;
    };
    while (q.next()) {
        const QString user = name(q, "RDB$USER");
        const bool columnPresent = !q.isNull(QStringLiteral("RDB$FIELD_NAME"));
        const QString column = name(q, "RDB$FIELD_NAME");
        const int grantOption = int(q.integer(QStringLiteral("RDB$GRANT_OPTION")));
        // Nothing is open before the first row, so nothing is closed there. A
        // privilege on the whole table never joins one held on a column.
        const bool close = !prevUser.isEmpty()
                           && (prevUser != user || columnPresent != prevColumnPresent
                               || (prevColumnPresent && prevColumn != column)
                               || (prevGrantOption != -1 && prevGrantOption != grantOption));
        if (close)
            closeGroup();
        // Added after a possible close, so the letter counts for the group of its own row.
        privileges |= privilegeBit(name(q, "RDB$PRIVILEGE"));
        prevUser = user;
        prevUserType = int(q.integer(QStringLiteral("RDB$USER_TYPE")));
        prevColumnPresent = columnPresent;
        prevColumn = column;
        prevGrantOption = grantOption;
        prevObjectType = int(q.integer(QStringLiteral("RDB$OBJECT_TYPE")));
    }
    // The loop closes a group only when another begins, so the last one is still open here.
    if (prevGrantOption != -1)
        closeGroup();
    // Once a grant was written the name is settled, and the two queries below are not needed.
    if (records > 0)
        return;

    // Writes one grant for each row, without grouping: each of these queries deals with a single
    // privilege, which the caller gives as `privilegeSet`.
    auto simpleRecords = [&](Statement &s, int privilegeSet) {
        s.bind(QStringLiteral("METAOBJECT"), object);
        s.execute();
        while (s.next()) {
            auto grant = std::make_unique<TGntData>();
            grant->Grantee = name(s, "RDB$USER");
            grant->GranteeType = int(s.integer(QStringLiteral("RDB$USER_TYPE")));
            grant->GrantObject = name(s, "RDB$RELATION_NAME");
            grant->Privileges = privilegeSet;
            grant->GrantOption = int(s.integer(QStringLiteral("RDB$GRANT_OPTION")));
            grant->ObjectType = int(s.integer(QStringLiteral("RDB$OBJECT_TYPE")));
            TGntData *kept = m_objs.add(std::move(grant));
            fullLog(kept->GetCreateText());
        }
    };
    // PRC joins the procedure to compare its owner, whose own right is left out as it is for
    // tables.
    Statement &execute = cached(m_executeGrants, QStringLiteral(
        "SELECT PRV.RDB$USER, PRV.RDB$GRANT_OPTION, PRV.RDB$FIELD_NAME,        PRV.RDB$USER_TYPE, PRV.RDB$PRIVILEGE, "
        "PRV.RDB$RELATION_NAME, PRV.RDB$OBJECT_TYPE FROM RDB$USER_PRIVILEGES PRV, RDB$PROCEDURES PRC where   "
        "PRV.RDB$OBJECT_TYPE = 5 AND   PRV.RDB$RELATION_NAME = :METAOBJECT AND   PRC.RDB$PROCEDURE_NAME = :METAOBJECT "
        "AND   PRV.RDB$PRIVILEGE = 'X' AND   PRC.RDB$OWNER_NAME <> PRV.RDB$USER ORDER BY PRV.RDB$USER, "
        "PRV.RDB$FIELD_NAME, PRV.RDB$GRANT_OPTION"));
    simpleRecords(execute, PrivExecute);
    Statement &members = cached(m_memberGrants, QStringLiteral("SELECT * FROM RDB$USER_PRIVILEGES WHERE   RDB$OBJECT_TYPE = 13 AND   "
                                        "RDB$USER_TYPE = 8  AND   RDB$RELATION_NAME = :METAOBJECT AND   "
                                        "RDB$PRIVILEGE = 'M' ORDER BY RDB$USER"));
    // Membership is no privilege on an object, so the set is 0, the same as extractGrants() writes
    // for it.
    simpleRecords(members, 0);
}

// Goes through relations, role members and procedures in turn. Names are collected into a list
// first, so the listing cursor has ended before extractObjectGrants() runs its own queries.
void Extractor::extractGrants()
{
    log(QStringLiteral("Extract grants..."));
    QStringList tables;
    {
        // The condition on the security class narrows the list, and relations it leaves out are
        // not asked for grants. Views are included, since they are stored as relations too.
        auto q = query(QStringLiteral("SELECT Rdb$Relation_Name FROM RDB$RELATIONS WHERE   (RDB$SYSTEM_FLAG <> 1 OR "
                                      "RDB$SYSTEM_FLAG IS NULL) AND   RDB$SECURITY_CLASS STARTING WITH 'SQL$' ORDER "
                                      "BY RDB$RELATION_NAME"));
        q->execute();
        while (q->next())
            tables << name(*q, "RDB$RELATION_NAME");
    }
    for (const QString &table : std::as_const(tables))
        extractObjectGrants(table);

    {
        auto q = query(QStringLiteral("SELECT RDB$USER, RDB$GRANT_OPTION, RDB$RELATION_NAME, RDB$USER_TYPE, "
                                      "RDB$OBJECT_TYPE FROM RDB$USER_PRIVILEGES WHERE   RDB$OBJECT_TYPE = :OBJECT_TYPE "
                                      "AND   RDB$USER_TYPE = :USER_TYPE AND   RDB$PRIVILEGE = 'M' ORDER BY  "
                                      "RDB$RELATION_NAME, RDB$USER"));
        // Limits the rows to users who are members of a role.
        q->bind(QStringLiteral("OBJECT_TYPE"), int(GranteeRole));
        q->bind(QStringLiteral("USER_TYPE"), int(GranteeUser));
        q->execute();
        while (q->next()) {
            auto grant = std::make_unique<TGntData>();
            grant->Grantee = name(*q, "RDB$USER");
            grant->GranteeType = int(q->integer(QStringLiteral("RDB$USER_TYPE")));
            grant->GrantObject = name(*q, "RDB$RELATION_NAME");
            grant->Privileges = 0;
            grant->GrantOption = int(q->integer(QStringLiteral("RDB$GRANT_OPTION")));
            grant->ObjectType = int(q->integer(QStringLiteral("RDB$OBJECT_TYPE")));
            TGntData *kept = m_objs.add(std::move(grant));
            fullLog(kept->GetCreateText());
        }
    }

    QStringList procedures;
    {
        QString sql = QStringLiteral("select Rdb$Procedure_Name from RDB$PROCEDURES ");
        if (withPackages())
            sql += QStringLiteral("where Rdb$Package_Name is null ");
        sql += QStringLiteral("Order BY RDB$PROCEDURE_NAME");
        auto q = query(sql);
        q->execute();
        while (q->next())
            procedures << name(*q, "RDB$PROCEDURE_NAME");
    }
    // A procedure name normally finds no relation in the first query of extractObjectGrants() and
    // so reaches the one for execute rights.
    for (const QString &procedure : std::as_const(procedures))
        extractObjectGrants(procedure);
}

// Returns null for a type without a list and for a name that was not loaded, for example an object
// of the server itself.
TDbObj *Extractor::findByType(int type, const QString &objectName)
{
    switch (type) {
    case DepTable: return m_objs.Tables().find(objectName);
    case DepView: return m_objs.Views().find(objectName);
    case DepTrigger: return m_objs.Triggers().find(objectName);
    case DepProcedure: {
        // Procedures and PSQL functions share one list. The key tells them apart, so a procedure
        // and a function of the same name are both found.
        return m_objs.Procedures().find(TPrcData::listKey(objectName, false));
    }
    case DepExpressionIndex: return m_objs.Indexes().find(objectName);
    case DepException: return m_objs.Exceptions().find(objectName);
    case DepGenerator: return m_objs.Generators().find(objectName);
    case DepFunction: {
        // An external function, else a PSQL one (held with the procedures).
        if (TDbObj *udf = m_objs.Functions().find(objectName))
            return udf;
        return m_objs.Procedures().find(TPrcData::listKey(objectName, true));
    }
    default: return nullptr;
    }
}

// Must name the same types as findByType(). A type missing here is logged as unknown and skipped
// before the lookup is tried.
bool knownType(int type)
{
    switch (type) {
    case DepTable:
    case DepView:
    case DepTrigger:
    case DepProcedure:
    case DepExpressionIndex:
    case DepException:
    case DepGenerator:
    case DepFunction: return true;
    default: return false;
    }
}

// Leads from a trigger the server made for a foreign key to the key itself. Gives null when the
// trigger serves no foreign key or when the key was not loaded, as happens when the mask leaves
// foreign keys out.
TCtrData *Extractor::findFkOfTrigger(const QString &triggerName)
{
    Statement &q = cached(m_fkOfTrigger, QStringLiteral("select RC.Rdb$Constraint_Name\n"
                                  " from rdb$check_constraints c,\n"
                                  "rdb$relation_constraints RC\n"
                                  "where c.rdb$trigger_Name=:NAME\n"
                                  "and RC.rdb$constraint_name=C.rdb$constraint_name\n"
                                  "and RC.rdb$constraint_type='FOREIGN KEY' "));
    q.bind(QStringLiteral("NAME"), triggerName);
    q.execute();
    if (!q.next())
        return nullptr;
    const QString constraintName = name(q, "RDB$CONSTRAINT_NAME");
    // Only the first row is read, so the shared statement is closed by hand before its next use.
    q.close();
    for (TCtrData *key : m_objs.ForeignKeys())
        if (QString::compare(key->Name, constraintName, Qt::CaseInsensitive) == 0)
            return key;
    return nullptr;
}

// Kind decides the cast, so only tables and views, which have columns, are looked into. An empty
// field name means a dependency on the object as a whole and gives null.
TFldData *fieldOf(TDbObj *object, const QString &field)
{
    if (field.isEmpty() || !object)
        return nullptr;
    if (object->Kind == KindTable)
        return static_cast<TTblData *>(object)->Fields.find(field);
    if (object->Kind == KindView)
        return static_cast<TViwData *>(object)->ViewColumns.find(field);
    return nullptr;
}

// The link owns only its texts; Target points to an object owned elsewhere, which has to live as
// long as the link.
std::unique_ptr<TDependObj> dependLink(int kind, const QString &linkName, TDbObj *target, const QString &field)
{
    auto link = std::make_unique<TDependObj>();
    link->Kind = kind;
    link->Name = linkName;
    link->Target = target;
    link->FieldName = field;
    return link;
}

// Links the two objects and, when a column is named and found, notes the dependent at that column
// as well. A procedure P that reads T.A is thus linked with T and listed in A's UsedIn.
void Extractor::addDependency(TDbObj *dependent, int dependentType, TDbObj *dependedOn, int dependedOnType,
                              const QString &field)
{
    TDbObj::link(dependent, dependentType, dependedOn, dependedOnType, field);
    if (TFldData *f = fieldOf(dependedOn, field))
        f->UsedIn.push_back(dependLink(dependentType, dependent->Name, dependent, field));
}

// For a computed column the server records the field source as the dependent, not the column. The
// source is first turned into the table or view columns built on it, and the links are made there.
// If T.TOTAL is computed from T.PRICE, TOTAL's Uses gets PRICE, and PRICE's UsedIn gets "T >
// TOTAL".
void Extractor::addComputedFieldDependency(const QString &fieldSource, TDbObj *dependedOn, int dependedOnType,
                                           const QString &field)
{
    Statement &q = cached(m_computedField, QStringLiteral("select rdb$relation_name, rdb$field_name\n"
                                  "from rdb$relation_fields\n"
                                  "where rdb$field_source=:FIELD_SOURCE"));
    q.bind(QStringLiteral("FIELD_SOURCE"), fieldSource);
    q.execute();
    while (q.next()) {
        const QString relation = name(q, "RDB$RELATION_NAME");
        const QString computed = name(q, "RDB$FIELD_NAME");
        const QString entryName = relation + QStringLiteral(" > ") + computed;
        // A relation found neither among the tables nor among the views is passed over.
        if (TTblData *table = m_objs.Tables().find(relation)) {
            if (TFldData *f = table->Fields.find(computed))
                f->Uses.push_back(dependLink(dependedOnType, dependedOn->Name, dependedOn, field));
            TDbObj *holder = dependedOn;
            int kind = DepTable;
            // The reverse entry goes to the used column when a table's column is named and found,
            // and otherwise to the used object itself.
            if (TFldData *usedField = dependedOn->Kind == KindTable ? fieldOf(dependedOn, field) : nullptr) {
                holder = usedField;
                kind = DepField;
            }
            auto entry = dependLink(kind, entryName, table, field);
            // Marks that the table is reached through its computed column and not named by the
            // dependency itself.
            entry->Indirect = true;
            entry->ViaTable = table;
            holder->UsedIn.push_back(std::move(entry));
        } else if (TViwData *view = m_objs.Views().find(relation)) {
            if (TFldData *f = view->ViewColumns.find(computed))
                f->Uses.push_back(dependLink(dependedOnType, dependedOn->Name, dependedOn, field));
            // A view records the use twice, at the column and at the view; in the table branch
            // only the column does.
            view->Uses.push_back(dependLink(dependedOnType, dependedOn->Name, dependedOn, field));
            auto entry = dependLink(DepView, entryName, view, field);
            entry->Indirect = true;
            entry->ViaView = view;
            dependedOn->UsedIn.push_back(std::move(entry));
        }
    }
}

// Turns each row of rdb$dependencies into links between loaded objects. Both ends are found by
// type and name, so all lists must have been filled before.
void Extractor::extractDependencies()
{
    log(QStringLiteral("Extract Dependencies..."));
    // A view that something depends on can be recorded with the type of a table, 0. The subquery
    // finds a view name exactly when the relation is a view; otherwise the column is null.
    auto q = query(QStringLiteral("  select D.*,\n"
                                  "  (select Min(v.rdb$view_name) from rdb$relations r,\n"
                                  "  rdb$view_relations v\n"
                                  "  where d.rdb$depended_on_type = 0\n"
                                  "  and r.rdb$relation_name=d.rdb$depended_on_name\n"
                                  "  and v.rdb$view_name=r.rdb$relation_name) as rdb$View_name\n"
                                  "  from rdb$dependencies d"));
    q->execute();
    while (q->next()) {
        const QString dependentName = name(*q, "RDB$DEPENDENT_NAME");
        int dependentType = int(q->integer(QStringLiteral("RDB$DEPENDENT_TYPE")));
        const QString usedName = name(*q, "RDB$DEPENDED_ON_NAME");
        int usedType = int(q->integer(QStringLiteral("RDB$DEPENDED_ON_TYPE")));
        const QString field = name(*q, "RDB$FIELD_NAME");
        // Done before the lookup, or the name of a view would be searched among the tables.
        if (usedType == DepTable && !q->isNull(QStringLiteral("RDB$VIEW_NAME")))
            usedType = DepView;
        if (!knownType(dependentType) && dependentType != DepComputedField) {
            log(QStringLiteral("1 ObjUnknown ") + QString::number(dependentType));
            continue;
        }
        if (!knownType(usedType)) {
            log(QStringLiteral("2 ObjUnknown ") + QString::number(usedType));
            continue;
        }
        // An object that was not loaded cannot be linked, so the row is dropped without a log
        // line.
        TDbObj *used = findByType(usedType, usedName);
        if (!used)
            continue;
        if (dependentType == DepComputedField) {
            addComputedFieldDependency(dependentName, used, usedType, field);
            continue;
        }
        TDbObj *dependent = findByType(dependentType, dependentName);
        // Triggers that enforce a constraint were not loaded as triggers. One that belongs to a
        // foreign key stands for that key, so the key becomes the dependent, and the column
        // replaces the table as the used object when it is found.
        if (!dependent && dependentType == DepTrigger && usedType == DepTable) {
            if (TCtrData *key = findFkOfTrigger(dependentName)) {
                dependent = key;
                dependentType = DepForeignKey;
                if (TFldData *f = fieldOf(used, field)) {
                    used = f;
                    usedType = DepField;
                }
            }
        }
        // Still null for a dependent that was not loaded and is no foreign key's trigger.
        if (dependent)
            addDependency(dependent, dependentType, used, usedType, field);
    }
    // Commits the reading done so far while the caller's transaction stays open for further use.
    m_tr.commitRetaining();
    linkForeignKeys();
}

// Joins each foreign key to the primary and unique keys it refers to. The table must match in any
// letter case and the columns in number, spelling and order: a reference to (A, B) does not match
// a key on (B, A). Keys that a mask kept from loading give no link.
void Extractor::linkForeignKeys()
{
    for (TCtrData *foreign : m_objs.ForeignKeys()) {
        for (TObjList<TCtrData> *keys : {&m_objs.PrimaryKeys(), &m_objs.UniqueKeys()}) {
            for (TCtrData *key : *keys) {
                if (QString::compare(key->TableName, foreign->RefTable, Qt::CaseInsensitive) != 0
                    || key->Columns != foreign->RefColumns)
                    continue;
                TDbObj::link(foreign, DepForeignKey, key, DepKey);
            }
        }
    }
}

} // namespace

// "DEFAULT 0" and "= 0" both give "0". The keyword is matched in any letter case and must be
// followed by a blank or the end, so an expression that begins with DEFAULT_RATE is not cut. A
// text without either prefix keeps its content.
QString StripDefault(const QString &source)
{
    // "DEFAULT x" of columns and domains, "= x" or "DEFAULT x" of parameters.
    QString text = source.trimmed();
    if (text.startsWith(QLatin1String("DEFAULT"), Qt::CaseInsensitive)
        && (text.size() == 7 || text.at(7).isSpace()))
        text = text.mid(7);
    else if (text.startsWith(QLatin1Char('=')))
        text = text.mid(1);
    // With the line breaks an update statement gives a source.
    return crlfBody(text);
}

// Leaves `objs` as it was when the query gives no row. The statement is closed at the end, so the
// caller may use it again.
void ReadDbCharSet(Statement &statement, TObjs &objs)
{
    statement.prepare(QStringLiteral("select RDB$CHARACTER_SET_NAME, RDB$DESCRIPTION from Rdb$DataBase"));
    statement.execute();
    if (statement.next()) {
        objs.CharacterSet = statement.value(0).toString().trimmed();
        objs.Description = statement.text(QStringLiteral("RDB$DESCRIPTION"));
    }
    statement.close();
}

// The Extractor lives for this call only, and its prepared statements go with it. A database error
// passes through to the caller, with `objs` partly filled.
void ExtractMetadata(fb::Database &db, fb::Transaction &transaction, TObjs &objs, const ExtractOptions &options)
{
    Extractor(db, transaction, objs, options).run();
}

} // namespace skem::extract

namespace skem::extract {

// Finds out where a NOT NULL column of the master would meet data in the target. `db` and
// `transaction` must be the target's, since the queries name target tables. The answers are stored
// in the target's objects: HoldsNulls at a column, HasRows at a table. Both sets must be loaded
// before.
void ReadRowsForNotNull(fb::Database &db, fb::Transaction &transaction, TObjs &master, TObjs &target)
{
    // rdb$database holds a single row, so the query gives one row or none, and the server can stop
    // at the first match instead of counting.
    auto exists = [&](const QString &condition) {
        Statement q(db, transaction);
        q.prepare(QStringLiteral("select 1 from rdb$database where exists (") + condition + QLatin1Char(')'));
        q.execute();
        const bool found = q.next();
        q.close();
        return found;
    };
    for (TTblData *mt : master.Tables()) {
        // A table missing in the target has no rows to ask about, and temporary tables are passed
        // over.
        TTblData *tt = target.Tables().find(mt->Name);
        if (!tt || tt->TemporaryType != 0)
            continue;
        const QString from = QStringLiteral("select 1 from ") + QuoteName(tt->Name);
        for (TFldData *m : mt->Fields) {
            // Only a stored column that the master declares NOT NULL can clash with existing rows.
            if (m->isComputed() || m->Nullable)
                continue;
            const TDmnData *domain = m->isDomainBased() ? master.Domains().find(m->DomainName) : nullptr;
            // The column exists on both sides: the question is whether it holds nulls, and it is
            // asked only if the target still allows them.
            if (TFldData *t = tt->Fields.find(m->Name)) {
                if (t->Nullable && !t->isComputed())
                    t->HoldsNulls = exists(from + QStringLiteral(" where ") + QuoteName(t->Name) + QStringLiteral(" is null"));
            } else {
                // A new column takes its default from the column or from its domain; with either
                // one the existing rows are not asked about.
                const bool hasDefault = !m->DefaultSource.isEmpty() || (domain && !domain->Body->DefaultSource.isEmpty());
                // Once a table is known to hold rows, further new columns do not ask again.
                if (!hasDefault && !tt->HasRows)
                    tt->HasRows = exists(from);
            }
        }
    }
    transaction.commitRetaining();
}

} // namespace skem::extract
