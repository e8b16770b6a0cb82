#pragma once
// A button drawn from two pictures (at rest and while the finger is on it) with an optional label.
// Its content spans (0, 0) to (width, height); a release away from it does nothing.

#include "platform/Geometry.h"
#include "platform/controls/ControlSupport.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class Image;
class Text;

struct ImageButtonOptions {
    std::string defaultFile {}; // "images/button.png"
    std::string overFile {}; // shown while pressed; empty: the default picture
    double width { 0 }; // 0: the picture's natural size
    double height { 0 };
    std::string label {};
    std::string font {}; // empty: the controls' default font
    double fontSize { 14 };
    Colour labelColour { BLACK };
    Colour overLabelColour { BLACK };
};

enum class ButtonPhase { Press, Release };

struct ButtonEvent {
    ButtonPhase phase { ButtonPhase::Press };
    double x { 0 };
    double y { 0 };
    std::shared_ptr<DisplayObject> target {};
};

class ImageButton : public Control {
public:
    static std::shared_ptr<ImageButton> create(Runtime& runtime, const ImageButtonOptions& options);

    const std::string& label() const { return m_label; }
    void setLabel(const std::string& label);
    // The width the label is drawn at (0 without a label): what of the button it leaves free.
    double labelWidth() const;
    bool isPressed() const { return m_pressed; }
    std::string findableText() const override { return m_label; }

    std::function<void(const ButtonEvent&)> onPress;
    std::function<void(const ButtonEvent&)> onRelease;
    // Both phases, for a caller that wants one handler.
    std::function<void(const ButtonEvent&)> onEvent;

private:
    ImageButton(Runtime& runtime, const ImageButtonOptions& options);
    void build();
    bool touch(const TouchEvent& event) override;
    void showPressed(bool pressed);
    void emit(ButtonPhase phase, const TouchEvent& event);

    ImageButtonOptions m_options;
    std::string m_label;
    std::shared_ptr<Image> m_default;
    std::shared_ptr<Image> m_over;
    std::shared_ptr<Text> m_text;
    bool m_pressed { false };
};

}
