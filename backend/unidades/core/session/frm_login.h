#pragma once
// Tfrmpassword, "Contraseña": the login. The user types user name and password
// and, when the terminal has several data sources, picks one; OK connects the
// main database of that source, checks the user (the session is cleared before
// the check) and opens or resumes the user's shift. Every failure keeps the
// window open with its message.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

class Tfrmpassword : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmpassword(QWidget *parent = nullptr);

    void cmdOkClick();
    void Image1Click();
    bool dataSourcePageVisible() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reloadSources(int selectId = 0);
    void prepareSingleSource();
    // False after telling the user when the terminal's embedded file did not open.
    bool terminalFileUsable();
    void showCredentials();
    void showDataSource();

    QTabWidget *m_pages = nullptr;
    QWidget *m_tabCredenciales = nullptr, *m_tabBD = nullptr;
    QLineEdit *m_user = nullptr, *m_pwd = nullptr;
    QComboBox *m_source = nullptr;
    QPushButton *m_key = nullptr;
    QToolButton *m_image = nullptr;
    int m_sourceRows = 0;
};
