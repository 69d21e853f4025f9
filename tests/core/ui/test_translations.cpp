// Qt's own dialogs speak Spanish and dates read as in Mexico once the program's
// translations are installed.

#include "core/ui/SpanishTranslations.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(Translations, QtDialogsAndDatesAreSpanish)
{
    // Asserted first because every later check depends on the translators and default locale it
    // sets on the application.
    ASSERT_TRUE(qv::ui::installSpanishTranslations(*qApp));
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save | QDialogButtonBox::Open);
    // The ampersand only marks the keyboard shortcut, so it is removed and the check holds
    // whichever letter carries it.
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&'), "Cancelar");
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text().remove('&'), "Guardar");
    EXPECT_EQ(box.button(QDialogButtonBox::Open)->text().remove('&'), "Abrir");

    // Day 16 cannot be a month, so "16/12/" below proves day-first order, where a month-first
    // locale gives 12/16.
    const QDate day(2026, 12, 16);
    EXPECT_EQ(QLocale().monthName(12), "diciembre");
    EXPECT_EQ(QLocale().toString(day, QLocale::LongFormat).toStdString().find("Dec"), std::string::npos);
    EXPECT_TRUE(QLocale().toString(day, QLocale::LongFormat).contains("diciembre"));
    QDateEdit edit(day);
    EXPECT_FALSE(edit.text().contains("Dec")) << qPrintable(edit.text());
    EXPECT_TRUE(edit.text().startsWith("16/12/")) << qPrintable(edit.text());
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), "1,234.50") << "Mexican numbers keep the decimal point";
}

// The file dialog's list calls a folder by its Spanish name.
TEST(Translations, TheFileDialogNamesAFolderInSpanish)
{
    // Installed here too, so this test also passes when run alone.
    qv::ui::installSpanishTranslations(*qApp);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Respaldos")));
    QFileSystemModel model;
    const QModelIndex root = model.setRootPath(dir.path());
    // The model reads the folder in a background thread and reports through the event loop, which
    // qWait keeps running; the loop ends at the first row or after about 100 x 20 ms = 2 s.
    for (int i = 0; i < 100 && model.rowCount(root) == 0; ++i)
        QTest::qWait(20);
    ASSERT_EQ(model.rowCount(root), 1);
    // Column 2 is the type column, after name (0) and size (1).
    EXPECT_EQ(model.index(0, 2, root).data().toString(), QStringLiteral("Carpeta"));
}
