#pragma once
// The sale screens' small product windows behind the sales unit's seams: the
// quick product, the dollar rate and the association picker.

#include <QString>

class QWidget;

namespace qv {
struct SpeedProduct;
class Currency;
}

namespace qv::products::ui {

bool askSpeedProduct(QWidget *parent, qv::SpeedProduct &product);
bool editDollarRate(QWidget *parent, qv::Currency &rate);
bool pickAssociation(QWidget *parent, const QString &query, int &productId);

// Installs the three into qv::salesSeams(); backend/main.cpp calls it once.
void installSaleLookups();

} // namespace qv::products::ui
