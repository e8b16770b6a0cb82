/*
 * Acts on a runtime as a user would: it looks objects up by text or name, queues touches at their
 * centres and runs a turn after each step so that the next call sees the effect. The driver either
 * builds and owns its runtime, with a recorder around the transport, or borrows one it leaves
 * alive. Lookups walk the alert layer before the stage, so alerts win. Actions that fail return
 * false and leave a message in m_lastError, which a later success does not clear.
 */
#include "platform/TestDriver.h"

#include "platform/LayoutCheck.h"
#include "platform/Picture.h"
#include "platform/TextEntry.h"

#include "BuildSettings.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace platform {

namespace {

std::filesystem::path makeTempFolder()
{
    // mkdtemp overwrites the X characters in place, so the pattern must be a writable string; an
    // empty path reports failure.
    std::string pattern = (std::filesystem::temp_directory_path() / "tarrowind-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

std::filesystem::path buildFolder()
{
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("TARROWIND_BUILD_DIR"); dir && *dir)
        return dir;
    return buildsettings::BUILD_DIR;
}

// Every object of a tree, the top-most first.
void topDown(const std::shared_ptr<DisplayObject>& object, std::vector<std::shared_ptr<DisplayObject>>& out)
{
    // Later children are drawn over earlier ones, so they are walked in reverse, and the group
    // comes after its children. A group holding A then B gives B, A, group.
    if (object->kind() == ObjectKind::Group) {
        const auto& children = std::static_pointer_cast<Group>(object)->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            topDown(*it, out);
    }
    out.push_back(object);
}

// Every object of a tree in drawing order.
void drawingOrder(const std::shared_ptr<DisplayObject>& object, std::vector<std::shared_ptr<DisplayObject>>& out)
{
    // A parent comes before its children, which makes this the exact reverse of topDown().
    out.push_back(object);
    if (object->kind() == ObjectKind::Group)
        for (const auto& child : std::static_pointer_cast<Group>(object)->children())
            drawingOrder(child, out);
}

std::string shortNumber(double value)
{
    // Keeps one decimal and lets the stream drop a trailing zero: 12.34 gives "12.3" and 12.04
    // gives "12".
    double rounded = std::round(value * 10) / 10;
    if (rounded == 0)
        rounded = 0; // no "-0"
    std::ostringstream out;
    out << rounded;
    return out.str();
}

std::string hexColour(Colour c)
{
    // Ten characters hold the "#", eight hex digits and the closing null exactly.
    char text[10];
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    return text;
}

std::string textOf(const DisplayObject& object) { return object.findableText(); }

}

TestDriver::TestDriver(DriverOptions options) { init(options); }

// m_owned stays empty here, so the destructor leaves the borrowed runtime alone, and
// m_ownsDocuments stays false, so its folder is kept.
TestDriver::TestDriver(Runtime& runtime)
    : m_runtime(&runtime)
    , m_documents(runtime.documents().folder())
{
    if (!runtime.clock().isManual())
        runtime.log().warn("the test driver needs a runtime on the manual clock");
}

void TestDriver::init(const DriverOptions& options)
{
    auto profile = DeviceProfile::byName(options.device);
    auto logger = std::make_shared<Logger>(options.echoLog);
    if (!profile) {
        logger->warn("unknown device profile " + options.device + "; using phone");
        profile = DeviceProfile::byName("phone");
    }
    m_clock = std::make_shared<ManualClock>();
    std::shared_ptr<HttpClient> http = options.http;
    // m_scripted is set only in this branch, which is why scripted() gives null when the options
    // bring their own transport.
    if (!http) {
        m_scripted = std::make_shared<ScriptedHttpClient>();
        http = m_scripted;
    }
    // The recorder wraps whichever transport was chosen, so requests() works the same for both.
    m_recorder = std::make_shared<RecordingHttpClient>(http);
    m_documents = options.documents;
    if (m_documents.empty()) {
        m_documents = makeTempFolder();
        m_ownsDocuments = true;
    }
    RuntimeOptions runtimeOptions;
    runtimeOptions.device = *profile;
    runtimeOptions.clock = m_clock;
    runtimeOptions.http = m_recorder;
    runtimeOptions.resources = options.resources.empty() ? buildFolder() : options.resources;
    runtimeOptions.documents = m_documents;
    runtimeOptions.logger = logger;
    m_owned = std::make_unique<Runtime>(runtimeOptions);
    m_runtime = m_owned.get();
    // The start-up hook runs before the first turn, so the turn below can already handle work the
    // hook has queued.
    if (options.startUp)
        options.startUp(*m_runtime);
    m_runtime->runOnce();
}

TestDriver::~TestDriver()
{
    // The runtime must go before its folder is removed, because it may still use files there while
    // shutting down. The error code keeps remove_all from throwing out of a destructor.
    m_owned.reset();
    if (m_ownsDocuments) {
        std::error_code error;
        std::filesystem::remove_all(m_documents, error);
        std::filesystem::remove_all(m_documents.string() + "-protected", error);
    }
}

bool TestDriver::fail(std::string message)
{
    m_lastError = std::move(message);
    return false;
}

std::vector<FoundObject> TestDriver::findAll(const std::string& text) const
{
    // The alert layer is walked first, so its matches come before equal ones on the stage.
    std::vector<std::shared_ptr<DisplayObject>> order;
    topDown(m_runtime->alerts().layer(), order);
    topDown(m_runtime->stage(), order);
    Size screen = m_runtime->contentSize();
    bool alertShown = m_runtime->alerts().isShowing();
    std::vector<FoundObject> visible;
    std::vector<FoundObject> hidden;
    for (const auto& object : order) {
        if (textOf(*object) != text && object->name() != text)
            continue;
        FoundObject found { object, kindName(object->kind()), textOf(*object), object->name(), object->contentBounds(),
            object->fillColour(), object->effectiveAlpha(), false };
        const Bounds& b = found.bounds;
        // An object that only touches an edge is off screen: one reaching from -50 to 0 has right
        // = 0 and fails the test, while one reaching to 1 passes.
        bool onScreen = b.right > 0 && b.bottom > 0 && b.left < screen.width && b.top < screen.height;
        // While an alert shows, only the alert can be seen and touched.
        bool inAlertLayer = false;
        // Climbs the parents of the object up to the root; the layer itself is not its own
        // ancestor and so does not count as inside.
        for (auto up = object->parent(); up; up = up->parent())
            if (up == m_runtime->alerts().layer())
                inAlertLayer = true;
        found.isVisible = object->isEffectivelyVisible() && found.alpha > 0 && onScreen && (!alertShown || inAlertLayer);
        (found.isVisible ? visible : hidden).push_back(found);
    }
    // Hidden matches go last, so the first result is hidden only when no match is visible. tap()
    // and drag() rely on this when they check just that one.
    visible.insert(visible.end(), hidden.begin(), hidden.end());
    return visible;
}

std::optional<FoundObject> TestDriver::find(const std::string& text) const
{
    auto all = findAll(text);
    if (all.empty())
        return std::nullopt;
    return all.front();
}

std::vector<std::string> TestDriver::layoutProblems() const
{
    Size screen = m_runtime->contentSize();
    // Only the tree the user can reach is checked: while an alert shows, problems on the stage
    // behind it are not reported.
    const auto& root = m_runtime->alerts().isShowing() ? m_runtime->alerts().layer() : m_runtime->stage();
    return findLayoutProblems(root, { screen.width, screen.height });
}

bool TestDriver::checkLayout()
{
    auto problems = layoutProblems();
    if (problems.empty())
        return true;
    std::string message = "the layout of " + scene() + " has " + std::to_string(problems.size()) + " problem(s):";
    for (const auto& problem : problems)
        message += "\n  " + problem;
    return fail(message);
}

bool TestDriver::tapAt(double x, double y)
{
    m_runtime->queueTouch(TouchPhase::Began, x, y);
    // Press and release get a turn each, so the app has handled the press before the finger lifts.
    m_runtime->runOnce();
    m_runtime->queueTouch(TouchPhase::Ended, x, y);
    m_runtime->runOnce();
    return true;
}

bool TestDriver::tap(const std::string& text)
{
    auto found = find(text);
    if (!found)
        return fail("nothing shows \"" + text + "\"");
    if (!found->isVisible)
        return fail("\"" + text + "\" is not visible");
    return tapAt(found->bounds.centerX(), found->bounds.centerY());
}

bool TestDriver::type(const std::string& label, const std::string& text)
{
    // Entries are gathered with those of the alert layer first, and only effectively visible ones
    // are kept. A matching placeholder is tried over all of them before any label is looked up.
    std::vector<std::shared_ptr<DisplayObject>> order;
    topDown(m_runtime->alerts().layer(), order);
    topDown(m_runtime->stage(), order);
    std::vector<std::shared_ptr<DisplayObject>> entries;
    for (const auto& object : order)
        if (object->textEntry() && object->isEffectivelyVisible())
            entries.push_back(object);
    for (const auto& entry : entries)
        if (entry->textEntry()->placeholder() == label) {
            entry->textEntry()->typeText(text);
            m_runtime->runOnce();
            return true;
        }
    auto found = find(label);
    if (!found || !found->isVisible)
        return fail("no text field is labelled \"" + label + "\"");
    Bounds labelBox = found->bounds;
    std::shared_ptr<DisplayObject> nearest;
    double best = 0;
    for (const auto& entry : entries) {
        Bounds b = entry->contentBounds();
        // An entry is to the right when it starts at or past the label's centre and overlaps its
        // height, and below when its top is at or past the label's centre. For a label from (0, 0)
        // to (100, 20), an entry at left 110, top -5 is to the right, and one at top 30 is below
        // wherever it lies sideways.
        bool right = b.left >= labelBox.centerX() && b.bottom > labelBox.top && b.top < labelBox.bottom;
        bool below = b.top >= labelBox.centerY();
        if (!right && !below)
            continue;
        double distance = std::hypot(b.centerX() - labelBox.centerX(), b.centerY() - labelBox.centerY());
        // The strict comparison keeps the earlier entry on a tie, which is the top-most one.
        if (!nearest || distance < best) {
            nearest = entry;
            best = distance;
        }
    }
    if (!nearest)
        return fail("no text field lies right of or below \"" + label + "\"");
    nearest->textEntry()->typeText(text);
    m_runtime->runOnce();
    return true;
}

bool TestDriver::drag(const std::string& text, double x, double y)
{
    auto found = find(text);
    if (!found)
        return fail("nothing shows \"" + text + "\"");
    if (!found->isVisible)
        return fail("\"" + text + "\" is not visible");
    double x0 = found->bounds.centerX();
    double y0 = found->bounds.centerY();
    m_runtime->queueTouch(TouchPhase::Began, x0, y0);
    m_runtime->runOnce();
    const int steps = 5;
    // Dragging from x 0 to 100 moves to 20, 40, 60, 80 and 100, with a turn after each. The last
    // move is already at the target, so the release adds no jump.
    for (int i = 1; i <= steps; ++i) {
        double f = static_cast<double>(i) / steps;
        m_runtime->queueTouch(TouchPhase::Moved, x0 + (x - x0) * f, y0 + (y - y0) * f);
        m_runtime->runOnce();
    }
    m_runtime->queueTouch(TouchPhase::Ended, x, y);
    m_runtime->runOnce();
    return true;
}

void TestDriver::advance(int64_t ms) { m_runtime->advance(ms); }

void TestDriver::idle()
{
    using namespace std::chrono;
    // Two limits apply: real time bounds the wait for the network, and simulated time bounds the
    // steps of the manual clock.
    auto realStart = steady_clock::now();
    int64_t simulatedStart = m_runtime->nowMs();
    int turnsInPlace = 0;
    while (true) {
        bool ran = m_runtime->runOnce();
        // Work that keeps making work at one instant (a zero-delay timer restarting itself) moves time on.
        if (ran && ++turnsInPlace > 1000) {
            turnsInPlace = 0;
            m_runtime->advance(50);
        }
        // A pending request is waited for before any normal 50 ms step. This branch leaves the
        // manual clock alone, so a slow answer does not by itself make timers due.
        if (m_runtime->http().isWaitingOnNetwork()) {
            // The 60 seconds count from the start of idle(), not from the start of each request.
            if (steady_clock::now() - realStart > seconds(60)) {
                m_runtime->log().warn("idle gave up waiting for the network after 60 s");
                return;
            }
            m_runtime->http().wait(5);
            continue;
        }
        if (m_runtime->nowMs() - simulatedStart > 10 * 60 * 1000) {
            m_runtime->log().warn("idle stopped after 10 simulated minutes");
            return;
        }
        auto due = m_runtime->timers().nextDue(true);
        // A timer due in 1500 ms keeps the loop stepping until it fires; one due in 3000 ms does
        // not hold idle() up.
        bool timerSoon = due && *due - m_runtime->nowMs() <= 2000;
        bool busy = !m_runtime->isQuiet() || timerSoon;
        // A turn that ran something may have queued more, so another turn follows at the same
        // instant. The loop ends normally only after a turn that ran nothing and found nothing
        // busy.
        if (ran && !busy)
            continue;
        if (!busy)
            return;
        // Time moves on here, so the count of turns at one instant starts again.
        turnsInPlace = 0;
        m_runtime->advance(50);
    }
}

bool TestDriver::pressAlert(const std::string& button)
{
    auto top = alert();
    if (!top)
        return fail("no alert is shown");
    if (!m_runtime->alerts().press(button))
        return fail("the alert \"" + top->title + "\" has no button \"" + button + "\"");
    m_runtime->runOnce();
    return true;
}

const std::vector<HttpRequest>& TestDriver::requests() const
{
    // A driver that built its runtime has its own recorder. For a borrowed runtime the transport
    // is tested for the two kinds that keep a list; with another kind the result is an empty list,
    // static so that the returned reference stays valid.
    if (m_recorder)
        return m_recorder->requests();
    if (auto* recorder = dynamic_cast<RecordingHttpClient*>(&m_runtime->http()))
        return recorder->requests();
    if (auto* scripted = dynamic_cast<ScriptedHttpClient*>(&m_runtime->http()))
        return scripted->requests();
    static const std::vector<HttpRequest> none;
    return none;
}

bool TestDriver::screenshot(const std::filesystem::path& file)
{
    Picture picture = renderOffscreen(*m_runtime);
    if (!picture.savePng(file))
        return fail("cannot save the screenshot " + file.string());
    return true;
}

std::string TestDriver::dump() const
{
    std::vector<std::shared_ptr<DisplayObject>> order;
    drawingOrder(m_runtime->stage(), order);
    drawingOrder(m_runtime->alerts().layer(), order);
    std::ostringstream out;
    for (const auto& object : order) {
        bool isGroup = object->kind() == ObjectKind::Group;
        // Groups without a name are left out because they draw nothing themselves; their children
        // still get their own lines.
        if ((isGroup && object->name().empty()) || !object->isEffectivelyVisible() || object->effectiveAlpha() <= 0)
            continue;
        Bounds b = object->contentBounds();
        out << kindName(object->kind());
        std::string text = textOf(*object);
        if (!text.empty())
            out << " \"" << text << "\"";
        out << " " << shortNumber(b.left) << "," << shortNumber(b.top) << " " << shortNumber(b.width()) << "x"
            << shortNumber(b.height());
        // A line is drawn in its stroke colour, so that is the one printed for it; a group has no
        // colour to print.
        if (!isGroup)
            out << " " << hexColour(object->kind() == ObjectKind::Line ? object->strokeColour() : object->fillColour());
        out << " " << shortNumber(object->effectiveAlpha());
        if (!object->name().empty())
            out << " name=" << object->name();
        if (object->kind() == ObjectKind::Text) {
            const auto& shown = static_cast<const Text&>(*object);
            // The size is added only when fitting made it smaller than the one asked for, so an
            // unchanged text has no "shrunk" part.
            if (shown.shownFontSize() != shown.fontSize())
                out << " shrunk=" << shortNumber(shown.shownFontSize());
            if (shown.isCut())
                out << " cut";
        }
        out << "\n";
    }
    return out.str();
}

bool TestDriver::isShowing(const std::string& text) const
{
    if (auto top = alert(); top && (top->title == text || top->message == text))
        return true;
    // Unlike find(), this looks through all matches, since a visible object of another kind may
    // come before the text.
    for (const auto& found : findAll(text))
        if (found.isVisible && found.kind == "text")
            return true;
    return false;
}

}
