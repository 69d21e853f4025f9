// Employees: the stored row and switches, passwords through the login, who may
// grant which right, the audit row in the same transaction, and the photo.

#include "products/employees/EmployeeEditor.h"
#include "products_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

using namespace qv::products;
using qvtest::mainValue;

namespace {

using Employees = qvtest::ProductsTest;

EmployeeSaveContext adminContext()
{
    EmployeeSaveContext c;
    c.rights.editorPrivileges = 1;
    c.rights.refaccionaria = true;
    c.rights.manualDates = true;
    return c;
}

EmployeeRow named(const QString &name, const QString &user = {})
{
    EmployeeRow r;
    r.name = name;
    r.username = user;
    return r;
}

// A new user saved untouched has every switch at 0, no rights and an audit row 19.
TEST_F(Employees, UntouchedNewUserStoresZerosAndIsAudited)
{
    const EmployeeOutcome o = saveEmployee(*dmData, named("ana"), {}, adminContext());
    ASSERT_TRUE(o.ok) << qPrintable(o.message);
    QStringList sum;
    for (const EmployeeSwitch &s : employeeSwitches())
        sum << QString::fromLatin1(s.column);
    EXPECT_EQ(employeeSwitches().size(), 32u);
    EXPECT_EQ(mainValue(QStringLiteral("select %1 from cat_employees where id = ?").arg(sum.join(" + ")), {o.id})
                  .toInt(),
              0);
    EXPECT_EQ(mainValue("select count(*) from cat_employees where id = ? and b_ptv = 0 and b_comandero_config = 0 "
                        "and uprivs = 0 and id_online = 0 and name = 'ANA'",
                        {o.id})
                  .toInt(),
              1);
    EXPECT_EQ(mainValue("select motivo from bitacora where use_tipo = 19").toString(), "SE AGREGO USUARIO : ana");
    EXPECT_TRUE(mainValue("select passwrd from cat_employees where id = ?", {o.id}).isNull());
}

// The typed password is stored hashed and logs in; an edit without typing keeps it;
// a user created without one cannot log in.
TEST_F(Employees, PasswordLogsInAndSurvivesAnEditWithoutTyping)
{
    const EmployeeOutcome o = saveEmployee(*dmData, named("bruno", "bruno"), "s3creto", adminContext());
    ASSERT_TRUE(o.ok);
    const QString stored = mainValue("select passwrd from cat_employees where id = ?", {o.id}).toString();
    EXPECT_TRUE(qv::isPasswordHash(stored));
    EXPECT_FALSE(stored.contains("s3creto"));
    EXPECT_TRUE(dmData->Validate_clave("s3creto", "bruno"));

    dmData->SetLoginData(1, 1);
    EmployeeRow edit = named("bruno lopez", "bruno");
    edit.id = o.id;
    ASSERT_TRUE(saveEmployee(*dmData, edit, {}, adminContext()).ok);
    EXPECT_EQ(mainValue("select passwrd from cat_employees where id = ?", {o.id}).toString(), stored);
    EXPECT_TRUE(dmData->Validate_clave("s3creto", "bruno"));
    EXPECT_EQ(mainValue("select motivo from bitacora where use_tipo = 20").toString(),
              "SE MODIFICÓ USUARIO : bruno lopez");

    ASSERT_TRUE(saveEmployee(*dmData, named("carla", "carla"), {}, adminContext()).ok);
    EXPECT_FALSE(dmData->Validate_clave("", "carla"));
}

struct GrantCase {
    const char *name;
    int editor;   // the logged user's mask
    int original; // the row's mask before
    int ticked;   // what the editor ticked
    int stored;
};

// Only what the editor holds can be granted; what he lacks stays as it was, and
// removing is always possible.
TEST(EmployeeRights, OnlyHeldRightsCanBeGranted)
{
    const int r18 = 1 << 18, r17 = 1 << 17, r4 = 1 << 4, r23 = 1 << 23;
    const std::vector<GrantCase> cases = {
        {"administrator grants anything", 1, 0, 1 | r17 | r4, 1 | r17 | r4},
        {"right 18 does not grant administrator", r18, 0, 1 | r18, r18},
        {"right 18 does not grant what it lacks", r18 | r17, 0, r18 | r17 | r4, r18 | r17},
        {"a held right the editor lacks stays", r18, r4, r18 | r4, r18 | r4},
        {"a right the editor lacks can be removed", r18, r4 | r18, r18, r18},
        {"manual dates off clears right 23", 1, r23, r23 | r4, r4},
    };
    for (const GrantCase &c : cases) {
        RightsContext ctx{c.editor, true, c.name != std::string("manual dates off clears right 23")};
        EXPECT_EQ(storedRights(c.ticked, c.original, ctx), c.stored) << c.name;
    }
}

// A point-of-sale-only user keeps the client, product and catalogue rights open and loses the back office.
TEST(EmployeeRights, PointOfSaleOnlyLocksTheBackOffice)
{
    const RightsContext admin{1, false, false};
    for (int bit : {1, 2, 3, 7, 8, 9, 17, 21, 22, 24})
        EXPECT_TRUE(rightEnabled(bit, true, admin)) << bit;
    for (int bit : {0, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 23})
        EXPECT_FALSE(rightEnabled(bit, true, admin)) << bit;
    EXPECT_FALSE(rightEnabled(19, false, admin)); // auto parts off
    EXPECT_TRUE(rightEnabled(19, false, RightsContext{1, true, false}));
    EXPECT_FALSE(rightEnabled(0, false, RightsContext{1 << 18, true, true}));
}

// The hidden switches are stored as 0.
TEST_F(Employees, HiddenSwitchesAreStoredOff)
{
    EmployeeRow r = named("dora");
    r.switches.fill(1);
    const EmployeeOutcome o = saveEmployee(*dmData, r, {}, adminContext());
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(mainValue("select b_ventaintra_suc + b_transfer_comanda + b_comandero_config from cat_employees "
                        "where id = ?",
                        {o.id})
                  .toInt(),
              0);
    EXPECT_EQ(mainValue("select b_ptv + b_edit_qty from cat_employees where id = ?", {o.id}).toInt(), 2);
}

// A row the database refuses leaves no audit row, and the refusal is the database's.
TEST_F(Employees, RefusedPostLeavesNoAuditRow)
{
    refuseWhen("CAT_EMPLOYEES", "insert or update", "NEW.NAME = 'RECHAZO'", "empleado rechazado");
    const EmployeeOutcome o = saveEmployee(*dmData, named("rechazo"), "x", adminContext());
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.message.contains("empleado rechazado")) << qPrintable(o.message);
    EXPECT_EQ(count("select count(*) from bitacora"), 0);
    EXPECT_EQ(count("select count(*) from cat_employees where name = 'RECHAZO'"), 0);
    EXPECT_EQ(saveEmployee(*dmData, named("  "), {}, adminContext()).message,
              "Es obligatorio introducir el nombre del empleado.");
}

QString writePng(const QTemporaryDir &dir, const char *name, int w, int h, bool transparent)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(transparent ? Qt::transparent : Qt::blue);
    const QString path = dir.filePath(QLatin1String(name));
    EXPECT_TRUE(img.save(path, "PNG"));
    return path;
}

// Photos fit 250 x 240 keeping proportions, up or down, as 24-bit bitmaps; transparency is white.
TEST(EmployeePhoto, FitsTheBoxAsA24BitBitmap)
{
    QTemporaryDir dir;
    struct Case { const char *file; int w, h, fitW, fitH; };
    for (const Case &c : {Case{"wide.png", 1000, 500, 250, 125}, Case{"small.png", 100, 100, 240, 240}}) {
        QByteArray bmp;
        ASSERT_TRUE(photoFromFile(writePng(dir, c.file, c.w, c.h, false), bmp));
        ASSERT_TRUE(bmp.startsWith("BM"));
        EXPECT_EQ(qFromLittleEndian<quint16>(bmp.constData() + 28), 24) << c.file; // bits per pixel
        const QImage back = QImage::fromData(bmp, "BMP");
        EXPECT_EQ(back.size(), QSize(c.fitW, c.fitH)) << c.file;
    }
    QByteArray bmp;
    ASSERT_TRUE(photoFromFile(writePng(dir, "clear.png", 50, 50, true), bmp));
    EXPECT_EQ(QImage::fromData(bmp, "BMP").pixelColor(10, 10), QColor(Qt::white));
    QString error;
    EXPECT_FALSE(photoFromFile(dir.filePath("missing.png"), bmp, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
