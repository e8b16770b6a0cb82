/*
 * Draws two playing-card atlases that share their layout and differ in suit colours, and one
 * separate joker card. For each frame number the shared table gives a name and a place; the name
 * selects a back, an empty place or a face, which is drawn on a fresh canvas and pasted into the
 * atlas. A face is built up in layers: blank card, corner marks, then a centre chosen by its rank.
 * Apart from three special names, a frame name must be a rank followed by one suit letter.
 */
#include "Pictures.h"

// The atlases are drawn from the same frame table the app cuts them by.
#include "../../app/scripts/table/MobileDeckSheet.h"


#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace sheet = app::MobileDeckSheet;

// The card size comes from the table, but the pip columns and some heights in the face centres are
// plain pixel numbers, so a new frame size means adjusting those too.
constexpr int W = sheet::FRAME_WIDTH;
constexpr int H = sheet::FRAME_HEIGHT;
constexpr int CORNER_RADIUS = 12;

// Colours given with three values take the default alpha of 255 and are opaque.
const Colour WHITE { 255, 255, 255 };
const Colour PAPER { 252, 251, 246 };
const Colour EDGE { 120, 120, 120 };
const Colour BLACK { 20, 20, 20 };
const Colour RED { 206, 24, 30 };
const Colour GREEN { 18, 140, 50 };
const Colour BLUE { 22, 74, 196 };
const Colour GOLD { 226, 178, 40 };

struct Palette {
    Colour clubs, diamonds, hearts, spades;

    Colour of(char suit) const
    {
        switch (suit) {
        case 'C':
            return clubs;
        case 'D':
            return diamonds;
        case 'H':
            return hearts;
        // Spades also stand in for an unknown letter, and pip falls back the same way, so shape
        // and colour agree.
        default:
            return spades;
        }
    }
};

// The values follow the order of the fields: clubs, diamonds, hearts, spades.
const Palette TWO_COLOURS { BLACK, RED, RED, BLACK };
const Palette FOUR_COLOURS { GREEN, BLUE, RED, BLACK };

// y offsets are negated for a pip drawn upside down (the lower half of a card).
void heart(Canvas& c, double x, double y, double s, double up, Colour colour)
{
    // Two discs and a triangle, all scaled by s, reach from 0.43 s above the centre to 0.5 s below
    // it. Flipping the vertical offsets is enough for a half turn because the shape is the same
    // left and right.
    c.fillCircle(x - 0.24 * s, y - up * 0.16 * s, 0.27 * s, colour);
    c.fillCircle(x + 0.24 * s, y - up * 0.16 * s, 0.27 * s, colour);
    c.fillTriangle(x - 0.49 * s, y - up * 0.07 * s, x + 0.49 * s, y - up * 0.07 * s, x, y + up * 0.5 * s, colour);
}

void diamond(Canvas& c, double x, double y, double s, Colour colour)
{
    // Two triangles back to back on the middle line. The shape looks the same either way up, so it
    // takes no direction.
    c.fillTriangle(x, y - 0.5 * s, x + 0.38 * s, y, x - 0.38 * s, y, colour);
    c.fillTriangle(x, y + 0.5 * s, x + 0.38 * s, y, x - 0.38 * s, y, colour);
}

void stem(Canvas& c, double x, double y, double s, double up, Colour colour)
{
    c.fillTriangle(x, y + up * 0.05 * s, x - 0.2 * s, y + up * 0.5 * s, x + 0.2 * s, y + up * 0.5 * s, colour);
}

void spade(Canvas& c, double x, double y, double s, double up, Colour colour)
{
    c.fillCircle(x - 0.23 * s, y + up * 0.1 * s, 0.25 * s, colour);
    c.fillCircle(x + 0.23 * s, y + up * 0.1 * s, 0.25 * s, colour);
    // The body is a heart turned over, with its point 0.5 s above the centre; the stem then fills
    // in below the discs.
    c.fillTriangle(x - 0.46 * s, y + up * 0.03 * s, x + 0.46 * s, y + up * 0.03 * s, x, y - up * 0.5 * s, colour);
    stem(c, x, y, s, up, colour);
}

void club(Canvas& c, double x, double y, double s, double up, Colour colour)
{
    c.fillCircle(x, y - up * 0.24 * s, 0.23 * s, colour);
    c.fillCircle(x - 0.25 * s, y + up * 0.1 * s, 0.23 * s, colour);
    c.fillCircle(x + 0.25 * s, y + up * 0.1 * s, 0.23 * s, colour);
    // The three lobes have radius 0.23 s but lie at least 0.24 s from the centre, so without this
    // small disc a hole would show in the middle.
    c.fillCircle(x, y, 0.12 * s, colour);
    stem(c, x, y, s, up, colour);
}

void pip(Canvas& c, char suit, double x, double y, double s, bool upsideDown, Colour colour)
{
    double up = upsideDown ? -1 : 1;
    switch (suit) {
    case 'C':
        club(c, x, y, s, up, colour);
        break;
    case 'D':
        diamond(c, x, y, s, colour);
        break;
    case 'H':
        heart(c, x, y, s, up, colour);
        break;
    default:
        spade(c, x, y, s, up, colour);
        break;
    }
}

// Reverses both axes pixel by pixel, so nothing is resampled: in a 40 by 72 corner, (0, 0) lands
// on (39, 71). Canvas cannot be copied, hence the pointer that hands ownership to the caller.
std::unique_ptr<Canvas> rotatedHalfTurn(const Canvas& source)
{
    auto turned = std::make_unique<Canvas>(source.width(), source.height());
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x)
            turned->setPixel(source.width() - 1 - x, source.height() - 1 - y, source.pixel(x, y));
    }
    return turned;
}

void blankFace(Canvas& card)
{
    card.fillRoundedRect(0, 0, W, H, CORNER_RADIUS, EDGE);
    // Inset by 2 with the radius reduced by 2, so the grey edge keeps an even width round the
    // corners.
    card.fillRoundedRect(2, 2, W - 4, H - 4, CORNER_RADIUS - 2, PAPER);
}

// Rank above a small pip in the top-left corner, and the same turned a half turn in the bottom-right.
void corners(Canvas& card, const std::string& rank, char suit, Colour colour)
{
    Canvas corner(40, 72);
    // The one rank with two characters is set smaller to fit the 40-pixel corner.
    int size = rank == "10" ? 26 : 30;
    corner.text(rank, 20, 18, size, colour, true, true);
    pip(corner, suit, 20, 52, 22, false, colour);
    card.paste(corner, 4, 6);
    // W - 44 and H - 78 are the card size less the corner's 40 by 72 and the same margins of 4 and
    // 6 used at the top left.
    card.paste(*rotatedHalfTurn(corner), W - 44, H - 78);
}

struct PipPlace {
    double x, y;
};

// Pip places in a 0..1 box: columns left, centre, right; rows from the top.
std::vector<PipPlace> pipLayout(int count)
{
    const double L = 0, C = 0.5, R = 1;
    switch (count) {
    case 2:
        return { { C, 0 }, { C, 1 } };
    case 3:
        return { { C, 0 }, { C, 0.5 }, { C, 1 } };
    case 4:
        return { { L, 0 }, { R, 0 }, { L, 1 }, { R, 1 } };
    case 5:
        return { { L, 0 }, { R, 0 }, { C, 0.5 }, { L, 1 }, { R, 1 } };
    case 6:
        return { { L, 0 }, { R, 0 }, { L, 0.5 }, { R, 0.5 }, { L, 1 }, { R, 1 } };
    case 7:
        return { { L, 0 }, { R, 0 }, { C, 0.25 }, { L, 0.5 }, { R, 0.5 }, { L, 1 }, { R, 1 } };
    case 8:
        return { { L, 0 }, { R, 0 }, { C, 0.25 }, { L, 0.5 }, { R, 0.5 }, { C, 0.75 }, { L, 1 }, { R, 1 } };
    case 9:
        return { { L, 0 }, { R, 0 }, { L, 1.0 / 3 }, { R, 1.0 / 3 }, { C, 0.5 }, { L, 2.0 / 3 }, { R, 2.0 / 3 },
            { L, 1 }, { R, 1 } };
    // Serves the ten, and would serve any count outside 2 to 9 as well.
    default:
        return { { L, 0 }, { R, 0 }, { C, 1.0 / 6 }, { L, 1.0 / 3 }, { R, 1.0 / 3 }, { L, 2.0 / 3 },
            { R, 2.0 / 3 }, { C, 5.0 / 6 }, { L, 1 }, { R, 1 } };
    }
}

void numberCentre(Canvas& card, int count, char suit, Colour colour)
{
    // The 0..1 box becomes x 54 to 106 and y 48 to 198, so the second row of a nine lies at 48 +
    // 150 / 3 = 98. Pips below the middle are turned over; those exactly at 0.5 stay upright.
    const double left = 54, width = 52, top = 48, height = 150;
    for (const auto& place : pipLayout(count)) {
        double y = top + place.y * height;
        pip(card, suit, left + place.x * width, y, 28, place.y > 0.5, colour);
    }
}

void crown(Canvas& card, double x, double y, const std::string& rank, Colour colour)
{
    if (rank == "K") {
        card.fillRect(int(x - 26), int(y), 52, 10, GOLD);
        // Three spikes, each 18 wide, stand side by side from x - 27 to x + 27, one pixel beyond
        // the band at each end.
        for (int i = -1; i <= 1; ++i)
            card.fillTriangle(x + i * 18 - 9, y, x + i * 18 + 9, y, x + i * 18, y - 20, GOLD);
        card.fillCircle(x, y + 5, 3, colour);
    } else if (rank == "Q") {
        card.fillRect(int(x - 22), int(y), 44, 8, GOLD);
        for (int i = -2; i <= 2; ++i)
            card.fillCircle(x + i * 10, y - 4, 4, GOLD);
        card.fillCircle(x, y - 12, 5, colour);
    } else {
        card.fillEllipse(x, y, 24, 9, colour);
        card.line(x + 10, y - 4, x + 26, y - 22, 4, GOLD);
    }
}

void faceCentre(Canvas& card, const std::string& rank, char suit, Colour colour)
{
    // Dividing by 6 and adding 212 gives a pale shade from 212 to 254, so no channel overflows:
    // red 206 becomes 246. The casts are needed because braces refuse to narrow an int to a byte.
    Colour tint { uint8_t(colour.r / 6 + 212), uint8_t(colour.g / 6 + 212), uint8_t(colour.b / 6 + 212) };
    card.fillRoundedRect(34, 34, W - 68, H - 68, 8, colour);
    card.fillRoundedRect(38, 38, W - 76, H - 76, 6, tint);
    crown(card, W / 2.0, 72, rank, colour);
    card.text(rank, W / 2, H / 2 + 2, 72, colour, true, true);
    pip(card, suit, W / 2.0, 178, 28, true, colour);
}

void drawFace(Canvas& card, const std::string& code, const Palette& palette)
{
    // The suit is the last character and the rank is all before it, which lets "10H" split into
    // "10" and 'H'. The code must not be empty.
    std::string rank = code.substr(0, code.size() - 1);
    char suit = code.back();
    Colour colour = palette.of(suit);
    blankFace(card);
    corners(card, rank, suit, colour);
    // Ranks other than A, J, Q and K go through std::stoi, which throws if the text does not start
    // with a number.
    if (rank == "A")
        pip(card, suit, W / 2.0, H / 2.0, 78, false, colour);
    else if (rank == "J" || rank == "Q" || rank == "K")
        faceCentre(card, rank, suit, colour);
    else
        numberCentre(card, std::stoi(rank), suit, colour);
}

void drawBack(Canvas& card, Colour base)
{
    // Half the base plus 110 is at most 237, so the lighter shade stays within a byte.
    Colour light { uint8_t(base.r / 2 + 110), uint8_t(base.g / 2 + 110), uint8_t(base.b / 2 + 110) };
    card.fillRoundedRect(0, 0, W, H, CORNER_RADIUS, WHITE);
    card.fillRoundedRect(8, 8, W - 16, H - 16, CORNER_RADIUS - 6, base);
    for (int y = 14; y < H - 14; y += 18) {
        // Rows start at y 14, 32, 50 and so on, and y / 18 gives 0, 1, 2, so every other row
        // shifts by 9, half the spacing, and the diamonds are staggered.
        for (int x = 14 + (y / 18 % 2) * 9; x < W - 14; x += 18)
            diamond(card, x, y, 10, light);
    }
    card.fillCircle(W / 2.0, H / 2.0, 30, WHITE);
    card.fillCircle(W / 2.0, H / 2.0, 25, base);
    card.text("T", W / 2, H / 2, 34, WHITE, true, true);
}

// An empty place of a row: a light outline around a faint fill, so the table's felt shows through.
void drawEmptyPlace(Canvas& card)
{
    // The two canvases serve as masks: their alpha tells how far each pixel belongs to the whole
    // card and to the part inside the outline.
    Canvas outer(W, H);
    outer.fillRoundedRect(0, 0, W, H, CORNER_RADIUS, WHITE);
    Canvas inner(W, H);
    inner.fillRoundedRect(4, 4, W - 8, H - 8, CORNER_RADIUS - 3, WHITE);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // The difference is 255 on the outline and 0 inside it, giving a final alpha of 180 on
            // the outline and 50 inside. Where they meet the two mix smoothly: an inner alpha of
            // 128 gives 89 + 25 = 114. The lower limit of 0 keeps a negative sum from wrapping in
            // the cast.
            int ring = outer.pixel(x, y).a - inner.pixel(x, y).a;
            int fill = inner.pixel(x, y).a * 50 / 255;
            card.setPixel(x, y, { 255, 255, 255, uint8_t(std::max(0, ring * 180 / 255 + fill)) });
        }
    }
}

// The palette matters for faces alone, so both atlases get the same backs and empty place.
void drawFrame(Canvas& card, const std::string& name, const Palette& palette)
{
    if (name == "BB")
        drawBack(card, { 30, 60, 150 });
    else if (name == "RB")
        drawBack(card, { 160, 30, 36 });
    else if (name == "EC")
        drawEmptyPlace(card);
    else
        drawFace(card, name, palette);
}

bool drawAtlas(const std::filesystem::path& file, const Palette& palette)
{
    Canvas atlas(sheet::SHEET_WIDTH, sheet::SHEET_HEIGHT);
    // Frames count from 1 while the name array counts from 0. The table has to supply a place for
    // each number up to FRAME_COUNT.
    for (int number = 1; number <= sheet::FRAME_COUNT; ++number) {
        Canvas card(W, H);
        drawFrame(card, std::string(sheet::FRAME_NAMES[number - 1]), palette);
        auto frame = sheet::frameAt(number);
        atlas.paste(card, frame->x, frame->y);
    }
    return atlas.savePNG(file.string());
}

void jokerHat(Canvas& card, double x, double y)
{
    const Colour colours[] = { RED, BLUE, GREEN };
    const double tips[][2] = { { -46, -34 }, { 0, -58 }, { 46, -34 } };
    for (int i = 0; i < 3; ++i) {
        // The bases sit side by side, 20 pixels each from x - 30 to x + 30, while the tips spread
        // out to 46 on either side.
        card.fillTriangle(x - 30 + i * 20, y, x - 10 + i * 20, y, x + tips[i][0], y + tips[i][1], colours[i]);
        card.fillCircle(x + tips[i][0], y + tips[i][1], 7, GOLD);
    }
    card.fillEllipse(x, y + 30, 26, 30, { 250, 220, 190 });
    card.fillCircle(x - 10, y + 24, 4, BLACK);
    card.fillCircle(x + 10, y + 24, 4, BLACK);
    card.fillEllipse(x, y + 42, 10, 5, RED);
    // Drawn last so that the band hides the line where the hat meets the top of the face.
    card.fillRoundedRect(int(x - 34), int(y), 68, 8, 4, GOLD);
}

bool drawJoker(const std::filesystem::path& file)
{
    Canvas card(W, H);
    blankFace(card);
    const std::string word = "JOKER";
    for (size_t i = 0; i < word.size(); ++i) {
        card.text(word.substr(i, 1), 18, 22 + int(i) * 24, 22, RED, true, true);
        // The second word is placed upwards from the bottom edge but still reads downwards: J lies
        // 96 pixels above R, which ends at H - 22. Its letters stay upright, unlike the turned
        // corners of the other cards.
        card.text(word.substr(i, 1), W - 18, H - 22 - int(word.size() - 1 - i) * 24, 22, RED, true, true);
    }
    jokerHat(card, W / 2.0, H / 2.0 - 14);
    card.fillTriangle(W / 2.0 - 30, H / 2.0 + 62, W / 2.0 + 30, H / 2.0 + 62, W / 2.0, H / 2.0 + 90, BLUE);
    return card.savePNG(file.string());
}

}

// The joker is saved as a picture of its own. A failed save skips the pictures after it.
bool drawDeckPictures(const std::filesystem::path& images)
{
    return drawAtlas(images / "mobile_deck.png", TWO_COLOURS) && drawAtlas(images / "four_color_deck.png", FOUR_COLOURS)
        && drawJoker(images / "Joker.png");
}
