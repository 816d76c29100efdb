#pragma once

class QString;

// Sink of the reply handler's status texts; called on the protocol thread,
// so an implementation passes the text on by a Qt signal.
class ICommStatus {
public:
    virtual void setStatusText(const QString& text) = 0;
protected:
    ~ICommStatus() = default;
};
