/*
 * Positions a window from its current size and removes title bar buttons through its window flags.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowPlacement {

void centreOnDesktop(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desk = screen->geometry();
    // An 800 wide window on a 1920 wide screen lands at x = 560.
    window->move((desk.width() - window->width()) / 2, (desk.height() - window->height()) / 2);
}

void dropMinMaxButtons(QWidget* window)
{
    window->setWindowFlags(window->windowFlags()
                           & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

} // namespace WindowPlacement
