#pragma once
#include "CDisplayLink.h"

#include <QDialog>
#include <QTimer>
#include <memory>

namespace Ui {
class FormAbout;
}

// The About box: the brand, the edition's model name, and this build's
// version, build date and revision. Not one of the model's displays: its
// own 100 ms timer follows the language.
class FormAbout : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(FormAbout)
public:
    FormAbout();
    ~FormAbout() override;

    Ui::FormAbout& form() { return *ui; }

public slots:
    void onRefresh(int, int, int) {}   // never attached: nothing refreshes it
    void onTimeOut();

private slots:
    void on_pushButton_ok_clicked();

private:
    void applyLanguage();

    std::unique_ptr<Ui::FormAbout> ui;
    QTimer languageTimer;
    CDisplayLink link{this};
};
