/*
 * Declares the screen that receives an account form, lets the player pick an avatar and passes the
 * form on; the list and its pictures exist only between drawScreen and cleanup.
 */
#pragma once
// The avatar list of the account creation: sixteen rows, one per avatar; a tap chooses it.

#include "app/scripts/shell/AccountForm.h"
#include "app/scripts/shell/Screen.h"

#include <memory>
#include <vector>

namespace platform {
class DisplayObject;
class Group;
class ListView;
struct RowRenderEvent;
struct RowTouchEvent;
}

namespace app {

inline constexpr const char* CHOOSE_AVATAR_SCENE = "scripts.ChooseAvatar";

class Avatar;

class ChooseAvatar final : public Screen {
public:
    explicit ChooseAvatar(AppContext& context);
    // Defined in the .cpp file, because destroying the unique_ptr needs the full Avatar type,
    // which is only declared here.
    ~ChooseAvatar() override;

    void enter(platform::SceneEvent& event) override;
    void exit(platform::SceneEvent& event) override;

    void initialize(const nlohmann::json& params);
    void drawScreen(const std::shared_ptr<platform::Group>& view);
    void onRowTouch(const platform::RowTouchEvent& event);
    void onBack();
    void cleanup();

private:
    void drawList(const std::shared_ptr<platform::Group>& view);
    void drawRow(const platform::RowRenderEvent& event);

    // The form as received, with "avatar" set once a row is tapped.
    AccountForm m_values;
    std::unique_ptr<Avatar> m_avatarImages;
    std::shared_ptr<platform::ListView> m_list;
};

}
