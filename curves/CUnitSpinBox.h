#pragma once
#include "QSpinBoxCliced.h"

class QRegularExpressionValidator;

// An integer spin box whose value is a code and whose text is the code in a
// unit; typed text is checked against the box's pattern.
class CUnitSpinBox : public QSpinBoxCliced {
    Q_OBJECT
    Q_DISABLE_COPY(CUnitSpinBox)

public:
    CUnitSpinBox(const char* pattern, QWidget* parent);

    QValidator::State validate(QString& text, int& pos) const override;

protected:
    // Shows the current value through the subclass's textFromValue; call it
    // at the end of the subclass's constructor.
    void showValueText();

private:
    QRegularExpressionValidator* m_validator;
};
