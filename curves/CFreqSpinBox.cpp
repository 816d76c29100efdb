/*
 * Shows a frequency index as frequency text and turns typed text back into an index, both through
 * UnitText.
 */
#include "CFreqSpinBox.h"

#include "UnitText.h"

CFreqSpinBox::CFreqSpinBox(QWidget* parent) : CUnitSpinBox(UnitText::kFreqPattern, parent)
{
    showValueText();
}

QString CFreqSpinBox::textFromValue(int value) const
{
    return UnitText::freqText(value);
}

int CFreqSpinBox::valueFromText(const QString& text) const
{
    return UnitText::freqIndexFromText(text);
}
