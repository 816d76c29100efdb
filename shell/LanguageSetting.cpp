/*
 * Loads and saves the language value through a short-lived QSettings object, whose destructor
 * writes pending changes to the file.
 */
#include "LanguageSetting.h"

#include <QSettings>

namespace {
const char* const kFile = "setting.ini";
const char* const kGroup = "LanguageOption";
const char* const kKey = "language";
}

QString LanguageSetting::load()
{
    QSettings settings(QString::fromLatin1(kFile), QSettings::IniFormat);
    settings.beginGroup(QLatin1String(kGroup));
    // A missing key gives an empty string, which isChinese treats as not Chinese.
    return settings.value(QLatin1String(kKey)).toString();
}

void LanguageSetting::save(const QString& value)
{
    QSettings settings(QString::fromLatin1(kFile), QSettings::IniFormat);
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QLatin1String(kKey), value);
    settings.endGroup();
}
