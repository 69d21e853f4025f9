#pragma once
// TfrmmessageWizard: the set-up wizard's own borderless message window. Its
// `Tag` picks the panel: -1 a notification with the text passed in, 2 an invalid
// connection file, 3 a main database that cannot be reached.
//
// Every wizard message goes through show_wizard_message; tests answer it through
// a hook, so no test ever waits on the window's modal loop.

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
};

// Creates the window with `tag` and `text`, shows it modally and frees it.
void show_wizard_message(int tag, const QString &text = QString(), QWidget *parent = nullptr);

// When set, show_wizard_message calls the hook instead of showing the window.
using WizardMessageHook = std::function<void(int tag, const QString &text)>;
void setWizardMessageHook(WizardMessageHook hook);
