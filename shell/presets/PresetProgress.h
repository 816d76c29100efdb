#pragma once
#include "HoldingProgress.h"

// The progress window of a recall and of a program-file save or load:
// application-modal, a title bar without buttons, no cancel button, its
// top-left corner at the centre of the window it reports for. It stays
// until it is destroyed: Escape and the close message leave it in place.
class PresetProgress : public HoldingProgress {
    Q_OBJECT
    Q_DISABLE_COPY(PresetProgress)
public:
    PresetProgress(const QWidget* over, int maximum, const QString& title, const QString& label);
};
