#include "comparerun.h"
#include "extract_metadata.h"
#include "ib_parser.h"
#include "skem_test_db.h"
#include "updatescript.h"

#include <QtCore/QProcess>

#include <gtest/gtest.h>

using namespace skem::model;
using skem::ddl::TIbParser;

namespace {

// Every object kind of the model, in the forms extraction meets: domains of each
// type family, a function returning by value and one with FREE_IT, text and
// numeric columns, a computed column over two lines, keys of every kind with and
// without names and with rules, a column CHECK, descending and expression
// indexes, a view, procedures (parameters with domains, TYPE OF, defaults,
// NOT NULL and collations) and triggers whose bodies hold semicolons and
// quoted terminators, roles, table, column, procedure and membership grants.
const char *const kindsDdl = R"(
CREATE DOMAIN D_POSITIVE AS INTEGER DEFAULT 1 NOT NULL CHECK (VALUE > 0);
CREATE DOMAIN D_CODE AS VARCHAR(12) CHARACTER SET ISO8859_1 DEFAULT 'A''B' COLLATE PT_BR;
CREATE DOMAIN D_NAME AS VARCHAR(40) CHARACTER SET UTF8 COLLATE UNICODE_CI;
CREATE DOMAIN D_MONEY AS NUMERIC(15,2) DEFAULT -0.5;
CREATE DOMAIN D_SMALL AS DECIMAL(4,1);
CREATE DOMAIN D_NOTE AS BLOB SUB_TYPE TEXT SEGMENT SIZE 80;
CREATE DOMAIN D_BIN AS BLOB SUB_TYPE 0 SEGMENT SIZE 512;
CREATE DOMAIN D_FLAG AS BOOLEAN DEFAULT FALSE;
CREATE DOMAIN D_WHEN AS TIMESTAMP DEFAULT CURRENT_TIMESTAMP;
DECLARE EXTERNAL FUNCTION F_ADD INTEGER, INTEGER RETURNS INTEGER BY VALUE ENTRY_POINT 'add' MODULE_NAME 'skemudf';
DECLARE EXTERNAL FUNCTION F_UPPER CSTRING(80) RETURNS CSTRING(80) FREE_IT ENTRY_POINT 'upper' MODULE_NAME 'skemudf';
CREATE GENERATOR G_ORDERS;
CREATE EXCEPTION E_NO_STOCK 'No stock: ''%'' left; try later';
CREATE TABLE CUSTOMERS (ID D_POSITIVE, NAME D_NAME NOT NULL, CODE CHAR(5) CHARACTER SET ISO8859_1,
  BALANCE D_MONEY, RATE NUMERIC(9,3) DEFAULT 0, SHORT_RATE NUMERIC(4,2), BIG BIGINT, CREATED D_WHEN,
  BORN DATE, OPENS TIME, NOTE D_NOTE, PHOTO BLOB SUB_TYPE 0 SEGMENT SIZE 80, MEMO BLOB SUB_TYPE 1 CHARACTER SET WIN1252,
  ACTIVE BOOLEAN DEFAULT TRUE, F FLOAT, "MixedCase" VARCHAR(3) DEFAULT 'x', MONTHS NUMERIC(9,2) [12],
  GRID INTEGER [0:3, -1:1], LANGS VARCHAR(5) [3] CHARACTER SET ISO8859_1,
  CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID), CONSTRAINT UQ_CUSTOMERS_CODE UNIQUE (CODE));
CREATE TABLE ORDERS (ID INTEGER NOT NULL, CUSTOMER_ID INTEGER, QTY SMALLINT CHECK (QTY > 0),
  PRICE DOUBLE PRECISION, TOTAL COMPUTED BY (QTY *
    PRICE), NOTE VARCHAR(10) CHARACTER SET UTF8, STATE CHAR(1) DEFAULT 'N' NOT NULL,
  PRIMARY KEY (ID), UNIQUE (NOTE));
ALTER TABLE ORDERS ADD CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMERS (ID)
  ON UPDATE CASCADE ON DELETE SET NULL;
ALTER TABLE ORDERS ADD CHECK (STATE IN ('N', ')', 'X'));
ALTER TABLE ORDERS ADD CONSTRAINT CK_PRICE CHECK (PRICE >= 0);
CREATE INDEX IX_ORDERS_PRICE ON ORDERS (PRICE);
CREATE DESCENDING INDEX IX_ORDERS_DESC ON ORDERS (CUSTOMER_ID, QTY);
CREATE UNIQUE INDEX IX_CUSTOMERS_NAME ON CUSTOMERS (NAME);
CREATE INDEX IX_ORDERS_EXPR ON ORDERS COMPUTED BY (UPPER(NOTE));
CREATE VIEW V_BIG_ORDERS (ID, QTY) AS SELECT ID, QTY FROM ORDERS
  WHERE QTY > 10 AND NOTE <> ';';
SET TERM ^ ;
CREATE PROCEDURE P_ADD_ORDER (CUSTOMER INTEGER, QTY SMALLINT, NOTE VARCHAR(10) CHARACTER SET UTF8)
RETURNS (NEW_ID INTEGER, MSG VARCHAR(30)) AS
DECLARE VARIABLE X INTEGER;
BEGIN
  /* a comment; with ^ in it */
  NEW_ID = GEN_ID(G_ORDERS, 1);
  INSERT INTO ORDERS (ID, CUSTOMER_ID, QTY) VALUES (:NEW_ID, :CUSTOMER, :QTY);
  MSG = 'ok; ^ done';
  SUSPEND;
END^
CREATE PROCEDURE P_FIND (A_ID INTEGER NOT NULL, A_MIN D_POSITIVE = 1, A_NAME TYPE OF D_NAME = 'x',
  A_CODE TYPE OF COLUMN CUSTOMERS.CODE = NULL, A_NOTE VARCHAR(10) CHARACTER SET ISO8859_1 COLLATE PT_BR = 'n')
RETURNS (N INTEGER) AS
BEGIN
  SELECT COUNT(*) FROM ORDERS WHERE ID = :A_ID AND QTY >= :A_MIN INTO :N;
  SUSPEND;
END^
CREATE TRIGGER T_ORDERS_BI FOR ORDERS ACTIVE BEFORE INSERT POSITION 5 AS
BEGIN
  IF (NEW.QTY > 100) THEN EXCEPTION E_NO_STOCK;
END^
CREATE TRIGGER T_ORDERS_AU FOR ORDERS INACTIVE AFTER UPDATE OR DELETE AS BEGIN END^
CREATE TRIGGER T_CUSTOMERS_BIU FOR CUSTOMERS BEFORE INSERT OR UPDATE AS BEGIN NEW.NAME = UPPER(NEW.NAME); END^
CREATE TRIGGER T_CUSTOMERS_ALL FOR CUSTOMERS AFTER INSERT OR UPDATE OR DELETE POSITION 3 AS BEGIN END^
SET TERM ; ^
CREATE ROLE R_CLERK;
GRANT SELECT, INSERT ON ORDERS TO R_CLERK;
GRANT UPDATE (QTY) ON ORDERS TO USER1;
GRANT SELECT ON CUSTOMERS TO USER1 WITH GRANT OPTION;
GRANT EXECUTE ON PROCEDURE P_ADD_ORDER TO USER2;
GRANT R_CLERK TO USER2;
GRANT SELECT ON V_BIG_ORDERS TO PUBLIC;
GRANT REFERENCES (QTY) ON ORDERS TO USER3;
GRANT SELECT ON ORDERS TO PROCEDURE P_ADD_ORDER;
)";

template<class T>
void expectSameTexts(const char *kind, const TObjList<T> &expected, const TObjList<T> &actual)
{
    QStringList e, a;
    for (T *o : expected)
        e << o->GetCreateText();
    for (T *o : actual)
        a << o->GetCreateText();
    EXPECT_EQ(a, e) << kind;
}

void expectSameField(const QString &where, const TFldData &e, const TFldData &a)
{
    SCOPED_TRACE(where.toStdString());
    EXPECT_EQ(a.Name, e.Name);
    EXPECT_EQ(a.GetCreateText(), e.GetCreateText());
    if (!e.isComputed()) { // the type of a computed column is the server's, not the script's
        EXPECT_EQ(a.FieldType, e.FieldType);
        EXPECT_EQ(a.Length, e.Length);
        EXPECT_EQ(a.Precision, e.Precision);
        EXPECT_EQ(a.Scale, e.Scale);
        EXPECT_EQ(a.CharSet, e.CharSet);
        EXPECT_EQ(a.Collation, e.Collation);
        EXPECT_EQ(a.SubType, e.SubType);
    }
    EXPECT_EQ(a.Nullable, e.Nullable);
    EXPECT_EQ(a.DefaultSource, e.DefaultSource);
    if (e.FieldType == FtBlob) {
        EXPECT_EQ(a.SubTypeName, e.SubTypeName);
    }
    EXPECT_EQ(a.SegmentSize, e.SegmentSize);
    EXPECT_EQ(a.DomainName, e.DomainName);
    EXPECT_EQ(a.ComputedSource, e.ComputedSource);
    EXPECT_EQ(a.CheckSource, e.CheckSource);
    EXPECT_EQ(a.Position, e.Position);
    EXPECT_EQ(a.ByValue, e.ByValue);
    EXPECT_EQ(a.ByDescriptor, e.ByDescriptor);
    EXPECT_EQ(a.ParameterNumber, e.ParameterNumber);
    EXPECT_EQ(a.Dimensions, e.Dimensions);
}

void expectSameFields(const QString &where, const TObjList<TFldData> &e, const TObjList<TFldData> &a)
{
    ASSERT_EQ(a.count(), e.count()) << where.toStdString();
    for (int i = 0; i < e.count(); ++i)
        expectSameField(where + QLatin1Char('.') + e.at(i)->Name, *e.at(i), *a.at(i));
}

// Everything a set holds except descriptions, which BuildScript does not write.
void expectEqualSets(TObjs &e, TObjs &a)
{
    EXPECT_EQ(a.Dialect, e.Dialect);
    EXPECT_EQ(a.CharacterSet, e.CharacterSet);
    EXPECT_EQ(a.DatabaseFile, e.DatabaseFile);
    expectSameTexts("functions", e.Functions(), a.Functions());
    for (TUdfData *f : e.Functions())
        if (TUdfData *g = a.Functions().find(f->Name)) {
            expectSameFields(f->Name, f->Arguments, g->Arguments);
            expectSameField(f->Name + QStringLiteral(" result"), *f->Result, *g->Result);
            EXPECT_EQ(g->FreeIt, f->FreeIt);
        }
    expectSameTexts("domains", e.Domains(), a.Domains());
    for (TDmnData *d : e.Domains())
        if (TDmnData *b = a.Domains().find(d->Name))
            expectSameField(d->Name, *d->Body, *b->Body);
    expectSameTexts("tables", e.Tables(), a.Tables());
    for (TTblData *t : e.Tables())
        if (TTblData *u = a.Tables().find(t->Name))
            expectSameFields(t->Name, t->Fields, u->Fields);
    expectSameTexts("indexes", e.Indexes(), a.Indexes());
    QStringList ek, ak;
    for (TCtrData *c : e.Constraints())
        ek << c->KeyText();
    for (TCtrData *c : a.Constraints())
        ak << c->KeyText();
    EXPECT_EQ(ak, ek);
    EXPECT_EQ(a.PrimaryKeys().count(), e.PrimaryKeys().count());
    EXPECT_EQ(a.ForeignKeys().count(), e.ForeignKeys().count());
    EXPECT_EQ(a.UniqueKeys().count(), e.UniqueKeys().count());
    EXPECT_EQ(a.Checks().count(), e.Checks().count());
    expectSameTexts("exceptions", e.Exceptions(), a.Exceptions());
    expectSameTexts("generators", e.Generators(), a.Generators());
    expectSameTexts("views", e.Views(), a.Views());
    expectSameTexts("procedures", e.Procedures(), a.Procedures());
    for (TPrcData *p : e.Procedures())
        if (TPrcData *q = a.Procedures().find(p->ListKey())) {
            EXPECT_EQ(q->Body, p->Body);
            expectSameFields(p->Name, p->InputParams, q->InputParams);
            expectSameFields(p->Name, p->OutputParams, q->OutputParams);
        }
    expectSameTexts("triggers", e.Triggers(), a.Triggers());
    for (TTrgData *t : e.Triggers())
        if (TTrgData *u = a.Triggers().find(t->Name)) {
            EXPECT_EQ(u->TriggerType, t->TriggerType) << t->Name.toStdString();
            EXPECT_EQ(u->TriggerActive, t->TriggerActive) << t->Name.toStdString();
            EXPECT_EQ(u->Body, t->Body) << t->Name.toStdString();
        }
    QStringList er, ar, eg, ag;
    for (TRolData *r : e.Roles())
        er << r->Name;
    for (TRolData *r : a.Roles())
        ar << r->Name;
    EXPECT_EQ(ar, er);
    for (TGntData *g : e.Grants())
        eg << g->KeyText();
    for (TGntData *g : a.Grants())
        ag << g->KeyText();
    EXPECT_EQ(ag, eg);
}

class DdlRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LogProc = [this](const QString &line) { m_log << line; };
        CompareMask = MaskAll;
    }
    void TearDown() override
    {
        LogProc = nullptr;
        CurrentDialect = 3;
    }

    void extract(const skemtest::TestDatabase &file, TObjs &objs)
    {
        skem::fb::Database db;
        db.setDatabaseName(file.path());
        db.setParams({"SYSDBA", "masterkey", "UTF8"});
        db.connect();
        skem::fb::Transaction tr(db);
        tr.start();
        CurrentDialect = db.sqlDialect();
        skem::extract::ExtractMetadata(db, tr, objs);
        objs.Dialect = db.sqlDialect();
        tr.commit();
        db.disconnect();
    }

    // The statements an update from `master` to `target` would run.
    static QStringList updateStatements(TObjs &master, TObjs &target)
    {
        skem::script::TSQLExec sql;
        skem::compare::TCompareRun run(master, target, sql);
        skem::compare::BuildUpdateScript(run);
        QStringList out;
        for (int i = 0; i < sql.count(); ++i)
            out << sql.at(i)->text();
        return out;
    }

    QStringList m_log;
};

} // namespace

// A set's own script reads back into the same set: every object, attribute and
// body survives BuildScript and the reader, with no error and a finished load.
TEST_F(DdlRoundTrip, BuildScriptOfAnExtractedSetReadsBackIntoAnEqualSet)
{
    skemtest::TestDatabase file(QString::fromUtf8(kindsDdl));
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    TObjs extracted;
    extract(file, extracted);
    ASSERT_TRUE(extracted.isLoaded());
    extracted.DatabaseFile = QStringLiteral("/data/shop.fdb");
    extracted.BuildScript();

    TObjs read;
    TIbParser parser;
    parser.Load(extracted.ScriptLines, read);
    for (const auto &e : parser.Errors)
        ADD_FAILURE() << e.message.toStdString() << " at " << e.line << ":" << e.column;
    ASSERT_TRUE(read.isLoaded());
    expectEqualSets(extracted, read);

    // In the script's place as the master, the set finds nothing to change.
    EXPECT_EQ(updateStatements(read, extracted), QStringList());
}

// A dialect-1 set's own script reads back as a dialect-1 set: the names bare,
// the exact numerics and dates as that dialect stores them.
TEST_F(DdlRoundTrip, ADialectOneSetsScriptReadsBackInDialectOne)
{
    TObjs set;
    TIbParser parser;
    parser.Load(QStringLiteral("SET SQL DIALECT 1;\nCREATE DATABASE 'x.fdb';\nCREATE DOMAIN D_AMOUNT AS NUMERIC(15,2);\n"
                               "CREATE TABLE T1 (A INTEGER NOT NULL, B NUMERIC(15,2), C DATE, D D_AMOUNT, "
                               "PRIMARY KEY (A));\nCREATE VIEW V1 AS SELECT A, B FROM T1;\n"),
                set);
    ASSERT_TRUE(parser.Errors.empty());
    ASSERT_TRUE(set.isLoaded());
    ASSERT_EQ(set.Dialect, 1);
    set.BuildScript();
    EXPECT_FALSE(set.ScriptLines.join(QString()).contains(QLatin1Char('"')));

    TObjs back;
    TIbParser reader;
    reader.Load(set.ScriptLines, back);
    for (const auto &e : reader.Errors)
        ADD_FAILURE() << e.message.toStdString() << " at " << e.line << ":" << e.column;
    ASSERT_TRUE(back.isLoaded());
    expectEqualSets(set, back);
}

// A master script takes the place of the database made from it: read from the
// script, the master finds nothing to change in that database.
TEST_F(DdlRoundTrip, MasterScriptComparesCleanWithTheDatabaseMadeFromIt)
{
    const QString ddl = QString::fromUtf8(kindsDdl);
    skemtest::TestDatabase file(ddl);
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    TObjs extracted;
    extract(file, extracted);

    TObjs master;
    TIbParser parser;
    parser.Load(QStringLiteral("CREATE DATABASE 'x.fdb' DEFAULT CHARACTER SET UTF8;\n") + ddl, master);
    for (const auto &e : parser.Errors)
        ADD_FAILURE() << e.message.toStdString() << " at " << e.line << ":" << e.column;
    ASSERT_TRUE(master.isLoaded());
    EXPECT_EQ(updateStatements(master, extracted), QStringList());
}

namespace {

// What the server's own tool writes of a database.
QString isqlExtract(const QString &path)
{
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), path});
    isql.waitForFinished(120000);
    return QString::fromUtf8(isql.readAllStandardOutput());
}

} // namespace

// The script the server's own tool writes of a database reads back into a
// master that finds nothing to change in that database: SET lines, typed
// computed columns written again with ALTER ... TYPE, CREATE OR ALTER stubs
// with their bodies in ALTER PROCEDURE, domain checks added afterwards, keys
// with USING INDEX and COMMENT ON.
TEST_F(DdlRoundTrip, IsqlExtractOfTheDatabaseReadsBackClean)
{
    const QString ddl = QString::fromUtf8(kindsDdl) + QStringLiteral(
        "CREATE TABLE KEYED (ID INTEGER NOT NULL PRIMARY KEY USING INDEX IX_KEYED, REF INTEGER REFERENCES CUSTOMERS,\n"
        "  CODE VARCHAR(3) UNIQUE, AT_TIME TIMESTAMP DEFAULT CURRENT_TIMESTAMP(0), N INTEGER DEFAULT 1 /* one */);\n"
        "CREATE SEQUENCE S_KEYED;\n"
        "COMMENT ON TABLE KEYED IS 'Keyed rows';\n"
        "COMMENT ON COLUMN KEYED.CODE IS 'Short code';\n");
    skemtest::TestDatabase file(ddl);
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    TObjs extracted;
    extract(file, extracted);

    const QString script = QStringLiteral("SET BAIL ON;\n") + isqlExtract(file.path());
    TObjs master;
    TIbParser parser;
    parser.Load(script, master);
    for (const auto &e : parser.Errors)
        ADD_FAILURE() << e.message.toStdString() << " at " << e.line << ":" << e.column;
    ASSERT_TRUE(master.isLoaded()) << script.toStdString();
    EXPECT_EQ(master.CharacterSet, "UTF8");
    EXPECT_EQ(master.Tables().find("KEYED")->Description, "Keyed rows");
    EXPECT_EQ(updateStatements(master, extracted), QStringList());
}

namespace {

// The employee example's script without its CREATE DATABASE line.
QString employeeScript()
{
    QProcess gunzip;
    gunzip.start(QStringLiteral("gzip"),
                 {QStringLiteral("-dc"), QStringLiteral("/usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz")});
    gunzip.waitForFinished();
    QStringList lines = QString::fromUtf8(gunzip.readAllStandardOutput()).split(QLatin1Char('\n'));
    lines.removeIf([](const QString &line) {
        return line.trimmed().startsWith(QLatin1String("create database"), Qt::CaseInsensitive);
    });
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The round trip holds for the employee example: the script that its extracted
// set builds reads back into an equal set that finds nothing to change.
TEST_F(DdlRoundTrip, EmployeeExampleRoundTrips)
{
    const QString script = employeeScript();
    ASSERT_FALSE(script.isEmpty()) << "firebird3.0-examples is not installed";
    skemtest::TestDatabase file(script);
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    TObjs extracted;
    extract(file, extracted);
    extracted.DatabaseFile = QStringLiteral("employee.fdb");
    extracted.BuildScript();

    TObjs read;
    TIbParser parser;
    parser.Load(extracted.ScriptLines, read);
    for (const auto &e : parser.Errors)
        ADD_FAILURE() << e.message.toStdString() << " at " << e.line << ":" << e.column;
    ASSERT_TRUE(read.isLoaded());
    expectEqualSets(extracted, read);
    EXPECT_EQ(updateStatements(read, extracted), QStringList());
}
