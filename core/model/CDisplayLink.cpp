/*
 * Registers a window with the device model and turns the model's direct calls into signals; the
 * attached flag keeps it to one registration, so repeated calls do nothing.
 */
#include "CDisplayLink.h"

#include "CTOPRZM7.h"
#include "IDEVICE.h"

CDisplayLink::~CDisplayLink()
{
    detach();
}

void CDisplayLink::attach()
{
    if (attached || !g_top || !g_top->device)
        return;
    g_top->device->attachWidget(this);
    attached = true;
}

void CDisplayLink::detach()
{
    if (!attached)
        return;
    if (g_top && g_top->device)
        g_top->device->detachWidget(this);
    attached = false;
}

void CDisplayLink::refresh(int code, int a, int b)
{
    emit notifyRefresh(code, a, b);
}

void CDisplayLink::timeOut()
{
    emit notifyTimeOut();
}

bool CDisplayLink::languageChanged()
{
    // The first call on an English model returns false, as curLanguage starts at 0.
    const uint8_t lang = g_top->device->isChinese() ? 1 : 0;
    if (lang == curLanguage)
        return false;
    curLanguage = lang;
    return true;
}
