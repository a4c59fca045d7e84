// PCBoard: the text walked byte by byte, its colour codes and macros read
// where they stand, once to measure the canvas and once to draw it.
#include "formats/art/pcboard.h"

#include "pc/pc_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace {

constexpr uint8_t MACRO_MARK = '@';
constexpr size_t COLOUR_CODE_BYTES = 4; // @, X, two digits
constexpr size_t TAB_COLUMNS = 8;
// The longest argument of a macro (the 2 of @POS:2@, the 20 of @USER:20@).
constexpr size_t LONGEST_MACRO_ARGUMENT = 8;

// The macros of PCBoard's documentation that a text may hold, by name. Three
// act on the picture (CLS, CLREOL, POS); the others stand for what the BBS
// says of itself, the caller or the time, or for pauses, waits and the bell,
// and draw nothing here.
constexpr std::string_view MACROS[] = {
    "AUTOMORE",
    "BEEP",
    "BICPS",
    "BOARDNAME",
    "BPS",
    "BYTECREDIT",
    "BYTELIMIT",
    "BYTERATIO",
    "BYTESLEFT",
    "CARRIER",
    "CITY",
    "CLREOL",
    "CLS",
    "CONFNAME",
    "CONFNUM",
    "CREDLEFT",
    "CREDNOW",
    "CREDSTART",
    "CREDUSED",
    "CURMSGNUM",
    "DATAPHONE",
    "DAYBYTES",
    "DELAY",
    "DIRNAME",
    "DIRNUM",
    "DLBYTES",
    "DLFILES",
    "EVENT",
    "EXPDATE",
    "EXPDAYS",
    "FIRST",
    "FIRSTU",
    "FREESPACE",
    "GFXMODE",
    "HANGUP",
    "HIGHMSGNUM",
    "HOMEPHONE",
    "INAME",
    "INCONF",
    "KBLEFT",
    "KBLIMIT",
    "LASTCALLERNODE",
    "LASTCALLERSYSTEM",
    "LASTDATEON",
    "LASTTIMEON",
    "LIVING",
    "LMR",
    "LOWMSGNUM",
    "MINLEFT",
    "MINUTECREDIT",
    "MORE",
    "MSGLEFT",
    "MSGREAD",
    "NOCHAR",
    "NODE",
    "NUMBLT",
    "NUMCALLS",
    "NUMCONF",
    "NUMDIR",
    "NUMTIMESON",
    "OFFHOURS",
    "OPTEXT",
    "PAUSE",
    "POFF",
    "PON",
    "POS",
    "PRODESC",
    "PROLTR",
    "PWXDATE",
    "PWXDAYS",
    "QOFF",
    "QON",
    "RATIOBYTES",
    "RATIOFILES",
    "RBYTES",
    "RFILES",
    "SBYTES",
    "SECURITY",
    "SFILES",
    "SYSDATE",
    "SYSOPIN",
    "SYSOPNAME",
    "SYSOPOUT",
    "SYSTIME",
    "TIMELEFT",
    "TIMELIMIT",
    "TIMEUSED",
    "TOTALTIME",
    "UPBYTES",
    "UPFILES",
    "USER",
    "WAIT",
    "WHO",
    "XOFF",
    "XON",
    "YESCHAR",
};

// The value of a hexadecimal digit of either letter case; -1 for any other byte.
int hex_value(uint8_t byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
    return -1;
}

// Whether a colour code begins at `at`: @X and two digits.
bool is_colour_code(const uint8_t* bytes, size_t n, size_t at) {
    return n - at >= COLOUR_CODE_BYTES && bytes[at] == MACRO_MARK && bytes[at + 1] == 'X' &&
           hex_value(bytes[at + 2]) >= 0 && hex_value(bytes[at + 3]) >= 0;
}

// A macro read at an @: its name, its argument (after a colon) and its
// length up to the closing @; length 0 when none begins there.
struct Macro {
    std::string_view name;
    std::string_view argument;
    size_t length = 0;
};

// Reads the macro that begins at `at`: @, a name of the list in capitals,
// perhaps a colon and an argument of letters and digits, and @.
Macro read_macro(const uint8_t* bytes, size_t n, size_t at) {
    const auto* text = reinterpret_cast<const char*>(bytes);
    size_t end = at + 1;
    while (end < n && bytes[end] >= 'A' && bytes[end] <= 'Z')
        ++end;
    Macro macro{std::string_view(text + at + 1, end - at - 1), {}, 0};
    if (std::find(std::begin(MACROS), std::end(MACROS), macro.name) == std::end(MACROS))
        return Macro{};
    if (end < n && bytes[end] == ':') {
        size_t argument = ++end;
        while (end < n && end - argument < LONGEST_MACRO_ARGUMENT && std::isalnum(bytes[end]) != 0)
            ++end;
        if (end == argument) return Macro{};
        macro.argument = std::string_view(text + argument, end - argument);
    }
    if (end >= n || bytes[end] != MACRO_MARK) return Macro{};
    macro.length = end + 1 - at;
    return macro;
}

// The column (from 0) of @POS:n@ on a canvas `columns` wide: n from 1,
// held within the canvas; the cursor's own column when n is not a number.
size_t read_position(std::string_view argument, size_t column, size_t columns) {
    size_t number = 0;
    for (char digit : argument) {
        if (digit < '0' || digit > '9') return column;
        number = std::min<size_t>(10 * number + static_cast<size_t>(digit - '0'), columns);
    }
    return number == 0 ? 0 : number - 1;
}

// Walks a text, handing each cell drawn (row, column, character, attribute)
// to `draw` and each @CLS@ to `clear`.
template <typename Draw, typename Clear>
void walk_pcboard(const uint8_t* bytes, size_t n, size_t columns, Draw draw, Clear clear) {
    size_t row = 0;
    size_t column = 0;
    uint8_t attribute = PCBOARD_START_ATTRIBUTE;
    for (size_t at = 0; at < n; ++at) {
        // A row is left once a byte follows its last column.
        if (column >= columns) {
            column = 0;
            ++row;
        }
        uint8_t byte = bytes[at];
        if (byte == END_OF_FILE) return;
        if (byte == CARRIAGE_RETURN) {
            column = 0;
            continue;
        }
        if (byte == LINE_FEED) {
            column = 0;
            ++row;
            continue;
        }
        if (byte == TAB) {
            column = std::min(columns, (column / TAB_COLUMNS + 1) * TAB_COLUMNS);
            continue;
        }
        if (is_colour_code(bytes, n, at)) {
            attribute =
                static_cast<uint8_t>(hex_value(bytes[at + 2]) << 4 | hex_value(bytes[at + 3]));
            at += COLOUR_CODE_BYTES - 1;
            continue;
        }
        Macro macro = byte == MACRO_MARK ? read_macro(bytes, n, at) : Macro{};
        if (macro.length == 0) {
            draw(row, column++, byte, attribute);
            continue;
        }
        at += macro.length - 1;
        if (macro.name == "CLS") {
            clear();
            row = 0;
            column = 0;
        } else if (macro.name == "CLREOL") {
            for (size_t blank = column; blank < columns; ++blank)
                draw(row, blank, BLANK, attribute);
        } else if (macro.name == "POS") {
            column = read_position(macro.argument, column, columns);
        }
    }
}

} // namespace

bool holds_pcboard_colour_code(const uint8_t* bytes, size_t n) {
    for (const uint8_t* at = bytes; n - static_cast<size_t>(at - bytes) >= COLOUR_CODE_BYTES;) {
        const void* mark = std::memchr(at, MACRO_MARK, n - static_cast<size_t>(at - bytes));
        if (mark == nullptr) return false;
        at = static_cast<const uint8_t*>(mark);
        if (is_colour_code(bytes, n, static_cast<size_t>(at - bytes))) return true;
        ++at;
    }
    return false;
}

ArtSize measure_pcboard(const uint8_t* bytes, size_t n, size_t columns) {
    size_t rows = 1;
    walk_pcboard(
        bytes, n, columns,
        [&](size_t row, size_t, uint8_t, uint8_t) { rows = std::max(rows, row + 1); },
        [&] { rows = 1; });
    return ArtSize{columns, rows};
}

void decode_pcboard(const uint8_t* bytes, size_t n, const ScreenView& view) {
    // The rows drawn on since the canvas was last blank, which a clear blanks.
    size_t drawn_rows = view.rows;
    auto clear = [&] {
        for (size_t cell = 0; cell < drawn_rows * view.columns; ++cell)
            store_view_cell(view, cell, MISSING_CELL_CHARACTER, MISSING_CELL_ATTRIBUTE);
        drawn_rows = 0;
    };
    clear();
    walk_pcboard(
        bytes, n, view.columns,
        [&](size_t row, size_t column, uint8_t character, uint8_t attribute) {
            if (row >= view.rows) return;
            drawn_rows = std::max(drawn_rows, row + 1);
            store_view_cell(view, row * view.columns + column, character, attribute);
        },
        clear);
}
