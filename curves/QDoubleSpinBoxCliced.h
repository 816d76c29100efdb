#pragma once
#include "FocusSelect.h"

#include <QDoubleSpinBox>

// A QDoubleSpinBox that selects its whole text when it gains the focus.
class QDoubleSpinBoxCliced : public QDoubleSpinBox {
    Q_OBJECT
    Q_DISABLE_COPY(QDoubleSpinBoxCliced)

public:
    explicit QDoubleSpinBoxCliced(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    FocusSelect m_select;
};
