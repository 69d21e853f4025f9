/*
 * Makes a bar chart view and redraws it in place. barChart builds the empty view once; drawBars
 * then clears it and adds a new series with both axes. leftAxisTop and barCount read their answers
 * back from the chart, so nothing is stored beside the view.
 */
#include "main/reports/ui/BarChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFont>
#include <QValueAxis>

#include <algorithm>

namespace qv::reports::ui {

QChartView *barChart(const char *name, QWidget *parent)
{
    auto *view = new QChartView(new QChart, parent);
    view->setObjectName(QLatin1String(name));
    view->chart()->legend()->hide();
    view->setMinimumHeight(180);
    return view;
}

void clearBars(QChartView *view)
{
    QChart *chart = view->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
}

void drawBars(QChartView *view, const QString &title, const QString &seriesName, const QStringList &labels,
              const QList<double> &values, double axisTop, bool marks, const QString &markFormat)
{
    clearBars(view);
    QChart *chart = view->chart();
    chart->setTitle(title);
    auto *set = new QBarSet(seriesName);
    for (double v : values)
        *set << v;
    auto *series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(marks);
    series->setLabelsFormat(markFormat);
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(labels);
    x->setTitleText(QString());
    QFont bold = x->titleFont();
    bold.setBold(true);
    bold.setPointSize(12);
    x->setTitleFont(bold);
    chart->addAxis(x, Qt::AlignBottom);
    // attachAxis needs the series and the axis to be in the chart already, so both are added
    // first.
    series->attachAxis(x);
    auto *y = new QValueAxis;
    // Without a fixed top, the tallest bar gets headroom: values 10 and 40 give 40 * 1.1 + 1 = 45.
    // The + 1 keeps the range open when the values are all zero, and an empty list gives 1.
    const double top = axisTop > 0 ? axisTop
                                   : (values.isEmpty() ? 1 : *std::max_element(values.begin(), values.end()) * 1.1 + 1);
    y->setRange(0, top);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

double leftAxisTop(QChartView *view)
{
    for (QAbstractAxis *axis : view->chart()->axes(Qt::Vertical))
        if (auto *v = qobject_cast<QValueAxis *>(axis))
            return v->max();
    // No value axis yet: drawBars takes this 0 as "follow the values".
    return 0;
}

int barCount(QChartView *view)
{
    for (QAbstractSeries *s : view->chart()->series())
        if (auto *bars = qobject_cast<QBarSeries *>(s))
            return bars->barSets().isEmpty() ? 0 : int(bars->barSets().first()->count());
    return 0;
}

} // namespace qv::reports::ui
