#pragma once

#include <QSize>
#include <QString>

#include <functional>

class QPainter;

// One image of the resource tree: its path inside the tree (as the windows
// name it, without the leading ":/"), the size it is shown at, and how to
// draw it onto a transparent canvas of that size.
struct ImageEntry {
    QString path;
    QSize size;
    std::function<void(QPainter &, const QSize &)> draw;
};
