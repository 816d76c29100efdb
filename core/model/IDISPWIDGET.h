#pragma once

// A display attached to the device model. Implementations only emit their
// own Qt signals notifyRefresh(int,int,int) / notifyTimeOut() here, because
// refresh is also called on the protocol thread.
class IDISPWIDGET {
public:
    virtual void refresh(int code, int a, int b) = 0;
    virtual void timeOut() = 0;
protected:
    ~IDISPWIDGET() = default;
};
