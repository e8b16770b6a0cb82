/*
 * Runs an app instance in turns: input, replies, timers, transitions and scene changes are
 * gathered or queued and then worked off one after another in runOnce. Callbacks are registered
 * with an owning visit, which may be the app's, the scene's or a drawing's, and are skipped once
 * that owner is no longer active. Callbacks may change the very collections being walked, so the
 * code works on id snapshots, copies and moved-out entries. With a manual clock, advance drives
 * the same turns through simulated time.
 */
#include "platform/Runtime.h"

#include "platform/CurlHttpClient.h"

#include "BuildSettings.h"

#include <algorithm>

namespace platform {

namespace {

// Trailing slashes go first so the suffix joins the folder's own name: "data/" gives
// "data-protected", not "data/-protected". An empty folder stays empty.
std::filesystem::path besideWithSuffix(const std::filesystem::path& folder, const std::string& suffix)
{
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text.empty() ? std::filesystem::path {} : std::filesystem::path(text + suffix);
}

RuntimeOptions withDefaults(RuntimeOptions options)
{
    // The logger must be settled first, because the default HTTP client below is built with it.
    if (!options.logger)
        options.logger = std::make_shared<Logger>();
    if (options.device.name.empty())
        options.device = *DeviceProfile::byName("phone");
    if (!options.clock)
        options.clock = std::make_shared<RealClock>();
    if (!options.http)
        options.http = std::make_shared<CurlHttpClient>(options.logger);
    if (options.fontFolder.empty())
        options.fontFolder = buildsettings::FONT_DIR;
    if (options.protectedFolder.empty())
        options.protectedFolder = besideWithSuffix(options.documents, "-protected");
    if (!options.urlOpener)
        options.urlOpener = std::make_shared<RecordingUrlOpener>();
    if (!options.random)
        options.random = std::make_shared<StandardRandom>();
    return options;
}

}

// Defaults are filled in before delegating, so the member initialisers can use every option
// directly. The extra int only tells the two constructors apart.
Runtime::Runtime(RuntimeOptions given)
    : Runtime(withDefaults(std::move(given)), 0)
{
}

// Members are built in the order the class declares them, not the order written here. The clock
// and logger must stay declared before the timers and transitions, and the device before the
// alerts and push. The scene manager receives this runtime while later members are still unbuilt.
Runtime::Runtime(RuntimeOptions options, int)
    : m_logger(options.logger)
    , m_device(options.device)
    , m_clock(options.clock)
    , m_http(options.http)
    , m_display(options.resources, options.fontFolder, m_logger)
    , m_stage(Group::createRoot())
    , m_sceneLayer(Group::create())
    , m_timers(*m_clock, m_logger)
    , m_transitions(*m_clock, m_logger)
    , m_scenes(*this)
    , m_alerts(m_display, { static_cast<double>(m_device.contentWidth), static_cast<double>(m_device.contentHeight) })
    , m_documents(options.documents, m_logger)
    , m_protected(options.protectedFolder, m_logger)
    , m_push(m_device.pushToken)
    , m_urlOpener(options.urlOpener)
    , m_random(options.random)
{
    m_stage->setLogger(m_logger);
    m_stage->insert(m_sceneLayer);
}

Runtime::~Runtime()
{
    // Scene views and the stage may hold handlers that capture scenes; drop them before the scenes go.
    m_stage->removeAll();
}

Size Runtime::contentSize() const
{
    return { static_cast<double>(m_device.contentWidth), static_cast<double>(m_device.contentHeight) };
}

std::shared_ptr<const Visit> Runtime::ownerFor(Lifetime lifetime) const
{
    if (lifetime == Lifetime::App)
        return m_scenes.appVisit();
    // With no drawing open this falls through to the scene's visit, so a registration made outside
    // a drawing still has an owner.
    if (lifetime == Lifetime::Drawing)
        if (auto drawing = currentDrawing())
            return drawing->owner();
    return m_scenes.currentVisit();
}

std::shared_ptr<Drawing> Runtime::beginDrawing(const std::shared_ptr<Group>& parent)
{
    // The old drawing ends before the new one exists, so there is one open drawing at a time.
    if (auto previous = currentDrawing())
        previous->end();
    const auto& visit = m_scenes.currentVisit();
    auto layer = Group::create();
    // Without a parent the layer stays detached, but the drawing still receives it.
    if (parent)
        parent->insert(layer);
    // The drawing gets a visit of its own, nested in the scene's visit, so its registrations can
    // end while the scene goes on.
    auto drawing = std::make_shared<Drawing>(
        std::make_shared<Visit>(visit->sceneName(), ++m_drawingCount, visit), layer, m_timers, m_transitions);
    // Kept weakly, so the runtime never prolongs a drawing its caller has let go.
    m_drawing = drawing;
    return drawing;
}

std::shared_ptr<Drawing> Runtime::currentDrawing() const
{
    auto drawing = m_drawing.lock();
    // The caller may still hold a drawing from a scene that was left; comparing the enclosing
    // visit keeps it from owning new registrations.
    if (!drawing || !drawing->isActive() || drawing->owner()->within() != m_scenes.currentVisit())
        return nullptr;
    return drawing;
}

bool Runtime::runOnce()
{
    bool ran = false;
    // Input queued by a handler is handled in this same turn. Each item is moved out and popped
    // before handling, so a handler can safely push to the queue.
    while (!m_input.empty()) {
        Input input = std::move(m_input.front());
        m_input.pop_front();
        handleInput(input);
        ran = true;
    }
    // The call stands left of the || on purpose: the other way round, an earlier true would skip
    // the step.
    ran = deliverReplies() || ran;
    ran = deliverPush() || ran;
    ran = m_timers.fireDue() || ran;
    ran = m_transitions.update() || ran;
    ran = m_scenes.update() || ran;
    // Done last, after the steps above had their chance to end visits.
    dropEndedListeners();
    return ran;
}

void Runtime::advance(int64_t ms)
{
    auto* manual = dynamic_cast<ManualClock*>(m_clock.get());
    if (!manual) {
        m_logger->warn("advance needs the manual clock; ignored");
        return;
    }
    // Work already waiting runs at the present time before the clock moves.
    runOnce();
    // A negative amount counts as zero; the turns before and after still run.
    int64_t target = manual->nowMs() + (ms > 0 ? ms : 0);
    while (manual->nowMs() < target) {
        // Advancing 40 ms from 0 with a single timer due at 20 stops at 16, 20, 36 and 40. Only a
        // due time still ahead shortens a step, since an overdue one would keep the clock from
        // moving.
        int64_t next = std::min(target, manual->nowMs() + 16);
        if (auto due = m_timers.nextDue(); due && *due > manual->nowMs() && *due < next)
            next = *due;
        manual->setNow(next);
        runOnce();
    }
    // One more turn at the target time picks up what the last step left behind.
    runOnce();
}

bool Runtime::isQuiet() const
{
    // Pending timers and unanswered requests do not count, so a quiet runtime can still act later.
    return m_input.empty() && m_transitions.count() == 0 && !m_scenes.isChanging();
}

// --- timers and transitions

TimerHandle Runtime::startTimer(int64_t delayMs, std::function<void()> onTick, TimerMode mode, Lifetime lifetime)
{
    return m_timers.start(delayMs, std::move(onTick), mode, ownerFor(lifetime));
}

void Runtime::cancelVisitTimers() { m_timers.cancelAll(*m_scenes.currentVisit()); }

TransitionHandle Runtime::transitionTo(const std::shared_ptr<DisplayObject>& object, const TransitionTarget& target,
    int64_t timeMs, std::function<void()> onComplete, Lifetime lifetime)
{
    return m_transitions.start(object, target, timeMs, std::move(onComplete), ownerFor(lifetime));
}

void Runtime::cancelVisitTransitions() { m_transitions.cancelAll(*m_scenes.currentVisit()); }

// --- HTTP

RequestId Runtime::post(
    const std::string& url, const std::string& body, std::function<void(const HttpReply&)> onReply, Lifetime lifetime)
{
    RequestId id = m_http->send(HttpRequest { url, body, FORM_CONTENT_TYPE });
    // Adding the listener after sending loses nothing, because replies are matched only in
    // deliverReplies.
    m_replyListeners[id] = ReplyListener { std::move(onReply), ownerFor(lifetime), url };
    return id;
}

bool Runtime::deliverReplies()
{
    auto completions = m_http->poll();
    for (auto& [id, reply] : completions) {
        auto found = m_replyListeners.find(id);
        // A request sent directly through http() has no listener here, so its reply is ignored.
        if (found == m_replyListeners.end())
            continue;
        // Taken out of the map before the call, so the callback can post again and the finished
        // request no longer counts as in flight.
        ReplyListener listener = std::move(found->second);
        m_replyListeners.erase(found);
        if (!listener.owner->isActive()) {
            m_logger->info("a reply from " + listener.url + " came after its scene was left; dropped");
            continue;
        }
        if (listener.onReply)
            listener.onReply(reply);
    }
    // True even when every reply was dropped: completions arrived, so the turn did something.
    return !completions.empty();
}

// --- alerts

AlertHandle Runtime::showAlert(const std::string& title, const std::string& message, std::vector<std::string> buttons,
    std::function<void(const AlertResult&)> listener)
{
    cancelTouch();
    return m_alerts.show(title, message, std::move(buttons), std::move(listener));
}

// --- listeners

ListenerHandle Runtime::addListener(Listener listener, Lifetime lifetime)
{
    listener.owner = ownerFor(lifetime);
    if (!listener.owner->isActive()) {
        m_logger->warn("a listener of a scene that was left was not added");
        return {};
    }
    // Ids only rise, so map order is registration order, which key handling relies on; starting at
    // 1 leaves 0 for the invalid handle.
    uint64_t id = m_nextListener++;
    m_listeners[id] = std::move(listener);
    return { id };
}

ListenerHandle Runtime::addSystemListener(std::function<void(const SystemEvent&)> listener, Lifetime lifetime)
{
    // The owner is filled in by addListener. The function's type picks the variant alternative,
    // and that alone tells handleInput which events it wants.
    return addListener(Listener { nullptr, std::move(listener) }, lifetime);
}

ListenerHandle Runtime::addKeyListener(std::function<bool(const KeyEvent&)> listener, Lifetime lifetime)
{
    return addListener(Listener { nullptr, std::move(listener) }, lifetime);
}

ListenerHandle Runtime::addShakeListener(std::function<void()> listener, Lifetime lifetime)
{
    return addListener(Listener { nullptr, std::move(listener) }, lifetime);
}

ListenerHandle Runtime::addNotificationListener(
    std::function<void(const NotificationEvent&)> listener, Lifetime lifetime)
{
    return addListener(Listener { nullptr, std::move(listener) }, lifetime);
}

bool Runtime::removeListener(ListenerHandle handle)
{
    // A listener already dropped with its owner also ends up here, with the warning and false.
    if (m_listeners.erase(handle.id) == 0) {
        m_logger->warn("listener " + std::to_string(handle.id) + " was already removed");
        return false;
    }
    return true;
}

void Runtime::dropEndedListeners()
{
    std::erase_if(m_listeners, [](const auto& item) { return !item.second.owner->isActive(); });
}

// Calls f on listeners oldest first until it returns true. Listeners added during the walk are not
// in the snapshot and wait for the next event.
template <typename Callback, typename F> static void callEach(std::map<uint64_t, Callback>& listeners, F&& f)
{
    // A listener may add or remove listeners, so walk a snapshot of the ids.
    std::vector<uint64_t> ids;
    for (const auto& [id, l] : listeners)
        ids.push_back(id);
    for (uint64_t id : ids) {
        auto found = listeners.find(id);
        // An earlier listener may have removed this one or ended its owner.
        if (found == listeners.end() || !found->second.owner->isActive())
            continue;
        if (f(found->second))
            return;
    }
}

void Runtime::queueSystemEvent(SystemEvent event) { m_input.emplace_back(std::move(event)); }
void Runtime::queueKey(KeyEvent event) { m_input.emplace_back(std::move(event)); }
// The bool alternative stands for a shake; its value is not read.
void Runtime::queueShake() { m_input.emplace_back(true); }
void Runtime::queueNotification(NotificationEvent event) { m_input.emplace_back(std::move(event)); }
void Runtime::queueTouch(TouchPhase phase, double x, double y) { m_input.emplace_back(QueuedTouch { phase, x, y }); }
void Runtime::queueTextInput(TextInputEvent event) { m_input.emplace_back(std::move(event)); }

void Runtime::handleInput(const Input& input)
{
    if (auto* touch = std::get_if<QueuedTouch>(&input)) {
        handleTouch(*touch);
    } else if (auto* key = std::get_if<KeyEvent>(&input)) {
        // While an alert shows, the key is swallowed in every phase, but only Up closes the alert,
        // so the press itself never leaks to listeners.
        if (key->keyName == "back" && m_alerts.isShowing()) {
            if (key->phase == KeyPhase::Up)
                m_alerts.cancel(m_alerts.top()->handle);
            return;
        }
        // Newest listener first, until one handles the key.
        std::vector<uint64_t> ids;
        for (const auto& [id, l] : m_listeners)
            ids.push_back(id);
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
            auto found = m_listeners.find(*it);
            if (found == m_listeners.end() || !found->second.owner->isActive())
                continue;
            // The callback may remove its own listener, so a copy is run; otherwise the function
            // would be destroyed while executing.
            auto copy = found->second.callback;
            if (auto* f = std::get_if<std::function<bool(const KeyEvent&)>>(&copy); f && *f && (*f)(*key))
                return;
        }
    } else if (auto* system = std::get_if<SystemEvent>(&input)) {
        callEach(m_listeners, [&](Listener& l) {
            auto copy = l.callback;
            if (auto* f = std::get_if<std::function<void(const SystemEvent&)>>(&copy); f && *f)
                (*f)(*system);
            // Returning false lets every active listener hear the event, unlike keys, which stop
            // at the first taker.
            return false;
        });
    } else if (auto* text = std::get_if<TextInputEvent>(&input)) {
        auto holder = m_keyboardHolder.lock();
        // A field can outlive its removal from the stage, so being alive is not enough to receive
        // text.
        if (!holder || !holder->isOnStage()) {
            if (holder)
                m_logger->info("typed text dropped: its field was removed");
            clearKeyboardFocus();
            return;
        }
        // Copied because the handler may clear or move the focus, which replaces the stored
        // function.
        auto handler = m_keyboardHandler;
        if (handler)
            handler(*text);
    } else if (auto* note = std::get_if<NotificationEvent>(&input)) {
        // A registration event carries a token rather than a notification, so it leaves the
        // delivered count alone.
        if (note->type != NotificationType::RemoteRegistration)
            m_push.noteDelivered();
        callEach(m_listeners, [&](Listener& l) {
            auto copy = l.callback;
            if (auto* f = std::get_if<std::function<void(const NotificationEvent&)>>(&copy); f && *f)
                (*f)(*note);
            return false;
        });
    } else {
        callEach(m_listeners, [&](Listener& l) {
            auto copy = l.callback;
            if (auto* f = std::get_if<std::function<void()>>(&copy); f && *f)
                (*f)();
            return false;
        });
    }
}

bool Runtime::deliverPush()
{
    std::string token;
    if (!m_push.takeRegistration(token))
        return false;
    // Handled at once instead of queued, so listeners hear it in this turn. Push has already
    // updated its token by now, so a listener that queries it sees the new answer.
    handleInput(NotificationEvent { NotificationType::RemoteRegistration, token, nullptr });
    return true;
}

// --- keyboard

void Runtime::setKeyboardFocus(
    const std::shared_ptr<DisplayObject>& holder, std::function<void(const TextInputEvent&)> onInput)
{
    // Held weakly, so focus does not keep a removed field alive.
    m_keyboardHolder = holder;
    // A null holder drops the handler too, the same result as clearKeyboardFocus.
    m_keyboardHandler = holder ? std::move(onInput) : nullptr;
}

void Runtime::clearKeyboardFocus()
{
    m_keyboardHolder.reset();
    m_keyboardHandler = nullptr;
}

}
