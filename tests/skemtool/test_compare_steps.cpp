#include "test_update_roundtrip_support.h"

#include "updatescript.h"

using namespace skemtest;
using namespace skem::model;
using skem::compare::TCompareRun;
using skem::script::TSQLExec;

namespace {

// Two sets filled by the given builders and compared under a mask; the script text.
struct Comparison
{
    TObjs master;
    TObjs target;
    TSQLExec sql;
    QStringList notes;
    QString script;

    template<class M, class T>
    Comparison(M fillMaster, T fillTarget, std::uint16_t mask = MaskAll, int targetOds = 12)
    {
        DialectScope dialect(1);
        const int savedOds = TargetOdsMajor;
        TargetOdsMajor = targetOds;
        SetBuilder mb(master);
        fillMaster(mb);
        mb.finish();
        SetBuilder tb(target);
        fillTarget(tb);
        tb.finish();
        TCompareRun run(master, target, sql, mask, {});
        skem::compare::BuildUpdateScript(run);
        notes = run.diffLines;
        script = sql.scriptText();
        TargetOdsMajor = savedOds;
    }
};

void customers(SetBuilder &b, int cityLength = 20)
{
    TTblData *t = b.table("CUSTOMERS");
    b.column(t, "ID", FtInteger)->Nullable = false;
    b.column(t, "CITY", FtVarchar, cityLength);
}

} // namespace

// Identical metadata leaves no section comment and no change.
TEST(CompareSteps, IdenticalSetsGiveAnEmptyScript)
{
    Comparison c([](SetBuilder &b) { customers(b); }, [](SetBuilder &b) { customers(b); });
    EXPECT_FALSE(c.sql.HasChanges);
    EXPECT_EQ(c.sql.count(), 0) << c.script.toStdString();
}

// Names that differ only in letter case are the same object.
TEST(CompareSteps, NamesMatchWithoutRegardToCase)
{
    Comparison c([](SetBuilder &b) { b.generator("G_Orders"); }, [](SetBuilder &b) { b.generator("G_ORDERS"); });
    EXPECT_FALSE(c.sql.HasChanges) << c.script.toStdString();
}

TEST(CompareSteps, TextColumnChangesAreMadeOnlyWhereTheServerCan)
{
    struct Case
    {
        int masterLength, targetLength;
        const char *expected;
        const char *absent;
    } cases[] = {
        {30, 20, "ALTER TABLE CUSTOMERS ALTER COLUMN CITY TYPE VARCHAR(30);", nullptr},
        // A shorter column would be refused by the server: it is only noted.
        {10, 20, "/* Not changed: the server cannot shorten CUSTOMERS.CITY to 10 characters */", "TYPE VARCHAR(10)"},
    };
    for (const Case &k : cases) {
        Comparison c([&](SetBuilder &b) { customers(b, k.masterLength); },
                     [&](SetBuilder &b) { customers(b, k.targetLength); });
        EXPECT_TRUE(c.script.contains(k.expected)) << c.script.toStdString();
        if (k.absent) {
            EXPECT_FALSE(c.script.contains(k.absent)) << c.script.toStdString();
        }
        EXPECT_TRUE(c.notes.join("\n").contains("[Length difference]"));
    }
}

// A column type change other than the supported conversions is a note only.
TEST(CompareSteps, IntegerToVarcharIsOnlyNoted)
{
    Comparison c(
        [](SetBuilder &b) { b.column(b.table("T"), "A", FtVarchar, 5); },
        [](SetBuilder &b) { b.column(b.table("T"), "A", FtInteger); });
    EXPECT_FALSE(c.sql.HasChanges) << c.script.toStdString();
    EXPECT_TRUE(c.notes.join("\n").contains("[Type difference]"));
}

// Moving one column rewrites the position of every column of that table.
TEST(CompareSteps, MovedColumnRewritesAllPositions)
{
    auto table = [](SetBuilder &b, QStringList order) {
        TTblData *t = b.table("T");
        for (const QString &n : order)
            b.column(t, n, FtInteger);
    };
    Comparison c([&](SetBuilder &b) { table(b, {"A", "B", "C"}); }, [&](SetBuilder &b) { table(b, {"A", "C", "B"}); });
    EXPECT_TRUE(c.script.contains("ALTER TABLE T ALTER COLUMN A POSITION 1;"));
    EXPECT_TRUE(c.script.contains("ALTER TABLE T ALTER COLUMN B POSITION 2;"));
    EXPECT_TRUE(c.script.contains("ALTER TABLE T ALTER COLUMN C POSITION 3;"));
    // Positions are judged on the columns the target keeps: once C is dropped, B
    // and A still stand the wrong way round; with them in order nothing moves.
    Comparison more([&](SetBuilder &b) { table(b, {"A", "B"}); }, [&](SetBuilder &b) { table(b, {"B", "A", "C"}); });
    EXPECT_TRUE(more.script.contains("ALTER TABLE T ALTER COLUMN A POSITION 1;")) << more.script.toStdString();
    Comparison kept([&](SetBuilder &b) { table(b, {"A", "B"}); }, [&](SetBuilder &b) { table(b, {"A", "C", "B"}); });
    EXPECT_FALSE(kept.script.contains("POSITION")) << kept.script.toStdString();
}

// A target table that the master still has is never dropped by a dependency walk.
TEST(CompareSteps, MasterTablesSurviveDependencyDrops)
{
    Comparison c(
        [](SetBuilder &b) { customers(b); },
        [](SetBuilder &b) {
            customers(b);
            TTblData *old = b.table("OLD");
            b.column(old, "X", FtInteger);
            // The target's CUSTOMERS is recorded as depending on OLD.
            SetBuilder::uses(b.table("CUSTOMERS"), DepTable, old, DepTable);
        });
    EXPECT_TRUE(c.script.contains("DROP TABLE OLD;"));
    EXPECT_FALSE(c.script.contains("DROP TABLE CUSTOMERS"));
    // Dropping tables reconnects first.
    EXPECT_LT(c.script.indexOf("CONNECT '"), c.script.indexOf("DROP TABLE OLD;"));
}

TEST(CompareSteps, IndexStateAloneIsSwitchedNotRebuilt)
{
    auto indexed = [](bool active, QStringList columns) {
        return [=](SetBuilder &b) {
            customers(b);
            b.index("IX", "CUSTOMERS", columns)->IndexActive = active;
        };
    };
    Comparison state(indexed(false, {"CITY"}), indexed(true, {"CITY"}));
    EXPECT_TRUE(state.script.contains("ALTER INDEX IX INACTIVE;"));
    EXPECT_FALSE(state.script.contains("DROP INDEX"));
    // Rebuilt for new columns, it is switched off again like the master's.
    Comparison rebuilt(indexed(false, {"ID"}), indexed(true, {"CITY"}));
    EXPECT_LT(rebuilt.script.indexOf("CREATE INDEX IX ON CUSTOMERS(ID);"), rebuilt.script.indexOf("ALTER INDEX IX INACTIVE;"));
    Comparison created(indexed(false, {"ID"}), [](SetBuilder &b) { customers(b); });
    EXPECT_LT(created.script.indexOf("CREATE INDEX IX"), created.script.indexOf("ALTER INDEX IX INACTIVE;"));
}

TEST(CompareSteps, ForeignKeyRulesDependOnTheTargetOds)
{
    auto withFk = [](int onDelete) {
        return [=](SetBuilder &b) {
            customers(b);
            b.foreignKey("FK", "CUSTOMERS", {"ID"}, "CUSTOMERS", {"ID"}, onDelete);
        };
    };
    Comparison modern(withFk(RuleCascade), withFk(RuleNone));
    EXPECT_LT(modern.script.indexOf("ALTER TABLE CUSTOMERS DROP CONSTRAINT FK;"),
              modern.script.indexOf("ON DELETE CASCADE;"));
    Comparison old(withFk(RuleCascade), [](SetBuilder &b) { customers(b); }, MaskAll, 8);
    EXPECT_TRUE(old.script.contains("REFERENCES CUSTOMERS(ID);")) << old.script.toStdString();
    EXPECT_FALSE(old.script.contains("ON DELETE"));
}

TEST(CompareSteps, ConstraintKindsFollowTheirMaskBits)
{
    Comparison c(
        [](SetBuilder &b) {
            customers(b);
            b.key(CtrUnique, "UQ", "CUSTOMERS", {"CITY"});
            b.check("CHK", "CUSTOMERS", "(ID > 0)");
        },
        [](SetBuilder &b) { customers(b); }, MaskPrimaryKeys);
    EXPECT_FALSE(c.sql.HasChanges) << c.script.toStdString();
}

// Dropping a primary key first drops the foreign keys that reference its table.
TEST(CompareSteps, PrimaryKeyDropTakesReferencingForeignKeysFirst)
{
    Comparison c(
        [](SetBuilder &b) {
            customers(b);
            b.foreignKey("FK", "CUSTOMERS", {"ID"}, "CUSTOMERS", {"ID"});
        },
        [](SetBuilder &b) {
            customers(b);
            b.key(CtrPrimaryKey, "", "CUSTOMERS", {"ID"})->IndexName = "INTEG_7";
            b.foreignKey("FK", "CUSTOMERS", {"ID"}, "CUSTOMERS", {"ID"});
        });
    const int fk = c.script.indexOf("DROP CONSTRAINT FK;");
    const int pk = c.script.indexOf("DROP CONSTRAINT INTEG_7;");
    ASSERT_GE(fk, 0) << c.script.toStdString();
    EXPECT_LT(fk, pk);
    // The foreign key the master still has comes back.
    EXPECT_GT(c.script.lastIndexOf("\nALTER TABLE CUSTOMERS ADD CONSTRAINT FK FOREIGN KEY"), pk);
}

TEST(CompareSteps, DomainChangesUseAlterDomain)
{
    auto domain = [](int length, QString check, QString def) {
        return [=](SetBuilder &b) {
            TDmnData *d = b.domain("D", FtVarchar, length);
            d->Body->CheckSource = check;
            d->Body->DefaultSource = def;
        };
    };
    Comparison check(domain(10, "(VALUE <> '')", ""), domain(10, "(VALUE > '')", ""));
    EXPECT_TRUE(check.script.contains("ALTER DOMAIN D DROP CONSTRAINT;\r\nALTER DOMAIN D ADD CONSTRAINT CHECK(VALUE <> '');"))
        << check.script.toStdString();
    Comparison def(domain(10, "", "'x'"), domain(10, "", ""));
    EXPECT_TRUE(def.script.contains("ALTER DOMAIN D SET DEFAULT 'x';"));
    // A longer text domain is widened; a shorter one is left, with a note in the script.
    Comparison wider(domain(20, "", ""), domain(10, "", ""));
    EXPECT_TRUE(wider.script.contains("ALTER DOMAIN D TYPE VARCHAR(20)")) << wider.script.toStdString();
    EXPECT_EQ(wider.notes.value(0), QString("DOMAIN declaration difference:"));
    Comparison shorter(domain(10, "", ""), domain(20, "", ""));
    EXPECT_FALSE(shorter.script.contains("ALTER DOMAIN D TYPE")) << shorter.script.toStdString();
    EXPECT_TRUE(shorter.script.contains("Not changed: the server cannot shorten domain D"));
}

TEST(CompareSteps, GrantThatGainedGrantOptionIsRevokedAndGrantedAgain)
{
    auto grant = [](int option) {
        return [=](SetBuilder &b) {
            customers(b);
            b.grant(PrivSelect, "CUSTOMERS", 0, "U", GranteeUser, option);
        };
    };
    Comparison c(grant(1), grant(0));
    EXPECT_LT(c.script.indexOf("REVOKE SELECT ON CUSTOMERS FROM U;"),
              c.script.indexOf("GRANT SELECT ON CUSTOMERS TO U WITH GRANT OPTION;"));
}

// A name cannot close a generated comment early and smuggle a statement in.
TEST(CompareSteps, NamesInCommentsCannotEndTheComment)
{
    Comparison c(
        [](SetBuilder &b) {},
        [](SetBuilder &b) { b.grant(PrivSelect, "T */ DROP TABLE X; /*", 0, "U", GranteeUser); }, MaskGrants);
    for (const auto &s : c.sql.Items)
        if (s->StmtKind == skem::script::StmtComment) {
            EXPECT_EQ(s->text().count("*/"), 1) << s->text().toStdString();
        }
}

// Two new procedures calling each other are created empty, then get their bodies.
TEST(CompareSteps, NewProceduresAreCreatedEmptyThenFilled)
{
    Comparison c(
        [](SetBuilder &b) {
            TPrcData *pb = b.procedure("B", "BEGIN EXIT; END");
            TPrcData *pa = b.procedure("A", "BEGIN EXECUTE PROCEDURE B; END");
            SetBuilder::uses(pa, DepProcedure, pb, DepProcedure);
        },
        [](SetBuilder &b) {});
    const int emptyA = c.script.indexOf("CREATE PROCEDURE A AS\r\n BEGIN EXIT; END");
    const int emptyB = c.script.indexOf("CREATE PROCEDURE B AS\r\n BEGIN EXIT; END");
    const int fullA = c.script.indexOf("ALTER PROCEDURE A AS\r\nBEGIN EXECUTE PROCEDURE B; END");
    ASSERT_GE(emptyA, 0) << c.script.toStdString();
    EXPECT_GE(emptyB, 0);
    EXPECT_GT(fullA, emptyB);
}
