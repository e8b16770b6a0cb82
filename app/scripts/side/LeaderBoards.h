#pragma once
// One leaderboard as the game server builds it: past opponents, the lifetime board or a weekly board.

#include "app/scripts/shell/Avatar.h"
#include "app/scripts/shell/Screen.h"
#include "app/scripts/shell/Urlencode.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DisplayObject;
class ListView;
struct RowRenderEvent;
struct RowTouchEvent;
struct HttpReply;
}

namespace app {

inline constexpr const char* LEADERBOARDS_SCENE = "scripts.LeaderBoards";

// What one row writes on its right: the column under the top and the against-you block at the bottom.
struct LeaderboardRowTexts {
    std::vector<std::string> column;
    // How far below the first line's centre each line of the column lies, in font sizes.
    std::vector<int> offsets;
    std::vector<std::string> against;
};

bool isPointsPerRoundBoard(const std::string& board);
bool isWeeklyWinBoard(const std::string& board);
std::string loadingTitle(const std::string& board);
LeaderboardRowTexts leaderboardRowTexts(const nlohmann::json& row, const std::string& board, const std::string& playerID);
// The body of the board's request, in its order; `key` and `version` come from `state`.
FormBody leaderboardBody(const std::string& board, const nlohmann::json& pineapple, const nlohmann::json& jokers,
    const std::string& playerID, const std::string& key, int version);
std::string leaderboardScript(const std::string& board);

class LeaderBoards final : public Screen {
public:
    explicit LeaderBoards(AppContext& context);

    void enter(platform::SceneEvent& event) override;

    void drawScreen(const std::shared_ptr<platform::Group>& view);
    void getPastOpponents();
    void getOverall();
    void getWeeklyLeaderBoard();
    void onGotOpponents(const std::string& replyText);
    void onGotWeekly(const std::string& replyText);
    void resetScreen();
    void createList(const nlohmann::json& rows);
    void onRowRender(const platform::RowRenderEvent& event);
    void onRowTouch(const platform::RowTouchEvent& event);
    void orderObjects();
    void onBack();
    void calculateMeasurements();
    void initialize();
    void cleanUp();

private:
    void send();
    void onReply(const platform::HttpReply& reply);
    nlohmann::json decodeRows(const std::string& replyText) const;

    std::string m_leaderBoardType;
    nlohmann::json m_pineapple;
    nlohmann::json m_jokers;
    std::optional<Avatar> m_avatarImages;
    std::shared_ptr<platform::ListView> m_list;
};

}
