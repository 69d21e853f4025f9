#pragma once
// The touch look the quantity dialogs share: a heading and large number boxes.

#include "core/ui/FormWidgets.h"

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

// Signed, so that a wrong value reaches the check that names it.
inline QDoubleSpinBox *numberBox(const char *name, int decimals)
{
    auto *box = qv::ui::named(new QDoubleSpinBox, name);
    box->setDecimals(decimals);
    box->setRange(-999999999.0, 999999999.0);
    box->setMinimumHeight(40);
    box->setStyleSheet(QStringLiteral("font-size: 16pt"));
    return box;
}

} // namespace qv::quantity::ui
