#pragma once
// The chrome of one screen (title bar, side buttons, spinner, round stepper, unread badges) and the
// owner of its layout record.

#include "app/scripts/shell/Measurements.h"
#include "app/scripts/shell/Measurer.h"
#include "platform/ReferencePoint.h"
#include "platform/controls/ImageButton.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class DisplayObject;
class Group;
class Image;
class Runtime;
class Text;
class ImageButton;
class Spinner;
class Stepper;
}

namespace app {

class AppContext;
class PlatformManager;

using ButtonHandler = std::function<void()>;

class ListHelper {
public:
    // The title bar's side buttons that can carry an unread badge.
    enum class TitleButton { LEFTBUTTON, RIGHTBUTTON };
    using enum TitleButton;

    explicit ListHelper(AppContext& context);
    ~ListHelper();
    ListHelper(const ListHelper&) = delete;
    ListHelper& operator=(const ListHelper&) = delete;

    void calculateMeasurements();
    // The same record every time: screens add and overwrite entries until cleanup.
    Measurements& getMeasurements() { return m_measurements; }

    void startSpinner(const std::shared_ptr<platform::Group>& group);
    void stopSpinner();
    void deleteSpinner();
    void createSpinner(const std::shared_ptr<platform::Group>& group);

    void drawTabBar(const std::shared_ptr<platform::Group>& group, const std::string& title);
    void drawRoundOf(int round, int maxRound, int rounds, const std::shared_ptr<platform::Group>& group,
        std::function<void(int)> onChange);

    // Each button is made once; a later call keeps the first button and handler. `label` only names it.
    void addLeftHandSideButton(const std::shared_ptr<platform::Group>& group, const std::string& label, ButtonHandler onPress);
    void addNextButton(const std::shared_ptr<platform::Group>& group, const std::string& label, ButtonHandler onPress);
    void addButton(const std::shared_ptr<platform::Group>& group, const std::string& imageName, ButtonHandler onPress);
    // Also hands the handler to the platform manager on every call: the Android back key's action.
    void addBackButton(const std::shared_ptr<platform::Group>& group, const std::string& label, ButtonHandler onPress);

    void titleBarToFront();
    void cleanup();

    // The top-right corner of the left-hand or the right-hand button; none when that button is missing.
    std::optional<platform::Point> getNotificationCoordForButton(TitleButton which) const;
    // With `maxWidth`, a badge whose count would make it wider draws its count smaller to keep within it.
    void drawChatNotifier(const std::shared_ptr<platform::Group>& group, double x, double y,
        platform::ReferencePoint point, int unreadCount, double maxWidth = 0);
    // The badge on a title-bar button's top-right corner; a long count keeps to the button's width, so that the
    // badge leaves most of the button in sight. Nothing when that button is missing.
    void drawButtonBadge(const std::shared_ptr<platform::Group>& group, TitleButton which, int unreadCount);
    // The badge of a menu entry, 4 pixels in from its top-right corner, its count kept right of the entry's label.
    void drawEntryBadge(const std::shared_ptr<platform::Group>& group, const platform::ImageButton& entry, int unreadCount);

    const std::shared_ptr<platform::Image>& titleBar() const { return m_titleBar; }
    const std::shared_ptr<platform::Text>& text() const { return m_text; }
    std::shared_ptr<platform::DisplayObject> back() const;
    std::shared_ptr<platform::DisplayObject> button() const;
    std::shared_ptr<platform::DisplayObject> leftHandSideButton() const;
    std::shared_ptr<platform::DisplayObject> nextButton() const;
    std::shared_ptr<platform::DisplayObject> spinner() const;
    const std::shared_ptr<platform::Group>& roundOf() const { return m_roundOf; }
    const Measurer& measurer() const { return m_measurer; }

private:
    std::shared_ptr<platform::ImageButton> makeTitleBarButton(const std::shared_ptr<platform::Group>& group,
        const std::string& image, ButtonHandler onPress, bool leftSide);
    double statusBarHeight() const;
    platform::Size contentSize() const;

    AppContext& m_context;
    platform::Runtime& m_runtime;
    PlatformManager* m_manager { nullptr };
    Measurer m_measurer;
    Measurements m_measurements;
    std::shared_ptr<platform::Image> m_titleBar;
    std::shared_ptr<platform::Text> m_text;
    std::shared_ptr<platform::ImageButton> m_back;
    std::shared_ptr<platform::ImageButton> m_button;
    std::shared_ptr<platform::ImageButton> m_leftHandSideButton;
    std::shared_ptr<platform::Spinner> m_spinner;
    std::shared_ptr<platform::Group> m_roundOf;
    std::shared_ptr<platform::ImageButton> m_nextButton;
};

}
