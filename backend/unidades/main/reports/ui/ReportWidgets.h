#pragma once
// Small builders the report dialogs share: lookups over a catalogue (a combo
// box whose first entry is blank, id 0), dates, check boxes that enable their
// editor, and the client and product pickers.

#include "core/db/SqlScript.h"
#include "report_pipeline.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QSqlDatabase>
#include <QString>

class QAbstractItemModel;
class QDialog;
class QHBoxLayout;
class QListWidget;
class QPushButton;
class QTableView;
class QWidget;

namespace qv::reports::ui {

template <typename W>
W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// A lookup over "select id, <shown>" rows; the blank first entry stands for 0.
QComboBox *lookup(const char *name, const QSqlDatabase &db, const QString &sql, QWidget *parent = nullptr);
void reloadLookup(QComboBox *box, const QSqlDatabase &db, const QString &sql);
void setLookupId(QComboBox *box, int id);
// The id the box shows, 0 when blank.
int lookupId(const QComboBox *box);
bool lookupBlank(const QComboBox *box);

QDateEdit *dateEdit(const char *name, const QDate &date, QWidget *parent = nullptr);
QCheckBox *check(const char *name, const QString &caption, QWidget *parent = nullptr);
// Ticking the box enables the widget (disabled at start).
void enables(QCheckBox *box, QWidget *target);

// A right-aligned row of cmdOk and cmdCancel; Cancel rejects the dialog, Ok is the caller's.
QHBoxLayout *okCancelRow(QDialog *dlg, QPushButton *&ok, QPushButton *&cancel,
                         const QString &okCaption = QStringLiteral("&Ok"));
// chMeses: the twelve months, each a check box, none ticked.
QListWidget *monthChecks(QWidget *parent);
// The numbers (1-12) of the ticked months, in calendar order.
QList<int> tickedMonths(const QListWidget *months);
// The sub-groups of the class the class box shows (nothing when it is blank).
void reloadSubGroups(QComboBox *subGroups, const QComboBox *classes);

// The client administrator in pick mode, or our own list when it is not
// installed; true with the id and name on OK.
bool pickClient(QWidget *parent, int &id, QString &name);

// A read-only grid over a pipeline, or over the named fields of it in that
// order; captions replace field names where given.
void showPipeline(QTableView *view, const QvReport::Pipeline &data, const QStringList &captions = {},
                  const QStringList &fields = {});

// Catalogue lookups of the product filters.
QString providersSql();
QString categoriesSql();
QString brandsSql();
QString groups1Sql();
QString groups2Sql();
QString priceDefsSql();
QString employeesSql();
QString sellersSql();
QString clientClassesSql();

} // namespace qv::reports::ui
