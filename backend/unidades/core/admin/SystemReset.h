#pragma once
// Rules of Tfrmresetsistem, the system reset: each option empties a group of business tables. The rows
// of every chosen option are changed in one transaction; the generators of the
// emptied tables are set back only after it committed, because a generator's
// value is not rolled back with a transaction (a failed reset must never leave
// generators below the keys still in their tables). Generators that seed rows
// follow (clients, suppliers) stand at the seed row's key, so the next new row
// gets a free key.

#include "core/db/SqlScript.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace qv::reset {

enum class Option { Stock, Sales, Clients, Entries, Outputs, Products, Mail, Suppliers };

// The options in the order their statements run, with their caption and question.
struct OptionText {
    Option option;
    const char *checkName;
    const char *caption;
    const char *question;
};
const std::vector<OptionText> &options();

struct Plan {
    SqlScript rows;                                   // one transaction
    std::vector<std::pair<QString, qint64>> generators; // set after the commit, in order
    bool isEmpty() const { return rows.isEmpty() && generators.empty(); }
};

// Adds one option's work to the plan.
void addOption(Plan &plan, Option option);

// The two statements that rewrite the folder part of stored invoice paths.
SqlScript invoicePathChange(const QString &oldText, const QString &newText);

} // namespace qv::reset

// Runs a reset plan: the rows in one transaction, then the generators. False
// when the rows failed (nothing changed) or a generator could not be set.
bool runResetPlan(const qv::reset::Plan &plan, QString *error);
