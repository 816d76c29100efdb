#pragma once
#include <QString>

class CAudioCurve;
class CHoverPoint;
class QLocale;
class QWidget;

// How both response graphs dress their curves and markers.
namespace GraphLook {

// A channel's curve in its colour, faded until brought to the front.
void styleCurve(CAudioCurve& curve, int channel, bool singleCurve);
// The marker images and white labels.
void dressMarker(CHoverPoint& marker);
// "1000.0Hz\n-3.5dB": the first lines of a marker's value box.
QString valueText(const QLocale& locale, double hz, double dB);
// The form's axis-label rectangles are narrower than their texts in this
// font; the labels grow to their text until a page places them.
void widenAxisLabels(QWidget& graph);

} // namespace GraphLook
