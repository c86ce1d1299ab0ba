// The stand-in screen: recorded drawing rendered with cairo, SVG pictures with librsvg.
#include "win32/screen.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include "win32/utf.h"

namespace win32::screen {

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

void SetColour(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

double Width(const RECT& r) { return static_cast<double>(r.right - r.left); }
double Height(const RECT& r) { return static_cast<double>(r.bottom - r.top); }

// cairo_clip intersects with the clip already set, and only cairo_restore widens it again, so
// callers work inside a save and restore. A rectangle with negative size is taken as empty and
// hides everything; cairo itself would extend it to the other side.
void ClipTo(cairo_t* cr, const RECT& r) {
    cairo_rectangle(cr, r.left, r.top, std::max(0.0, Width(r)), std::max(0.0, Height(r)));
    cairo_clip(cr);
}

// Each failed step returns an empty string, which DrawPicture turns into its grey box. Resource
// memory belongs to the module, so the bytes are copied and nothing is freed.
std::string ResourcePicture(const DrawRecord& r) {
    if (!r.module || !r.id) return {};
    HRSRC res = FindResourceW(r.module, MAKEINTRESOURCEW(r.id), u"TKLPIC");
    if (!res) return {};
    HGLOBAL data = LoadResource(r.module, res);
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes) return {};
    return std::string(static_cast<const char*>(bytes), SizeofResource(r.module, res));
}

// A read position over borrowed bytes; the string must outlive the decoding. The position never
// passes the end.
struct PngReader {
    const std::string* bytes;
    size_t at = 0;
};

cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    // A read is served whole or refused: with 10 bytes, 8 of them used, a request for 4 fails. As
    // the position stays within the size, the unsigned subtraction cannot wrap.
    if (reader->bytes->size() - reader->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->bytes->data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// Leaves the context moved and scaled, also on success; DrawPicture's save and restore undo that.
bool DrawPng(cairo_t* cr, const std::string& bytes, const RECT& rect) {
    PngReader reader{&bytes};
    Surface png(cairo_image_surface_create_from_png_stream(ReadPng, &reader), cairo_surface_destroy);
    // cairo reports a failed decode through the surface's status and not through a null pointer.
    if (cairo_surface_status(png.get()) != CAIRO_STATUS_SUCCESS) return false;
    const int w = cairo_image_surface_get_width(png.get());
    const int h = cairo_image_surface_get_height(png.get());
    if (w <= 0 || h <= 0) return false;
    cairo_translate(cr, rect.left, rect.top);
    // From here on, one unit is one picture pixel: a 10 pixel wide picture in a 30 pixel wide
    // rectangle is scaled by 3, and filling 0 to 10 covers it.
    cairo_scale(cr, Width(rect) / w, Height(rect) / h);
    cairo_set_source_surface(cr, png.get(), 0, 0);
    // Stretched strips (a button's middle) stay sharp at their edges.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    return true;
}

bool DrawSvg(cairo_t* cr, const std::string& bytes, const RECT& rect) {
    GError* error = nullptr;
    RsvgHandle* svg = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &error);
    if (!svg) {
        if (error) g_error_free(error);
        return false;
    }
    gdouble w = 0, h = 0;
    // A picture without a usable size of its own takes the rectangle's, which makes the scale
    // below 1.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(svg, &w, &h) || w <= 0 || h <= 0) {
        w = Width(rect);
        h = Height(rect);
    }
    // The library stretches a picture over its rectangle rather than keeping its proportions.
    cairo_translate(cr, rect.left, rect.top);
    cairo_scale(cr, Width(rect) / w, Height(rect) / h);
    // Given in the picture's own units, since the scale is already in the context. A 16 by 16
    // picture in a 32 by 48 rectangle is scaled by 2 and 3.
    RsvgRectangle viewport{0, 0, w, h};
    const bool ok = rsvg_handle_render_document(svg, cr, &viewport, &error);
    if (error) g_error_free(error);
    g_object_unref(svg);
    return ok;
}

void DrawPicture(cairo_t* cr, const DrawRecord& r, const Options& options) {
    // A zero scale would put the cairo context into an error state, and nothing after it would be
    // drawn.
    if (Width(r.rect) <= 0 || Height(r.rect) <= 0) return;
    const std::string bytes = options.pictures ? options.pictures(r) : ResourcePicture(r);
    // A PNG file has these letters at bytes 1 to 3 of its eight-byte signature. Other non-empty
    // data is tried as SVG.
    const bool png = bytes.size() > 8 && bytes.compare(1, 3, "PNG") == 0;
    // The grey box below uses window coordinates, so the picture's move and scale must be gone by
    // then, even after a failed attempt.
    cairo_save(cr);
    const bool drawn = png ? DrawPng(cr, bytes, r.rect) : (!bytes.empty() && DrawSvg(cr, bytes, r.rect));
    cairo_restore(cr);
    if (drawn) return;
    SetColour(cr, RGB(192, 192, 192));
    cairo_rectangle(cr, r.rect.left, r.rect.top, Width(r.rect), Height(r.rect));
    cairo_fill(cr);
}

// Draws one line of text into the box the record holds. r.rect is the box of the text itself,
// r.layout the rectangle it was laid out in. The recorded box decides the width, and the font used
// here is stretched to match, so text ends where the program measured it.
void DrawTextRecord(cairo_t* cr, const DrawRecord& r) {
    if (r.text.empty() || Width(r.rect) <= 0) return;
    // DrawTextW keeps to its rectangle unless told not to; ExtTextOutW's rectangle clips the same way.
    if (!IsRectEmpty(&r.layout) && !(r.flags & DT_NOCLIP)) ClipTo(cr, r.layout);
    // The background covers the text's box, not the whole layout rectangle.
    if (r.bkMode == OPAQUE) {
        SetColour(cr, r.color2);
        cairo_rectangle(cr, r.rect.left, r.rect.top, Width(r.rect), Height(r.rect));
        cairo_fill(cr);
    }
    const int h = r.rect.bottom - r.rect.top;
    cairo_select_font_face(cr, "DejaVu Sans", r.font.lfItalic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           r.font.lfWeight >= FW_SEMIBOLD ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // Font size and baseline both follow from the box height: a 20 pixel box gives size 17 and a
    // baseline 16 pixels below its top.
    cairo_set_font_size(cr, h * 0.85);
    // Unrounded advances, so the measured line and the drawn one have the same width once stretched.
    cairo_font_options_t* fontOptions = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fontOptions, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, fontOptions);
    cairo_font_options_destroy(fontOptions);
    const std::string text = Utf16ToUtf8(r.text);
    cairo_text_extents_t extents{};
    // Must follow the font face, size and options above, because the measurement depends on all
    // three.
    cairo_text_extents(cr, text.c_str(), &extents);
    // The glyphs are fitted to the box the fixed metrics gave the line.
    const double scale = extents.x_advance > 0 ? Width(r.rect) / extents.x_advance : 1.0;
    const double baseline = r.rect.top + (h - h / 5);
    SetColour(cr, r.color);
    cairo_save(cr);
    // Moving before scaling keeps the left edge in place, since the stretch then starts at the
    // text's own origin.
    cairo_translate(cr, r.rect.left, baseline);
    cairo_scale(cr, scale, 1.0);
    cairo_move_to(cr, 0, 0);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
    // Drawn after the restore, so its width is in window pixels and spans the full box.
    if (r.font.lfUnderline) {
        cairo_rectangle(cr, r.rect.left, baseline + 1, Width(r.rect), 1);
        cairo_fill(cr);
    }
}

// Each record is drawn between a save and a restore, so its clip, colour and line width do not
// reach the next one.
void Draw(cairo_t* cr, const DrawRecord& r, const Options& options) {
    cairo_save(cr);
    ClipTo(cr, r.clip);
    switch (r.kind) {
        case DrawRecord::Fill:
            SetColour(cr, r.color);
            cairo_rectangle(cr, r.rect.left, r.rect.top, Width(r.rect), Height(r.rect));
            cairo_fill(cr);
            break;
        case DrawRecord::Frame:
            SetColour(cr, r.color);
            cairo_set_line_width(cr, 1);
            // cairo centres a stroke on its path, so a 1 pixel line is sharp only at half
            // coordinates. A frame from 0 to 10 runs from 0.5 to 9.5 and fills pixels 0 and 9.
            cairo_rectangle(cr, r.rect.left + 0.5, r.rect.top + 0.5, Width(r.rect) - 1, Height(r.rect) - 1);
            cairo_stroke(cr);
            break;
        case DrawRecord::Line:
            SetColour(cr, r.color);
            cairo_set_line_width(cr, 1);
            // Here the rectangle holds the two end points, not a box, so right may be less than
            // left.
            cairo_move_to(cr, r.rect.left + 0.5, r.rect.top + 0.5);
            cairo_line_to(cr, r.rect.right + 0.5, r.rect.bottom + 0.5);
            cairo_stroke(cr);
            break;
        case DrawRecord::Gradient: {
            // As GradientFill does, the first and last rows (or columns) carry the two colours exactly.
            const bool vertical = r.flags == GRADIENT_FILL_RECT_V;
            // The axis runs between the centres of the first and last rows: a box from 0 to 10
            // puts the colours at 0.5 and 9.5.
            cairo_pattern_t* p = vertical ? cairo_pattern_create_linear(0, r.rect.top + 0.5, 0, r.rect.bottom - 0.5)
                                          : cairo_pattern_create_linear(r.rect.left + 0.5, 0, r.rect.right - 0.5, 0);
            cairo_pattern_add_color_stop_rgb(p, 0, GetRValue(r.color) / 255.0, GetGValue(r.color) / 255.0,
                                             GetBValue(r.color) / 255.0);
            cairo_pattern_add_color_stop_rgb(p, 1, GetRValue(r.color2) / 255.0, GetGValue(r.color2) / 255.0,
                                             GetBValue(r.color2) / 255.0);
            cairo_set_source(cr, p);
            cairo_rectangle(cr, r.rect.left, r.rect.top, Width(r.rect), Height(r.rect));
            cairo_fill(cr);
            cairo_pattern_destroy(p);
            break;
        }
        case DrawRecord::Picture:
            DrawPicture(cr, r, options);
            break;
        case DrawRecord::Text:
            DrawTextRecord(cr, r);
            break;
    }
    cairo_restore(cr);
}

// Paints the window's own records first, then calls itself for each visible child, so children
// cover their parent.
void DrawWindow(cairo_t* cr, HWND hwnd, const Options& options) {
    for (const DrawRecord& r : ScreenDrawing(hwnd)) Draw(cr, r, options);
    std::vector<HWND> children;
    // GW_HWNDNEXT walks from the top of the z-order down, so the list is gathered first and then
    // run backwards.
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    // Bottom of the z-order first, so the top child ends up over its siblings.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Tests the child's own style bit, whereas IsWindowVisible would also look at its parents.
        // A hidden child takes its whole subtree with it.
        if (!(GetWindowLongPtrW(*it, GWL_STYLE) & WS_VISIBLE)) continue;
        RECT rc{};
        GetWindowRect(*it, &rc);
        cairo_save(cr);
        // Every record carries its DC's clip, which keeps the child's drawing inside the child.
        cairo_translate(cr, rc.left - origin.x, rc.top - origin.y);
        DrawWindow(cr, *it, options);
        cairo_restore(cr);
    }
}

// Sets up a surface, lets the callback draw on it and copies the pixels out. A size of zero or
// less, or a surface cairo cannot create, gives an empty image.
template <class Paint>
Image Render(int width, int height, const Options& options, Paint paint) {
    Image image;
    if (width <= 0 || height <= 0) return image;
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return image;
    {
        Context cr(cairo_create(surface.get()), cairo_destroy);
        // The opaque background fills the whole surface first, so the finished pixels are opaque
        // and cairo's premultiplied alpha leaves their colours unchanged.
        SetColour(cr.get(), options.background);
        cairo_paint(cr.get());
        paint(cr.get());
    }
    // Pending drawing must reach memory before the pixels are read directly.
    cairo_surface_flush(surface.get());
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        // Copied row by row because cairo's rows may be padded, while the image's rows are not.
        // Both hold 32-bit values with alpha in the top byte.
        std::memcpy(&image.pixels[static_cast<size_t>(y) * static_cast<size_t>(width)], data + y * stride,
                    static_cast<size_t>(width) * 4);
    }
    return image;
}

}  // namespace

COLORREF Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    // A COLORREF has red in its low byte, so the channels change places and alpha is dropped:
    // 0xFF112233 gives RGB(0x11, 0x22, 0x33).
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

Image RenderDrawing(const std::vector<DrawRecord>& records, int width, int height, const Options& options) {
    return Render(width, height, options, [&](cairo_t* cr) {
        for (const DrawRecord& r : records) Draw(cr, r, options);
    });
}

// Only children are tested for WS_VISIBLE, so a window that is itself hidden can still be
// rendered.
Image RenderWindow(HWND hwnd, const Options& options) {
    RECT client{};
    if (!IsWindow(hwnd) || !GetClientRect(hwnd, &client)) return {};
    return Render(client.right - client.left, client.bottom - client.top, options,
                  [&](cairo_t* cr) { DrawWindow(cr, hwnd, options); });
}

bool WritePng(const Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0) return false;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, image.width);
    std::vector<unsigned char> data(static_cast<size_t>(stride) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(data.data() + static_cast<size_t>(y) * static_cast<size_t>(stride),
                    &image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width)],
                    static_cast<size_t>(image.width) * 4);
    }
    // cairo uses this buffer without copying it. The vector is declared before the surface and so
    // outlives it.
    Surface surface(cairo_image_surface_create_for_data(data.data(), CAIRO_FORMAT_ARGB32, image.width, image.height,
                                                        stride),
                    cairo_surface_destroy);
    return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace win32::screen

// fontconfig, which cairo uses for the text, keeps its configuration until the process ends; the leak checker of
// sanitized builds is told so rather than reporting it in every test that draws text.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    // The leak checker finds this function by its name, hence the C linkage and default
    // visibility; the attribute keeps it in the build though nothing here calls it.
    return "leak:libfontconfig.so\n";
}
