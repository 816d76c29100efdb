/*
 * Passes the focus, paint and change events of a decimal spin box to its FocusSelect member first
 * and to QDoubleSpinBox second, so the member acts before the base class handles the event.
 */
#include "QDoubleSpinBoxCliced.h"

QDoubleSpinBoxCliced::QDoubleSpinBoxCliced(QWidget* parent) : QDoubleSpinBox(parent), m_select(this)
{
}

void QDoubleSpinBoxCliced::focusInEvent(QFocusEvent* event)
{
    m_select.focusIn();
    QDoubleSpinBox::focusInEvent(event);
}

void QDoubleSpinBoxCliced::focusOutEvent(QFocusEvent* event)
{
    m_select.focusOut();
    QDoubleSpinBox::focusOutEvent(event);
}

void QDoubleSpinBoxCliced::paintEvent(QPaintEvent* event)
{
    m_select.beforePaint();
    QDoubleSpinBox::paintEvent(event);
}

void QDoubleSpinBoxCliced::changeEvent(QEvent* event)
{
    m_select.changed(event);
    QDoubleSpinBox::changeEvent(event);
}
