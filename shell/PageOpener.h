#pragma once
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <cstdint>

class QPushButton;
class QWidget;

// Opens the pages from the main window's page buttons, one rule for all:
// only a button that has the keyboard focus opens; the page is centred, the
// model's current channel and the hub's channel pair are set, every display
// reloads, then the page is shown. A window joins with one add().
class PageOpener : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(PageOpener)
public:
    struct Button {
        QPushButton* button;
        uint8_t channel;   // the model's current channel for the page
        uint8_t pair;      // the hub's channelPair
    };

    explicit PageOpener(QWidget* form);

    // prefix + "1".."4" of the four strips, for amplifier channels 4-7
    QList<Button> ampStrips(const QString& prefix) const;
    // prefix + "1".."4" of the four strips, for input channels 0-3
    QList<Button> inputStrips(const QString& prefix) const;
    // prefix + "1" / "2", one per group, addressed by pair code 0 / 2
    QList<Button> pairButtons(const QString& prefix) const;

    // fixedSize: the size the page gets at every opening, if valid
    void add(QWidget* page, const QList<Button>& buttons, QSize fixedSize = QSize());

    // The button's click: returns whether the page was opened.
    bool open(const Button& button, QWidget* page, QSize fixedSize);

private:
    QList<Button> strips(const QString& prefix, uint8_t firstChannel) const;
    QPushButton* button(const QString& name) const;

    QWidget* form;
};
