#pragma once

namespace chart {
class ChartView;
}

namespace chart::qt {

// The chart for assistive technology (AT-SPI through Qt): a chart named by its title and
// described by the chart's description (ChartState::Description), with one child, a
// notification of the same name and description, through which a change is told to a screen
// reader wherever its focus is (Orca speaks a notification that shows, and a changed
// description only of the object it has in focus; Qt 6.4 has no event of its own for an
// announcement). Keys on the chart still do nothing.
//
// Installs the interface's factory with Qt, once; ChartView does so when it is made.
void InstallChartAccessibility();

// Tells assistive technology that the chart's description changed: a description change of
// the chart, and, unless the chart has the focus, its notification shown anew. Nothing while
// no assistive technology listens.
void TellDescriptionChanged(ChartView& view);

}  // namespace chart::qt
