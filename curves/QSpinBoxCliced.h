#pragma once
#include "FocusSelect.h"

#include <QSpinBox>

// A QSpinBox that selects its whole text when it gains the focus.
class QSpinBoxCliced : public QSpinBox {
    Q_OBJECT
    Q_DISABLE_COPY(QSpinBoxCliced)

public:
    explicit QSpinBoxCliced(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    FocusSelect m_select;
};
