#include "CUnitSpinBox.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

CUnitSpinBox::CUnitSpinBox(const char* pattern, QWidget* parent)
    : QSpinBoxCliced(parent),
      m_validator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), this))
{
}

QValidator::State CUnitSpinBox::validate(QString& text, int& pos) const
{
    return m_validator->validate(text, pos);
}

void CUnitSpinBox::showValueText()
{
    // Setting the (empty) suffix makes the box format its value again, now
    // that the subclass's textFromValue is in place.
    setSuffix(QString());
}
