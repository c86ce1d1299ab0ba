// Pictures of the layout resource: sizes read from the picture files, drawing recorded on the DC.
#include <map>
#include <memory>

#include "tkl_internal.h"

namespace QZ {

namespace {

// Width and height from a PNG header or the width/height attributes of an SVG root; 0 when unknown.
void ReadSize(const std::string& bytes, int& w, int& h) {
    // The height field ends at byte 23, so anything shorter than 24 bytes cannot hold both
    // numbers. The signature is matched from its second byte on.
    if (bytes.size() >= 24 && bytes.compare(1, 3, "PNG") == 0) {
        auto be = [&](size_t at) {
            return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
                   (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
        };
        // PNG stores both numbers with the high byte first: bytes 00 00 01 00 at offset 16 give a
        // width of 256.
        w = static_cast<int>(be(16));
        h = static_cast<int>(be(20));
        return;
    }
    auto attr = [&](const char* name) {
        // The leading space keeps "width" from matching inside "stroke-width". The 3 added below
        // skips that space, the equals sign and the opening quote; atoi then stops at the first
        // non-digit, so "24px" gives 24.
        size_t at = bytes.find(std::string(" ") + name + "=\"");
        if (at == std::string::npos) return 0;
        return std::atoi(bytes.c_str() + at + std::strlen(name) + 3);
    };
    if (bytes.find("<svg") != std::string::npos) {
        w = attr("width");
        h = attr("height");
    }
}

class Pic : public ITklPic {
public:
    Pic(const detail::Picture& p, HINSTANCE module) : m_pic(p), m_module(module) {
        // Only a plain picture that lacks a dimension reads its resource. A size given in the
        // layout wins: width 16 and height 0 with a 24 by 24 file gives 16 by 24.
        if (m_pic.states.empty() && (!m_pic.width || !m_pic.height)) {
            std::string bytes = detail::ReadResource(module, MAKEINTRESOURCEW(m_pic.id), u"TKLPIC");
            int w = 0, h = 0;
            ReadSize(bytes, w, h);
            if (!m_pic.width) m_pic.width = w;
            if (!m_pic.height) m_pic.height = h;
        }
    }
    // Frame 0 stands for the size of all states; without a usable frame the picture's own numbers
    // count.
    int GetWidth() const override { return Frame(0) ? Frame(0)->GetWidth() : m_pic.width; }
    int GetHeight() const override { return Frame(0) ? Frame(0)->GetHeight() : m_pic.height; }
    int GetStateCount() const override { return m_pic.states.empty() ? 1 : static_cast<int>(m_pic.states.size()); }
    int GetId() const override { return m_pic.id; }
    std::u16string GetFile(int state) const override {
        if (const ITklPic* f = Frame(state)) return f->GetFile(0);
        return m_pic.file;
    }
    void Draw(HDC hdc, const RECT& rc, int state) const override {
        if (const ITklPic* f = Frame(state)) {
            // The cast holds because GetPic hands out nothing but Pic objects. The frame's own
            // module is recorded, as it may differ from this picture's.
            win32::RecordPicture(hdc, rc, f->GetId(), f->GetFile(0), state, static_cast<const Pic*>(f)->m_module);
            return;
        }
        win32::RecordPicture(hdc, rc, m_pic.id, m_pic.file, state, m_module);
    }

private:
    // A state out of range falls back to the first: with two frames, state 5 gives frame 0. A
    // frame naming this very picture returns null, which stops GetWidth and the others from
    // calling themselves without end.
    const ITklPic* Frame(int state) const {
        if (m_pic.states.empty()) return nullptr;
        size_t i = state >= 0 && static_cast<size_t>(state) < m_pic.states.size() ? static_cast<size_t>(state) : 0;
        return m_pic.states[i] == m_pic.id ? nullptr : CTklApp::GetPic(m_pic.states[i]);
    }
    detail::Picture m_pic;
    HINSTANCE m_module;
};

std::map<int, std::unique_ptr<Pic>>& Cache() {
    static auto* cache = new std::map<int, std::unique_ptr<Pic>>;
    return *cache;
}

}  // namespace

namespace detail {
// Pointers handed out by GetPic are dead after this, so holders must fetch them again.
void DropPictures() { Cache().clear(); }
}  // namespace detail

// The cache owns the result and callers must not delete it. An unknown id is not remembered, so it
// is looked up again on the next call.
ITklPic* CTklApp::GetPic(int pictureId) {
    auto it = Cache().find(pictureId);
    if (it != Cache().end()) return it->second.get();
    HINSTANCE module = nullptr;
    const detail::Picture* p = detail::FindPicture(pictureId, &module);
    if (!p) return nullptr;
    auto pic = std::make_unique<Pic>(*p, module);
    Pic* raw = pic.get();
    Cache()[pictureId] = std::move(pic);
    return raw;
}

}  // namespace QZ
