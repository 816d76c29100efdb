#pragma once
#include <QString>

// The one value kept on the PC between runs: the language, in "setting.ini"
// of the current directory (group "LanguageOption", key "language", "en" or
// "chs"). Every other setting lives in the amplifier.
class LanguageSetting {
public:
    static QString load();                    // empty when file or key is missing
    static void save(const QString& value);
    static bool isChinese(const QString& value) { return value == QLatin1String("chs"); }
};
