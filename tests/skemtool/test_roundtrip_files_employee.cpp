#include "test_roundtrip_files_support.h"

#include <QtCore/QFile>

using namespace roundtrip;
using namespace skem::model;

namespace {

const char *const kEmployeeScript = "/usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz";

// The example's script without its CREATE DATABASE line (the test database
// makes its own file).
QString employeeScript()
{
    QProcess gunzip;
    gunzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), QString::fromLatin1(kEmployeeScript)});
    gunzip.waitForFinished();
    QStringList lines = QString::fromUtf8(gunzip.readAllStandardOutput()).split(QLatin1Char('\n'));
    lines.removeIf([](const QString &line) {
        return line.trimmed().startsWith(QLatin1String("create database"), Qt::CaseInsensitive);
    });
    return lines.join(QLatin1Char('\n'));
}

// Replaces text that must be there, so that a changed example fails loudly.
QString replaced(QString script, const QString &from, const QString &to)
{
    EXPECT_EQ(script.count(from), 1) << from.toStdString();
    return script.replace(from, to);
}

// The employee database as it might have stood a version earlier, with its
// rows: narrower text columns, a column, a table with its trigger, procedures,
// exceptions, a view, an index, a generator, a unique key and grants not there
// yet, other procedure bodies and parameters, an inactive index and trigger, a
// default missing, columns in another order.
QString olderEmployeeScript()
{
    QString script = employeeScript();
    script = replaced(script, "CREATE DOMAIN phonenumber   AS VARCHAR(20);", "CREATE DOMAIN phonenumber AS VARCHAR(18);");
    script = replaced(script, "    city                VARCHAR(25),", "    city                VARCHAR(20),");
    return script + QStringLiteral(R"(
COMMIT;
DROP PROCEDURE ALL_LANGS;
DROP PROCEDURE SHIP_ORDER;
SET TERM ^ ;
ALTER PROCEDURE SHOW_LANGS (CODE VARCHAR(5), GRADE SMALLINT, CTY VARCHAR(15)) RETURNS (LANGUAGES VARCHAR(15)) AS
BEGIN
  LANGUAGES = 'none';
  SUSPEND;
END^
ALTER PROCEDURE MAIL_LABEL (CUST_NO INTEGER) RETURNS (LINE1 CHAR(40)) AS
BEGIN
  SELECT CUSTOMER FROM CUSTOMER WHERE CUST_NO = :CUST_NO INTO :LINE1;
  SUSPEND;
END^
ALTER PROCEDURE DELETE_EMPLOYEE (EMP_NUM INTEGER) AS
BEGIN
  DELETE FROM EMPLOYEE WHERE EMP_NO = :EMP_NUM;
END^
EXECUTE BLOCK AS
DECLARE N VARCHAR(63);
BEGIN
  SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS
   WHERE RDB$RELATION_NAME = 'PROJECT' AND RDB$CONSTRAINT_TYPE = 'UNIQUE' INTO :N;
  EXECUTE STATEMENT 'ALTER TABLE PROJECT DROP CONSTRAINT ' || TRIM(N);
END^
SET TERM ; ^
COMMIT;
DROP TABLE SALES;
DROP EXCEPTION ORDER_ALREADY_SHIPPED;
DROP EXCEPTION CUSTOMER_ON_HOLD;
DROP EXCEPTION CUSTOMER_CHECK;
ALTER TABLE CUSTOMER DROP POSTAL_CODE;
DROP VIEW PHONE_LIST;
DROP INDEX NAMEX;
ALTER INDEX CHANGEX INACTIVE;
DROP TRIGGER SET_CUST_NO;
DROP GENERATOR CUST_NO_GEN;
ALTER TRIGGER SAVE_SALARY_CHANGE INACTIVE;
ALTER TABLE DEPARTMENT ALTER COLUMN PHONE_NO DROP DEFAULT;
ALTER TABLE COUNTRY ALTER COLUMN CURRENCY POSITION 1;
REVOKE ALL ON COUNTRY FROM PUBLIC;
)");
}

// Rows of the tables every shape has, by the columns every shape has.
const char *const kKeptRows[] = {
    "SELECT COUNTRY, CURRENCY FROM COUNTRY ORDER BY COUNTRY",
    "SELECT EMP_NO, FIRST_NAME, LAST_NAME, PHONE_EXT, HIRE_DATE, DEPT_NO, JOB_CODE, SALARY, FULL_NAME "
    "FROM EMPLOYEE ORDER BY EMP_NO",
    "SELECT DEPT_NO, DEPARTMENT, HEAD_DEPT, MNGR_NO, BUDGET, LOCATION, PHONE_NO FROM DEPARTMENT ORDER BY DEPT_NO",
    "SELECT CUST_NO, CUSTOMER, CONTACT_FIRST, CONTACT_LAST, PHONE_NO, CITY, COUNTRY, ON_HOLD FROM CUSTOMER "
    "ORDER BY CUST_NO",
    "SELECT PROJ_ID, PROJ_NAME, PROJ_DESC, TEAM_LEADER, PRODUCT FROM PROJECT ORDER BY PROJ_ID",
    "SELECT EMP_NO, CHANGE_DATE, OLD_SALARY, PERCENT_CHANGE, NEW_SALARY FROM SALARY_HISTORY ORDER BY 1, 2",
    "SELECT JOB_CODE, JOB_GRADE, JOB_COUNTRY, JOB_TITLE, MIN_SALARY, JOB_REQUIREMENT FROM JOB ORDER BY 1, 2, 3",
};

QList<QStringList> keptRows(const skemtest::TestDatabase &db)
{
    QList<QStringList> out;
    for (const char *sql : kKeptRows)
        out << rows(db.path(), QString::fromLatin1(sql));
    return out;
}

class EmployeeRoundTrip : public RoundTripTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(QString::fromLatin1(kEmployeeScript))) << "firebird3.0-examples is not installed";
        RoundTripTest::SetUp();
    }
};

} // namespace

// A database with no objects becomes the employee example.
TEST_F(EmployeeRoundTrip, EmptyDatabaseBecomesTheExample)
{
    skemtest::TestDatabase master(employeeScript());
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    skemtest::TestDatabase target;
    ASSERT_TRUE(target.ok()) << target.error().toStdString();
    expectUpdateReachesMaster(master, target);
}

// An older shape of the example, holding the example's rows, is brought up to
// the example and keeps every row of the tables it had.
TEST_F(EmployeeRoundTrip, OlderShapeIsBroughtUpToTheExampleAndKeepsItsRows)
{
    skemtest::TestDatabase master(employeeScript());
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    skemtest::TestDatabase target(olderEmployeeScript());
    ASSERT_TRUE(target.ok()) << target.error().toStdString();
    const QList<QStringList> before = keptRows(target);
    ASSERT_FALSE(before[1].isEmpty());

    // The master's wider text domain is widened in place.
    expectUpdateReachesMaster(master, target);
    EXPECT_EQ(keptRows(target), before);
}

// The other way round the update takes the example back to its older shape:
// what the older shape lacks is dropped in an order the server accepts, and
// the rows of the tables both keep survive.
TEST_F(EmployeeRoundTrip, ExampleFallsBackToTheOlderShapeAndKeepsItsRows)
{
    skemtest::TestDatabase master(olderEmployeeScript());
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    skemtest::TestDatabase target(employeeScript());
    ASSERT_TRUE(target.ok()) << target.error().toStdString();
    const QList<QStringList> before = keptRows(target);

    expectUpdateReachesMaster(master, target, {{"PHONENUMBER AS VARCHAR(18)", "PHONENUMBER AS VARCHAR(20)"},
                                    {"CITY VARCHAR(20)", "CITY VARCHAR(25)"}});
    EXPECT_EQ(keptRows(target), before);
}
