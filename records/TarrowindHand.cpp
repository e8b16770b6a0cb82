/*
 * Turns a hand into its JSON record and back, and does the small edits the table makes on its
 * rows. Both readings run through one HandReader: fromJson asks it for every field in turn and
 * only then looks for a refusal, so a strict reading reports the first bad field and a lenient one
 * fills in what it can. The app's unserialize builds on the lenient reading and derives the turn
 * numbers from the deal numbers. The joker stands in its row as JOKER until setJokerValue swaps it
 * for the chosen card; boardCodes undoes that swap in a copy.
 */
#include "records/TarrowindHand.h"

#include "records/Card.h"
#include "records/JsonText.h"

#include <algorithm>
#include <limits>

namespace records {

namespace {

// Caps a lenient card list only; a strict reading checks each code instead of counting them.
constexpr std::size_t MAX_PIECES = 14;

// One reader for both readings: each field read strictly notes the first refusal, read leniently comes
// back absent (or empty) instead.
class HandReader {
public:
    // Keeps a reference to the object, which must therefore outlive the reader.
    HandReader(const nlohmann::json& object, Reading reading)
        : m_object(object)
        , m_strict(reading == Reading::STRICT)
    {
    }

    // Stays unset after a lenient reading, whatever the values were.
    const std::optional<std::string>& refusal() const { return m_refusal; }

    std::vector<std::string> codes(const char* key)
    {
        const nlohmann::json* value = find(key);
        // An absent key is no error even in a strict reading; the list is simply empty.
        if (!value)
            return {};
        if (!value->is_string())
            return refuse<std::vector<std::string>>(std::string("The hand's ") + key + " is not a text.");
        // Leniently the pieces are not checked to be cards, so callers may meet unknown codes
        // here.
        if (!m_strict)
            return lenientPieces(value->get_ref<const std::string&>());
        std::vector<std::string> codes = splitCodes(value->get<std::string>());
        for (const std::string& code : codes) {
            if (!isDealtCode(code))
                return refuse<std::vector<std::string>>("The hand holds \"" + code + "\", which is not a card.");
        }
        return codes;
    }

    std::optional<int> number(const char* key)
    {
        const nlohmann::json* value = find(key);
        if (!value)
            return std::nullopt;
        // The lower bound is -1 because that is the value the joker's placement and row hold by
        // default, and toJson writes it out.
        std::optional<int> number = smallNumber(*value, -1);
        if (!number)
            return refuse<std::optional<int>>(std::string("The hand's ") + key + " is not a small whole number.");
        return number;
    }

    std::optional<std::string> text(const char* key)
    {
        const nlohmann::json* value = find(key);
        if (!value)
            return std::nullopt;
        if (!value->is_string())
            return refuse<std::optional<std::string>>(std::string("The hand's ") + key + " is not a text.");
        return value->get<std::string>();
    }

    // An absent map and an empty one stay distinct: without the key the result is nullopt, which
    // later leaves the turn numbers absent too.
    std::optional<TarrowindHand::CardOrderMap> orders()
    {
        const nlohmann::json* value = find("m_cardOrders");
        if (!value)
            return std::nullopt;
        if (!value->is_object())
            return refuse<std::optional<TarrowindHand::CardOrderMap>>("The hand's m_cardOrders is not an object.");
        TarrowindHand::CardOrderMap orders;
        for (const auto& [code, order] : value->items()) {
            // Deal numbers start at 1, so a strict reading refuses 0 and -1 here although number()
            // accepts them.
            std::optional<int> number = smallNumber(order, 1);
            if (m_strict && (!isDealtCode(code) || !number))
                return refuse<std::optional<TarrowindHand::CardOrderMap>>(
                    "The hand's card orders hold a bad entry for \"" + code + "\".");
            // A lenient reading drops just the entry whose number is bad and keeps the others,
            // even under an unknown code.
            if (number)
                orders[code] = *number;
        }
        return orders;
    }

private:
    const nlohmann::json* find(const char* key) const
    {
        auto found = m_object.find(key);
        return found == m_object.end() ? nullptr : &*found;
    }

    // Strictly a deal number or placement (from `lowest` to 100); leniently any whole number an int holds.
    std::optional<int> smallNumber(const nlohmann::json& value, long long lowest) const
    {
        // The range is checked on the long long before the cast, so a value too big for an int is
        // turned away instead of being cut down.
        std::optional<long long> number = wholeNumber(value);
        long long low = m_strict ? lowest : std::numeric_limits<int>::min();
        long long high = m_strict ? 100 : std::numeric_limits<int>::max();
        if (!number || *number < low || *number > high)
            return std::nullopt;
        return static_cast<int>(*number);
    }

    static std::vector<std::string> lenientPieces(const std::string& text)
    {
        // Cuts the text before the 14th separator, so the split never sees more than 14 pieces,
        // empty ones included in that count.
        std::vector<std::string> pieces = splitCodes(text.substr(0, nthSeparator(text, MAX_PIECES)));
        return pieces;
    }

    // Where the n-th "|" stands (the text's end when it has fewer).
    static std::size_t nthSeparator(const std::string& text, std::size_t n)
    {
        // With n = 2 and "a|b|c" the first find gives 1, the second starts at 2 and gives 3; the
        // text before 3 is "a|b", exactly two pieces.
        std::size_t at = 0;
        for (std::size_t found = 0; found < n; ++found) {
            at = text.find('|', found == 0 ? 0 : at + 1);
            if (at == std::string::npos)
                return text.size();
        }
        return at;
    }

    // Gives the empty value of the field's type, so a reader can return it directly in both
    // readings. Later refusals do not overwrite the first.
    template <class T> T refuse(std::string message)
    {
        if (m_strict && !m_refusal)
            m_refusal = std::move(message);
        return T {};
    }

    const nlohmann::json& m_object;
    bool m_strict;
    std::optional<std::string> m_refusal;
};

}

const char* rowKey(int row)
{
    static constexpr std::array<const char*, 3> KEYS { "m_shortHand", "m_middleHand", "m_longHand" };
    // at() throws std::out_of_range for any row but 0 to 2; a negative row becomes a huge index
    // and throws as well.
    return KEYS.at(static_cast<std::size_t>(row));
}

// ---- the JSON form

nlohmann::json TarrowindHand::toJson(HandForm form) const
{
    // The rows are written even when empty, while an absent optional leaves its key out, so
    // reading the record back restores the absence. The turn numbers are never written.
    nlohmann::json object = nlohmann::json::object();
    for (int row = SHORT; row <= LONG; ++row)
        object[rowKey(row)] = joinCodes(m_rows[row]);
    // A turn leaves out the dealt cards and their deal numbers.
    if (form == HandForm::STORED) {
        object["m_playableCards"] = joinCodes(m_playableCards);
        if (m_cardOrders)
            object["m_cardOrders"] = *m_cardOrders;
    }
    if (m_jokerPlacement)
        object["m_jokerPlacement"] = *m_jokerPlacement;
    if (m_jokerValue)
        object["m_jokerValue"] = *m_jokerValue;
    if (m_jokerWhichHand)
        object["m_jokerWhichHand"] = *m_jokerWhichHand;
    if (m_discard)
        object["m_discard"] = *m_discard;
    return object;
}

std::string TarrowindHand::serialize(HandForm form) const { return dumpJson(toJson(form)); }

Expected<TarrowindHand> TarrowindHand::fromJson(const nlohmann::json& object, Reading reading)
{
    if (!object.is_object())
        return fail("The hand is not a JSON object.");
    HandReader read(object, reading);
    TarrowindHand hand;
    // The fields are read in a fixed order, which decides the refusal reported when several are
    // bad: rows first, the discard last.
    for (int row = SHORT; row <= LONG; ++row)
        hand.m_rows[row] = read.codes(rowKey(row));
    hand.m_playableCards = read.codes("m_playableCards");
    hand.m_cardOrders = read.orders();
    hand.m_jokerPlacement = read.number("m_jokerPlacement");
    hand.m_jokerValue = read.text("m_jokerValue");
    hand.m_jokerWhichHand = read.number("m_jokerWhichHand");
    hand.m_discard = read.text("m_discard");
    if (read.refusal())
        return fail(*read.refusal());
    return hand;
}

Expected<TarrowindHand> TarrowindHand::unserialize(std::string_view text, Reading reading)
{
    // Only the parser differs here; the values inside are judged by the same reading in fromJson.
    std::optional<nlohmann::json> object = reading == Reading::STRICT ? parseObject(text) : decodeJsonObject(text);
    if (!object)
        return fail("The hand is not a JSON object.");
    return fromJson(*object, reading);
}

bool TarrowindHand::unserialize(const std::string& text, bool fantasy, bool pineapple)
{
    // The fallback cannot fail: the value is an object and a lenient reading notes no refusal. It
    // leaves the optional fields absent, not at their defaults of -1 or an empty map.
    Expected<TarrowindHand> read = unserialize(text, Reading::LENIENT);
    *this = read ? std::move(read).value() : fromJson(nlohmann::json::object(), Reading::LENIENT).value();
    // The fresh hand carries an empty turn map by default; it is cleared so that the turns are
    // absent whenever the deal numbers are.
    m_turnNumbers.reset();
    if (m_cardOrders) {
        m_turnNumbers.emplace();
        for (const auto& [code, order] : *m_cardOrders)
            (*m_turnNumbers)[code] = turnNumber(order, fantasy, pineapple);
    }
    return read.ok();
}

int TarrowindHand::turnNumber(int dealOrder, bool fantasy, bool pineapple)
{
    if (fantasy)
        return 1;
    if (dealOrder >= 1 && dealOrder <= 5)
        return 1;
    // In pineapple, 6 to 8 give turn 2, 9 to 11 turn 3, and 17 gives (17 - 6) / 3 + 2 = 5. Numbers
    // beyond these come back unchanged.
    if (pineapple)
        return dealOrder >= 6 && dealOrder <= 17 ? (dealOrder - 6) / 3 + 2 : dealOrder;
    // Card 6 comes in turn 2 and card 13 in turn 9; zero and negative numbers come back unchanged.
    return dealOrder > 5 ? dealOrder - 4 : dealOrder;
}

// ---- what the server asks of a hand

std::size_t TarrowindHand::placedCount() const
{
    return m_rows[SHORT].size() + m_rows[MIDDLE].size() + m_rows[LONG].size();
}

bool TarrowindHand::holdsJokerInRows() const
{
    return std::any_of(m_rows.begin(), m_rows.end(),
        [](const auto& row) { return std::find(row.begin(), row.end(), JOKER) != row.end(); });
}

std::vector<std::string> TarrowindHand::boardCodes() const
{
    std::vector<std::string> codes;
    for (int row = SHORT; row <= LONG; ++row) {
        bool substituted = false;
        for (const std::string& code : m_rows[row]) {
            // An absent or -1 joker row equals no row here, so nothing is replaced. With X chosen,
            // a row of X, Y, X yields "RR", Y, X: only the first match counts as the joker.
            const bool isChosen = !substituted && m_jokerValue && m_jokerWhichHand == row && code == *m_jokerValue;
            substituted = substituted || isChosen;
            codes.push_back(isChosen ? std::string(JOKER) : code);
        }
    }
    return codes;
}

// ---- what the table does with a hand

void TarrowindHand::setHand(int type, const std::optional<std::string>& text)
{
    auto* target = list(type);
    if (!target)
        return;
    // Wrapping the text in an object sends it through the same lenient cut and split as a stored
    // row. Without a text the key is missing, which reads as an empty list.
    nlohmann::json object = nlohmann::json::object();
    if (text)
        object["pieces"] = *text;
    *target = HandReader(object, Reading::LENIENT).codes("pieces");
}

void TarrowindHand::addCard(const std::string& code, int type)
{
    // The discard is a single card, so a new one replaces the last; a type that names no list is
    // ignored.
    if (type == DISCARD) {
        m_discard = code;
        return;
    }
    if (auto* target = list(type))
        target->push_back(code);
}

std::vector<std::string>* TarrowindHand::getHand(int type) { return type == PLAYABLE ? nullptr : list(type); }

const std::vector<std::string>* TarrowindHand::getHand(int type) const
{
    return type == PLAYABLE ? nullptr : list(type);
}

std::string TarrowindHand::toString(int type) const
{
    // Unlike getHand, this also serves the dealt cards; the discard and unknown types give an
    // empty text.
    const auto* source = list(type);
    return source ? joinCodes(*source) : std::string();
}

// Counts the cards of all three rows and finds the joker. Should several rows hold one, the
// location is the last of them, and setJokerValue works on that row.
TarrowindHand::JokerCheck TarrowindHand::checkJokers() const
{
    JokerCheck check;
    for (int type : { SHORT, MIDDLE, LONG }) {
        const auto& row = m_rows[type];
        check.count += static_cast<int>(row.size());
        if (std::find(row.begin(), row.end(), JOKER) != row.end()) {
            check.joker = true;
            check.location = type;
        }
    }
    return check;
}

bool TarrowindHand::hasJoker() const
{
    JokerCheck check = checkJokers();
    // Once the joker's card is chosen, JOKER has left its row, so this turns false again although
    // the board is still full.
    return check.count == static_cast<int>(BOARD_SIZE) && check.joker;
}

void TarrowindHand::setJokerValue(const std::string& code)
{
    JokerCheck check = checkJokers();
    if (!check.joker)
        return;
    // Card and row are recorded together, since boardCodes needs both to find the joker again.
    m_jokerValue = code;
    m_jokerWhichHand = check.location;
    auto& row = m_rows[check.location];
    // The find must succeed because checkJokers has just seen the joker in this row. The chosen
    // card goes to the row's end, so the row keeps its size but not its order.
    row.erase(std::find(row.begin(), row.end(), JOKER));
    row.push_back(code);
}

const TarrowindHand::CardOrderMap& TarrowindHand::originalCardOrder() const
{
    // Static, so the returned reference stays valid when the hand has no deal numbers.
    static const CardOrderMap NONE;
    return m_cardOrders ? *m_cardOrders : NONE;
}

std::vector<std::string>* TarrowindHand::list(int type)
{
    if (type >= SHORT && type <= LONG)
        return &m_rows[type];
    return type == PLAYABLE ? &m_playableCards : nullptr;
}

const std::vector<std::string>* TarrowindHand::list(int type) const
{
    // The cast only reuses the look-up above, which changes nothing; the pointer goes out as const
    // again.
    return const_cast<TarrowindHand*>(this)->list(type);
}

}
