/*
 * Shows one conversation and lets the player add to it. Entering stores the parameters and asks
 * the server for the messages; nothing is drawn until an answer or the last failure comes. A
 * fetched conversation and an accepted message take the same path through onReply, which redraws
 * the whole screen, so the list and an empty text box come fresh from each such reply. A refused
 * message skips that redraw to keep the typed text. Within a drawing the measurements come first,
 * then the compose area, then the messages, whose starting height is taken from the compose area.
 */
#include "app/scripts/side/ChatWindow.h"

#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/Reply.h"
#include "app/scripts/side/SideSupport.h"
#include "platform/Runtime.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/ScrollView.h"
#include "platform/controls/TextBox.h"

#include <cctype>
#include <cmath>
#include <regex>

namespace app {

namespace {

// Keys into m_screenEntries, written by calculateMeasurements and read with at() in
// drawComposeArea, so a key read there must first be written there.
const char* const CHAT_TEXT_BOX_WIDTH = "chatTextBox.width";
const char* const CHAT_TEXT_BOX_HEIGHT = "chatTextBox.height";
const char* const CHAT_TEXT_BOX_X = "chatTextBox.x";
const char* const CHAT_TEXT_BOX_Y = "chatTextBox.y";
const char* const SEND_BUTTON_WIDTH = "sendButton.width";
const char* const SEND_BUTTON_HEIGHT = "sendButton.height";
const char* const SEND_BUTTON_X = "sendButton.x";
const char* const SEND_BUTTON_Y = "sendButton.y";
const char* const SEND_BUTTON_LABEL = "sendButton.labelSize";

// GAP separates a time line from its bubble and a bubble from the next time line; SIDE_MARGIN is
// the distance of both from the screen's edge.
constexpr double GAP = 10;
constexpr double SIDE_MARGIN = 20;
const platform::Colour FRAME_GREY { 128, 128, 128, 255 };
const platform::Colour BUBBLE_GREY { 145, 145, 145, 255 };

// The hour's remainder by 12 straight from its digits, so no run of digits is too long to read.
int hourOnDial(const std::string& digits, bool& afternoon)
{
    // For "15" the remainder goes 1, then 15 % 12 = 3, and value reaches 15, which sets large.
    // Once value is 12 or more it is no longer extended, so it stays below 120 however many digits
    // follow.
    long long value = 0;
    bool large = false;
    int remainder = 0;
    for (char digit : digits) {
        remainder = (remainder * 10 + (digit - '0')) % 12;
        if (!large) {
            value = value * 10 + (digit - '0');
            large = value >= 12;
        }
    }
    afternoon = large;
    return remainder;
}

// Works on its own copy, so the text box keeps its line breaks: "a\nb" is sent as "a b", while a
// refused message still shows as it was typed.
std::string withoutLineFeeds(std::string text)
{
    for (char& c : text) {
        if (c == '\n')
            c = ' ';
    }
    return text;
}

}

ChatBox chatBoxFor(double lineWidth, double lineHeight, double contentWidth)
{
    // Up to nine tenths of the width a message stays on one line, though wrapped ones get only
    // eight tenths.
    if (lineWidth <= 0.9 * contentWidth)
        return {};
    double lines = lineWidth / (0.8 * contentWidth);
    if (lines >= 10)
        lines += 5;
    else if (lines >= 6)
        lines += 2;
    else if (lines >= 3)
        lines += 1;
    return { 0.8 * contentWidth, (lineHeight + 10) * std::ceil(lines) };
}

std::string chatTimeLine(const std::string& dateSent)
{
    // Compiled once and kept for later calls. The search accepts a time anywhere in the text and
    // drops what surrounds it.
    static const std::regex FORMAT(R"((\d+)-(\d+)-(\d+) (\d+):(\d+):(\d+))");
    std::smatch parts;
    if (!std::regex_search(dateSent, parts, FORMAT))
        return dateSent;
    // hourOnDial sets this flag, so it runs in a statement of its own before the line is put
    // together. "2021-03-07 15:42:10" becomes "03/07/2021 3:42 PM GMT": the hour loses leading
    // zeros, the minutes keep their digits and the seconds are dropped.
    bool afternoon = false;
    int hour = hourOnDial(parts[4].str(), afternoon);
    return parts[2].str() + "/" + parts[3].str() + "/" + parts[1].str() + " " + std::to_string(hour) + ":"
        + parts[5].str() + " " + (afternoon ? "PM" : "AM") + " GMT";
}

ChatWindow::ChatWindow(AppContext& context)
    : Screen(context)
{
}

void ChatWindow::enter(platform::SceneEvent& event)
{
    // Must come before drawScreen, whose request names the partner stored here.
    takeParams(event.params);
    // The flag outlives a visit, so it is cleared here lest a message still under way from the
    // last visit block Send in this one.
    m_sending = false;
    // Nothing is drawn until the conversation arrives; meanwhile the back key already leaves this screen.
    if (m_context.state().m_manager)
        m_context.state().m_manager->addBack([this] { onBack(); });
    drawScreen();
}

void ChatWindow::takeParams(const nlohmann::json& params)
{
    // The partner is replaced on every entry, by an empty ID if none is given. The fields below
    // change only when the parameters bring a value, so a missing alias, back scene, game or round
    // keeps the one from the visit before.
    m_chatPlayerID = textField(params, "chatPlayerID").value_or("");
    if (auto alias = textField(params, "alias"))
        m_chatAlias = alias;
    if (auto back = textField(params, "back"))
        m_back = back;
    // The key is checked before it is read, because operator[] on a constant JSON object requires
    // the key to exist.
    if (params.is_object() && params.contains("gameID") && !params["gameID"].is_null())
        m_gameID = params["gameID"];
    if (params.is_object() && params.contains("roundID") && !params["roundID"].is_null())
        m_roundID = params["roundID"];
}

void ChatWindow::drawScreen()
{
    getChat();
}

// Starts the fetch and returns at once; the drawing happens later in a callback. A reply goes to
// onReply, even one that refuses, while a request that finally fails draws only the title bar and
// its Back button.
void ChatWindow::getChat()
{
    const State& state = m_context.state();
    FormBody body;
    body.add("fromPlayerID", state.m_playerID.value_or(""))
        .add("toPlayerID", m_chatPlayerID)
        .add("key", state.m_key)
        .add("version", state.m_version);
    std::string url = m_context.scriptUrl("getChatBetween.php");
    side::track(m_context, url);
    m_context.requests().requestWithRetry(url, RequestMethod::POST,
        [this](const platform::HttpReply& reply) { onReply(reply); },
        RequestParams { .body = body, .onFailure = [this] { drawWayBack(); } });
}

namespace {

// Only a JSON false counts as a refusal. A missing result, the number 0, the text "false" or an
// answer that is no object all pass as accepted.
bool isRefusal(const nlohmann::json& answer)
{
    return answer.is_object() && answer.contains("result") && answer["result"] == false;
}

}

// Decides what becomes of the typed text: an accepted message leads to a redraw with a new, empty
// text box, a refused one leaves the screen as it is.
void ChatWindow::onSent(const platform::HttpReply& reply)
{
    nlohmann::json answer = parseReply(reply.body);
    if (!isRefusal(answer)) {
        onReply(reply);
        return;
    }
    // The typed text stays, so the player can change it and send again.
    m_listHelper->stopSpinner();
    // The second text is shown when the refusal carries no message of its own.
    m_context.runtime().showAlert("Alert", textField(answer, "message", "The message could not be sent."), { "OK" }, {});
}

void ChatWindow::onReply(const platform::HttpReply& reply)
{
    nlohmann::json answer = parseReply(reply.body);
    bool refused = isRefusal(answer);
    auto message = textField(answer, "message");
    // Without a "chat" field this stays null, and drawChatScreen then shows the compose area with
    // no messages.
    nlohmann::json chat = answer.is_object() && answer.contains("chat") ? answer["chat"] : nlohmann::json();
    // The screen is drawn before the alert goes up. A refusal seen here belongs to the fetch,
    // since onSent keeps refused messages away from this method.
    drawChatScreen(chat);
    if (refused && message)
        m_context.runtime().showAlert("Alert", *message, { "OK" }, {});
}

void ChatWindow::drawChatScreen(const nlohmann::json& chat)
{
    std::shared_ptr<platform::Group> group = drawFrame();
    if (!group)
        return;
    // Before the messages, because drawPastChats measures the bottom of the compose area to know
    // where they start.
    drawComposeArea(group);
    if (chat.is_array())
        drawPastChats(chat);
    // The conversation was inserted later and starts at the same height, so it would cover the
    // compose area. Raising this area, then the title bar, lets scrolled messages pass beneath
    // both.
    m_composeArea->toFront();
    m_listHelper->titleBarToFront();
}

std::shared_ptr<platform::Group> ChatWindow::drawFrame()
{
    // A reply can arrive after the screen was left; without a view there is nothing to draw on,
    // and the callers stop at the null.
    if (!view())
        return nullptr;
    std::shared_ptr<platform::Group> group = beginDrawing();
    initialize();
    calculateMeasurements();
    m_listHelper->drawTabBar(group, m_chatAlias.value_or("Chat"));
    m_listHelper->addBackButton(group, "Back", [this] { onBack(); });
    drawBackground(group);
    return group;
}

// A conversation whose every attempt failed shows nothing to answer, but the way back: a phone has no back
// key, and the Back button comes with the first reply.
void ChatWindow::drawWayBack()
{
    if (drawFrame())
        m_listHelper->titleBarToFront();
}

void ChatWindow::drawComposeArea(const std::shared_ptr<platform::Group>& view)
{
    platform::Runtime& runtime = m_context.runtime();
    platform::Display& display = runtime.display();
    const Measurements& m = m_listHelper->getMeasurements();
    const auto& entry = m.m_screenEntries;
    double width = runtime.contentSize().width;
    double boxWidth = entry.at(CHAT_TEXT_BOX_WIDTH);
    double boxHeight = entry.at(CHAT_TEXT_BOX_HEIGHT);
    double boxX = entry.at(CHAT_TEXT_BOX_X);
    double boxY = entry.at(CHAT_TEXT_BOX_Y);

    m_composeArea = display.newGroup(view);
    // As wide as the screen, it forms the backing behind which messages disappear when they scroll
    // up past the text box.
    auto band = display.newRect(m_composeArea, width, boxHeight + m.verticalPadding);
    band->setReferencePoint(platform::ReferencePoint::TopLeft);
    band->setPosition(0, m.topLeft.y);

    // Two percent larger than the text box, which is centred on it below, so a thin grey border
    // shows all round: a box 256 wide gets 2.56 on each side.
    auto frame = display.newRect(m_composeArea, 1.02 * boxWidth, 1.02 * boxHeight);
    frame->setFillColour(FRAME_GREY);
    frame->setReferencePoint(platform::ReferencePoint::TopLeft);
    frame->setPosition(boxX, boxY);

    platform::TextInputOptions options;
    options.left = platform::getCenterX(*frame) - 0.5 * boxWidth;
    options.top = platform::getCenterY(*frame) - 0.5 * boxHeight;
    options.width = boxWidth;
    options.height = boxHeight;
    options.font = m.fontName;
    options.fontSize = m.fontSize;
    m_textBox = platform::TextBox::create(runtime, options);
    m_textBox->setName("Message");
    m_composeArea->insert(m_textBox);

    platform::ImageButtonOptions send;
    send.defaultFile = "images/button.png";
    send.overFile = "images/button_over.png";
    send.width = entry.at(SEND_BUTTON_WIDTH);
    send.height = entry.at(SEND_BUTTON_HEIGHT);
    send.label = "Send";
    send.fontSize = entry.at(SEND_BUTTON_LABEL);
    auto button = platform::ImageButton::create(runtime, send);
    button->onRelease = [this](const platform::ButtonEvent&) {
        platform::dismissKeyboard(m_context.runtime());
        sendChat();
    };
    // SEND_BUTTON_X is the right edge of the screen, so the button hangs from its top right
    // corner. On a width of 320 it covers 272 to 320, clear of the frame, which ends at about 261.
    button->setReferencePoint(platform::ReferencePoint::TopRight);
    button->setPosition(entry.at(SEND_BUTTON_X), entry.at(SEND_BUTTON_Y));
    m_composeArea->insert(button);
}

void ChatWindow::drawPastChats(const nlohmann::json& chat)
{
    platform::Runtime& runtime = m_context.runtime();
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Size content = runtime.contentSize();
    platform::ScrollViewOptions options;
    options.top = m.topLeft.y;
    options.width = content.width;
    options.height = content.height - m.topLeft.y;
    m_conversation = platform::ScrollView::create(runtime, options);
    layer()->insert(m_conversation);
    // Positions inside the scroll view count from its own top, so the title bar's share is taken
    // off the compose area's bottom. The first message then starts just below the compose area
    // when the list is unscrolled.
    double composeHeight = platform::getBottom(*m_composeArea) - m.topLeft.y;
    double y = composeHeight + m.verticalPadding;
    // Messages keep the order of the reply, top to bottom; drawMessage moves y on past each.
    // Entries that are no objects are skipped and take no room.
    for (const auto& message : chat) {
        if (message.is_object())
            drawMessage(message, y);
    }
}

void ChatWindow::drawMessage(const nlohmann::json& message, double& y)
{
    platform::Display& display = m_context.runtime().display();
    const Measurements& m = m_listHelper->getMeasurements();
    double width = m_context.runtime().contentSize().width;
    auto sender = textField(message, "from_id");
    const auto& playerID = m_context.state().m_playerID;
    // If the sender or the player's ID is unknown, the message is drawn on the partner's side, at
    // the left.
    bool own = sender && playerID && *sender == *playerID;
    platform::ReferencePoint corner = own ? platform::ReferencePoint::TopRight : platform::ReferencePoint::TopLeft;
    double x = own ? width - SIDE_MARGIN : SIDE_MARGIN;
    const std::shared_ptr<platform::Group>& content = m_conversation->content();

    auto time = display.newText(content,
        { .text = chatTimeLine(textField(message, "date_sent").value_or("")), .font = m.fontName, .fontSize = m.fontSize });
    time->setReferencePoint(corner);
    time->setPosition(x, y);
    y += time->height() + GAP;

    std::string messageText = textField(message, "message").value_or("");
    ChatBox box = calculateChatHeightAndWidth(messageText);
    // Wrapped to the box's width (a long word broken between letters); the bubble is as tall as the lines
    // it holds, not the box's estimate, so it never reaches over the next time line.
    auto text = display.newText(nullptr, { .text = messageText, .font = m.fontName, .fontSize = m.fontSize,
                                             .fit = box.width > 0 ? platform::TextFit::Wrap : platform::TextFit::None,
                                             .maxWidth = box.width });
    double textWidth = box.width > 0 ? box.width : text->width();
    double textHeight = text->height();
    // Created before the bubble because its width decides how far the message must move in.
    auto pointer = display.newImage(content, own ? "images/chat_arrow_right.png" : "images/chat_arrow.png");
    double left = own ? x - textWidth : x;
    // The bubble is wider than its text and the pointer stands outside it: a message as wide as its box
    // moves in from its side until both keep on the screen.
    double reach = 0.025 * textWidth + pointer->width() - SIDE_MARGIN;
    if (reach > 0)
        left += own ? -reach : reach;
    double centerX = left + 0.5 * textWidth;
    double centerY = y + 0.5 * textHeight;

    auto bubble = display.newRoundedRect(content, 1.05 * textWidth, 1.05 * textHeight, 10);
    bubble->setFillColour(BUBBLE_GREY);
    bubble->setPosition(centerX, centerY);

    // The bubble was created after the pointer and would otherwise lie over it.
    pointer->toFront();
    pointer->setReferencePoint(own ? platform::ReferencePoint::CenterLeft : platform::ReferencePoint::CenterRight);
    pointer->setPosition(own ? platform::getRight(*bubble) : platform::getLeft(*bubble), centerY);

    text->setReferencePoint(platform::ReferencePoint::TopLeft);
    text->setPosition(left, y);
    content->insert(text);
    // For a text 40 high the bubble spans y - 1 to y + 41 and y moves on by 52, which leaves 11
    // before the next time line.
    y += 1.05 * textHeight + GAP;
}

ChatBox ChatWindow::calculateChatHeightAndWidth(const std::string& message)
{
    const Measurements& m = m_listHelper->getMeasurements();
    // Laid out on one line, without a parent, just to be measured; chatBoxFor turns the natural
    // size into the box.
    auto line = m_context.runtime().display().newText(nullptr, { .text = message, .font = m.fontName, .fontSize = m.fontSize });
    return chatBoxFor(line->width(), line->height(), m_context.runtime().contentSize().width);
}

void ChatWindow::sendChat()
{
    // Nothing is sent without text or while an earlier message awaits its answer. Spaces alone
    // count as text.
    if (!m_textBox || m_textBox->text().empty() || m_sending)
        return;
    const State& state = m_context.state();
    FormBody body;
    body.add("fromPlayerID", state.m_playerID.value_or(""))
        .add("toPlayerID", m_chatPlayerID)
        .add("messageID", generateUniqueID())
        .add("message", withoutLineFeeds(m_textBox->text()))
        .add("key", state.m_key)
        .add("version", state.m_version);
    m_listHelper->startSpinner(layer());
    std::string url = m_context.scriptUrl("createChat.php");
    side::track(m_context, url);
    // Set before the request starts, so that a callback which clears it cannot be overwritten
    // afterwards.
    m_sending = true;
    m_context.requests().requestWithRetry(url, RequestMethod::POST,
        [this](const platform::HttpReply& reply) {
            // Cleared before onSent, so after a refusal the player can press Send again at once.
            m_sending = false;
            onSent(reply);
        },
        RequestParams { .body = body, .onFailure = [this] { m_sending = false; } });
}

std::string ChatWindow::generateUniqueID()
{
    return m_context.ids().generateUniqueID(m_context.state().m_email.value_or(""));
}

void ChatWindow::calculateMeasurements()
{
    // The base measurements come first: the title bar's lower edge, the padding and the button
    // height are used below.
    Screen::calculateMeasurements();
    Measurements& m = m_listHelper->getMeasurements();
    platform::Size content = m_context.runtime().contentSize();
    auto& entry = m.m_screenEntries;
    entry[CHAT_TEXT_BOX_WIDTH] = 0.8 * content.width;
    entry[CHAT_TEXT_BOX_HEIGHT] = 0.15 * content.height;
    entry[CHAT_TEXT_BOX_X] = 0;
    entry[CHAT_TEXT_BOX_Y] = m.topLeft.y + m.verticalPadding;
    entry[SEND_BUTTON_WIDTH] = 0.15 * content.width;
    entry[SEND_BUTTON_HEIGHT] = m.button.height;
    entry[SEND_BUTTON_X] = content.width;
    entry[SEND_BUTTON_Y] = m.topLeft.y + m.verticalPadding;
    entry[SEND_BUTTON_LABEL] = 0.31 * m.button.height;
}

void ChatWindow::initialize()
{
}

void ChatWindow::onBack()
{
    // Hands the game and the round back to the scene that opened the chat, leaving out those never
    // given. Without a back scene it goes to the list of games.
    nlohmann::json params = nlohmann::json::object();
    if (!m_gameID.is_null())
        params["gameID"] = m_gameID;
    if (!m_roundID.is_null())
        params["roundID"] = m_roundID;
    m_context.runtime().gotoScene(m_back.value_or(LIST_OF_GAMES_SCENE), { .params = params });
}

void ChatWindow::cleanup()
{
    endDrawing();
    // Editing ends while the text box is still held; after the resets below it could no longer be
    // reached from here.
    if (m_textBox && m_textBox->isFocused())
        m_textBox->endEditing();
    m_composeArea.reset();
    m_textBox.reset();
    m_conversation.reset();
}

}
