#pragma once
// The windows of the accounts unit that lower units open through their seams:
// the client picker, the client card, the new balance in favour, the note and
// document pickers, another data source's sales and the related-UUID picker.
// backend/main.cpp calls installAccountsWindows() once at start-up.

#include <QString>

class QWidget;

namespace qv::acct {

// The client administrator as picker (Tag 3) with `id` preselected; true on
// OK with the chosen id and name.
bool pickClient(QWidget *parent, int &id, QString &name);

void installAccountsWindows();

} // namespace qv::acct
