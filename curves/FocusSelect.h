#pragma once

class QAbstractSpinBox;
class QEvent;

// Selects a spin box's whole text at the first paint after it gains the
// focus, so typing replaces the old value; and keeps the box on the C locale
// so its texts and its parsing agree whatever the system locale is.
class FocusSelect {
public:
    explicit FocusSelect(QAbstractSpinBox* box);

    void focusIn() { m_selectPending = false; }
    void focusOut() { m_selectPending = true; }
    void beforePaint();
    void changed(const QEvent* event);

private:
    QAbstractSpinBox* m_box;
    bool m_selectPending = true;
};
