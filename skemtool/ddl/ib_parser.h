#pragma once
// The Firebird DDL script reader: fills a metadata set from a master script, so
// that a script can take the master database's place in a comparison.
//
// The grammar is the subset of Firebird DDL that metadata scripts use, including
// every statement that TObjs::BuildScript writes: what a set writes, the reader
// reads back into an equal set (descriptions aside, which BuildScript leaves
// out). Texts are stored the way extraction from a database stores them (type
// codes of the server's storage, sources as the server keeps them), so that a
// script and the database made from it compare clean.
//
// A reading begins the set's load and finishes it only when it reported no
// error: a half-read master is not loaded, and no comparison can build an update
// script from it (a target must never drop what the reader did not read). The
// caller clears the set before a reading.

#include "ddl_tokenizer.h"

#include <QStringList>

#include <vector>

namespace skem::ddl {

// Keyword codes of the reader's table.
enum ReaderKeyword : int {
    KwNot = 20, KwNull = 21, KwDefault = 22, KwInteger = 23, KwFloat = 24, KwDouble = 25, KwSmallInt = 26,
    KwChar = 27, KwCString = 28, KwVarchar = 29, KwDate = 30, KwTime = 31, KwTimestamp = 32, KwDecimal = 33,
    KwNumeric = 34, KwBlob = 35, KwPrecision = 36, KwSubType = 37, KwSegment = 38, KwSet = 39, KwSize = 40,
    KwNames = 41, KwCollate = 42, KwUnique = 43, KwAdd = 44, KwDrop = 45, KwConstraint = 46, KwDeclare = 47,
    KwExternal = 48, KwFunction = 49, KwReturns = 50, KwEntryPoint = 51, KwModuleName = 52, KwIndex = 53,
    KwAsc = 54, KwDesc = 55, KwOn = 56, KwGenerator = 57, KwTo = 58, KwException = 59, KwCommit = 60,
    KwWork = 61, KwAutoDdl = 62, KwOff = 63, KwTerm = 64, KwProcedure = 66, KwTrigger = 67, KwReferences = 68,
    KwDomain = 69, KwAs = 70, KwBy = 71, KwValue = 72, KwFreeIt = 73, KwInsert = 74, KwUpdate = 75,
    KwDelete = 76, KwNo = 77, KwAction = 78, KwCascade = 79, KwView = 80, KwCheck = 81, KwGrant = 82,
    KwFor = 83, KwActive = 84, KwInactive = 85, KwBefore = 86, KwAfter = 87, KwPosition = 88, KwRole = 89,
    KwComputed = 90, KwSql = 96, KwDialect = 97, KwDescribe = 98, KwDatabase = 100, KwPageSize = 101,
    KwUser = 102, KwPassword = 103, KwCreate = 104, KwAlter = 105, KwPrimary = 106, KwForeign = 107,
    KwKey = 108, KwTable = 109, KwConnect = 110, KwField = 111, KwParameter = 112, KwDescriptor = 113,
    KwOr = 114, KwSelect = 115, KwAll = 116, KwPrivileges = 117, KwWith = 118, KwOption = 119, KwAdmin = 120,
    KwExecute = 121, KwPublic = 122, KwBigInt = 123, KwBoolean = 124, KwRecreate = 125, KwComment = 126,
    KwSequence = 127, KwCollation = 128,
};

class TIbParser : public TParser
{
public:
    TIbParser() = default;

    // Reads the script lines into `target`. A commented-out CREATE DATABASE
    // before the first statement (other than SET) is read with that statement
    // in force.
    void Load(const QStringList &lines, model::TObjs &target);
    void Load(const QString &text, model::TObjs &target) override;
    void Parse() override;
    bool SkipComment() override;
    int KeywordCode(const QString &upperWord) const override;
    QString TokenName(int code) const override;
    // The raw text from the next character up to the terminator (a terminator
    // inside a comment or a quoted string does not count), trimmed and with CR LF
    // line breaks, as extraction keeps bodies and sources; the terminator is
    // consumed and becomes the current token.
    QString ReadBody();
    static QString crlfBody(const QString &raw);  // trimmed, CR LF breaks
    static QString crlfLines(const QString &raw); // CR LF breaks only

    QString CurrentField;
    bool AutoDdl = true;
    // Notes for the comparison's difference list (duplicate keys met in the script).
    QStringList DiffNotes;

    static bool isTypeKeyword(int code);

private:
    enum class TypeContext { Domain, Function, Column, Parameter };

    // The set's dialect, else the one in use.
    int dialect() const;
    QString rawToTerminator(bool *found);
    QString readBodyRaw();
    // The next word of the text (blanks skipped) is `word`, in any letter case.
    bool peekWord(const char *word) const;
    // What stands at `from` (blanks and comments skipped) begins a statement.
    bool statementFollows(int from) const;
    void skipStatement();
    void endStatement();
    QString nameThenNext();
    QStringList nameList();

    void readStatement();
    void linkViewSources();
    bool notNullDomain(const model::TFldData &field) const;
    void setSystemDomainType(model::TFldData &field, const struct TSystemDomain &system) const;
    void readSet();
    void readDeclareFunction();
    void readDescribe();
    void readCreate();
    void readAlter();
    void readDatabase();
    void readCollation();
    void readDomain();
    // `global`: CREATE GLOBAL TEMPORARY TABLE.
    void readTable(bool global = false);
    void readAlterTable();
    // One ALTER [COLUMN] clause; false (statement skipped) after an error.
    bool readAlterColumn(model::TTblData *table);
    // `column` is set for a key written after a column definition.
    void readConstraint(const QString &tableName, const QString &constraintName, bool inCreate,
                        const QString &column = QString());
    void addConstraint(std::unique_ptr<model::TCtrData> constraint, bool inCreate);
    void readIndex();
    void readView();
    enum class Replace { Create, Alter, CreateOrAlter };
    // `function`: CREATE FUNCTION, held as a procedure with its result type.
    void readProcedure(Replace mode, bool function = false);
    void readComment();
    void readAlterDomain();
    void readTrigger();
    void readAlterTrigger();
    void readAlterIndex();
    void readGrant();

    bool readType(model::TFldData &field, TypeContext context);
    void readAttributes(model::TFldData &field, TypeContext context, model::TTblData *table);
    // Array bounds right after a type, "[5]" or "[0:4, 1:2]".
    void readDimensions(model::TFldData &field);
    QString readDefault();
    void readColumn(model::TFldData &field, TypeContext context, model::TTblData *table);
    void finishField(model::TFldData &field, TypeContext context);
    void readParams(model::TObjList<model::TFldData> &list, model::TPrcData &procedure, bool output);
    bool readTriggerEvents(model::TTrgData &trigger);

    // Relations named by TYPE OF COLUMN before the script defined them.
    struct PendingRelation
    {
        QString name;
        int line = 0;
        int column = 0;
    };
    std::vector<PendingRelation> m_typeOfRelations;

    // RECREATE and CREATE OR ALTER put the new object in the place of an earlier
    // one of that name.
    template<class T>
    void replaceEarlier(model::TObjList<T> &list, T &fresh);
    void dropEarlierTable(const QString &name);

    model::TTblData *m_creating = nullptr; // the table of the CREATE TABLE being read
    enum class Replacing { None, Recreate, CreateOrAlter };
    Replacing m_replace = Replacing::None;
};

} // namespace skem::ddl
