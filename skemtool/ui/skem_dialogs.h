#pragma once
// The small dialogs of the main window: alias record, statement editor,
// generator mask, constraint kinds and the table picker of Sync Tables.

#include "aliasfile.h"

#include <QtWidgets/QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QLabel;

namespace skem::ui {

class TDbInfoDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TDbInfoDlg(QWidget *parent = nullptr, const QString &defaultPassword = QString());
    void setRecord(const config::TDbInfoRec &rec);
    config::TDbInfoRec record() const;
    // Fills the alias, backup and restore boxes that are still empty from the path.
    void fillEmptyBoxes();

    QLineEdit *edtDbPath;
    QLineEdit *edtAlias;
    QLineEdit *edtUserName;
    QLineEdit *edtPassword;
    QLineEdit *edtBackupFile;
    QLineEdit *edtRestoreFile;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class TEditSQLDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TEditSQLDlg(QWidget *parent = nullptr);
    void setLines(const QStringList &lines);
    QStringList lines() const;
    QPlainTextEdit *SynMemo;

private:
    QLabel *m_position;
    QLabel *m_modified;
};

class TGenMaskDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TGenMaskDlg(QWidget *parent = nullptr);
    QComboBox *cbMask;
    QRadioButton *rbCheckOnly;
    QRadioButton *rbUpdate;
};

class TSelCtrDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TSelCtrDlg(QWidget *parent = nullptr);
    QLineEdit *edtDataBase;
    QCheckBox *cbPrimaryKeys;
    QCheckBox *cbUniques;
    QCheckBox *cbForeignKeys;
    QCheckBox *cbChecks;
};

class TSyncTablDlg : public QDialog
{
    Q_OBJECT
public:
    // `showTables` fills the left list (asynchronously, through fillTables);
    // `moveData` moves the right list's tables.
    TSyncTablDlg(QWidget *parent, std::function<void(TSyncTablDlg *)> showTables,
                 std::function<void(TSyncTablDlg *, const QStringList &)> moveData);
    void fillTables(const QString &master, const QString &target, const QStringList &tables);
    void moveOne(QListWidget *from, QListWidget *to);
    void moveAll(QListWidget *from, QListWidget *to);
    QStringList tablesToMove() const;

    QLineEdit *edtMaster;
    QLineEdit *edtTarget;
    QPushButton *BtnShowTables;
    QPushButton *BtnMoveData;
    QListWidget *lbSource;
    QListWidget *lbDest;
};

} // namespace skem::ui
