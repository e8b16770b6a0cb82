/*
 * Fetches one leaderboard from the server and shows it as a list with one row per record. The
 * board and its filters arrive with the scene event; drawScreen builds the frame and posts the
 * request, and onReply decodes the answer and passes the rows to createList. The list then calls
 * onRowRender to lay out a row, using texts that leaderboardRowTexts works out without touching
 * the display. The board name in m_leaderBoardType steers the title, the script, the request body
 * and the row texts alike.
 */
#include "app/scripts/side/LeaderBoards.h"

#include <algorithm>
#include <vector>

#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/Reply.h"
#include "app/scripts/side/LeaderBoardChoice.h"
#include "app/scripts/side/SideSupport.h"
#include "platform/Runtime.h"
#include "platform/controls/ListView.h"

#include <cmath>

namespace app {

namespace {

const char* const AVATAR = "avatar";
constexpr double MIN_TEXT_SHARE = 0.8; // of the screens' text size

// Returns a reference, so a miss needs an object that outlives the call, which is the static null.
// Callers test is_null() to tell a missing, empty or malformed record from a usable one. The key
// is checked before it is indexed because the const operator[] must not be used on a key that is
// absent.
const nlohmann::json& firstRecord(const nlohmann::json& row, const char* key)
{
    static const nlohmann::json NONE;
    if (!row.contains(key) || !row[key].is_array() || row[key].empty() || !row[key][0].is_object())
        return NONE;
    return row[key][0];
}

// A missing key gives an empty text, so a record with 3 won, 2 lost and no tie entry reads
// "(3/2/)" and the row is still drawn.
std::string field(const nlohmann::json& record, const char* key)
{
    return record.contains(key) ? side::textAsSent(record[key]) : "";
}

// A value read as a number in its shortest form after `scale`; a value that is no number shows as sent.
std::string numberText(const nlohmann::json& value, double scale = 1)
{
    // The scale turns a share into a percentage: 0.25 with a scale of 100 shows as 25.
    auto number = numberOf(value);
    return number ? shortestNumber(*number * scale) : side::textAsSent(value);
}

std::string roundedToHundredths(const nlohmann::json& value)
{
    // Scales up, rounds and scales back: 3.14159 becomes 314.159, then 314, then 3.14. std::round
    // takes halves away from zero, so negative averages round as positive ones do.
    auto number = numberOf(value);
    return number ? shortestNumber(std::round(*number * 100) / 100) : side::textAsSent(value);
}

std::string recordTriple(const nlohmann::json& record)
{
    return "(" + field(record, "won") + "/" + field(record, "loss") + "/" + field(record, "tie") + ") ";
}

}

bool isPointsPerRoundBoard(const std::string& board)
{
    return board == THIS_WEEK_ROUND_BOARD || board == LAST_WEEK_ROUND_BOARD;
}

bool isWeeklyWinBoard(const std::string& board)
{
    return board == THIS_WEEK_WIN_BOARD || board == LAST_WEEK_WIN_BOARD;
}

// The title shown while the request runs. onReply draws a different one for the opponent and
// lifetime boards; the weekly boards keep this one.
std::string loadingTitle(const std::string& board)
{
    if (board == OPPONENT_BOARD)
        return "Past Opponents";
    if (board == LIFETIME_BOARD)
        return "Lifetime Win Record";
    if (board == THIS_WEEK_WIN_BOARD)
        return "This Week's Win Record";
    if (board == LAST_WEEK_WIN_BOARD)
        return "Last Week's Win Record";
    if (board == LAST_WEEK_ROUND_BOARD)
        return "Last Week's Avg Pts Per Round";
    // Also the answer for a board name that matches none of the constants.
    return "This Week's Avg Pts Per Round";
}

// The weekly boards share one script; the flags that leaderboardBody adds tell them apart.
std::string leaderboardScript(const std::string& board)
{
    if (board == OPPONENT_BOARD)
        return "getOpponents.php";
    if (board == LIFETIME_BOARD)
        return "getLeaderboard.php";
    return "getWeeklyLeaderboard.php";
}

FormBody leaderboardBody(const std::string& board, const nlohmann::json& pineapple, const nlohmann::json& jokers,
    const std::string& playerID, const std::string& key, int version)
{
    FormBody body;
    if (board == OPPONENT_BOARD) {
        body.add("playerID", playerID).add("key", key);
    } else if (board == LIFETIME_BOARD) {
        body.add("key", key);
    } else {
        // Two flags select among the four weekly boards: "last_week_win" sends lastWeek 1 with
        // pointsPerRound 0, "this_week_round" sends 0 and 1.
        bool lastWeek = board == LAST_WEEK_WIN_BOARD || board == LAST_WEEK_ROUND_BOARD;
        // The filters are JSON values, and comparing them with true holds for a boolean true
        // alone. The null that enter stores for a missing filter is therefore sent as 0.
        body.add("key", key)
            .add("lastWeek", lastWeek ? 1 : 0)
            .add("pineapple", pineapple == true ? 1 : 0)
            .add("jokers", jokers == true ? 1 : 0)
            .add("pointsPerRound", isPointsPerRoundBoard(board) ? 1 : 0);
    }
    body.add("version", version);
    return body;
}

// Builds the texts from the row alone. On a points board, a row with an overall record and its win
// rate gets offsets 0, 1, 3 and 4: two lines, a blank one, then two more. A row that is no object
// gives empty lists.
LeaderboardRowTexts leaderboardRowTexts(const nlohmann::json& row, const std::string& board, const std::string& playerID)
{
    LeaderboardRowTexts texts;
    if (!row.is_object())
        return texts;
    int offset = 0;
    // Stores the line at the current offset and only then moves on, so `advance` is the distance
    // to the next line; 2 leaves a blank line after a group. The two vectors grow together, and
    // onRowRender reads them by the same index.
    auto addLine = [&texts, &offset](std::string text, int advance) {
        texts.column.push_back(std::move(text));
        texts.offsets.push_back(offset);
        offset += advance;
    };
    const nlohmann::json& overall = firstRecord(row, "overallRecord");
    bool pointsBoard = isPointsPerRoundBoard(board);
    // A row may carry its counts in an overallRecord or directly in its own fields. The direct
    // form is used only off the points boards, while an overallRecord is shown on any board.
    if (!overall.is_null() || (row.contains("won") && !pointsBoard)) {
        const nlohmann::json& record = overall.is_null() ? row : overall;
        addLine((isWeeklyWinBoard(board) ? "Weekly Record " : "Overall Record ") + recordTriple(record), 1);
        if (record.contains("win_rate"))
            addLine("Win Rate " + numberText(record["win_rate"], 100) + "%", 2);
    }
    if (pointsBoard) {
        addLine("Total Rounds Played: " + field(row, "total_rounds"), 1);
        addLine("Avg Points Per Round: " + (row.contains("points_per_round") ? roundedToHundredths(row["points_per_round"]) : ""), 2);
    }

    const nlohmann::json& against = firstRecord(row, "vsRecord");
    // The player's own row gets no against-you block. A row without a player_id compares unequal
    // to any ID, so it counts as somebody else's.
    if (textField(row, "player_id") != playerID && !against.is_null()) {
        texts.against.push_back("Your Record Against " + recordTriple(against));
        if (against.contains("win_rate")) {
            texts.against.push_back("Win Rate Against " + numberText(against["win_rate"], 100) + "%");
            // Missing points read as 0 here, unlike a missing count in the triple, which stays
            // blank.
            texts.against.push_back("Lifetime Points " + numberText(against.value("points", nlohmann::json(0))));
        }
    }
    return texts;
}

LeaderBoards::LeaderBoards(AppContext& context)
    : Screen(context)
{
}

// Stores the board and the filters before drawing, because drawScreen already sends the request
// that depends on them. Without a board name, this week's points board is shown.
void LeaderBoards::enter(platform::SceneEvent& event)
{
    m_leaderBoardType = textField(event.params, "leaderBoardType").value_or(THIS_WEEK_ROUND_BOARD);
    const nlohmann::json& params = event.params;
    // A filter that was not passed is kept as null rather than false, so that onBack can tell the
    // two apart.
    m_pineapple = params.is_object() && params.contains("pineapple") ? params["pineapple"] : nlohmann::json();
    m_jokers = params.is_object() && params.contains("jokers") ? params["jokers"] : nlohmann::json();
    drawScreen(event.view);
}

// The avatar source and the measurements are prepared before the request goes out, since the rows
// made from the reply need both.
void LeaderBoards::drawScreen(const std::shared_ptr<platform::Group>& sceneView)
{
    const std::shared_ptr<platform::Group>& view = beginDrawing(sceneView);
    initialize();
    calculateMeasurements();
    drawBackground(view);
    m_listHelper->drawTabBar(view, loadingTitle(m_leaderBoardType));
    m_listHelper->addBackButton(view, "Back", [this] { onBack(); });
    if (m_leaderBoardType == OPPONENT_BOARD)
        getPastOpponents();
    else if (m_leaderBoardType == LIFETIME_BOARD)
        getOverall();
    else
        getWeeklyLeaderBoard();
    orderObjects();
}

// The three getters all end in send(), which picks the script and body from m_leaderBoardType, so
// calling one of them does not by itself change the board.
void LeaderBoards::getPastOpponents()
{
    send();
}

void LeaderBoards::getOverall()
{
    send();
}

void LeaderBoards::getWeeklyLeaderBoard()
{
    send();
}

// The list of an earlier request is let go before the spinner starts, and a player without an ID
// is sent as an empty text.
void LeaderBoards::send()
{
    const State& state = m_context.state();
    FormBody body = leaderboardBody(m_leaderBoardType, m_pineapple, m_jokers, state.m_playerID.value_or(""),
        state.m_key, state.m_version);
    resetScreen();
    m_listHelper->startSpinner(layer());
    std::string url = m_context.scriptUrl(leaderboardScript(m_leaderBoardType));
    // Tracking receives the script's address; the form body is not handed to it.
    side::track(m_context, url);
    m_context.requests().requestWithRetry(
        url, RequestMethod::POST, [this](const platform::HttpReply& reply) { onReply(reply); }, RequestParams { body });
}

void LeaderBoards::onReply(const platform::HttpReply& reply)
{
    m_listHelper->stopSpinner();
    if (m_leaderBoardType == OPPONENT_BOARD)
        m_listHelper->drawTabBar(layer(), "Your Opponents");
    else if (m_leaderBoardType == LIFETIME_BOARD)
        m_listHelper->drawTabBar(layer(), "Leaderboard");
    // Both branches reach createList, also for a reply that holds no rows, so the list exists
    // before an alert is shown.
    if (m_leaderBoardType == OPPONENT_BOARD || m_leaderBoardType == LIFETIME_BOARD)
        onGotOpponents(reply.body);
    else
        onGotWeekly(reply.body);
    // A refusal still leaves the empty board, but says why it is empty.
    if (auto refusal = refusalMessage(reply.body); refusal && !refusal->empty())
        m_context.runtime().showAlert(REFUSAL_TITLE, *refusal, { "OK" });
}

// Parsing runs with exceptions turned off, so malformed text yields a discarded value instead of
// throwing. That value is no array, and neither is a JSON object, so both become an empty list of
// rows.
nlohmann::json LeaderBoards::decodeRows(const std::string& replyText) const
{
    nlohmann::json rows = nlohmann::json::parse(replyText, nullptr, false);
    return rows.is_array() ? rows : nlohmann::json::array();
}

void LeaderBoards::onGotOpponents(const std::string& replyText)
{
    createList(decodeRows(replyText));
}

void LeaderBoards::onGotWeekly(const std::string& replyText)
{
    createList(decodeRows(replyText));
}

void LeaderBoards::resetScreen()
{
    m_list.reset();
}

// Replaces the list with a new one. The two handlers are set before the first insertRow, so no row
// can be rendered without them.
void LeaderBoards::createList(const nlohmann::json& rows)
{
    resetScreen();
    const Measurements& m = m_listHelper->getMeasurements();
    platform::ListViewOptions options = listBelowTitleBar();
    options.overColour = platform::WHITE;
    m_list = platform::ListView::create(m_context.runtime(), options);
    m_list->onRowRender = [this](const platform::RowRenderEvent& event) { onRowRender(event); };
    m_list->onRowTouch = [this](const platform::RowTouchEvent& event) { onRowTouch(event); };
    layer()->insert(m_list);
    for (const auto& row : rows) {
        // A null entry ends the list instead of being skipped: of [a, null, b] only a is shown.
        if (row.is_null())
            break;
        platform::RowOptions options;
        options.rowHeight = m.rowHeight;
        options.params = row;
        m_list->insertRow(options);
    }
    // The list entered the layer after the title bar, so the bar has to be raised again.
    orderObjects();
}

// Lays out one row inside its own view. The record lines on the right are placed first, because
// the alias and location on the left are fitted into the room those lines leave.
void LeaderBoards::onRowRender(const platform::RowRenderEvent& event)
{
    if (!event.row.params.is_object())
        return;
    const nlohmann::json& row = event.row.params;
    platform::Display& display = m_context.runtime().display();
    const Measurements& m = m_listHelper->getMeasurements();
    double width = m_context.runtime().contentSize().width;
    double rowHeight = event.row.height;
    double font = m.fontSize;
    double side = m.m_screenEntries.at(AVATAR);
    auto addText = [&](const std::string& text, double size) {
        return display.newText(event.view, { .text = text, .font = m.fontName, .fontSize = size });
    };

    if (row.contains("rank")) {
        auto rank = addText(side::textAsSent(row["rank"]), 1.5 * font);
        rank->setReferencePoint(platform::ReferencePoint::TopLeft);
        rank->setPosition(m.m_leftPadding, 0.5 * m.verticalPadding);
    }
    // A row without an avatar_id passes null on, so the choice of picture is left to getAvatar.
    auto avatar = m_avatarImages->getAvatar(row.value("avatar_id", nlohmann::json()), event.view);
    avatar->setSize(side, side);
    avatar->setReferencePoint(platform::ReferencePoint::CenterLeft);
    avatar->setPosition(m.m_leftPadding, 0.5 * rowHeight);

    LeaderboardRowTexts texts = leaderboardRowTexts(row, m_leaderBoardType, m_context.state().m_playerID.value_or(""));
    std::vector<std::shared_ptr<platform::Text>> column;
    for (size_t i = 0; i < texts.column.size(); ++i) {
        auto line = addText(texts.column[i], font);
        line->setReferencePoint(platform::ReferencePoint::CenterRight);
        // With a row 100 high and a font of 10, the first line is centred at 15 and a line with
        // offset 4 at 55.
        line->setPosition(width - m.m_leftPadding, 0.15 * rowHeight + texts.offsets[i] * font);
        column.push_back(line);
    }
    for (size_t i = 0; i < texts.against.size(); ++i) {
        auto line = addText(texts.against[i], font);
        line->setReferencePoint(platform::ReferencePoint::BottomRight);
        // The block is stacked upwards from the row's bottom edge: three lines in a row 100 high
        // with a font of 10 end at 80, 90 and 100. They join `column` too, so the names keep clear
        // of them as well.
        double linesBelow = static_cast<double>(texts.against.size() - 1 - i);
        line->setPosition(0.99 * width, rowHeight - linesBelow * font);
        column.push_back(line);
    }

    // The alias and the location each keep left of the record lines beside them, and inside the row.
    double nameLeft = 2 * m.m_leftPadding + side;
    // Finds the width free for a text centred at y. Only lines crossing the band of 0.6 font sizes
    // above and below y count, and the leftmost of them sets the limit. With y 35 and a font of 10
    // the band is 29 to 41. The result never drops below 1, so maxWidth stays positive even when
    // the lines leave no room.
    auto roomAt = [&](double y) {
        double right = width - m.m_leftPadding;
        for (const auto& line : column)
            if (platform::getTop(*line) < y + 0.6 * font && platform::getBottom(*line) > y - 0.6 * font)
                right = std::min(right, platform::getLeft(*line) - m.m_leftPadding);
        return std::max(1.0, right - nameLeft);
    };
    // Alias and location are centred two font sizes apart: at 35 and 55 in a row 100 high with a
    // font of 10.
    double aliasY = (rowHeight - 3 * font) / 2;
    platform::TextOptions name { .text = textField(row, "alias").value_or(""), .font = m.fontName, .fontSize = font,
        .fit = platform::TextFit::Shrink, .maxWidth = roomAt(aliasY) };
    auto alias = display.newText(event.view, name);
    alias->setReferencePoint(platform::ReferencePoint::CenterLeft);
    alias->setPosition(nameLeft, aliasY);
    // Reuses the alias's options, but measures the room again, since other record lines may stand
    // beside the lower text.
    if (auto location = textField(row, "location")) {
        name.text = *location;
        name.maxWidth = roomAt(aliasY + 2 * font);
        auto place = display.newText(event.view, name);
        place->setReferencePoint(platform::ReferencePoint::CenterLeft);
        place->setPosition(nameLeft, aliasY + 2 * font);
    }
    orderObjects();
}

void LeaderBoards::onRowTouch(const platform::RowTouchEvent&)
{
}

void LeaderBoards::orderObjects()
{
    m_listHelper->titleBarToFront();
}

// Hands the current board and filters to the choice scene. A filter that came in missing is left
// out again instead of being passed as null.
void LeaderBoards::onBack()
{
    nlohmann::json params { { "leaderBoardType", m_leaderBoardType } };
    if (!m_pineapple.is_null())
        params["pineapple"] = m_pineapple;
    if (!m_jokers.is_null())
        params["jokers"] = m_jokers;
    m_context.runtime().gotoScene(LEADERBOARD_CHOICE_SCENE, { .params = params });
}

void LeaderBoards::calculateMeasurements()
{
    Screen::calculateMeasurements();
    Measurements& m = m_listHelper->getMeasurements();
    // A row is an inch tall or so whatever the screen, so on a tall screen its text would be a fraction
    // of every other screen's; there the row grows until its text is at least 0.8 of the screens' text
    // size, every proportion of the row kept.
    m.rowHeight = std::max(m.rowHeight, 10 * MIN_TEXT_SHARE * m.fontSize);
    m.m_screenEntries[AVATAR] = 0.55 * m.rowHeight;
    m.fontSize = 0.1 * m.rowHeight;
}

// onRowRender uses m_avatarImages without testing it, so this has to run before any row is drawn.
void LeaderBoards::initialize()
{
    m_avatarImages.emplace(m_context.runtime().display());
}

void LeaderBoards::cleanUp()
{
    endDrawing();
    m_avatarImages.reset();
    m_list.reset();
}

}
