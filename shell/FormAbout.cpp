#include "FormAbout.h"

#include "Edition.h"
#include "LanguageTable.h"
#include "ui_formabout.h"

namespace {
constexpr int kLanguageMs = 100;
}

FormAbout::FormAbout() : ui(std::make_unique<Ui::FormAbout>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setWindowModality(Qt::ApplicationModal);
    // its own language check: it is not one of the model's displays
    languageTimer.callOnTimeout(&link, &CDisplayLink::timeOut);
    languageTimer.start(kLanguageMs);
    ui->label_2->setText(QStringLiteral("DOVAN"));
    ui->label->setText(QString::fromLatin1(Edition::modelName));
}

FormAbout::~FormAbout() = default;

void FormAbout::on_pushButton_ok_clicked()
{
    close();
}

void FormAbout::onTimeOut()
{
    if (link.languageChanged())
        applyLanguage();
}

// Either way the description replaces the model name for the rest of the run.
void FormAbout::applyLanguage()
{
    const bool zh = link.chinese();
    ui->label_2->setText(LanguageTable::pick("DOVAN", "多凡", zh));
    setWindowTitle(LanguageTable::pick("About", "关于", zh));
    ui->label->setText(LanguageTable::pick("Network Amplifier", "网络功放", zh));
}
