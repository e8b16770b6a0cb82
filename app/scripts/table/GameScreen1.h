/*
 * Splits the table's state by how long it must last. The game ID, the round, the sort order, the
 * queue and the count of changes under way are members of the screen itself and outlast a redraw,
 * while whatever belongs to one drawing sits in Drawn behind m_drawn and is replaced as a whole.
 * Requests go out through post() and postChange() with a listener for the reply, and the latter is
 * for requests that change the game. State that has to survive from one drawing to the next
 * therefore belongs outside Drawn.
 */
#pragma once
// The card table: one round of one game, both boards, the dealt cards, Done, Deal and Next, the score
// chips, browsing rounds, the menu and giving up.

#include "app/scripts/shell/Screen.h"
#include "app/scripts/shell/Urlencode.h"
#include "app/scripts/table/Card.h"
#include "app/scripts/table/DealtCards.h"
#include "app/scripts/table/DeckImages.h"
#include "records/Game.h"
#include "app/scripts/table/JokerPicker.h"
#include "app/scripts/table/NextGameQueue.h"
#include "app/scripts/table/TableMeasurements.h"

#include "platform/Runtime.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ImageButton;
struct ImageButtonOptions;
class Text;
}

namespace app {

class SettingsManager;

inline constexpr const char* GAME_SCREEN_SCENE = "scripts.GameScreen1";

class GameScreen1 final : public Screen {
public:
    static constexpr const char* CHAT_SCENE = "scripts.ChatWindow";
    static constexpr const char* RULES_SCENE = "scripts.CreateGame2";
    static constexpr const char* WAITING_TEXT = "Waiting for your opponent to accept the game.";
    static constexpr const char* FORFEIT_QUESTION = "Are you sure you want to end this game?  This will count as a "
                                                    "forfeit, and will show as a loss in your record.";
    static constexpr const char* GIVE_UP_QUESTION = "Are you sure you want to end this game?";
    static constexpr int REFRESH_MS = 15000;
    static constexpr int SLIDE_MS = 400;

    explicit GameScreen1(AppContext& context);
    // Has to be defined where SettingsManager is a complete type. Drawn owns one through a
    // unique_ptr and this header only forward declares it, so a destructor defaulted here would
    // not compile in files that lack the full class.
    ~GameScreen1() override;

    void create(platform::SceneEvent& event) override;
    void enter(platform::SceneEvent& event) override;
    void destroy(platform::SceneEvent& event) override;

    void initialize(const std::optional<std::string>& gameID, const nlohmann::json& round);
    void calculateMeasurements();
    void drawScreen(const std::optional<std::string>& gameID, const nlohmann::json& round);
    void getRoundData();
    void handleIsItMyTurnResponse(const std::string& reply);
    void layoutObjects();
    void showHideButtons();
    bool handsAllPlaced() const;
    bool isPineappleGame() const;
    void sortHand();
    void onShake();
    // Leaving the table: its drawing ends and the queue of next games is forgotten.
    void cleanUp();

    // For tests: what the table holds.
    const std::optional<Game>& game() const { return m_drawn->m_game; }
    // Kept as JSON, so it can be null, a number or a string; check the type before converting it.
    const nlohmann::json& roundID() const { return m_roundID; }
    // Empty means that no highest round is known, which is not the same as round 0.
    std::optional<long long> maxRound() const { return m_maxRound; }
    CardOrder sortBy() const { return m_sortBy; }
    const NextGameQueue& gameIDList() const { return m_gameIDList; }
    // Null while the drawing has no dealt cards. The object belongs to Drawn, so the pointer must
    // not be kept across a redraw. m_drawn itself is not tested here or in the two accessors like
    // it, and must be set before they are called.
    const DealtCards* dealtCards() const { return m_drawn->m_dealtCards.get(); }
    const JokerPicker* jokerPicker() const { return m_drawn->m_jokerPicker.get(); }

private:
    void enterTable(const nlohmann::json& params);
    void drawUnusableReply(const std::string& message);
    void drawChrome();
    void drawBoards();
    void drawMyTurn();
    void drawRoundDoneLabels(const std::string& playerID);
    void drawMultiLineLabel(const std::string& first, const std::string& second, platform::Colour colour,
        size_t firstHead = 0, size_t secondTail = 0);
    size_t dealtCardsAtRight() const;
    void keepHintsClearOf(std::vector<std::shared_ptr<platform::DisplayObject>> objects);
    void keepHintsClearOfTheOpponentsRows();
    void drawOtherPlayersCards(const std::string& playerID);
    void drawGameDoneLabels();
    void drawButtons();
    void drawUnreadBadge();
    std::shared_ptr<platform::ImageButton> makeCentreButton(const std::string& picture, const std::string& name);
    int unreadCount() const;
    std::string aliasOf(const std::string& playerID) const;
    bool isLatestRound() const;
    bool needsDiscard() const;
    // Returns a pointer, so the result can be null and needs a test before use. The const overload
    // below serves const methods such as needsDiscard().
    TarrowindHand* myHand();
    const TarrowindHand* myHand() const;
    std::string playerID() const;

    void startTimer();

    void onDone();
    void showChooseJokerCard(TarrowindHand& hand);
    void updateRoundAfterDone();
    void updateRound(const std::string& record);
    void afterUpdateRound(const std::string& reply);
    void reloadRound();
    void onDeal();

    // Takes an int, whereas m_roundID is JSON and m_maxRound a long long, so a caller has to
    // convert and check first.
    void transitionToRound(int round);
    void slideOut(std::function<void()> then);
    void onNext();
    void incrementRound();
    void transitionToNextGame();
    void loadNewGames();
    void onMore();
    void createMenu();
    void hideMenu();
    void onGiveUp();
    void onResign();
    void onScoring();
    void onChat();
    void onBack();

    // The record is optional so that one builder serves requests with and without it; leaving it
    // out passes nullopt, which differs from passing an empty string.
    FormBody roundBody(const std::string& round, const std::optional<std::string>& record = std::nullopt) const;
    // onFailure is an empty function by default. Calling an empty std::function throws, so it has
    // to be tested before use.
    void post(const std::string& script, FormBody body, std::function<void(const platform::HttpReply&)> listener,
        platform::Lifetime lifetime = platform::Lifetime::Drawing, std::function<void()> onFailure = {});
    // Offers no choice of lifetime, unlike post(), so a caller cannot tie a change to the current
    // drawing by passing an argument.
    void postChange(const std::string& script, FormBody body, std::function<void(const platform::HttpReply&)> listener,
        std::function<void()> onFailure = {});
    bool changeAnswered();
    void track(const std::string& text);

    std::optional<std::string> m_gameID;
    nlohmann::json m_roundID;
    std::optional<long long> m_maxRound;
    // Lives outside Drawn, so the order the player chose is still there after a redraw.
    CardOrder m_sortBy { CardOrder::VALUE };
    NextGameQueue m_gameIDList;
    // Changes sent ("updateRound.php", "dealNewRound.php", "incrementRound.php") whose reply or last failure
    // has not come, and what waits for them: a reload of the queue or the games list.
    enum class AfterChanges { NOTHING, RELOAD_QUEUE, GAMES_LIST };
    // Must go up once for a change sent and down once when it ends, whether by a reply or by its
    // last failure. A missed decrement would keep the waiting reload or games list from ever
    // running. A redraw must not reset it, which is why it is not in Drawn.
    int m_changesUnderWay { 0 };
    // Holds one value, so only one follow-up can wait at a time and setting another replaces it.
    AfterChanges m_afterChanges { AfterChanges::NOTHING };

    // What one drawing of the table holds; every drawing starts from a fresh one, so nothing is reset by hand.
    // The deck and the measurements come before the dealt cards and the joker picker, which refer to them.
    struct Drawn {
        std::unique_ptr<SettingsManager> m_settingsManager;
        std::unique_ptr<DeckImages> m_deckImages;
        TableMeasurements m_measurements;
        std::optional<Game> m_game;
        std::string m_scoringRules;
        // A default-constructed json is null, and value() throws on null. Starting from an empty
        // object lets look-ups with a fallback work while nothing has been filled in; m_chats
        // below has no such start and is null until assigned.
        nlohmann::json m_howToScore = nlohmann::json::object();
        std::map<std::string, nlohmann::json> m_scoring;
        std::map<std::string, std::string> m_aliases;
        nlohmann::json m_chats;
        std::string m_opponentID;
        std::map<std::string, std::shared_ptr<platform::Group>> m_playerGroups;
        std::map<std::string, std::shared_ptr<platform::DisplayObject>> m_displayObjects;
        // Members are destroyed in reverse order of declaration, so the picker and the dealt cards
        // go before the deck and measurements they refer to. Moving these two above m_deckImages
        // would leave them with dangling references during destruction.
        std::unique_ptr<DealtCards> m_dealtCards;
        std::unique_ptr<JokerPicker> m_jokerPicker;
        std::shared_ptr<platform::Group> m_menu;
        std::string m_giveUpQuestion;
        // False again in a fresh Drawn, so setting it counts for one drawing only.
        bool m_reloaded { false };
        platform::TimerHandle m_refreshTimer;
    };
    // Held by pointer so that m_measurements keeps its address for as long as the drawing lives.
    // Replacing the pointer invalidates whatever game(), dealtCards() and jokerPicker() returned
    // earlier.
    std::unique_ptr<Drawn> m_drawn;
};

}
