/*
 * Builds the help file's path for the language, checks that the file exists and hands its URL to a
 * replaceable opener.
 */
#include "HelpLauncher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>

namespace {
// Returned by reference, so setOpener's assignment replaces the one function that later open calls
// use.
HelpLauncher::Opener& opener()
{
    static HelpLauncher::Opener current = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return current;
}
}

QString HelpLauncher::helpPath(bool chinese)
{
    return QCoreApplication::applicationDirPath()
           + QString::fromUtf8(chinese ? "/帮助.chm" : "/Help.chm");
}

bool HelpLauncher::open(bool chinese)
{
    const QString path = helpPath(chinese);
    if (!QFileInfo(path).isFile())
        return false;
    return opener()(QUrl::fromLocalFile(path));
}

void HelpLauncher::setOpener(Opener replacement)
{
    opener() = std::move(replacement);
}
