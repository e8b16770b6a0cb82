#pragma once
// The window: content scaled to fit the desktop; the mouse is the finger, Escape the back key, F2 a shake,
// minimise suspends and restore resumes.

#include "platform/Geometry.h"

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace platform {

class Runtime;
class TreeRenderer;

// What a user does to the window, put into the window's own event queue (for tests of the window).
enum class WindowInput { MouseDown, MouseMove, MouseUp, EscapeDown, EscapeUp, F2, Minimise, Restore, Close };

class WindowBackEnd {
public:
    explicit WindowBackEnd(Runtime& runtime, const std::string& title = "Tarrowind");
    ~WindowBackEnd();
    WindowBackEnd(const WindowBackEnd&) = delete;
    WindowBackEnd& operator=(const WindowBackEnd&) = delete;

    bool isOpen() const { return m_renderer != nullptr; }
    // Turns SDL events into runtime input; returns false once the window was closed.
    bool pumpEvents();
    // Draws the runtime into the back buffer; present() draws and shows it.
    void drawFrame();
    void present();
    // Queues a user action as the system would; pumpEvents() then reads it like any other.
    void simulate(WindowInput input, int x = 0, int y = 0);
    // Pumps, runs the runtime and draws until the window closes or the app exits.
    int run();
    // Reads a content pixel of what was last drawn (call after drawFrame, before present).
    Colour readPixel(int x, int y);
    // Window size chosen to fit the desktop.
    int windowWidth() const { return m_windowWidth; }
    int windowHeight() const { return m_windowHeight; }

private:
    Runtime& m_runtime;
    SDL_Window* m_window { nullptr };
    SDL_Renderer* m_renderer { nullptr };
    std::unique_ptr<TreeRenderer> m_tree;
    int m_windowWidth { 0 };
    int m_windowHeight { 0 };
    bool m_mouseDown { false };
};

}
