#pragma once
// Colours as the catalogues and the product sizes keep them: the colour value as
// a decimal integer (red + green × 256 + blue × 65536). A swatch button picks one
// in the colour dialog; a grid column draws it as a swatch.

#include "products/catalogues/CatalogueEditors.h"

#include <QColor>
#include <QColorDialog>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <optional>

namespace qv::products::ui {

inline std::optional<QColor> colorOf(const QString &value)
{
    const auto rgb = colorFromText(value);
    if (!rgb)
        return std::nullopt;
    return QColor(std::get<0>(*rgb), std::get<1>(*rgb), std::get<2>(*rgb));
}

// The button shows the colour it holds (property "colorValue"), or "Elegir color...".
inline void paintSwatch(QPushButton *b, const QString &value)
{
    b->setProperty("colorValue", value);
    const auto color = colorOf(value);
    b->setText(color ? QString() : QStringLiteral("Elegir color..."));
    b->setStyleSheet(color ? QStringLiteral("background-color: %1;").arg(color->name()) : QString());
}

inline QString swatchValue(const QPushButton *b) { return b->property("colorValue").toString(); }

// A swatch button whose click opens the colour dialog on its colour.
inline QPushButton *swatchButton(const char *name)
{
    auto *b = new QPushButton;
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    paintSwatch(b, QString());
    QObject::connect(b, &QPushButton::clicked, b, [b] {
        const QColor chosen = QColorDialog::getColor(colorOf(swatchValue(b)).value_or(Qt::white), b->window());
        if (chosen.isValid())
            paintSwatch(b, colorText(chosen.red(), chosen.green(), chosen.blue()));
    });
    return b;
}

// A grid column of colour values drawn as swatches; a value that is no colour shows as text.
class ColorSwatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto color = colorOf(index.data().toString());
        if (!color) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        p->fillRect(option.rect.adjusted(2, 2, -2, -2), *color);
    }
};

} // namespace qv::products::ui
