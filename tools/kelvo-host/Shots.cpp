/*
 * Renders a window or a recording of drawing into a numbered PNG and answers its path, or an empty
 * string when nothing was written. Both take overloads and takeIfChanged end in write, which
 * numbers the file and remembers a window's pixels for the next comparison. configure comes first:
 * until it sets a folder, they do nothing.
 */
#include "Shots.h"

#include <cstdio>
#include <filesystem>

#include "win32/testing.h"

namespace demo {

bool Shots::configure(const std::string& dir, int dpi) {
    m_dpi = dpi;
    m_dir = dir;
    if (dir.empty())
        return true;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return std::filesystem::is_directory(dir, ec);
}

std::string Shots::write(const win32::screen::Image& image, const std::string& name, HWND window) {
    char number[16];
    // The number counts attempts, so the third one is 03- whether or not the earlier two were
    // written.
    std::snprintf(number, sizeof number, "%02d-", ++m_taken);
    const std::string path = (std::filesystem::path(m_dir) / (number + name + ".png")).string();
    if (!win32::screen::WritePng(image, path))
        return {};
    // Stored after a successful write, so takeIfChanged compares against a picture that exists on
    // disk.
    if (window)
        m_last[window] = image.pixels;
    return path;
}

std::string Shots::take(HWND window, const std::string& name) {
    if (!enabled() || !IsWindow(window))
        return {};
    win32::PumpUntilIdle();  // what was invalidated paints first
    return write(win32::screen::RenderWindow(window), name, window);
}

std::string Shots::take(const std::vector<win32::DrawRecord>& drawing, int width, int height,
                        const std::string& name) {
    if (!enabled())
        return {};
    return write(win32::screen::RenderDrawing(drawing, width, height), name, nullptr);
}

std::string Shots::takeIfChanged(HWND window, const std::string& name) {
    if (!enabled() || !IsWindow(window))
        return {};
    win32::PumpUntilIdle();
    win32::screen::Image image = win32::screen::RenderWindow(window);
    auto last = m_last.find(window);
    if (last != m_last.end() && last->second == image.pixels)
        return {};
    return write(image, name, window);
}

Shots& shots() {
    static Shots s;
    return s;
}

}  // namespace demo
