#pragma once
// TfrmmessageWizard: the set-up wizard's own borderless message window. Its
// `Tag` picks the panel: -1 a notification with the text passed in, 2 an invalid
// connection file, 3 a main database that cannot be reached.
//
// Every wizard message goes through show_wizard_message and the UI port, which
// shows this window; tests answer through the port, so none waits on its modal loop.

#include <QDialog>
#include <functional>

class QStackedWidget;

class TfrmmessageWizard : public QDialog {
    Q_OBJECT
public:
    explicit TfrmmessageWizard(QWidget *parent = nullptr);

    int Tag = -1;
    QString FstrMSG;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openHelp();
    QStackedWidget *m_panels = nullptr;
    class QLabel *m_text = nullptr;
    class QLabel *m_reason = nullptr;
};

// Creates the window with `tag` and `text`, shows it modally and frees it.
void show_wizard_message(int tag, const QString &text = QString(), QWidget *parent = nullptr);
