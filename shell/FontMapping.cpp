#include "FontMapping.h"

#include <QFont>
#include <QGuiApplication>
#include <QStringList>

void FontMapping::install()
{
    const QString cjk = QStringLiteral("Noto Sans CJK SC");
    // Microsoft YaHei's stand-in, a Hei face too: Noto's lines (1.45 em)
    // run taller than the forms were laid out for and push the last line of
    // a multi-line label out of it; these (1.17 em) leave it room
    const QString hei = QStringLiteral("WenQuanYi Micro Hei");
    const QString sans = QStringLiteral("Liberation Sans");
    const QString narrow = QStringLiteral("Liberation Sans Narrow");
    const struct { const char* family; QStringList to; } map[] = {
        {"Ebrima", {sans, cjk}},
        {"Arial", {sans, cjk}},
        {"Arial Narrow", {narrow, sans, cjk}},
        {"Tahoma", {sans, cjk}},
        {"MS Shell Dlg 2", {sans, cjk}},
        {"SimSun", {cjk}},
        {"Microsoft YaHei", {hei, cjk}},
        {"\u5fae\u8f6f\u96c5\u9ed1", {hei, cjk}},     // Microsoft YaHei under its Chinese name
        {"Aria", {sans, cjk}},                          // a misspelt Arial in some forms
        {"Lucida Sans Unicode", {sans, cjk}},
        {"Liberation Sans", {cjk}},
        {"Liberation Sans Narrow", {cjk}},
    };
    for (const auto& m : map)
        QFont::insertSubstitutions(QString::fromUtf8(m.family), m.to);
    QFont base(sans, 9);
    QGuiApplication::setFont(base);
}
