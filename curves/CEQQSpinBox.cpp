/*
 * Edits a Q index through its bandwidth text.
 */
#include "CEQQSpinBox.h"

#include "CurveTables.h"
#include "UnitText.h"

CEQQSpinBox::CEQQSpinBox(QWidget* parent) : CUnitSpinBox(UnitText::kBandwidthPattern, parent)
{
    // Indices count from 0, so the last one is kQCount - 1.
    setMaximum(kQCount - 1);
    showValueText();
}

QString CEQQSpinBox::textFromValue(int value) const
{
    return UnitText::bandwidthText(value);
}

int CEQQSpinBox::valueFromText(const QString& text) const
{
    return UnitText::qIndexFromText(text);
}
