#include "FontMapping.h"

#include <QFont>
#include <QGuiApplication>
#include <QStringList>

void FontMapping::install()
{
    const QString cjk = QStringLiteral("Noto Sans CJK SC");
    const QString sans = QStringLiteral("Liberation Sans");
    const QString narrow = QStringLiteral("Liberation Sans Narrow");
    const struct { const char* family; QStringList to; } map[] = {
        {"Ebrima", {sans, cjk}},
        {"Arial", {sans, cjk}},
        {"Arial Narrow", {narrow, sans, cjk}},
        {"Tahoma", {sans, cjk}},
        {"MS Shell Dlg 2", {sans, cjk}},
        {"SimSun", {cjk}},
        {"Microsoft YaHei", {cjk}},
        {"Liberation Sans", {cjk}},
        {"Liberation Sans Narrow", {cjk}},
    };
    for (const auto& m : map)
        QFont::insertSubstitutions(QString::fromLatin1(m.family), m.to);
    QFont base(sans, 9);
    QGuiApplication::setFont(base);
}
