#pragma once

#include <QImage>
#include <QString>

#include <utility>
#include <vector>

// One contact-sheet picture of generated images with their paths, so the
// whole set can be judged side by side; small images are shown enlarged.
class ContactSheet
{
public:
    static QImage compose(const std::vector<std::pair<QString, QImage>> &images);
};
