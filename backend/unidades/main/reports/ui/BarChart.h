#pragma once
// The one bar chart the history and periodicity screens draw: one series, one
// bar per label, category axis below, a fixed value axis on the left.

#include <QList>
#include <QString>
#include <QStringList>

class QChartView;
class QWidget;

namespace qv::reports::ui {

QChartView *barChart(const char *name, QWidget *parent);
// Replaces the chart's series; axisTop <= 0 lets the axis follow the values.
void drawBars(QChartView *view, const QString &title, const QString &seriesName, const QStringList &labels,
              const QList<double> &values, double axisTop, bool marks, const QString &markFormat = QStringLiteral("@value"));
// Clears the series, keeping the title.
void clearBars(QChartView *view);
double leftAxisTop(QChartView *view);
int barCount(QChartView *view);

} // namespace qv::reports::ui
