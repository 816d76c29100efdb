/*
 * Holds the bilingual texts of the main window and chooses between them by a language flag.
 * Captions go to the window's widgets by way of Captions, while status texts are looked up by
 * number, so the main window can keep just the status type and fetch the text again after a
 * language change.
 */
#include "LanguageTable.h"

#include "Captions.h"

#include <QWidget>

namespace {

// Each row gives an object name from the main window's form, then the English and Chinese text;
// renaming an object in the form means changing its row here.
const Caption kCaptions[] = {
    {"menuPanel", "Setting", "  设置 "},
    {"actionConnect_mode", "Connect_Mode", "连接模式"},
    {"menuLanguage", "Language", "语言"},
    {"actionEnglish", "English", "英文"},
    {"actionChinese", "Chinese", "中文"},
    {"menuHelp", "Help", "  帮助 "},
    {"actionHelp", "Help", "帮助"},
    {"actionAbout", "About", "关于"},
    {"label_29", "Preset", "预设"},
    {"label_36", "IN", "输入"},
    {"label_37", "IN", "输入"},
    {"label_38", "OUT", "输出"},
    {"label_39", "OUT", "输出"},
    {"chbx_Lock", "Front Panel Lock-Out", "面板锁"},
    {"BtnMuteOut1", "Mute1", "静音1"},
    {"BtnMuteOut2", "Mute2", "静音2"},
    {"BtnMuteOut3", "Mute3", "静音3"},
    {"BtnMuteOut4", "Mute4", "静音4"},
    {"label_3", "Input", "输入"},
    {"label_15", "Input", "输入"},
    {"label_31", "Output\nMode", "输出\n模式"},
    {"label_32", "Output\nMode", "输出\n模式"},
    {"label_4", "EQ", "输入\n均衡"},
    {"label_16", "EQ", "输入\n均衡"},
    {"label_5", "X-Over", "分频网络"},
    {"label_17", "X-Over", "分频网络"},
    {"label_6", "OutEQ", "输出\n均衡"},
    {"label_18", "OutEQ", "输出\n均衡"},
    {"label_7", "Delay", "延时"},
    {"label_19", "Delay", "延时"},
    {"label_8", "Limit", "压限"},
    {"label_20", "Limit", "压限"},
    {"label_9", "AMP", "电压&\n温度"},
    {"label_21", "AMP", "电压&\n温度"},
    {"label_10", "Load", "负载"},
    {"label_22", "Load", "负载"},
    {"label_25", "TEMP", "高温"},
    {"label_27", "TEMP", "高温"},
    {"label_26", "READY", "就绪"},
    {"label_28", "READY", "就绪"},
    {"MessageTip12", "DOVAN", "多凡"},
    {"MessageTip34", "DOVAN", "多凡"},
    {"pushButton_ProgRecall", "Recall", "调用"},
    {"pushButton_ProgStore", "Store", "存储"},
};

// statusText picks a row by position and does not read the first field, so new rows belong at the
// end. A USB connect, for example, ends with type 5 or 6 and a network connect with 8 or 9.
const Caption kStatus[] = {
    {"0", "DOVAN", "多凡"},
    {"1", "Disconnected", "离线"},
    {"2", "Operate Successed", "操作成功"},
    {"3", "Operate Failed", "操作失败"},
    {"4", "Disconnected", "离线"},
    {"5", "Connected", "联机成功"},
    {"6", "Disconnected", "离线"},
    {"7", "Reading Parameters timeout", "读取超时"},
    {"8", "Connected", "联机成功"},
    {"9", "Disconnected", "离线"},
};

} // namespace

QString LanguageTable::pick(const char* english, const char* chinese, bool inChinese)
{
    return Captions::pick(english, chinese, inChinese);
}

void LanguageTable::applyCaptions(QWidget* root, bool chinese)
{
    // The title belongs to the root itself and has no row in the table, so it is set separately.
    root->setWindowTitle(pick("Network Amplifier", "网络功放", chinese));
    Captions::apply(root, kCaptions, chinese);
}

QString LanguageTable::statusText(int statusType, bool chinese)
{
    const int n = int(sizeof kStatus / sizeof kStatus[0]);
    // With ten rows, types 0 to 9 are valid; -1 or 10 falls back to row 0 instead of reading
    // outside the array.
    const Caption& c = kStatus[(statusType >= 0 && statusType < n) ? statusType : 0];
    return pick(c.english, c.chinese, chinese);
}
