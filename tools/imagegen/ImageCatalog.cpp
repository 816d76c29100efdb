/*
 * Gathers the entries of the image groups into one list, built on the first call and kept for the
 * rest of the run, and paints a given entry onto a fresh canvas of that entry's size.
 */
#include "ImageCatalog.h"

#include "ControlImages.h"
#include "DialogImages.h"
#include "EqPageImages.h"
#include "GraphImages.h"
#include "InputPageImages.h"
#include "MainImages.h"
#include "PageImages.h"
#include "PresetImages.h"

#include <QPainter>

namespace {

std::vector<ImageEntry> build()
{
    std::vector<ImageEntry> out;
    MainImages::append(out);
    PresetImages::append(out);
    ControlImages::append(out);
    DialogImages::append(out);
    PageImages::append(out);
    InputPageImages::append(out);
    EqPageImages::append(out);
    GraphImages::append(out);
    return out;
}

}  // namespace

const std::vector<ImageEntry> &ImageCatalog::all()
{
    static const std::vector<ImageEntry> entries = build();
    return entries;
}

QImage ImageCatalog::render(const ImageEntry &entry)
{
    QImage image(entry.size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this, noise would remain wherever the
    // entry draws nothing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    entry.draw(p, entry.size);
    return image;
}
