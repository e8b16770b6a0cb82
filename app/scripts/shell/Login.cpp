/*
 * Runs the login screen and the flows behind its buttons. Entering tries the remembered login
 * first and draws the form only when that fails. The form is measured, then stacked from the top
 * down, each part starting where the one before it ended. An e-mail login goes from the text
 * fields through a password digest and a server request to onLogin; guest play reuses or makes a
 * guest record on the device. Both paths make the player current through the shared login session
 * before they change the scene. Leaving the screen drops the controls, so the handlers test them
 * for null.
 */
#include "app/scripts/shell/Login.h"

#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/ChangePassword.h"
#include "app/scripts/shell/CreateLogin.h"
#include "app/scripts/shell/Notification.h"
#include "app/scripts/shell/RememberedLogin.h"
#include "app/scripts/shell/Reply.h"
#include "app/scripts/shell/ResetPassword.h"
#include "app/scripts/shell/WayInWidgets.h"
#include "platform/Digest.h"
#include "platform/Runtime.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/Switch.h"
#include "platform/controls/TextField.h"

namespace app {

namespace {

using Json = nlohmann::json;

constexpr const char* DEVELOPER_PLATFORM = "Win";
constexpr double DEVELOPER_ROW_Y = 100;
constexpr double DEVELOPER_FIRST_X = 100;
constexpr double DEVELOPER_GAP = 50;

// The `LoginData` inside a successful reply; none when it does not decode to a record with a player id.
std::optional<Json> loginDataOf(const Json& reply)
{
    // The record travels as JSON text inside the JSON reply, so it takes a second parse to reach
    // its fields.
    std::optional<std::string> text = textField(reply, "loginData");
    if (!text)
        return std::nullopt;
    // With exceptions turned off, malformed text gives a discarded value instead of a throw out of
    // the reply callback.
    Json data = Json::parse(*text, nullptr, false);
    std::optional<std::string> playerID = textField(data, "playerID");
    if (!playerID || playerID->empty())
        return std::nullopt;
    return data;
}

}

Login::Login(AppContext& context)
    : Screen(context)
{
}

void Login::enter(platform::SceneEvent& event)
{
    // Tested before anything is drawn: on success the scene changes at once and the control
    // pointers stay null, which cleanup accepts on exit.
    if (isThereARememberedLogin()) {
        m_context.runtime().gotoScene(LIST_OF_GAMES_SCENE);
        return;
    }
    // Only the request function sends one in: the reason the server asked for a new login.
    std::string message = textField(event.params, "message").value_or("");
    drawLogin(event.view, message);
}

void Login::exit(platform::SceneEvent&)
{
    platform::dismissKeyboard(m_context.runtime());
    cleanup();
}

// More than a question: on success the remembered player is already signed in and the device
// registration has been sent. Call it only when that change of player is wanted.
bool Login::isThereARememberedLogin()
{
    if (!m_context.session().restoreRemembered())
        return false;
    // Has to follow restoreRemembered, because the registration carries the player id that is
    // current when it is sent.
    registerForNotificationsIfNeeded();
    return true;
}

// Adapts the shared layout record to this screen and adds its named entries. It must run before
// any drawing method, since those read the entries through entry().
void Login::calculateMeasurements()
{
    Screen::calculateMeasurements();
    Measurements& m = m_listHelper->getMeasurements();
    platform::Size content = m_context.runtime().contentSize();
    // Overrides the base button width and centre for this screen; the height stays as it was. On a
    // content width of 320 a button is 80 wide and centred at 160.
    m.button.width = 0.25 * content.width;
    m.button.x = 0.5 * content.width;
    const PlatformManager* manager = m_context.state().m_manager.get();
    // Without a platform manager the box comes from textBoxFor, which takes 0.9 of the content
    // width.
    TextBoxBox loginTextBox = manager ? manager->getTextBoxMeasurements(m.button) : textBoxFor(m.button, content.width);
    auto& entries = m.m_screenEntries;
    entries["loginTextBox.width"] = loginTextBox.width;
    entries["loginTextBox.height"] = m.button.height;
    // Left edge of a centred text box. With the fallback box on a width of 320, that is 160 - 144
    // = 16; the labels and the checkbox line up on it.
    entries["checkbox.x"] = 0.5 * content.width - 0.5 * loginTextBox.width;
    entries["optionButtons.width"] = 0.5 * content.width;
    // Must be stored before "error.y", which reads it back: the map's [] would otherwise quietly
    // create the entry as 0.
    entries["padding"] = 0.02 * content.height;
    entries["error.x"] = 0.5 * content.width;
    entries["error.y"] = m_context.runtime().device().statusBarHeight + entries["padding"];
}

// Throws std::out_of_range for a key that calculateMeasurements did not store, so a misspelt key
// fails at once instead of placing something at 0.
double Login::entry(const std::string& key) const
{
    return m_listHelper->getMeasurements().m_screenEntries.at(key);
}

// The order matters: measurements come first because everything after reads them, and drawForm
// must precede drawGuestChoice because it sets m_nextTop.
void Login::drawLogin(const std::shared_ptr<platform::Group>& sceneView, const std::string& message)
{
    const std::shared_ptr<platform::Group>& view = beginDrawing(sceneView);
    calculateMeasurements();
    drawBackground(view);
    drawMessagePlace(message);
    drawForm();
    drawGuestChoice();
    addButtons();
    if (m_context.runtime().device().platformName == DEVELOPER_PLATFORM)
        addDeveloperButtons();
}

void Login::place(const std::shared_ptr<platform::DisplayObject>& object)
{
    layer()->insert(object);
}

// The text object is made even for an empty message, only hidden, so that showMessage has
// something to fill later without moving the rest of the form.
void Login::drawMessagePlace(const std::string& message)
{
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Size content = m_context.runtime().contentSize();
    m_error = m_context.runtime().display().newText(nullptr,
        { .text = message, .font = m.fontName, .fontSize = m.fontSize, .wrapWidth = content.width,
            .align = platform::TextAlign::Center, .colour = MESSAGE_RED });
    // Anchored at its top centre, so a message that wraps grows downwards and stays centred.
    m_error->setReferencePoint(platform::ReferencePoint::TopCenter);
    m_error->setPosition(entry("error.x"), entry("error.y"));
    m_error->setVisible(!message.empty());
    place(m_error);
}

// Lays out a single column by moving `top` down after each element. The two lambdas capture `top`
// by reference, so the order of the calls below is the order on the screen.
void Login::drawForm()
{
    platform::Runtime& runtime = m_context.runtime();
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Size content = runtime.contentSize();
    double padding = entry("padding");
    double left = entry("checkbox.x");
    // Leaves room for two lines of message above the first label. With a content height of 500, a
    // status bar of 20 and a font size of 11, padding is 10 and the message starts at 30, so the
    // column starts at 30 + 22 + 10 = 62.
    double top = entry("error.y") + 2 * m.fontSize + padding;
    auto label = [&](const std::string& text) {
        auto shown = runtime.display().newText(nullptr, { .text = text, .font = m.fontName, .fontSize = m.fontSize });
        shown->setReferencePoint(platform::ReferencePoint::TopLeft);
        shown->setPosition(left, top);
        place(shown);
        top += shown->height() + padding;
    };
    auto field = [&](bool secure) {
        // The field is given the full content width from 0, while the labels start at `left`.
        auto made = makeWayInField(runtime,
            { .left = 0, .top = top, .width = content.width, .height = entry("loginTextBox.height"),
                .fontSize = m.fontSize, .isSecure = secure });
        place(made);
        top += made->height() + padding;
        return made;
    };
    label("Email");
    m_login = field(false);
    label("Password");
    m_password = field(true);

    // Starts switched on, so a login is remembered unless the player turns it off first.
    m_remember = platform::Switch::create(runtime,
        { .style = platform::SwitchStyle::Checkbox, .width = m.radioSize, .height = m.radioSize, .initialSwitchState = true });
    m_remember->setName("remember");
    m_remember->setPosition(left, top);
    place(m_remember);
    auto rememberText = runtime.display().newText(nullptr, { .text = REMEMBER_TEXT, .font = m.fontName, .fontSize = m.fontSize });
    rememberText->setReferencePoint(platform::ReferencePoint::TopLeft);
    rememberText->setPosition(left + m.radioSize + padding, top);
    place(rememberText);
    // Hands the end of the column to drawGuestChoice, which places the submit button there.
    m_nextTop = top + m.radioSize + padding;
}

// Continues the column from m_nextTop with the submit button, the "Or" text and the wider guest
// button, each centred and placed below the one before.
void Login::drawGuestChoice()
{
    platform::Runtime& runtime = m_context.runtime();
    const Measurements& m = m_listHelper->getMeasurements();
    double centreX = 0.5 * runtime.contentSize().width;
    double padding = entry("padding");

    auto submit = makeWayInButton(runtime,
        { .label = "Submit", .font = m.fontName, .fontSize = m.fontSize, .width = m.button.width, .height = m.button.height },
        [this] { requestLogin(); });
    submit->setReferencePoint(platform::ReferencePoint::TopCenter);
    submit->setPosition(centreX, m_nextTop);
    place(submit);

    auto orText = runtime.display().newText(nullptr, { .text = "Or", .font = m.fontName, .fontSize = m.fontSize });
    orText->setReferencePoint(platform::ReferencePoint::TopCenter);
    orText->setPosition(centreX, m_nextTop + m.button.height + padding);
    place(orText);

    auto guest = makeWayInButton(runtime,
        { .label = "Play As Guest", .font = m.fontName, .fontSize = m.fontSize, .width = 1.5 * m.button.width,
            .height = m.button.height },
        [this] { playAsGuest(); });
    guest->setReferencePoint(platform::ReferencePoint::TopCenter);
    // Measured from the real bottom of the text, with a whole button height as the gap, to set
    // guest play apart from the login form.
    guest->setPosition(centreX, platform::getBottom(*orText) + m.button.height);
    place(guest);
}

void Login::addButtons()
{
    platform::Runtime& runtime = m_context.runtime();
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Size content = runtime.contentSize();
    double width = entry("optionButtons.width");
    // Each button is half the content wide and hangs from its bottom left corner, so the two fill
    // the bottom edge side by side: on a width of 320 they start at 0 and 160.
    auto bottomButton = [&](const std::string& label, std::function<void()> action, double left) {
        auto button = makeWayInButton(runtime,
            { .label = label, .font = m.fontName, .fontSize = m.fontSize, .width = width, .height = m.button.height },
            std::move(action));
        button->setReferencePoint(platform::ReferencePoint::BottomLeft);
        button->setPosition(left, content.height);
        place(button);
    };
    bottomButton("Create Account", [this] { onCreateAccount(); }, 0);
    bottomButton("Forgot Password", [this] { onForgotPassword(); }, width);
}

void Login::addDeveloperButtons()
{
    platform::Runtime& runtime = m_context.runtime();
    const Measurements& m = m_listHelper->getMeasurements();
    const AppConfig& config = m_context.config();
    // Positions are centres here, unlike the top or bottom anchors used elsewhere on the screen.
    auto developerButton = [&](const std::string& label, double centreX, std::function<void()> action) {
        platform::ImageButtonOptions options;
        options.defaultFile = "images/button.png";
        options.overFile = "images/button.png";
        options.width = m.button.width;
        options.height = m.button.height;
        options.label = label;
        options.font = m.fontName;
        options.fontSize = m.fontSize;
        auto button = platform::ImageButton::create(runtime, options);
        button->onRelease = [action = std::move(action)](const platform::ButtonEvent&) { action(); };
        button->setReferencePoint(platform::ReferencePoint::Center);
        button->setPosition(centreX, DEVELOPER_ROW_Y);
        place(button);
    };
    developerButton(config.m_devLabel1, DEVELOPER_FIRST_X,
        [this, id = config.m_devPlayer1] {
            if (m_context.session().signIn(id, std::nullopt)) {
                registerForNotificationsIfNeeded();
                m_context.runtime().gotoScene(LIST_OF_GAMES_SCENE);
            }
        });
    // A button width plus the gap between centres leaves exactly the gap between edges. With
    // buttons 80 wide the centres are 100 and 230, so the first ends at 140 and the second starts
    // at 190.
    developerButton(SECOND_DEVELOPER_LABEL, DEVELOPER_FIRST_X + m.button.width + DEVELOPER_GAP,
        [this, id = config.m_devPlayer2] {
            if (m_context.session().signIn(id, std::nullopt))
                m_context.runtime().gotoScene(LIST_OF_GAMES_SCENE);
        });
}

// An empty message hides the line. Does nothing when the message text does not exist, as before
// drawing or after cleanup.
void Login::showMessage(const std::string& message)
{
    if (!m_error)
        return;
    m_error->setText(message);
    m_error->setVisible(!message.empty());
}

// Checks the fields, turns the password into its digest and hands over to sendLoginInfo. With
// either field empty it shows a message and sends nothing.
void Login::requestLogin()
{
    if (!m_login || !m_password)
        return;
    std::string email = m_login->text();
    std::string password = m_password->text();
    if (email.empty() || password.empty()) {
        showMessage(LOGIN_MISSING_TEXT);
        return;
    }
    platform::dismissKeyboard(m_context.runtime());
    std::string digest = digestPassword(password);
    // Clears an earlier failure so that it does not stand beside the spinner while the new attempt
    // runs.
    showMessage("");
    // Paired with the stopSpinner at the start of the reply callback in sendLoginInfo; a new way
    // out between the two would leave it turning.
    startSpinner();
    sendLoginInfo(email, digest);
}

void Login::sendLoginInfo(const std::string& email, const std::string& digest)
{
    State& state = m_context.state();
    FormBody body;
    body.add("email", email).add("password", digest).add("key", state.m_key).add("version", state.m_version);
    std::string url = m_context.scriptUrl("login.php");
    if (state.m_analytics)
        state.m_analytics->track(url);
    m_context.session().dropSession();
    // The digest is captured by value because the reply comes after this call has returned, and
    // onLogin needs it to remember the login.
    m_context.requests().requestWithRetry(url, RequestMethod::POST,
        [this, digest](const platform::HttpReply& reply) {
            stopSpinner();
            onLogin(reply, digest);
        },
        RequestParams { .body = body });
}

// Takes the server's answer through three gates: the result is true, the login data holds a player
// id, and signIn accepts that id. Failing any of them shows a message and stays on this screen.
void Login::onLogin(const platform::HttpReply& reply, const std::string& digest)
{
    Json parsed = parseReply(reply.body);
    // The object test comes first because value() throws on other JSON types. Only the boolean
    // true counts; the string "true" does not.
    bool accepted = parsed.is_object() && parsed.value("result", Json()) == true;
    std::optional<Json> data = accepted ? loginDataOf(parsed) : std::nullopt;
    std::string playerID = data ? data->at("playerID").get<std::string>() : "";
    // The e-mail in the reply wins over the typed one. When the field is already gone after
    // cleanup, the address falls back to empty text.
    std::string email = textField(data.value_or(Json()), "email").value_or(m_login ? m_login->text() : "");
    if (!data || !m_context.session().signIn(playerID, textField(parsed, "session"), email)) {
        // The server's own message is used only when it refused the login. An accepted reply with
        // unusable data gets the general text, since the server has no complaint to quote.
        showMessage(accepted ? LOGIN_FAILED_TEXT : replyMessage(parsed).value_or(LOGIN_FAILED_TEXT));
        return;
    }
    State& state = m_context.state();
    if (state.m_analytics)
        state.m_analytics->track(textField(*data, "alias").value_or(""));
    // Must follow signIn: remember stores the player, e-mail and session that signIn has just made
    // current, together with this digest.
    if (m_remember && m_remember->isOn())
        m_context.session().remember(digest);
    registerForNotificationsIfNeeded();
    // Only the text "1" leads to the password change; a missing field compares unequal and goes on
    // to the games.
    bool mustChange = textField(*data, "reset_password") == std::optional<std::string>("1");
    m_context.runtime().gotoScene(mustChange ? CHANGE_PASSWORD_SCENE : LIST_OF_GAMES_SCENE);
}

// Asks for a push token only while none is held, so a token that arrives late is picked up by a
// later call. The registration itself is sent on every call, because the current player may have
// changed.
void Login::registerForNotificationsIfNeeded()
{
    State& state = m_context.state();
    if (!state.m_deviceID)
        state.m_deviceID = m_context.runtime().push().token();
    Notification().registerDevice(m_context);
}

// Reopens the guest file and picks a route by what it holds. A stored session goes straight to the
// games, a secret and alias without a session repeat the creation request, and an unreadable
// record or a refused player id makes a new guest.
void Login::playAsGuest()
{
    State& state = m_context.state();
    state.m_guest = SaveToFile(m_context.runtime().documents(), GUEST_FILE);
    std::optional<GuestLogin> guest = GuestLogin::fromJson(state.m_guest->get());
    if (!guest || !m_context.session().signIn(guest->playerID, guest->session)) {
        createGuestLogin();
        return;
    }
    if (guest->session) {
        loginGuest();
    } else if (guest->secret && guest->alias) {
        // The same creation again brings a new session for the guest this device made.
        sendGuestCreation(*guest);
    } else {
        // With neither a session nor the means to ask for one, the guest still goes on to the
        // games, without a session.
        loginGuest();
    }
}

// Needs state.m_guest already set, as playAsGuest does before calling it. One random number feeds
// both the player id and the alias.
void Login::createGuestLogin()
{
    platform::Runtime& runtime = m_context.runtime();
    State& state = m_context.state();
    int number = static_cast<int>(runtime.random().between(GUEST_NUMBER_LOW, GUEST_NUMBER_HIGH));
    GuestLogin guest;
    guest.playerID = m_context.ids().generateUniqueID(std::to_string(number));
    guest.secret = platform::secureRandomHex(16);
    guest.alias = guestAlias(number);
    // Signing in comes before saving, so an id that cannot name a settings file is neither stored
    // nor sent.
    if (!m_context.session().signIn(guest.playerID, std::nullopt))
        return;
    // Stored before any reply, so that a later press finds this guest whatever the server answered.
    if (!state.m_guest->save(guest.toJson()))
        runtime.log().warn("the guest file could not be written");
    sendGuestCreation(guest);
}

// Used for a new guest and for a stored one alike; sending the same id, secret and alias is what
// lets a repeat stand for the same guest. Both callers have signed the guest in without a session.
void Login::sendGuestCreation(const GuestLogin& guest)
{
    State& state = m_context.state();
    FormBody body;
    body.add("playerID", guest.playerID)
        .add("password", guest.secret.value_or(""))
        .add("location", "")
        .add("avatarID", "-1")
        .add("alias", guest.alias.value_or(""))
        .add("email", guest.playerID)
        .add("key", state.m_key)
        .add("guest", "1")
        .add("version", state.m_version);
    std::string url = m_context.scriptUrl("createLogin.php");
    if (state.m_analytics)
        state.m_analytics->track(url);
    m_context.requests().requestWithRetry(
        url, RequestMethod::POST, [this](const platform::HttpReply& reply) { onGuestCreated(reply); }, RequestParams { .body = body });
}

void Login::onGuestCreated(const platform::HttpReply& reply)
{
    Json parsed = parseReply(reply.body);
    // On any other result the screen stays as it is. The guest is already in its file, so pressing
    // the button again repeats the request with the same record.
    if (resultText(parsed) != "true")
        return;
    // The session has to be current and stored before the scene changes, so that the next scene
    // starts with it.
    m_context.session().takeGuestSession(textField(parsed, "session"));
    loginGuest();
}

void Login::loginGuest()
{
    m_context.runtime().gotoScene(LIST_OF_GAMES_SCENE);
}

void Login::onCreateAccount()
{
    m_context.runtime().gotoScene(CREATE_LOGIN_SCENE);
}

void Login::onForgotPassword()
{
    m_context.runtime().gotoScene(RESET_PASSWORD_SCENE);
}

void Login::startSpinner()
{
    m_listHelper->startSpinner(layer());
}

void Login::stopSpinner()
{
    m_listHelper->stopSpinner();
}

// Releases the controls after the drawing has ended. The null pointers left behind are what the
// checks in showMessage, requestLogin and onLogin look for.
void Login::cleanup()
{
    endDrawing();
    m_login.reset();
    m_password.reset();
    m_remember.reset();
    m_error.reset();
}

}
