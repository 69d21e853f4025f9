// Number boxes take a typed point or comma as the decimal mark in every locale.

#include <QDoubleSpinBox>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

TEST(DecimalKeys, PointOrCommaIsTheDecimalMarkInEveryLocale)
{
    for (const char *name : {"de_DE", "es_ES", "es_MX", "C"}) {
        for (const char *typed : {"0.5", "0,5", "1234.75"}) {
            QDoubleSpinBox box;
            box.setLocale(QLocale(QString::fromLatin1(name)));
            box.setDecimals(3);
            box.setMaximum(100000);
            box.show();
            box.selectAll();
            QTest::keyClicks(&box, QString::fromLatin1(typed));
            const double expected = QString::fromLatin1(typed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            EXPECT_DOUBLE_EQ(box.value(), expected) << name << " " << typed;
        }
    }
}
