#pragma once
// Tfrmresetsistem: empties chosen groups of business data so that a business
// can start again, and rewrites the folder part of stored invoice paths.

#include "core/admin/SystemReset.h"

#include <QDialog>
#include <map>

class QCheckBox;
class QLineEdit;

class Tfrmresetsistem : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmresetsistem(QWidget *parent = nullptr);

    void Aplicar();
    void Actualizar();

    QCheckBox *check(qv::reset::Option option) const { return m_checks.at(option); }
    QLineEdit *edFact = nullptr;
    QLineEdit *edNew = nullptr;

private:
    std::map<qv::reset::Option, QCheckBox *> m_checks;
};
