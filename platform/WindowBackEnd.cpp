/*
 * Shows the runtime's content in an SDL window and turns mouse, keyboard and window events into
 * the runtime's own queued input. run repeats the cycle: pumpEvents fills the queues, the runtime
 * takes one step, and present draws the result. The renderer's logical size ties both directions
 * together, scaling the drawing up or down and mapping the mouse back to content pixels. simulate
 * feeds made-up input through the same SDL queue, and readPixel looks at what was drawn.
 */
#include "platform/WindowBackEnd.h"

#include "platform/Picture.h"
#include "platform/Runtime.h"

#include <SDL.h>

#include <algorithm>

namespace platform {

WindowBackEnd::WindowBackEnd(Runtime& runtime, const std::string& title)
    : m_runtime(runtime)
{
    // Each failure in here is logged and ends the constructor early, leaving the later members
    // unset; run, present and readPixel check for that.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        runtime.log().warn(std::string("cannot open a window: ") + SDL_GetError());
        return;
    }
    Size content = runtime.contentSize();
    // These bounds serve as the fallback if the display cannot be queried.
    SDL_Rect usable { 0, 0, 1280, 800 };
    SDL_GetDisplayUsableBounds(0, &usable);
    // Only ever shrinks, keeping the proportions and leaving room for window borders. Content of
    // 800 x 1440 on 1280 x 800 gives min(1, 1.52, 0.5) = 0.5, so a window of 400 x 720.
    double scale = std::min({ 1.0, 0.95 * usable.w / content.width, 0.9 * usable.h / content.height });
    m_windowWidth = std::max(1, static_cast<int>(content.width * scale));
    m_windowHeight = std::max(1, static_cast<int>(content.height * scale));
    m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_windowWidth,
        m_windowHeight, SDL_WINDOW_SHOWN);
    if (!m_window) {
        runtime.log().warn(std::string("cannot open a window: ") + SDL_GetError());
        return;
    }
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED);
    // Without a usable graphics driver, software drawing still gives a working window.
    if (!m_renderer)
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer) {
        runtime.log().warn(std::string("cannot draw into the window: ") + SDL_GetError());
        return;
    }
    // The content keeps its own pixel grid; SDL scales it and maps the mouse back onto it.
    SDL_RenderSetLogicalSize(m_renderer, static_cast<int>(content.width), static_cast<int>(content.height));
    m_tree = std::make_unique<TreeRenderer>(m_renderer);
}

WindowBackEnd::~WindowBackEnd()
{
    if (SDL_IsTextInputActive())
        SDL_StopTextInput();
    // The order matters: the tree renderer draws through m_renderer, and m_renderer belongs to the
    // window, so each goes before what it depends on.
    m_tree.reset();
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_window)
        SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool WindowBackEnd::pumpEvents()
{
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            // The loop goes on draining the queue after this, and run still gives the runtime a
            // step in which to handle the exit event.
            m_runtime.queueSystemEvent({ SystemEventType::Exit, {} });
            open = false;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                m_mouseDown = true;
                m_runtime.queueTouch(TouchPhase::Began, event.button.x, event.button.y);
            }
            break;
        case SDL_MOUSEMOTION:
            // Movement with no button held is not a touch, so a Moved follows a Began.
            if (m_mouseDown)
                m_runtime.queueTouch(TouchPhase::Moved, event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            // A release counts only if its press was seen here, which keeps Began and Ended in
            // pairs.
            if (event.button.button == SDL_BUTTON_LEFT && m_mouseDown) {
                m_mouseDown = false;
                m_runtime.queueTouch(TouchPhase::Ended, event.button.x, event.button.y);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = event.type == SDL_KEYDOWN;
            SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_ESCAPE)
                m_runtime.queueKey({ "back", down ? KeyPhase::Down : KeyPhase::Up });
            else if (key == SDLK_F2 && down && !event.key.repeat)
                m_runtime.queueShake();
            else if (key == SDLK_BACKSPACE && down)
                m_runtime.queueTextInput({ TextInputKind::Backspace, {} });
            else if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && down)
                m_runtime.queueTextInput({ TextInputKind::Submit, {} });
            break;
        }
        case SDL_TEXTINPUT:
            m_runtime.queueTextInput({ TextInputKind::Text, event.text.text });
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED)
                m_runtime.queueSystemEvent({ SystemEventType::Suspend, {} });
            else if (event.window.event == SDL_WINDOWEVENT_RESTORED)
                m_runtime.queueSystemEvent({ SystemEventType::Resume, {} });
            break;
        default:
            break;
        }
    }
    // Typed text flows only while a field holds the keyboard.
    bool wantsText = m_runtime.isKeyboardShown();
    if (wantsText && !SDL_IsTextInputActive())
        SDL_StartTextInput();
    else if (!wantsText && SDL_IsTextInputActive())
        SDL_StopTextInput();
    return open;
}

void WindowBackEnd::drawFrame()
{
    // Draws without showing the frame, so its pixels can still be read back before a present.
    if (m_tree)
        m_tree->draw(m_runtime);
}

void WindowBackEnd::present()
{
    if (!m_renderer)
        return;
    drawFrame();
    SDL_RenderPresent(m_renderer);
}

void WindowBackEnd::simulate(WindowInput input, int x, int y)
{
    // Zeroed, so fields left unset have plain values; F2, for one, counts as a first press because
    // repeat is 0.
    SDL_Event event {};
    // Mouse positions are content pixels; the window's own events come in window pixels.
    Size content = m_runtime.contentSize();
    // Undoes the scaling that SDL applies to the mouse. With content 800 wide in a 400 wide
    // window, x 100 becomes 50 and arrives as 100 again.
    int wx = static_cast<int>(x * m_windowWidth / content.width);
    int wy = static_cast<int>(y * m_windowHeight / content.height);
    switch (input) {
    case WindowInput::MouseDown:
    case WindowInput::MouseUp:
        event.type = input == WindowInput::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = wx;
        event.button.y = wy;
        // SDL maps mouse positions to the logical size only for events that carry the renderer's
        // window id.
        event.button.windowID = SDL_GetWindowID(m_window);
        break;
    case WindowInput::MouseMove:
        event.type = SDL_MOUSEMOTION;
        event.motion.x = wx;
        event.motion.y = wy;
        event.motion.windowID = SDL_GetWindowID(m_window);
        break;
    case WindowInput::EscapeDown:
    case WindowInput::EscapeUp:
    case WindowInput::F2:
        event.type = input == WindowInput::EscapeUp ? SDL_KEYUP : SDL_KEYDOWN;
        event.key.keysym.sym = input == WindowInput::F2 ? SDLK_F2 : SDLK_ESCAPE;
        break;
    case WindowInput::Minimise:
    case WindowInput::Restore:
        event.type = SDL_WINDOWEVENT;
        event.window.event = input == WindowInput::Minimise ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
        break;
    case WindowInput::Close:
        event.type = SDL_QUIT;
        break;
    }
    // Only queued: the runtime sees it after the next pumpEvents.
    SDL_PushEvent(&event);
}

int WindowBackEnd::run()
{
    // The result suits a process exit code: 1 when no window could be opened, 0 after a normal
    // close.
    if (!isOpen())
        return 1;
    while (true) {
        bool open = pumpEvents();
        m_runtime.runOnce();
        // Checked after the step, so an exit requested during it ends the loop without drawing
        // another frame.
        if (!open || m_runtime.appExit().isRequested())
            return 0;
        present();
        // Either branch paces the loop; the 16 ms sleep allows about 60 rounds a second. While
        // requests are under way, the pause is spent in the http wait instead.
        if (m_runtime.http().isWaitingOnNetwork())
            m_runtime.http().wait(16);
        else
            SDL_Delay(16);
    }
}

Colour WindowBackEnd::readPixel(int x, int y)
{
    if (!m_renderer)
        return TRANSPARENT;
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(m_renderer, &outputWidth, &outputHeight);
    Size content = m_runtime.contentSize();
    // Content pixels become output pixels: with content 400 wide and output 800 wide, x 100 reads
    // column 200.
    SDL_Rect rect { static_cast<int>(x * outputWidth / content.width), static_cast<int>(y * outputHeight / content.height), 1, 1 };
    // Reading is in output pixels, so the logical scaling is switched off for it.
    SDL_RenderSetLogicalSize(m_renderer, 0, 0);
    SDL_RenderSetScale(m_renderer, 1, 1);
    // The rectangle is read relative to the viewport, so the viewport has to cover the whole
    // output.
    SDL_RenderSetViewport(m_renderer, nullptr);
    // Stays all zero if the read fails. RGBA32 puts the bytes in red, green, blue, alpha order on
    // any machine.
    uint8_t pixel[4] = {};
    SDL_RenderReadPixels(m_renderer, &rect, SDL_PIXELFORMAT_RGBA32, pixel, 4);
    // Restored for the next frame and for mouse mapping, which both rely on it.
    SDL_RenderSetLogicalSize(m_renderer, static_cast<int>(content.width), static_cast<int>(content.height));
    return { pixel[0], pixel[1], pixel[2], pixel[3] };
}

}
