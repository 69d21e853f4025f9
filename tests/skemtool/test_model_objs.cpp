#include "skemmodel.h"

#include <gtest/gtest.h>

using namespace skem::model;

namespace {

std::unique_ptr<TTblData> table(const QString &name)
{
    auto t = std::make_unique<TTblData>();
    t->Name = name;
    return t;
}

} // namespace

// A set that was never loaded must not pass for an empty database.
TEST(MetadataSet, ListsOfAnUnloadedSetThrow)
{
    TObjs objs;
    EXPECT_THROW(objs.Tables(), TObjsNotLoaded);
    EXPECT_THROW(objs.requireLoaded("compare"), TObjsNotLoaded);
    objs.beginLoad();
    EXPECT_NO_THROW(objs.Tables());
    EXPECT_THROW(objs.requireLoaded("compare"), TObjsNotLoaded);
    objs.finishLoad();
    EXPECT_NO_THROW(objs.requireLoaded("compare"));
    objs.Clear();
    EXPECT_THROW(objs.Domains(), TObjsNotLoaded);
}

// Names match without regard to case; a second object under a taken key is refused.
TEST(MetadataSet, KeysIgnoreCaseAndTheFirstObjectStays)
{
    TObjs objs;
    objs.beginLoad();
    TTblData *first = objs.add(table(QStringLiteral("Orders")));
    TTblData *again = objs.add(table(QStringLiteral("ORDERS")));
    objs.add(table(QStringLiteral("alpha")));
    EXPECT_EQ(first, again);
    EXPECT_EQ(objs.Tables().count(), 2);
    EXPECT_EQ(objs.Tables().find(QStringLiteral("orders")), first);
    EXPECT_EQ(objs.Tables().keyAt(0), QStringLiteral("alpha"));
}

// Constraints are shared between the key list and the list of their type.
TEST(MetadataSet, ConstraintsAreFiledByTypeAndRemovedFromBoth)
{
    TObjs objs;
    objs.beginLoad();
    auto pk = std::make_unique<TCtrData>();
    pk->ConstraintType = CtrPrimaryKey;
    pk->TableName = QStringLiteral("T");
    pk->Columns = QStringList{QStringLiteral("ID")};
    TCtrData *kept = objs.add(std::move(pk));
    EXPECT_EQ(objs.PrimaryKeys().count(), 1);
    EXPECT_TRUE(objs.Constraints().contains(QStringLiteral("ALTER TABLE T ADD PRIMARY KEY (ID);")));
    objs.removeConstraint(kept);
    EXPECT_EQ(kept->TableName, QStringLiteral("T")); // still alive for links that point at it
    EXPECT_EQ(objs.PrimaryKeys().count(), 0);
    EXPECT_EQ(objs.Constraints().count(), 0);
}

// The CONNECT line names file and user but never the password.
TEST(MetadataSet, ConnectLineNeverHoldsThePassword)
{
    TObjs objs;
    objs.Password = QStringLiteral("s3cret");
    EXPECT_EQ(objs.ConnectLine(), QStringLiteral("/* CONNECT '' USER 'SYSDBA'; */"));
    objs.DatabaseFile = QStringLiteral("/data/o'brien.fdb");
    objs.UserName = QStringLiteral("ADMIN");
    EXPECT_EQ(objs.ConnectLine(), QStringLiteral("CONNECT '/data/o''brien.fdb' USER 'ADMIN';"));
    EXPECT_FALSE(objs.ConnectLine().contains(QStringLiteral("s3cret")));
}
