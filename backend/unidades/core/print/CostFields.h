#pragma once
// Costs a user barred from them (CAT_EMPLOYEES.B_NOT_VIEW_COSTO) must not get
// on paper or in a file: the cost fields of the data sets prints and exports
// read, and those data sets with their costs emptied. The template still lays
// its columns out; they print blank.

#include "report_pipeline.h"

#include <QString>

class TdmData;

namespace qv::print {

// Whether `field` of the data set `dataset` carries a cost, or a figure made
// from one that gives it away (a profit, a stock valued at cost).
bool isCostField(const QString &dataset, const QString &field);

// `data` with every cost field emptied.
QvReport::Pipeline withoutCostValues(const QvReport::Pipeline &data);

// `data` as the logged user may print it.
QvReport::Pipeline printableFor(TdmData &dm, const QvReport::Pipeline &data);

// Cost data on the purchase screens: the installation shows it and the logged user is not barred from it.
bool costDataShown(TdmData &dm);

} // namespace qv::print
