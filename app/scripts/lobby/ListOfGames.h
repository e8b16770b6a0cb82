#pragma once
// The home screen: the player's games in the your-turn or the all-games mode, invitations to accept or
// decline, polling and the pull past the top, and the "More" menu.

#include "app/scripts/lobby/AliasMap.h"
#include "app/scripts/lobby/GameListEntry.h"
#include "app/scripts/shell/Requests.h"
#include "app/scripts/shell/Screen.h"
#include "app/scripts/shell/Urlencode.h"
#include "platform/Timers.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DisplayObject;
class ListView;
class Text;
struct RowRenderEvent;
struct RowTouchEvent;
struct ScrollEvent;
}

namespace app {

class Avatar;

inline constexpr const char* SEE_ALL_GAMES = "See all of your games";
inline constexpr const char* MORE_BUTTON = "More";

class ListOfGames final : public Screen {
public:
    // Which games the list shows; the number is what a scene's "mode" param carries.
    enum class Mode { YOURTURN = 1, ALLGAMES = 2 };
    using enum Mode;
    static constexpr int64_t POLL_MS = 30000;
    static constexpr int64_t REFRESH_FLASH_MS = 750;

    explicit ListOfGames(AppContext& context);
    ~ListOfGames() override;

    void enter(platform::SceneEvent& event) override;
    void exit(platform::SceneEvent& event) override;

    void drawScreen();
    void initialize();
    void calculateMeasurements();
    void cleanUp();

    Mode mode() const { return m_mode; }
    const nlohmann::json& gameIDList() const { return m_gameIDList; }

private:
    using Continuation = std::function<void()>;
    using Summaries = std::vector<nlohmann::json>;

    std::string me() const;
    std::string scriptUrl(const std::string& script);
    void send(const std::string& script, FormBody body, std::function<void(const std::string&)> onReply,
        std::function<void()> onFailure = {}, platform::Lifetime lifetime = platform::Lifetime::Drawing,
        ConnectionAlert alert = ConnectionAlert::Own);
    // The list is the scene shown and has a drawing (not while a change to it slides in).
    bool isShown() const;
    // Accept and Decline send one answer at a time, until its reply (or its last failure).
    void answerInvitation(const std::string& script, FormBody body);
    // Polling lives for the visit, across redraws; a pull restarts it and leaving the list's mode stops it.
    void startPolling();
    void stopPolling();

    void readAliasCache();
    void requestList();
    void getGameData();
    // A poll runs behind the screen: polls failing while the network is gone share one connection alert.
    void getYourTurnGameData(ConnectionAlert alert = ConnectionAlert::Own);
    void getAliases(Continuation continuation);
    std::function<void(const std::string&)> listListener();
    void onGotGameData(const std::string& body, int number);
    void createList(const Summaries& summaries, int number);
    void fillList(const Summaries& summaries);

    void drawListView();
    void drawRefreshText();
    void drawRow(const platform::RowRenderEvent& event);
    void drawAvatar(const std::shared_ptr<platform::Group>& row, const GameListEntry& entry);
    void drawChatButton(const std::shared_ptr<platform::Group>& row, const GameListEntry& entry);
    // Each gives the left end of what it drew, where the row's texts must stop.
    void drawVersus(const std::shared_ptr<platform::Group>& row, const GameListEntry& entry, double left, double right,
        std::optional<double> linesBelowRight);
    double drawInvitationButtons(const std::shared_ptr<platform::Group>& row, const GameListEntry& entry);
    double drawWaitingText(const std::shared_ptr<platform::Group>& row, const GameListEntry& entry, double left);
    void drawStatusText(const std::shared_ptr<platform::Group>& row, const GameListEntry& entry, double left, double right);
    std::shared_ptr<platform::DisplayObject> drawRowArrow(const std::shared_ptr<platform::Group>& row);
    // The chip's left edge, when the row has a total.
    std::optional<double> drawScoreChip(const std::shared_ptr<platform::Group>& row, const GameListEntry& entry,
        const platform::DisplayObject& arrow);
    void drawBadge();
    double measure(const char* name) const;

    void onRowTouch(const platform::RowTouchEvent& event);
    void onScroll(const platform::ScrollEvent& event);
    void onPull();
    void seeAllGames();
    void openGame(const GameListEntry& entry);
    void acceptInvitation(const GameListEntry& entry);
    void declineInvitation(const GameListEntry& entry);
    void onInvitationAnswered(const std::string& body);
    void viewScoring(const GameListEntry& entry);
    void openChat(const GameListEntry& entry);
    void addGame();

    void toggleMenu();
    void drawMenu();
    void onMenuEntry(const std::string& entry);
    void logout();
    void hideAd();
    void track(const std::string& text);

    Mode m_mode { YOURTURN };
    std::optional<AliasMap> m_aliases;
    nlohmann::json m_chats;
    nlohmann::json m_gameIDList = nlohmann::json::array();
    bool m_cancelScrollEvents { false };
    // An answer to an invitation is on its way; every drawing starts without one.
    bool m_answering { false };
    // List requests are numbered as sent; those up to m_staleListRequests were asked before an answer to an
    // invitation was answered, or before the mode changed.
    int m_listRequestsSent { 0 };
    int m_staleListRequests { 0 };
    platform::TimerHandle m_polling;
    std::vector<GameListEntry> m_entries;
    std::unique_ptr<Avatar> m_avatars;
    std::shared_ptr<platform::ListView> m_listView;
    std::shared_ptr<platform::Text> m_refreshText;
    std::shared_ptr<platform::Group> m_menu;
    std::shared_ptr<platform::Group> m_badge;
    const platform::Colour m_attentionColor { 207, 231, 201, 255 };
};

}
