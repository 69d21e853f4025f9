#pragma once
// TfrmSelectDrawerCodes, "Códigos de cajón de dinero": the serial numbers of the
// units of a serialised line. The caller sets FIDProd, fQty and lbName's text,
// shows it modally and, on Accepted, reads FCodes (the ticked serials joined by
// "|", in list order). Rules: SerialCodes.h.

#include "core/ui/RowTableModel.h"

#include <QDialog>

class QLabel;
class QTableView;

class TfrmSelectDrawerCodes : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectDrawerCodes(QWidget *parent = nullptr);

    int FIDProd = 0;
    int fQty = 0;
    QString FCodes;
    QLabel *lbName;

    struct SerialRow {
        QString series;
        bool b_activate = false;
    };
    enum class Column { Serie, Seleccionar, Count };
    using Model = qv::ui::RowTableModel<SerialRow, Column>;
    Model *memSeries() const { return m_model; }
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QTableView *m_grid;
    Model *m_model;
};
