/*
 * Works in two passes over the images: the first places one cell per image, left to right in rows,
 * and the second paints each image and its caption at the cell with the same index.
 */
#include "ContactSheet.h"

#include "DrawKit.h"

#include <QPainter>

namespace {
constexpr int sheetWidth = 1800;
constexpr int gap = 16;
constexpr int captionHeight = 16;

int zoomFor(const QImage &image)
{
    // Both sides must fit the limit: 64 x 64 is shown as 192 x 192, 140 x 100 as 280 x 200, and
    // 141 x 20 stays as it is.
    return image.width() <= 64 && image.height() <= 64 ? 3 : (image.width() <= 140 && image.height() <= 140 ? 2 : 1);
}
}  // namespace

QImage ContactSheet::compose(const std::vector<std::pair<QString, QImage>> &images)
{
    // Lay the cells out in rows first, so the sheet gets its final height.
    struct Cell { QPoint at; int zoom; };
    std::vector<Cell> cells;
    int x = gap, y = gap, rowHeight = 0;
    for (const auto &entry : images) {
        const int zoom = zoomFor(entry.second);
        const QSize shown = entry.second.size() * zoom;
        const int cellWidth = qMax(shown.width(), 240);
        // A row breaks only when it already holds a cell, so an image wider than the sheet leaves
        // no empty row. Cells of the minimum width 240 go six to a row: a seventh would start at
        // 1552 and end at 1792, past 1784.
        if (x + cellWidth > sheetWidth - gap && x > gap) {
            x = gap;
            y += rowHeight + captionHeight + gap;
            rowHeight = 0;
        }
        cells.push_back({QPoint(x, y), zoom});
        x += cellWidth + gap;
        rowHeight = qMax(rowHeight, shown.height());
    }
    QImage sheet(sheetWidth, y + rowHeight + captionHeight + gap, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(58, 58, 60));
    QPainter p(&sheet);
    p.setFont(DrawKit::labelFont(11));
    for (size_t i = 0; i < images.size(); ++i) {
        const QImage &image = images[i].second;
        const QRect target(cells[i].at, image.size() * cells[i].zoom);
        p.drawImage(target, image);
        p.setPen(QColor(220, 220, 220));
        p.drawText(QPoint(target.left(), target.bottom() + captionHeight - 2),
                   QStringLiteral("%1 %2x%3").arg(images[i].first).arg(image.width()).arg(image.height()));
    }
    return sheet;
}
