#pragma once
// The boxes a number is typed into. Both kinds read their text through
// readTypedNumber (core/money/TypedNumber.h), so every box takes "200,50" and
// "200.50" alike and refuses, with the same sentences, what is not a number or
// is beyond its bounds:
// - NumberSpinBox, a QDoubleSpinBox whose range and decimals are its bounds. It
//   keeps every key typed (nothing is cut while typing) and keeps a refused
//   text when the focus leaves, instead of going back to the last value.
// - a QLineEdit made a number box by makeNumberBox, for the amount boxes.
// A window checks its shown boxes with numbersAccepted before it acts on them:
// the first refusal is said and that box takes the focus.

#include "core/money/TypedNumber.h"

#include <QDoubleSpinBox>
#include <QLineEdit>

namespace qv::ui {

class NumberSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit NumberSpinBox(QWidget *parent = nullptr);

    // How a refusal names the value ("La cantidad"); the bounds are the range.
    void setWhat(const QString &what) { m_what = what; }
    NumberBounds bounds() const;
    // Of the text the box shows, without its prefix and suffix.
    TypedNumber reading() const;

    QValidator::State validate(QString &input, int &pos) const override;
    double valueFromText(const QString &text) const override;
    QString textFromValue(double value) const override;
    void fixup(QString &) const override {}

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString typedPart(const QString &text) const;
    QString m_what = QStringLiteral("La cantidad");
};

// A NumberSpinBox named `name` of `decimals` decimals from `min` to `max`;
// `what` names its value in a refusal.
NumberSpinBox *numberSpin(const char *name, int decimals, double min, double max, const QString &what);

void makeNumberBox(QLineEdit *box, const NumberBounds &bounds);
// The bounds of a box, or nullopt when it is no number box.
std::optional<NumberBounds> numberBounds(const QWidget *box);
// The reading of a number box's text; not ok (with no refusal) for another widget.
TypedNumber readingOf(const QWidget *box);

// Whether every number box `window` shows (enabled and editable) reads; if not,
// the first refusal is said and its box takes the focus with its text selected.
bool numbersAccepted(QWidget *window);
// The same for one box.
bool numberAccepted(QWidget *box);

} // namespace qv::ui
