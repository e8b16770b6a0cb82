#pragma once
// One app instance: clock, display, stage, scenes, timers, transitions, alerts, HTTP, input and services,
// run one after another on one thread. Nothing is global, so two runtimes can share a process.

#include "platform/Alerts.h"
#include "platform/Clock.h"
#include "platform/DeviceProfile.h"
#include "platform/Display.h"
#include "platform/Drawing.h"
#include "platform/Documents.h"
#include "platform/Events.h"
#include "platform/HttpClient.h"
#include "platform/Logger.h"
#include "platform/Push.h"
#include "platform/SceneManager.h"
#include "platform/Services.h"
#include "platform/Timers.h"
#include "platform/Transitions.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <variant>

namespace platform {

struct RuntimeOptions {
    DeviceProfile device {}; // default: the "phone" profile
    std::shared_ptr<Clock> clock {}; // default: RealClock
    std::shared_ptr<HttpClient> http {}; // default: CurlHttpClient
    std::filesystem::path resources {}; // the folder holding images/
    std::filesystem::path documents {}; // the documents folder
    std::filesystem::path protectedFolder {}; // default: documents + "-protected"
    std::filesystem::path fontFolder {}; // default: buildsettings::FONT_DIR
    std::shared_ptr<UrlOpener> urlOpener {}; // default: RecordingUrlOpener
    std::shared_ptr<Random> random {}; // default: StandardRandom
    std::shared_ptr<Logger> logger {}; // default: a Logger echoing to stderr
};

struct ListenerHandle {
    uint64_t id { 0 };
    bool isValid() const { return id != 0; }
};

// Touch moving less than this (content pixels) from where it began still ends in a tap.
inline constexpr double TAP_SLOP = 10;

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // --- one turn: queued input, HTTP completions, push, due timers, transitions, scene steps.
    // Returns true when anything ran.
    bool runOnce();
    // Manual clock only: moves time forward in steps of at most 16 ms, firing every timer at its due time.
    void advance(int64_t ms);

    Clock& clock() { return *m_clock; }
    int64_t nowMs() const { return m_clock->nowMs(); }
    Logger& log() { return *m_logger; }
    const std::shared_ptr<Logger>& logger() const { return m_logger; }
    const DeviceProfile& device() const { return m_device; }
    Size contentSize() const;

    // --- display
    Display& display() { return m_display; }
    // Root of everything scenes and the app draw; scene views live in sceneLayer(), which is its first child.
    const std::shared_ptr<Group>& stage() const { return m_stage; }
    const std::shared_ptr<Group>& sceneLayer() const { return m_sceneLayer; }
    // Background colour behind the stage.
    Colour background() const { return m_background; }
    void setBackground(Colour colour) { m_background = colour; }

    // --- scenes and visits
    SceneManager& scenes() { return m_scenes; }
    void gotoScene(const std::string& name, SceneOptions options = {}) { m_scenes.gotoScene(name, std::move(options)); }
    std::shared_ptr<const Visit> currentVisit() const { return m_scenes.currentVisit(); }
    std::shared_ptr<const Visit> ownerFor(Lifetime lifetime) const;
    // A callback that runs only while the current visit lasts.
    template <typename... Args> std::function<void(Args...)> bindToVisit(std::function<void(Args...)> callback) const
    {
        return boundToVisit<Args...>(currentVisit(), std::move(callback));
    }
    // A callback that runs only while the current drawing (or, with none open, the visit) lasts.
    template <typename... Args> std::function<void(Args...)> bindToDrawing(std::function<void(Args...)> callback) const
    {
        return boundToVisit<Args...>(ownerFor(Lifetime::Drawing), std::move(callback));
    }

    // --- drawings: ends the current visit's open drawing, then opens a new one on a fresh layer inside
    // `parent`; from now until it ends, registrations of Lifetime::Drawing belong to it. The caller holds it;
    // dropping it ends it too.
    std::shared_ptr<Drawing> beginDrawing(const std::shared_ptr<Group>& parent);
    // The open drawing of the current visit; null when there is none.
    std::shared_ptr<Drawing> currentDrawing() const;

    // --- timers and transitions (owned by the current drawing unless told otherwise)
    TimerHandle startTimer(int64_t delayMs, std::function<void()> onTick, TimerMode mode = TimerMode::Once,
        Lifetime lifetime = Lifetime::Drawing);
    bool cancelTimer(TimerHandle handle) { return m_timers.cancel(handle); }
    // Cancels every timer of the current visit at once.
    void cancelVisitTimers();
    TransitionHandle transitionTo(const std::shared_ptr<DisplayObject>& object, const TransitionTarget& target,
        int64_t timeMs, std::function<void()> onComplete = {}, Lifetime lifetime = Lifetime::Drawing);
    bool cancelTransition(TransitionHandle handle) { return m_transitions.cancel(handle); }
    void cancelVisitTransitions();
    Timers& timers() { return m_timers; }
    Transitions& transitions() { return m_transitions; }

    // --- HTTP: a form POST; the reply listener belongs to the current drawing (dropped when it ends, the
    // request goes on) unless told otherwise.
    RequestId post(const std::string& url, const std::string& body, std::function<void(const HttpReply&)> onReply,
        Lifetime lifetime = Lifetime::Drawing);
    HttpClient& http() { return *m_http; }
    size_t requestsInFlight() const { return m_replyListeners.size(); }

    // --- alerts
    Alerts& alerts() { return m_alerts; }
    AlertHandle showAlert(const std::string& title, const std::string& message, std::vector<std::string> buttons,
        std::function<void(const AlertResult&)> listener = {});

    // --- touch
    void queueTouch(TouchPhase phase, double x, double y);
    // Later events of the current touch go to `object` until the touch ends or setFocus(nullptr).
    void setFocus(const std::shared_ptr<DisplayObject>& object);
    std::shared_ptr<DisplayObject> focus() const { return m_focus.lock(); }
    // Top-most visible object under a content point that has a touch or tap handler, alerts first.
    std::shared_ptr<DisplayObject> objectAt(double x, double y) const;
    bool isTouchActive() const { return m_touch.active; }
    // Ends the running touch with Cancelled to whoever received it (a scene change or an alert does this).
    void cancelTouch();

    // --- keyboard focus (text fields): text input goes to the holder's handler
    void setKeyboardFocus(const std::shared_ptr<DisplayObject>& holder, std::function<void(const TextInputEvent&)> onInput);
    void clearKeyboardFocus();
    std::shared_ptr<DisplayObject> keyboardFocus() const { return m_keyboardHolder.lock(); }
    bool isKeyboardShown() const { return !m_keyboardHolder.expired(); }
    void queueTextInput(TextInputEvent event);

    // --- listeners (owned by the current drawing unless told otherwise)
    ListenerHandle addSystemListener(std::function<void(const SystemEvent&)> listener, Lifetime lifetime = Lifetime::Drawing);
    // A key listener returns true when it handled the key; listeners run newest first.
    ListenerHandle addKeyListener(std::function<bool(const KeyEvent&)> listener, Lifetime lifetime = Lifetime::Drawing);
    ListenerHandle addShakeListener(std::function<void()> listener, Lifetime lifetime = Lifetime::Drawing);
    ListenerHandle addNotificationListener(std::function<void(const NotificationEvent&)> listener, Lifetime lifetime = Lifetime::Drawing);
    bool removeListener(ListenerHandle handle);
    size_t listenerCount() const { return m_listeners.size(); }
    void queueSystemEvent(SystemEvent event);
    // A back key while an alert shows closes the top alert instead of reaching listeners.
    void queueKey(KeyEvent event);
    void queueShake();
    void queueNotification(NotificationEvent event);

    // --- services
    Documents& documents() { return m_documents; }
    ProtectedStorage& protectedStorage() { return m_protected; }
    Push& push() { return m_push; }
    UrlOpener& urlOpener() { return *m_urlOpener; }
    StoreRate& storeRate() { return m_storeRate; }
    Random& random() { return *m_random; }
    AppExit& appExit() { return m_appExit; }
    void exitApp() { m_appExit.exitApp(); }

    // A slot per key for state that belongs to this app instance (e.g. the controls' look); empty until set.
    std::shared_ptr<void>& extension(const std::string& key) { return m_extensions[key]; }

    // True when nothing is queued and no transition or scene change runs.
    bool isQuiet() const;

private:
    struct Listener {
        std::shared_ptr<const Visit> owner;
        std::variant<std::function<void(const SystemEvent&)>, std::function<bool(const KeyEvent&)>,
            std::function<void()>, std::function<void(const NotificationEvent&)>>
            callback;
    };
    struct TouchState {
        bool active { false };
        int id { 0 };
        double xStart { 0 };
        double yStart { 0 };
        bool movedFar { false };
        std::vector<std::weak_ptr<DisplayObject>> receivers; // who consumed began
    };
    struct QueuedTouch {
        TouchPhase phase;
        double x, y;
    };
    using Input = std::variant<QueuedTouch, KeyEvent, SystemEvent, TextInputEvent, NotificationEvent, bool>;

    Runtime(RuntimeOptions options, int);
    ListenerHandle addListener(Listener listener, Lifetime lifetime);
    void handleInput(const Input& input);
    void handleTouch(const QueuedTouch& touch);
    bool deliverTouch(const std::shared_ptr<DisplayObject>& object, TouchEvent event);
    void deliverTap(double x, double y);
    bool deliverReplies();
    bool deliverPush();
    void dropEndedListeners();

    std::shared_ptr<Logger> m_logger {};
    DeviceProfile m_device {};
    std::shared_ptr<Clock> m_clock {};
    std::shared_ptr<HttpClient> m_http {};
    Display m_display;
    std::shared_ptr<Group> m_stage {};
    std::shared_ptr<Group> m_sceneLayer {};
    Colour m_background { BLACK };
    Timers m_timers;
    Transitions m_transitions;
    SceneManager m_scenes;
    Alerts m_alerts;
    Documents m_documents;
    ProtectedStorage m_protected;
    Push m_push;
    std::shared_ptr<UrlOpener> m_urlOpener {};
    StoreRate m_storeRate;
    std::shared_ptr<Random> m_random {};
    AppExit m_appExit;

    std::deque<Input> m_input {};
    TouchState m_touch;
    int m_touchCount { 0 };
    std::weak_ptr<DisplayObject> m_focus {};
    std::weak_ptr<DisplayObject> m_keyboardHolder {};
    std::function<void(const TextInputEvent&)> m_keyboardHandler {};
    std::map<uint64_t, Listener> m_listeners {};
    uint64_t m_nextListener { 1 };
    struct ReplyListener {
        std::function<void(const HttpReply&)> onReply;
        std::shared_ptr<const Visit> owner;
        std::string url;
    };
    std::map<RequestId, ReplyListener> m_replyListeners {};
    std::map<std::string, std::shared_ptr<void>> m_extensions {};
    std::weak_ptr<Drawing> m_drawing {};
    uint64_t m_drawingCount { 0 };
};

}
