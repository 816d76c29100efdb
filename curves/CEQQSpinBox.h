#pragma once
#include "CUnitSpinBox.h"

// An EQ band's Q index shown as its bandwidth in octaves.
class CEQQSpinBox : public CUnitSpinBox {
    Q_OBJECT
    Q_DISABLE_COPY(CEQQSpinBox)

public:
    explicit CEQQSpinBox(QWidget* parent = nullptr);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
};
