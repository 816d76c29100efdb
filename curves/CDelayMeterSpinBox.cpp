/*
 * Shows the delay as metres; the constructor sets the text itself, since virtual calls in a base
 * constructor miss these overrides.
 */
#include "CDelayMeterSpinBox.h"

#include "UnitText.h"

CDelayMeterSpinBox::CDelayMeterSpinBox(QWidget* parent) : CUnitSpinBox(UnitText::kDelayMetrePattern, parent)
{
    showValueText();
}

QString CDelayMeterSpinBox::textFromValue(int value) const
{
    return UnitText::delayMetreText(value);
}

int CDelayMeterSpinBox::valueFromText(const QString& text) const
{
    return UnitText::samplesFromMetreText(text);
}
