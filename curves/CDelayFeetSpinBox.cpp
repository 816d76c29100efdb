/*
 * Shows a delay value as feet and turns typed feet back into samples, with both conversions left
 * to UnitText.
 */
#include "CDelayFeetSpinBox.h"

#include "UnitText.h"

CDelayFeetSpinBox::CDelayFeetSpinBox(QWidget* parent) : CUnitSpinBox(UnitText::kDelayFeetPattern, parent)
{
    showValueText();
}

QString CDelayFeetSpinBox::textFromValue(int value) const
{
    return UnitText::delayFeetText(value);
}

int CDelayFeetSpinBox::valueFromText(const QString& text) const
{
    return UnitText::samplesFromFeetText(text);
}
