#pragma once
// The on-screen touch keyboard of the sale-entry dialogs: keys that type into the
// focused widget without taking the focus, in the layouts "NumPad" (digits,
// point, erase, Enter) and "Standard" (letters and digits besides).

#include <QString>
#include <QWidget>

class QGridLayout;

class TouchKeyboard : public QWidget {
    Q_OBJECT
public:
    explicit TouchKeyboard(QWidget *parent = nullptr);
    // "NumPad" or "Standard"; any other name is the standard layout.
    void setLayoutName(const QString &name);
    QString layoutName() const { return m_layout; }

private:
    void rebuild();
    void press(const QString &key);
    QGridLayout *m_grid;
    QString m_layout = QStringLiteral("Standard");
};
