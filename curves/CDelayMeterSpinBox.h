#pragma once
#include "CUnitSpinBox.h"

// A delay in samples at 48 kHz shown as the distance sound travels, in metres.
class CDelayMeterSpinBox : public CUnitSpinBox {
    Q_OBJECT
    Q_DISABLE_COPY(CDelayMeterSpinBox)

public:
    explicit CDelayMeterSpinBox(QWidget* parent = nullptr);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
};
