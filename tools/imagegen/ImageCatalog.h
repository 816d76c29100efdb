#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

// One image of the resource tree: its path inside the tree (as the windows
// name it, without the leading ":/"), the size it is shown at, and how to
// draw it onto a transparent canvas of that size.
struct ImageEntry {
    QString path;
    QSize size;
    std::function<void(QPainter &, const QSize &)> draw;
};

// Every image the program shows, drawn here rather than taken from anywhere.
class ImageCatalog
{
public:
    static const std::vector<ImageEntry> &all();
    static QImage render(const ImageEntry &entry);
};
