#pragma once
// TfrmGetElement ("Nuevo elemento"): the one-field dialog of the name-only
// catalogues. What is typed is upper-cased; OK refuses a blank text and hands
// the text back, as typed, in FElement.

#include <QDialog>

class QLineEdit;

class TfrmGetElement : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGetElement(QWidget *parent = nullptr);
    QString FElement;
    // Shows the text when it is not blank, else empties the box.
    void SetElement(const QString &text);
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_element = nullptr;
};
