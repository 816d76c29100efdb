#pragma once
#include <QString>

class QWidget;

// The main window's captions in English and Chinese, and the texts of its
// status line and message boxes. The program's own texts are UTF-8 literals.
class LanguageTable {
public:
    // Writes every translated caption of the main window's form under root.
    static void applyCaptions(QWidget* root, bool chinese);
    // Status line text of a status type 0..9; the brand word for unknown types.
    static QString statusText(int statusType, bool chinese);
    static QString pick(const char* english, const char* chinese, bool inChinese);
};
