/*
 * Reads typed numbers from two kinds of box: NumberSpinBox, whose bounds come from its range, and
 * line edits that carry their bounds as dynamic properties. Both end in readTypedNumber with a
 * NumberBounds. numberBounds() and readingOf() hide the difference, so numbersAccepted() can walk
 * a window's widgets without knowing which kind it meets.
 */
#include "core/ui/NumberBoxes.h"

#include "core/seams/SpanishMessageDialog.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QVariant>
#include <cmath>

namespace qv::ui {

namespace {

const char *const BoundsProperty = "qvNumberBounds";

// The widest a box may be: what a Currency holds with room for sums.
constexpr double Widest = 99'999'999'999'999.0;

Currency boundOf(double v)
{
    return Currency::fromDouble(std::clamp(v, -Widest, Widest));
}

} // namespace

// The range and decimals are a QDoubleSpinBox's until the window sets its own.
NumberSpinBox::NumberSpinBox(QWidget *parent) : QDoubleSpinBox(parent) {}

NumberBounds NumberSpinBox::bounds() const
{
    NumberBounds b;
    b.what = m_what;
    b.minimum = boundOf(minimum());
    b.maximum = boundOf(maximum());
    // No more than 4 decimals are read, even if the box is set to show more.
    b.decimals = std::min(decimals(), 4);
    // An empty box counts as zero only where zero is allowed: with a range of 0 to 10 it does,
    // with 1 to 10 it does not.
    b.emptyIsZero = b.minimum <= Currency() && Currency() <= b.maximum;
    return b;
}

QString NumberSpinBox::typedPart(const QString &text) const
{
    // Trimmed and as often as it stands there: once the whole text was replaced
    // the box may show its " %" again after a "%" left of the old one.
    const QString pre = prefix().trimmed(), suf = suffix().trimmed();
    // With the prefix "$ ", the text "$ 1,234.50" becomes "1,234.50". The isEmpty() checks below
    // are needed because every text starts with an empty prefix, which would loop forever.
    QStringView t = QStringView(text).trimmed();
    while (!pre.isEmpty() && t.startsWith(pre))
        t = t.mid(pre.size()).trimmed();
    while (!suf.isEmpty() && t.endsWith(suf))
        t = t.chopped(suf.size()).trimmed();
    return t.toString();
}

TypedNumber NumberSpinBox::reading() const
{
    return readTypedNumber(typedPart(lineEdit()->text()), bounds());
}

// Never Invalid: a key the reading refuses stays in the box, and the refusal is said when the window acts.
QValidator::State NumberSpinBox::validate(QString &input, int &) const
{
    return readTypedNumber(typedPart(input), bounds()).ok() ? QValidator::Acceptable : QValidator::Intermediate;
}

double NumberSpinBox::valueFromText(const QString &text) const
{
    const TypedNumber n = readTypedNumber(typedPart(text), bounds());
    // A refused text leaves the value at the last one accepted.
    return n.ok() ? n.value->toDouble() : value();
}

QString NumberSpinBox::textFromValue(double v) const
{
    // The C locale writes a point whatever the terminal's locale: 1234.5 with two decimals shows
    // as 1234.50.
    return QLocale::c().toString(v, 'f', decimals());
}

void NumberSpinBox::focusOutEvent(QFocusEvent *event)
{
    // Skips the spin box's own handling, which would rewrite the text from the value. An empty box
    // still goes through it, even when empty is refused.
    if (!reading().ok() && !typedPart(lineEdit()->text()).isEmpty()) {
        QWidget::focusOutEvent(event); // the text stays as typed
        return;
    }
    QDoubleSpinBox::focusOutEvent(event);
}

void NumberSpinBox::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !reading().ok()) {
        event->ignore(); // to the window, which says why
        return;
    }
    QDoubleSpinBox::keyPressEvent(event);
}

NumberSpinBox *numberSpin(const char *name, int decimals, double min, double max, const QString &what)
{
    auto *box = new NumberSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setWhat(what);
    box->setDecimals(decimals);
    box->setRange(min, max);
    return box;
}

// A QLineEdit has no members for bounds, so they travel as properties, the limits as raw integers
// to come back exactly. The one under BoundsProperty also marks the box: numberBounds() takes a
// widget without it for no number box.
void makeNumberBox(QLineEdit *box, const NumberBounds &bounds)
{
    box->setValidator(nullptr);
    box->setProperty(BoundsProperty, QVariant::fromValue(bounds.what));
    box->setProperty("qvNumberMin", QVariant::fromValue(bounds.minimum.raw()));
    box->setProperty("qvNumberMax", QVariant::fromValue(bounds.maximum.raw()));
    box->setProperty("qvNumberDecimals", bounds.decimals);
    box->setProperty("qvNumberEmptyIsZero", bounds.emptyIsZero);
}

std::optional<NumberBounds> numberBounds(const QWidget *box)
{
    if (const auto *spin = qobject_cast<const NumberSpinBox *>(box))
        return spin->bounds();
    const QVariant what = box ? box->property(BoundsProperty) : QVariant();
    if (!what.isValid())
        return std::nullopt;
    NumberBounds b;
    b.what = what.toString();
    b.minimum = Currency::fromRaw(box->property("qvNumberMin").toLongLong());
    b.maximum = Currency::fromRaw(box->property("qvNumberMax").toLongLong());
    b.decimals = box->property("qvNumberDecimals").toInt();
    b.emptyIsZero = box->property("qvNumberEmptyIsZero").toBool();
    return b;
}

TypedNumber readingOf(const QWidget *box)
{
    if (const auto *spin = qobject_cast<const NumberSpinBox *>(box))
        return spin->reading();
    const auto *edit = qobject_cast<const QLineEdit *>(box);
    const auto bounds = numberBounds(box);
    if (!edit || !bounds)
        return {};
    return readTypedNumber(edit->text(), *bounds);
}

bool numberAccepted(QWidget *box)
{
    const TypedNumber n = readingOf(box);
    // An empty refusal means the widget is no number box, so there is nothing to hold against it.
    if (n.ok() || n.refusal.isEmpty())
        return true;
    TSpanishDialog::MessageDlg(n.refusal, mtError, mbOK);
    box->setFocus();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(box))
        spin->selectAll();
    else if (auto *edit = qobject_cast<QLineEdit *>(box))
        edit->selectAll();
    return false;
}

bool numbersAccepted(QWidget *window)
{
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Boxes the user cannot see or change are passed over, since a refusal there could not be
        // corrected. The line edit inside a spin box carries no bounds, so the spin box is judged
        // once.
        if (!numberBounds(w) || !w->isVisibleTo(window) || !w->isEnabled())
            continue;
        if (const auto *spin = qobject_cast<QAbstractSpinBox *>(w); spin && spin->isReadOnly())
            continue;
        if (const auto *edit = qobject_cast<QLineEdit *>(w); edit && edit->isReadOnly())
            continue;
        if (!numberAccepted(w))
            return false;
    }
    return true;
}

} // namespace qv::ui
