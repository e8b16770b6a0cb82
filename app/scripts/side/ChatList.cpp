#include "app/scripts/side/ChatList.h"

#include <algorithm>

#include "app/scripts/lobby/LobbyReplies.h"
#include "app/scripts/shell/AppContext.h"
#include "app/scripts/side/ChatWindow.h"
#include "app/scripts/side/SideSupport.h"
#include "platform/Runtime.h"
#include "platform/controls/ListView.h"

namespace app {

namespace {

const char* const AVATAR = "avatar";
const char* const TITLE = "Chat";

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
    auto back = side::stringField(event.params, "back");
    m_back = back ? *back : LIST_OF_GAMES_SCENE;
    drawScreen(event.view);
}

void ChatList::destroy(platform::SceneEvent& event)
{
    // A re-entry has drawn into a new view by now; only the visit that drew these objects clears them.
    if (event.view == view())
        cleanup();
}

void ChatList::drawScreen(const std::shared_ptr<platform::Group>& view)
{
    cleanup();
    m_view = view;
    m_opening = false;
    initialize();
    calculateMeasurements();
    m_listHelper->drawTabBar(view, TITLE);
    m_listHelper->addBackButton(view, "Back", [this] { onBack(); });
    m_displayObjects.push_back(side::drawWhiteBackground(m_context.runtime(), view));
    getData();
    toFront();
}

void ChatList::getData()
{
    m_listHelper->startSpinner(m_view.lock());
    const State& state = m_context.state();
    FormBody body;
    body.add("playerID", state.m_playerID.value_or("")).add("key", state.m_key).add("version", state.m_version);
    std::string url = m_context.scriptUrl("getChatFriendList.php");
    side::track(m_context, url);
    m_context.requests().requestWithRetry(url, "POST",
        [this](const platform::HttpReply& reply) {
            if (m_listHelper)
                createList(reply.body);
        },
        RequestParams { body });
}

void ChatList::createList(const std::string& replyText)
{
    nlohmann::json friends = nlohmann::json::parse(replyText, nullptr, false);
    if (!friends.is_array())
        friends = nlohmann::json::array();
    if (m_list) {
        m_list->removeSelf();
        m_list.reset();
    }
    platform::Size content = m_context.runtime().contentSize();
    const Measurements& m = m_listHelper->getMeasurements();
    platform::ListViewOptions options;
    options.left = 0;
    options.top = m.topLeft.y;
    options.width = content.width;
    options.height = content.height - m.topLeft.y;
    options.rowHeight = m.rowHeight;
    options.overColour = platform::WHITE;
    options.lineColour = platform::BLACK;
    m_list = platform::ListView::create(m_context.runtime(), options);
    m_list->onRowRender = [this](const platform::RowRenderEvent& event) { onRowRender(event); };
    m_list->onRowTouch = [this](const platform::RowTouchEvent& event) { onRowTouch(event); };
    if (auto view = m_view.lock())
        view->insert(m_list);
    m_displayObjects.push_back(m_list);
    for (const auto& friendRecord : friends) {
        platform::RowOptions row;
        row.rowHeight = m.rowHeight;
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
    if (!m_listHelper || !event.row.params.is_string())
        return;
    nlohmann::json friendRecord = nlohmann::json::parse(event.row.params.get<std::string>(), nullptr, false);
    if (!friendRecord.is_object())
        return;
    platform::Display& display = m_context.runtime().display();
    const Measurements& m = m_listHelper->getMeasurements();
    double width = m_context.runtime().contentSize().width;
    double rowHeight = event.row.height;
    double side = m.m_screenEntries.at(AVATAR);

    auto avatar = m_avatarImages->getAvatar(friendRecord.value("avatar_id", nlohmann::json()), event.view);
    avatar->setSize(side, side);
    avatar->setReferencePoint(platform::ReferencePoint::CenterLeft);
    avatar->setPosition(m.m_leftPadding, 0.5 * rowHeight);

    bool unread = hasUnread(friendRecord);
    auto bubble = display.newImage(event.view, unread ? "images/unread_chat.png" : "images/chat.png");
    platform::Size natural = bubble->naturalSize();
    double bubbleWidth = 0.4 * side;
    double bubbleHeight = natural.width > 0 ? bubbleWidth * natural.height / natural.width : bubbleWidth;
    bubble->setSize(bubbleWidth, bubbleHeight);
    bubble->setReferencePoint(platform::ReferencePoint::BottomRight);
    bubble->setPosition(platform::getRight(*avatar), platform::getBottom(*avatar));
    if (unread) {
        auto count = display.newText(event.view,
            { .text = side::textAsSent(friendRecord["message_count"]), .font = m.fontName, .fontSize = 0.8 * m.fontSize,
                .colour = platform::WHITE, .fit = platform::TextFit::Shrink, .maxWidth = 0.85 * bubbleWidth });
        count->setPosition(platform::getCenterX(*bubble), platform::getCenterY(*bubble) - 0.14 * bubbleHeight);
    }

    // The alias keeps between the avatar and the arrow.
    double aliasLeft = 2 * m.m_leftPadding + side;
    double aliasRight = width - 2 * m.m_leftPadding - m.arrow.width;
    auto alias = display.newText(event.view, { .text = side::stringField(friendRecord, "alias").value_or(""),
                                                 .font = m.fontName, .fontSize = 1.5 * m.fontSize, .fit = platform::TextFit::Shrink,
                                                 .maxWidth = std::max(1.0, aliasRight - aliasLeft) });
    alias->setReferencePoint(platform::ReferencePoint::CenterLeft);
    alias->setPosition(aliasLeft, 0.5 * rowHeight);

    auto arrow = display.newImage(event.view, "images/rowArrow.png", m.arrow.width, m.arrow.height);
    arrow->setReferencePoint(platform::ReferencePoint::CenterRight);
    arrow->setPosition(width - m.m_leftPadding, 0.5 * rowHeight);
    toFront();
}

void ChatList::onRowTouch(const platform::RowTouchEvent& event)
{
    if (event.phase != platform::RowTouchPhase::Tap && event.phase != platform::RowTouchPhase::Release)
        return;
    if (m_opening || !event.row.params.is_string())
        return;
    nlohmann::json friendRecord = nlohmann::json::parse(event.row.params.get<std::string>(), nullptr, false);
    auto id = side::stringField(friendRecord, "id");
    if (!id)
        return;
    m_opening = true;
    side::track(m_context, "Chat from Chat List");
    nlohmann::json params { { "chatPlayerID", *id }, { "back", CHAT_LIST_SCENE } };
    if (auto alias = side::stringField(friendRecord, "alias"))
        params["alias"] = *alias;
    m_context.runtime().gotoScene(CHAT_WINDOW_SCENE, { .params = params });
}

void ChatList::onBack()
{
    m_context.runtime().gotoScene(m_back, { .params = nlohmann::json::object() });
}

void ChatList::calculateMeasurements()
{
    m_listHelper->calculateMeasurements();
    Measurements& m = m_listHelper->getMeasurements();
    m.m_screenEntries[AVATAR] = 0.8 * m.rowHeight;
}

void ChatList::initialize()
{
    m_displayObjects.clear();
    m_avatarImages.emplace(m_context.runtime().display());
    m_listHelper = std::make_unique<ListHelper>(m_context);
}

void ChatList::toFront()
{
    if (m_listHelper)
        m_listHelper->titleBarToFront();
}

void ChatList::cleanup()
{
    releaseListHelper();
    removeDisplayObjects(m_displayObjects);
    m_list.reset();
    m_avatarImages.reset();
}

}
