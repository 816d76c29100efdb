#pragma once
#include <QString>
#include <QUrl>
#include <functional>

// Opens the help file that ships beside the program ("Help.chm", or
// "帮助.chm" in Chinese) through the desktop's file handler.
class HelpLauncher {
public:
    using Opener = std::function<bool(const QUrl&)>;
    static QString helpPath(bool chinese);
    // False when the file is missing or no handler could open it.
    static bool open(bool chinese);
    // Replaces the desktop's handler, so tests never start a viewer.
    static void setOpener(Opener opener);
};
