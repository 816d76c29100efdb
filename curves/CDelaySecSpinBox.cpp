/*
 * Shows a delay as milliseconds and reads typed milliseconds back into samples, both by way of
 * UnitText.
 */
#include "CDelaySecSpinBox.h"

#include "UnitText.h"

CDelaySecSpinBox::CDelaySecSpinBox(QWidget* parent) : CUnitSpinBox(UnitText::kDelayMsPattern, parent)
{
    showValueText();
}

QString CDelaySecSpinBox::textFromValue(int value) const
{
    return UnitText::delayMsText(value);
}

int CDelaySecSpinBox::valueFromText(const QString& text) const
{
    return UnitText::samplesFromMsText(text);
}
