/*
 * Hooks an integer spin box's events to its FocusSelect member: in the four handlers m_select is
 * told first, then QSpinBox does its normal handling of the event.
 */
#include "QSpinBoxCliced.h"

QSpinBoxCliced::QSpinBoxCliced(QWidget* parent) : QSpinBox(parent), m_select(this)
{
}

void QSpinBoxCliced::focusInEvent(QFocusEvent* event)
{
    m_select.focusIn();
    QSpinBox::focusInEvent(event);
}

void QSpinBoxCliced::focusOutEvent(QFocusEvent* event)
{
    m_select.focusOut();
    QSpinBox::focusOutEvent(event);
}

void QSpinBoxCliced::paintEvent(QPaintEvent* event)
{
    m_select.beforePaint();
    QSpinBox::paintEvent(event);
}

void QSpinBoxCliced::changeEvent(QEvent* event)
{
    m_select.changed(event);
    QSpinBox::changeEvent(event);
}
