#pragma once
#include "CUnitSpinBox.h"

// A FreqTable index shown as its frequency in Hz.
class CFreqSpinBox : public CUnitSpinBox {
    Q_OBJECT
    Q_DISABLE_COPY(CFreqSpinBox)

public:
    explicit CFreqSpinBox(QWidget* parent = nullptr);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
};
