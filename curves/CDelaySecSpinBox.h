#pragma once
#include "CUnitSpinBox.h"

// A delay in samples at 48 kHz shown in milliseconds.
class CDelaySecSpinBox : public CUnitSpinBox {
    Q_OBJECT
    Q_DISABLE_COPY(CDelaySecSpinBox)

public:
    explicit CDelaySecSpinBox(QWidget* parent = nullptr);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
};
