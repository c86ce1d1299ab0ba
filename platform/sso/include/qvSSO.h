// The sign-on library: it runs a site's single sign-on in a window of its own and answers through the caller's
// sink. Every function is looked up by name at run time; return values carry nothing.
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"

#define QVSSO_API __attribute__((visibility("default")))

// Implemented by the caller.
class CSSOSink {
public:
    // status 1 with a result carrying <username>, <ticket> and <timetolive> is a sign-on that succeeded.
    virtual void OnSSOResult(int status, const WCHAR* result, void* reserved) = 0;
    virtual void OnSSONotify(int code, int value, void* reserved) = 0;
    virtual ~CSSOSink() = default;
};

typedef int (*PFN_QVSSOUnit)();
typedef int (*PFN_QVGetSSOTicket)(CSSOSink* sink, HWND window, const WCHAR* siteUrl, int a, int b, int c);
typedef int (*PFN_QVSSOCancel)(CSSOSink* sink, int flag);
typedef int (*PFN_QVSSOSetDlgCaption)(const WCHAR* text);
typedef int (*PFN_QVSSOSetBtnText)(const WCHAR* text);
typedef int (*PFN_QVSSOSetAnimateText)(const WCHAR* text);
typedef int (*PFN_QVSSOInit)(CSSOSink* sink, HWND window);

namespace qvsso {

// What a test sees of the stand-in library, from QVSSOStandIn().
class StandIn {
public:
    // One line per call in order: the function name and its arguments as text, a window as a pointer.
    virtual std::vector<std::string> calls() = 0;
    virtual void clearCalls() = 0;
    // The site of the pending ticket request; empty when none is pending.
    virtual std::u16string pendingSite() = 0;
    // Ends the pending request with this answer to its sink; false when none is pending.
    virtual bool answer(int status, const WCHAR* result) = 0;

protected:
    virtual ~StandIn() = default;
};

}  // namespace qvsso

typedef qvsso::StandIn* (*PFN_QVSSOStandIn)();
