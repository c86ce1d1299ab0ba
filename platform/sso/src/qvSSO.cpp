/*
 * Stands in for the sign-on library: the exported functions note their calls as text, and no real
 * sign-on takes place. QVGetSSOTicket leaves a sink and a site with the one shared Library object,
 * where at most one request is pending. It stays there until answer passes a result to the sink or
 * QVSSOCancel withdraws it. A mutex guards the call list and the pending request.
 */
#include <cstdio>
#include <mutex>

#include "qvSSO.h"

namespace {

// Units from 0x80 up become '?', one each, so a surrogate pair gives two. Null gives an empty
// string.
std::string Narrow(const WCHAR* text) {
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

std::string Pointer(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

class Library : public qvsso::StandIn {
public:
    void record(std::string line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(line));
    }
    std::vector<std::string> calls() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    void clearCalls() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }
    std::u16string pendingSite() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pendingSink ? m_pendingSite : std::u16string();
    }
    // The request is taken out under the lock, but the sink is called after its release: a sink
    // that cancels or asks for a new ticket would otherwise block on the same mutex. Clearing
    // first also lets a request made inside the callback survive.
    bool answer(int status, const WCHAR* result) override {
        CSSOSink* sink = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            sink = m_pendingSink;
            m_pendingSink = nullptr;
            m_pendingSite.clear();
        }
        if (!sink)
            return false;
        sink->OnSSOResult(status, result, nullptr);
        return true;
    }

    // A new request replaces a pending one, whose sink then gets no answer.
    void request(CSSOSink* sink, const WCHAR* site) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pendingSink = sink;
        m_pendingSite = site ? site : u"";
    }
    void cancel(CSSOSink* sink) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A cancel from a sink other than the pending one changes nothing.
        if (m_pendingSink == sink) {
            m_pendingSink = nullptr;
            m_pendingSite.clear();
        }
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
    // Not owned; null means that nothing is pending. The sink must stay alive until it is answered
    // or cancelled.
    CSSOSink* m_pendingSink = nullptr;
    std::u16string m_pendingSite;
};

Library& library() {
    static Library s_library;
    return s_library;
}

}  // namespace

extern "C" {

QVSSO_API int QVSSOUnit() {
    library().record("QVSSOUnit");
    return 0;
}

QVSSO_API int QVSSOSetDlgCaption(const WCHAR* text) {
    library().record("QVSSOSetDlgCaption " + Narrow(text));
    return 0;
}

QVSSO_API int QVSSOSetBtnText(const WCHAR* text) {
    library().record("QVSSOSetBtnText " + Narrow(text));
    return 0;
}

QVSSO_API int QVSSOSetAnimateText(const WCHAR* text) {
    library().record("QVSSOSetAnimateText " + Narrow(text));
    return 0;
}

QVSSO_API int QVSSOInit(CSSOSink* sink, HWND window) {
    library().record("QVSSOInit " + Pointer(window));
    // The sink is only checked for null here, not kept.
    return sink ? 0 : -1;
}

// A cancelled request is not answered.
QVSSO_API int QVSSOCancel(CSSOSink* sink, int flag) {
    library().record("QVSSOCancel " + std::to_string(flag));
    library().cancel(sink);
    return 0;
}

// The sign-on runs until the test answers it through the stand-in's face.
QVSSO_API int QVGetSSOTicket(CSSOSink* sink, HWND window, const WCHAR* siteUrl, int a, int b, int c) {
    library().record("QVGetSSOTicket " + Pointer(window) + " " + Narrow(siteUrl) + " " + std::to_string(a) + " " +
                     std::to_string(b) + " " + std::to_string(c));
    if (!sink || !siteUrl)
        return -1;
    library().request(sink, siteUrl);
    return 0;
}

QVSSO_API qvsso::StandIn* QVSSOStandIn() { return &library(); }

}  // extern "C"
