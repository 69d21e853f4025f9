#pragma once
// The touch look the quantity dialogs share: a heading and large number boxes.

#include "core/money/TypedNumber.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"

#include <QBoxLayout>
#include <QDoubleSpinBox>
#include <QLabel>

namespace qv::quantity::ui {

inline void addHeading(QBoxLayout *layout, const QString &text)
{
    auto *heading = new QLabel(text);
    heading->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold"));
    layout->addWidget(heading);
}

// A quantity's bounds; 0 is let through to the check that names it.
inline qv::ui::NumberSpinBox *numberBox(const char *name, int decimals)
{
    auto *box = qv::ui::named(new qv::ui::NumberSpinBox, name);
    box->setDecimals(decimals);
    box->setRange(0, qv::quantityBounds().maximum.toDouble());
    box->setMinimumHeight(40);
    box->setStyleSheet(QStringLiteral("font-size: 16pt"));
    return box;
}

} // namespace qv::quantity::ui
