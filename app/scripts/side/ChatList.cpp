/*
 * Fetches the player's chat friends and shows them as a list whose rows open a chat. Entering
 * notes where Back leads and draws the chrome at once; getData then sends the request, and its
 * reply fills the list through createList. Each row carries its friend's record as JSON text,
 * which onRowRender and onRowTouch parse again, so the reply itself need not be kept. Drawing
 * prepares the avatar images and measurements that rows rely on, and cleanup ends the drawing
 * before letting go of them.
 */
#include "app/scripts/side/ChatList.h"

#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/Reply.h"
#include "app/scripts/side/ChatWindow.h"
#include "app/scripts/side/SideSupport.h"
#include "platform/Runtime.h"
#include "platform/controls/ListView.h"

namespace app {

namespace {

const char* const AVATAR = "avatar";
const char* const TITLE = "Chat";

// No number, or one that is not above zero, means nothing is unread.
bool hasUnread(const nlohmann::json& friendRecord)
{
    auto count = numberOf(friendRecord.value("message_count", nlohmann::json()));
    return count && *count > 0;
}

}

ChatList::ChatList(AppContext& context)
    : Screen(context)
{
}

void ChatList::enter(platform::SceneEvent& event)
{
    auto back = textField(event.params, "back");
    // Without a "back" entry in the params, Back leads to the list of games.
    m_back = back ? *back : LIST_OF_GAMES_SCENE;
    drawScreen(event.view);
}

void ChatList::drawScreen(const std::shared_ptr<platform::Group>& sceneView)
{
    const std::shared_ptr<platform::Group>& view = beginDrawing(sceneView);
    // The flag stays set once a chat has been opened, so each new drawing must clear it or its
    // rows would ignore touches.
    m_opening = false;
    initialize();
    calculateMeasurements();
    m_listHelper->drawTabBar(view, TITLE);
    m_listHelper->addBackButton(view, "Back", [this] { onBack(); });
    drawBackground(view);
    getData();
    toFront();
}

void ChatList::getData()
{
    // Runs until createList stops it on a reply, or the request function does after its last
    // failure.
    m_listHelper->startSpinner(layer());
    const State& state = m_context.state();
    FormBody body;
    body.add("playerID", state.m_playerID.value_or("")).add("key", state.m_key).add("version", state.m_version);
    std::string url = m_context.scriptUrl("getChatFriendList.php");
    side::track(m_context, url);
    m_context.requests().requestWithRetry(url, RequestMethod::POST,
        [this](const platform::HttpReply& reply) { createList(reply.body); },
        RequestParams { body });
}

void ChatList::createList(const std::string& replyText)
{
    // With exceptions off, malformed text parses to a discarded value. That is no array, and
    // neither is an object carrying a refusal, so both end as an empty list.
    nlohmann::json friends = nlohmann::json::parse(replyText, nullptr, false);
    if (!friends.is_array())
        friends = nlohmann::json::array();
    m_list.reset();
    const Measurements& m = m_listHelper->getMeasurements();
    platform::ListViewOptions options = listBelowTitleBar();
    options.overColour = platform::WHITE;
    m_list = platform::ListView::create(m_context.runtime(), options);
    // Both handlers are set before the first row goes in, so no row can be drawn or touched
    // without them.
    m_list->onRowRender = [this](const platform::RowRenderEvent& event) { onRowRender(event); };
    m_list->onRowTouch = [this](const platform::RowTouchEvent& event) { onRowTouch(event); };
    layer()->insert(m_list);
    for (const auto& friendRecord : friends) {
        platform::RowOptions row;
        row.rowHeight = m.rowHeight;
        // The replace handler keeps dump from throwing on invalid UTF-8.
        row.params = friendRecord.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        m_list->insertRow(row);
    }
    m_listHelper->stopSpinner();
    toFront();
    // A refusal still leaves the empty list, but says why it is empty.
    if (auto refusal = refusalMessage(replyText); refusal && !refusal->empty())
        m_context.runtime().showAlert(REFUSAL_TITLE, *refusal, { "OK" });
}

void ChatList::onRowRender(const platform::RowRenderEvent& event)
{
    if (!event.row.params.is_string())
        return;
    nlohmann::json friendRecord = nlohmann::json::parse(event.row.params.get<std::string>(), nullptr, false);
    if (!friendRecord.is_object())
        return;
    platform::Display& display = m_context.runtime().display();
    const Measurements& m = m_listHelper->getMeasurements();
    double width = m_context.runtime().contentSize().width;
    double rowHeight = event.row.height;
    double side = m.m_screenEntries.at(AVATAR);

    // Relies on initialize having run for this drawing, since m_avatarImages is empty before it
    // and after cleanup.
    auto avatar = m_avatarImages->getAvatar(friendRecord.value("avatar_id", nlohmann::json()), event.view);
    avatar->setSize(side, side);
    avatar->setReferencePoint(platform::ReferencePoint::CenterLeft);
    avatar->setPosition(m.m_leftPadding, 0.5 * rowHeight);

    bool unread = hasUnread(friendRecord);
    auto bubble = display.newImage(event.view, unread ? "images/unread_chat.png" : "images/chat.png");
    platform::Size natural = bubble->naturalSize();
    double bubbleWidth = 0.4 * side;
    // Keeps the picture's proportions, and falls back to a square when its natural width is zero,
    // which would otherwise be divided by. With an avatar of 50 the bubble is 20 wide, and a 40 by
    // 30 picture makes it 15 high.
    double bubbleHeight = natural.width > 0 ? bubbleWidth * natural.height / natural.width : bubbleWidth;
    bubble->setSize(bubbleWidth, bubbleHeight);
    bubble->setReferencePoint(platform::ReferencePoint::BottomRight);
    // Its bottom right corner sits on the avatar's, so the bubble overlaps the picture.
    bubble->setPosition(platform::getRight(*avatar), platform::getBottom(*avatar));
    if (unread) {
        auto count = display.newText(event.view,
            { .text = side::textAsSent(friendRecord["message_count"]), .font = m.fontName, .fontSize = 0.8 * m.fontSize,
                .colour = platform::WHITE });
        // Raised a little above the bubble's centre: 2.1 for a bubble 15 high.
        count->setPosition(platform::getCenterX(*bubble), platform::getCenterY(*bubble) - 0.14 * bubbleHeight);
    }

    auto alias = display.newText(event.view,
        { .text = textField(friendRecord, "alias").value_or(""), .font = m.fontName, .fontSize = 1.5 * m.fontSize });
    alias->setReferencePoint(platform::ReferencePoint::CenterLeft);
    // One padding before the avatar and one after it: padding 10 and an avatar of 48 start the
    // name at 68.
    alias->setPosition(2 * m.m_leftPadding + side, 0.5 * rowHeight);

    auto arrow = display.newImage(event.view, "images/rowArrow.png", m.arrow.width, m.arrow.height);
    arrow->setReferencePoint(platform::ReferencePoint::CenterRight);
    arrow->setPosition(width - m.m_leftPadding, 0.5 * rowHeight);
    toFront();
}

void ChatList::onRowTouch(const platform::RowTouchEvent& event)
{
    // Tap and release both open the chat; m_opening lets only the first of them through.
    if (event.phase != platform::RowTouchPhase::Tap && event.phase != platform::RowTouchPhase::Release)
        return;
    if (m_opening || !event.row.params.is_string())
        return;
    nlohmann::json friendRecord = nlohmann::json::parse(event.row.params.get<std::string>(), nullptr, false);
    auto id = textField(friendRecord, "id");
    if (!id)
        return;
    // Set only once an id is found, so a row without one does not block the others.
    m_opening = true;
    side::track(m_context, "Chat from Chat List");
    // Names this scene under "back", the same entry that enter reads for its own way back.
    nlohmann::json params { { "chatPlayerID", *id }, { "back", CHAT_LIST_SCENE } };
    if (auto alias = textField(friendRecord, "alias"))
        params["alias"] = *alias;
    m_context.runtime().gotoScene(CHAT_WINDOW_SCENE, { .params = params });
}

void ChatList::onBack()
{
    m_context.runtime().gotoScene(m_back, { .params = nlohmann::json::object() });
}

void ChatList::calculateMeasurements()
{
    Screen::calculateMeasurements();
    Measurements& m = m_listHelper->getMeasurements();
    // onRowRender reads this with at, which throws when the entry is missing, so it must be added
    // to every fresh chrome before rows are drawn. A row height of 60 gives an avatar of 48.
    m.m_screenEntries[AVATAR] = 0.8 * m.rowHeight;
}

void ChatList::initialize()
{
    m_avatarImages.emplace(m_context.runtime().display());
}

void ChatList::toFront()
{
    m_listHelper->titleBarToFront();
}

void ChatList::cleanup()
{
    // The drawing ends first: its callbacks then no longer run, so none can reach the list or the
    // images released below.
    endDrawing();
    m_list.reset();
    m_avatarImages.reset();
}

}
