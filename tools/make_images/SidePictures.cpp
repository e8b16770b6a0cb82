// The chat bubbles and pointers, and the five pages of the help tour.
#include "Pictures.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// CHAT_BLUE and UNREAD_RED colour both the bubble pictures and the small bubbles on the help
// page's list rows, so a change here keeps the two alike.
const Colour WHITE { 255, 255, 255, 255 };
const Colour INK { 28, 28, 28, 255 };
const Colour SOFT_INK { 70, 70, 70, 255 };
const Colour BUBBLE_GREY { 145, 145, 145, 255 };
const Colour CHAT_BLUE { 52, 120, 200, 255 };
const Colour UNREAD_RED { 214, 36, 36, 255 };
const Colour FELT_TOP { 46, 125, 91, 255 };
const Colour FELT_BOTTOM { 12, 64, 42, 255 };
const Colour CARD_RED { 196, 30, 40, 255 };
const Colour CARD_BLACK { 24, 24, 24, 255 };
const Colour GOLD { 236, 190, 60, 255 };
const Colour MISSET_RED { 220, 50, 50, 255 };
const Colour GOOD_GREEN { 70, 190, 110, 255 };
const Colour PAPER { 250, 248, 240, 255 };

// Help pages are drawn at twice their design size of 362 by 640, so they stay sharp on tablets.
constexpr int PAGE_W = 724;
constexpr int PAGE_H = 1280;

bool save(const Canvas& c, const std::filesystem::path& images, const std::string& name)
{
    return c.savePNG((images / name).string());
}

// A speech bubble with a tail at its bottom left, filled with `colour`. The games list draws it as a square
// and writes its count 0.14 of its height above the centre, the middle of the bubble's body.
void bubble(Canvas& c, Colour colour)
{
    // The translucent shadow lies 2 right of and 4 below the body painted over it, so it shows
    // only along the right and bottom edges. The tail's upper corners, at y 60 and 62, lie inside
    // the body, which ends at y 68, so the two join without a gap.
    c.fillRoundedRect(6, 6, 86, 66, 18, { 0, 0, 0, 60 });
    c.fillRoundedRect(4, 2, 86, 66, 18, colour);
    c.fillTriangle(16, 60, 40, 62, 10, 92, colour);
    c.fillRoundedRect(14, 10, 64, 14, 7, { 255, 255, 255, 70 });
}

bool drawChatBubbles(const std::filesystem::path& images)
{
    Canvas plain(96, 96);
    bubble(plain, CHAT_BLUE);
    // The dots fall at x 29, 47 and 65; the middle one is on the body's centre line, 4 + 86 / 2 =
    // 47.
    for (int dot = 0; dot < 3; ++dot)
        plain.fillCircle(29 + dot * 18, 37, 5, WHITE);
    Canvas unread(96, 96);
    bubble(unread, UNREAD_RED);
    return save(plain, images, "chat.png") && save(unread, images, "unread_chat.png");
}

bool drawChatPointers(const std::filesystem::path& images)
{
    Canvas left(14, 24);
    left.fillTriangle(14, 0, 14, 24, 0, 12, BUBBLE_GREY);
    Canvas right(14, 24);
    right.fillTriangle(0, 0, 0, 24, 14, 12, BUBBLE_GREY);
    return save(left, images, "chat_arrow.png") && save(right, images, "chat_arrow_right.png");
}

// Lines of `text` that fit in `width` at `size`, broken at blanks.
std::vector<std::string> wrap(const Canvas& c, const std::string& text, int width, int size, bool bold)
{
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word, line;
    // Reading with >> skips any run of blanks, so the double blanks in the help texts come out
    // single, and a text without words gives no lines.
    while (words >> word) {
        std::string tried = line.empty() ? word : line + " " + word;
        // A line is closed only when it already holds a word. A single word wider than the width
        // gets a line of its own and runs past the width; it is not split.
        if (!line.empty() && c.textWidth(tried, size, bold) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = tried;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Writes a paragraph from (x, y) and gives the y below it.
int paragraph(Canvas& c, const std::string& text, int x, int y, int width, int size, Colour colour, bool bold = false)
{
    // The wrapping has to measure with the same size and weight as the drawing, or lines could run
    // past the width.
    for (const auto& line : wrap(c, text, width, size, bold)) {
        c.text(line, x, y, size, colour, bold);
        // The step is 1.3 times the size in whole numbers: size 28 gives 364 / 10 = 36.
        y += size * 13 / 10;
    }
    return y;
}

// Paints the felt over the whole canvas, so it has to come before anything else on a page. The
// heading is centred on y 72, the middle of the band from 24 to 120.
void page(Canvas& c, const std::string& heading)
{
    c.verticalGradient(0, 0, PAGE_W, PAGE_H, FELT_TOP, FELT_BOTTOM);
    c.fillRoundedRect(24, 24, PAGE_W - 48, 96, 20, { 0, 0, 0, 70 });
    c.text(heading, PAGE_W / 2, 72, 46, GOLD, true, true);
}

// The suit is the last character, so the longer "10C" needs no special case. The code must not be
// empty, since back() on an empty string is undefined.
bool isRed(const std::string& card)
{
    char suit = card.back();
    return suit == 'H' || suit == 'D';
}

std::string suitName(char suit)
{
    // Any letter but H, D and C gives a spade, so a mistyped suit shows as a spade and raises no
    // error.
    switch (suit) {
    case 'H': return "\u2665";
    case 'D': return "\u2666";
    case 'C': return "\u2663";
    default: return "\u2660";
    }
}

// One card face: rank in the corner and the suit large in the middle; "BB" is a back, "" an empty place.
void card(Canvas& c, int x, int y, int w, int h, const std::string& code)
{
    // Empty places, backs and jokers return before the code is split, because "BB" and "RR" would
    // otherwise be read as a rank and a suit.
    if (code.empty()) {
        c.fillRoundedRect(x, y, w, h, 10, { 255, 255, 255, 50 });
        c.strokeRect(x + 4, y + 4, w - 8, h - 8, 2, { 255, 255, 255, 110 });
        return;
    }
    c.fillRoundedRect(x + 3, y + 4, w, h, 10, { 0, 0, 0, 70 });
    if (code == "BB") {
        c.fillRoundedRect(x, y, w, h, 10, WHITE);
        c.fillRoundedRect(x + 5, y + 5, w - 10, h - 10, 8, { 40, 70, 160, 255 });
        return;
    }
    c.fillRoundedRect(x, y, w, h, 10, WHITE);
    if (code == "RR") {
        c.text("JOKER", x + w / 2, y + h / 2, h / 7, CARD_RED, true, true);
        return;
    }
    Colour ink = isRed(code) ? CARD_RED : CARD_BLACK;
    // Everything before the last character is the rank, so "10C" gives "10". Sizes follow the
    // card's height: at 100 high the rank has size 25 and the suit size 33, centred 60 down.
    std::string rank = code.substr(0, code.size() - 1);
    c.text(rank, x + 8, y + 4, h / 4, ink);
    c.text(suitName(code.back()), x + w / 2, y + h * 6 / 10, h / 3, ink, false, true);
}

// A row of cards from (x, y); empty codes are free places.
void cardRow(Canvas& c, int x, int y, const std::vector<std::string>& codes, int w = 96, int h = 132)
{
    for (size_t i = 0; i < codes.size(); ++i)
        card(c, x + static_cast<int>(i) * (w + 12), y, w, h, codes[i]);
}

// A small board: top row centred over the two five-card rows.
void board(Canvas& c, int x, int y, const std::vector<std::string>& top, const std::vector<std::string>& middle,
    const std::vector<std::string>& bottom, int w = 96, int h = 132)
{
    // Starting one step in puts the three top cards over the second to fourth of the five below. A
    // board is 3 * h + 36 high: with h 100 that is 336, so one at y 476 ends at 812.
    int step = w + 12;
    cardRow(c, x + step, y, top, w, h);
    cardRow(c, x, y + h + 18, middle, w, h);
    cardRow(c, x, y + 2 * (h + 18), bottom, w, h);
}

void badge(Canvas& c, int x, int y, const std::string& text, Colour colour)
{
    // The pill grows to the right of x with its text, leaving 20 free at each end.
    int width = c.textWidth(text, 30) + 40;
    c.fillRoundedRect(x, y, width, 52, 26, colour);
    c.text(text, x + width / 2, y + 26, 30, WHITE, true, true);
}

bool drawMissetPage(const std::filesystem::path& images)
{
    Canvas c(PAGE_W, PAGE_H);
    page(c, "Setting your rows");
    c.fillRoundedRect(32, 150, PAGE_W - 64, 240, 18, PAPER);
    paragraph(c,
        "Your bottom row must be at least as strong as your middle row, and your middle row at least as strong "
        "as your top row.  A board that breaks this order is mis-set: it loses every row and scores no royalty.",
        56, 172, PAGE_W - 112, 28, INK);
    c.text("Good", 60, 420, 36, WHITE);
    badge(c, 560, 412, "OK", GOOD_GREEN);
    // The rows get stronger downwards: a pair of fours, three sevens, a spade flush.
    board(c, 62, 476, { "4S", "4D", "9C" }, { "7H", "7C", "7D", "2S", "3H" }, { "KS", "QS", "9S", "6S", "2S" }, 108, 100);
    c.text("Mis-set", 60, 846, 36, WHITE);
    badge(c, 520, 838, "Mis-set", MISSET_RED);
    // Both orders are broken here: three aces stand over a pair of kings, and the kings over a
    // pair of queens. Other cards must still break the order to match the badge.
    board(c, 62, 900, { "AS", "AD", "AC" }, { "KH", "KC", "3D", "4S", "8H" }, { "QS", "QD", "5C", "6S", "9H" }, 108, 100);
    return save(c, images, "help_misset.png");
}

bool drawGameplayPage(const std::filesystem::path& images)
{
    Canvas c(PAGE_W, PAGE_H);
    page(c, "Playing a round");
    int y = 160;
    const char* steps[] = {
        "1.  You are dealt five cards to start, then one card a turn.",
        "2.  Drag each card onto a free place of your three rows.",
        "3.  In pineapple games you get three cards and drag one onto the discard place.",
        "4.  Press Done to send your turn.  The joker stands for any card you choose.",
        "5.  When both boards are full the round is scored and either player deals the next one.",
    };
    // The box is as tall as its wrapped steps, so none runs out of it.
    constexpr int SIZE = 28;
    // The box is painted before its text, so this pass wraps the steps without drawing, using the
    // width, size and gap of 14 that the drawing pass uses. It rounds once a step where
    // paragraph() rounds once a line, so it never falls short: three lines count 1092 / 10 = 109
    // here and take 3 * 36 = 108 there.
    int bottom = y;
    for (const char* step : steps)
        bottom += 14 + int(wrap(c, step, PAGE_W - 112, SIZE, false).size()) * SIZE * 13 / 10;
    // What follows stands at fixed heights, so the box must end above the heading at y 690. Twelve
    // wrapped lines still fit: 160 + 5 * 14 + 436 + 20 = 686.
    c.fillRoundedRect(32, 140, PAGE_W - 64, bottom - 140 + 20, 18, PAPER);
    for (const char* step : steps)
        y = paragraph(c, step, 56, y + 14, PAGE_W - 112, SIZE, INK);
    c.text("Your dealt cards", 60, 690, 32, WHITE);
    cardRow(c, 60, 740, { "AH", "10C", "7D", "JS", "RR" }, 108, 132);
    c.fillTriangle(330, 888, 394, 888, 362, 928, GOLD);
    c.text("Your board", 60, 936, 32, WHITE);
    // Five places of 56 with gaps of 12 take 328, so starting at 198 centres them on 362, half the
    // page width.
    board(c, 198, 985, { "", "", "" }, { "", "", "", "", "" }, { "", "", "", "", "" }, 56, 80);
    return save(c, images, "help_gameplay.png");
}

bool drawRoyaltiesPage(const std::filesystem::path& images)
{
    Canvas c(PAGE_W, PAGE_H);
    page(c, "Royalties");
    c.fillRoundedRect(32, 150, PAGE_W - 64, 1106, 18, PAPER);
    int y = paragraph(c, "Strong rows earn bonus points, set by the game's scoring rules.  For example:", 56, 172,
        PAGE_W - 112, 28, INK);
    struct Line {
        const char* row;
        const char* hand;
        const char* points;
    };
    // The points are plain text in the picture, so a change to the scoring rules does not reach
    // this page by itself.
    const Line lines[] = {
        { "Bottom", "Straight", "2" }, { "Bottom", "Flush", "4" }, { "Bottom", "Full house", "6" },
        { "Bottom", "Four of a kind", "10" }, { "Bottom", "Straight flush", "15" }, { "Bottom", "Royal flush", "25" },
        { "Middle", "Three of a kind", "2" }, { "Middle", "Straight", "4" }, { "Middle", "Flush", "8" },
        { "Middle", "Full house", "12" }, { "Top", "Pair of sixes", "1" }, { "Top", "Pair of aces", "9" },
        { "Top", "Three twos", "10" }, { "Top", "Three aces", "22" },
    };
    // The table follows the introduction's height. If that wraps to two lines, the rows start at
    // 172 + 72 + 20 + 46 = 310, and fourteen rows of 58 end at 1122, leaving room for three
    // closing lines before the box ends at 1256.
    y += 20;
    c.text("Row", 60, y, 30, SOFT_INK);
    c.text("Hand", 230, y, 30, SOFT_INK);
    c.text("Points", 560, y, 30, SOFT_INK);
    y += 46;
    bool shaded = false;
    for (const auto& line : lines) {
        // The stripe is as high as the row step, 58, and goes down before the text that lies on
        // it.
        if (shaded)
            c.fillRect(44, y - 6, PAGE_W - 88, 58, { 230, 226, 212, 255 });
        shaded = !shaded;
        c.text(line.row, 60, y + 6, 30, INK, false);
        c.text(line.hand, 230, y + 6, 30, INK, false);
        c.text(line.points, 600, y + 6, 30, INK);
        y += 58;
    }
    paragraph(c, "A top row of a pair of queens or better takes you to fantasy land when the rules allow it.", 56,
        y + 20, PAGE_W - 112, 28, INK);
    return save(c, images, "help_royalties.png");
}

// One games-list row as the lobby draws it: avatar, name, status and a chat bubble.
void listRow(Canvas& c, int y, const std::string& name, const std::string& status, Colour statusColour, bool unread)
{
    c.fillRect(40, y, PAGE_W - 80, 150, WHITE);
    c.fillRect(40, y + 148, PAGE_W - 80, 2, { 180, 180, 180, 255 });
    c.fillCircle(110, y + 75, 48, { 120, 150, 200, 255 });
    c.fillCircle(110, y + 60, 20, WHITE);
    c.fillEllipse(110, y + 104, 32, 18, WHITE);
    c.text(name, 180, y + 30, 34, INK);
    c.text(status, 180, y + 84, 28, statusColour, false);
    // The bubble's centre is 590 + 35 = 625 across and y + 75 down, where the sample count is
    // written.
    c.fillRoundedRect(590, y + 50, 70, 50, 14, unread ? UNREAD_RED : CHAT_BLUE);
    if (unread)
        c.text("2", 625, y + 75, 28, WHITE, true, true);
}

bool drawListScreenPage(const std::filesystem::path& images)
{
    Canvas c(PAGE_W, PAGE_H);
    page(c, "Your games");
    c.fillRoundedRect(32, 150, PAGE_W - 64, 210, 18, PAPER);
    paragraph(c,
        "The games list shows the games waiting for your move.  Switch to all games to see the rest, accept or "
        "decline invitations, and tap a bubble to chat.  Pull the list down to refresh it.",
        56, 172, PAGE_W - 112, 28, INK);
    // Rows are 150 high and 160 apart, so 10 of felt shows between them; the last ends at 1030,
    // above the band at 1070.
    listRow(c, 400, "Marigold", "Your turn", GOOD_GREEN, false);
    listRow(c, 560, "Tobiah", "Invitation: accept or decline", CHAT_BLUE, true);
    listRow(c, 720, "Computer", "Waiting for the opponent", SOFT_INK, false);
    listRow(c, 880, "Wren", "You won 24 to -24", SOFT_INK, false);
    c.fillRoundedRect(40, 1070, PAGE_W - 80, 120, 20, { 0, 0, 0, 70 });
    paragraph(c, "More: leaderboards, chat, settings, help and logout.", 70, 1100, PAGE_W - 140, 30, WHITE, true);
    return save(c, images, "help_listscreen.png");
}

bool drawGameScreenPage(const std::filesystem::path& images)
{
    Canvas c(PAGE_W, PAGE_H);
    page(c, "The table");
    // As on the table: the player's own board at the top, the opponent's below it.
    c.text("You", 60, 150, 30, WHITE);
    // This board is 3 * 112 + 36 = 372 high and ends at 566, clear of the dividing line at 620.
    // The lower one ends at 1060, above the box at 1110.
    board(c, 110, 194, { "2H", "", "" }, { "JD", "JC", "", "", "" }, { "AS", "KS", "QS", "", "" }, 84, 112);
    c.fillRect(40, 620, PAGE_W - 80, 4, { 255, 255, 255, 120 });
    c.text("Opponent", 60, 644, 30, WHITE);
    board(c, 110, 688, { "QH", "QS", "" }, { "8H", "8C", "", "", "" }, { "9C", "9D", "9S", "", "" }, 84, 112);
    c.fillRoundedRect(32, 1110, PAGE_W - 64, 140, 18, PAPER);
    paragraph(c, "Scores appear on chips beside each row once a round is scored.  Use the round stepper in the title "
                 "bar to look back at earlier rounds.",
        56, 1126, PAGE_W - 112, 26, INK);
    return save(c, images, "help_gamescreen.png");
}

}

bool drawSidePictures(const std::filesystem::path& images)
{
    // The chain stops at the first picture that fails; those already written stay in the folder.
    return drawChatBubbles(images) && drawChatPointers(images) && drawMissetPage(images) && drawGameplayPage(images)
        && drawRoyaltiesPage(images) && drawListScreenPage(images) && drawGameScreenPage(images);
}
