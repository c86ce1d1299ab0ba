// The open plug-in dialogs (with the stack they form at the work area's bottom right) and the listeners told
// when a meeting or screen-share session begins or ends.
#pragma once

#include <windows.h>

#include <list>
#include <string>

interface IPluginRuntime;

class IMeetingPluginDialog {
public:
    bool m_bClosed = false;

    virtual int GetType() = 0;
    virtual std::string GetName() = 0;
    virtual void OnUIUpdate(const std::string& name) = 0;
    virtual void Close() = 0;
    virtual RECT GetRect() = 0;
    virtual void MoveTo(const RECT& rect) = 0;
    virtual SIZE GetSize() = 0;
    virtual bool IsStacked() { return true; }

protected:
    ~IMeetingPluginDialog() = default;
};

class CMeetingPluginDialogMgr {
public:
    static CMeetingPluginDialogMgr* GetInstance();

    void AddDialog(IMeetingPluginDialog* dialog);
    void RemoveDialog(IMeetingPluginDialog* dialog);
    void CloseReInvitationDialogs();
    bool UpdateExistingDialog(int type, const std::string& name);
    RECT GetLastStackedRect();
    RECT GetNextRect(const RECT& previous, int width, int height);
    void Relayout();

    // Closes the first listed dialog until none is left (sign-out); one still listed after its Close is unlinked.
    void CloseAllDialogs();
    const std::list<IMeetingPluginDialog*>& Dialogs() const { return m_dialogs; }

private:
    CMeetingPluginDialogMgr() = default;
    static RECT WorkArea();
    static RECT StartRect();

    std::list<IMeetingPluginDialog*> m_dialogs;
};

class IMeetingPluginUINotic {
public:
    virtual ~IMeetingPluginUINotic() = default;
    virtual void Notify(bool started) = 0;
};

class CMeetingPluginUINoticMgr {
public:
    static CMeetingPluginUINoticMgr* GetInstance();

    void Add(IMeetingPluginUINotic* listener);
    void Remove(IMeetingPluginUINotic* listener);
    void NotifyAll(bool started);

private:
    CMeetingPluginUINoticMgr() = default;
    std::list<IMeetingPluginUINotic*> m_listeners;
};
