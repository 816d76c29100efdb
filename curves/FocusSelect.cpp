#include "FocusSelect.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QLocale>

FocusSelect::FocusSelect(QAbstractSpinBox* box) : m_box(box)
{
    m_box->setLocale(QLocale::c());
}

void FocusSelect::beforePaint()
{
    if (m_selectPending)
        return;
    m_box->selectAll();
    m_selectPending = true;
}

void FocusSelect::changed(const QEvent* event)
{
    // A form or the application may set another locale later; a decimal
    // comma would make the box refuse its own texts.
    if (event->type() == QEvent::LocaleChange && m_box->locale() != QLocale::c())
        m_box->setLocale(QLocale::c());
}
