// The viewer: each file drawn whole on the emulated screen as a conversion
// draws it (the rows that scroll off the top kept), then shown through a
// window of the terminal's size onto that drawing, from the terminal's
// top-left corner, with a status row below it. Keys scroll the window, move
// between the files, turn iCE colours on and off and list the keys. With a
// baud rate each file is drawn as its bytes would arrive, the window
// following the drawing.
#include "driver/view_mode.h"

#include "driver/conversion_mode.h"
#include "driver/file_guards.h"
#include "driver/pack_sources.h"
#include "driver/saved_screen.h"
#include "driver/source_formats.h"
#include "driver/sources.h"
#include "files/files.h"
#include "pc/pc_text.h"
#include "platform/platform.h"
#include "text/cp437.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr uint8_t STATUS_ATTRIBUTE = 0x70;   // black on light grey
constexpr uint8_t KEY_LIST_ATTRIBUTE = 0x1F; // bright white on blue
constexpr size_t WHEEL_ROWS = 3;             // what a turn of the mouse wheel scrolls
constexpr int FRAME_MS = 20;                 // in playback, a picture this often at most
constexpr uint8_t PLAYING_MARK = 0x10;       // the glyph of a triangle pointing right
// Ten bits a byte: the milliseconds of a byte, times the bits a second.
constexpr uint64_t BYTE_MS_BITS = 10 * 1000;

// A picture as rows of cells, two bytes a cell: the rows of `upper`, then
// those of `lower` (a drawing while it is drawn: the rows kept so far, then
// the screen).
struct Rows {
    const uint8_t* upper = nullptr;
    size_t upper_rows = 0;
    const uint8_t* lower = nullptr;
    size_t rows = 0;
    size_t columns = 0;
    // While it is drawn: the cursor of the screen it is drawn on.
    int cursor_column = 1;
    int cursor_row = 1;
    // The cells of a row.
    const uint8_t* row(size_t r) const {
        return r < upper_rows ? upper + 2 * r * columns : lower + 2 * (r - upper_rows) * columns;
    }
};

// A file read for the viewer: its bytes taken to be drawn, at once or as
// they would arrive, and its picture; or why it cannot be shown.
struct ViewedFile {
    SourceRead read;
    Picture picture;
    std::string reason; // empty when it can be shown
};

// How the window lies on the terminal: the rows and columns of the picture
// that it shows, and the status row below them (1) or none (0), as wide as
// the terminal.
struct Layout {
    size_t rows = 0;
    size_t columns = 0;
    size_t status_rows = 0;
    size_t width = 0; // the terminal's columns
};

// What the viewer knows of a name besides it: the pack it is a member of
// (empty: none), its place there, and its SAUCE record once it has been read;
// or why it cannot be read (a pack that cannot be).
struct ViewedName {
    std::string pack;
    size_t member = 0;
    bool sauce_known = false;
    SauceRecord sauce;
    std::string reason;
};

// The viewer's state: the files, the one shown and its drawing, the window.
struct Viewer {
    std::vector<std::string> names; // as typed, a folder's files in its place
    std::vector<bool> empty_folder; // a folder named that holds no art files
    std::vector<ViewedName> about;  // of each name: its pack, its SAUCE record
    const CommandLine* line = nullptr;
    bool colour_display = true;
    uint32_t baud = 0;
    size_t current = 0;           // the file shown
    std::string failure;          // why it could not be read, when it could not
    std::vector<uint8_t> drawing; // its whole drawing, row by row
    size_t drawing_rows = 0;
    size_t drawing_columns = 0;
    SauceRecord sauce;
    bool ice_colours = false;
    size_t top = 0; // the window's first row and column on the drawing
    size_t left = 0;
    bool status_shown = true;
    std::string notice; // said in the status row until the next key
    bool playing = false;
    bool follows_cursor = false; // in playback: the console draws it, the window follows its cursor
    bool any_failed = false;
    bool leaving = false;       // a key left it while a file kept it waiting
    std::vector<bool> reported; // each file's failure told once on standard error
    SourceRules rules;          // how its files are told, taken and drawn
    ViewedFile file;            // the file read last
    bool standard_input_read = false;
    ViewedFile standard_input;  // read once, and kept
    std::vector<uint8_t> frame; // the picture sent to the display
};

// Gives the user's screen back and ends the run.
[[noreturn]] void leave_viewer(const Viewer& viewer) {
    restore_screen();
    exit_process(viewer.any_failed ? 1 : 0);
}

// A name as the status row shows it, in CP437: each whole UTF-8 character
// as its glyph, and every control character, every character that the code
// page has not, and every byte that is no part of a whole, shortest-form
// UTF-8 character, as '?'.
std::string status_name(const char* name) {
    std::string typed = name;
    std::string shown;
    for (size_t at = 0; at < typed.size();) {
        char32_t point = take_utf8(typed, at);
        int character = point < 0x80 ? static_cast<int>(point) : cp437_character(point, false);
        bool control = character < 0x20 || character == 0x7F;
        shown.push_back(control ? '?' : static_cast<char>(character));
    }
    return shown;
}

// The file's SAUCE title, author and group as the status row shows them:
// "title" by author (group); empty when its record has none of them.
std::string describe_art(const SauceRecord& sauce) {
    std::string text;
    if (!sauce.title.empty()) text += "\"" + sauce.title + "\"";
    if (!sauce.author.empty()) text += (text.empty() ? "by " : " by ") + sauce.author;
    if (!sauce.group.empty()) text += (text.empty() ? "(" : " (") + sauce.group + ")";
    return text;
}

// The picture that the viewer shows of the file: its drawing, or a blank
// screen where the file could not be read.
Rows shown_rows(Viewer& viewer) {
    if (!viewer.failure.empty() && viewer.drawing.empty()) {
        ScreenGeometry geometry = get_screen_geometry();
        viewer.drawing_rows = geometry.rows;
        viewer.drawing_columns = geometry.columns;
        viewer.drawing.assign(2 * viewer.drawing_rows * viewer.drawing_columns, 0);
        ScreenView blank{viewer.drawing.data(), viewer.drawing_rows, viewer.drawing_columns,
                         nullptr};
        for (size_t cell = 0; cell < view_cells(blank); ++cell)
            store_view_cell(blank, cell, BLANK, NORMAL_ATTRIBUTE);
    }
    Rows rows;
    rows.upper = viewer.drawing.data();
    rows.upper_rows = viewer.drawing_rows;
    rows.rows = viewer.drawing_rows;
    rows.columns = viewer.drawing_columns;
    return rows;
}

// The drawing as it stands while it is drawn: the rows kept so far, then the screen.
Rows drawing_so_far(const ViewedFile& file) {
    DrawingSoFar drawing = look_at_drawing(file.read);
    const std::vector<uint8_t>& kept = *drawing.kept;
    ScreenView screen = drawing.screen;
    Rows rows;
    rows.columns = screen.columns;
    rows.upper = kept.data();
    rows.upper_rows = screen.columns == 0 ? 0 : kept.size() / (2 * screen.columns);
    rows.lower = screen.cells;
    rows.rows = rows.upper_rows + screen.rows;
    rows.cursor_column = drawing.cursor_column;
    rows.cursor_row = drawing.cursor_row;
    return rows;
}

// The terminal's rows and columns (the text mode's where it tells none), one
// at least.
void measure_terminal(size_t& rows, size_t& columns) {
    int terminal_rows = 0;
    int terminal_columns = 0;
    if (!display_size(terminal_rows, terminal_columns)) {
        ScreenGeometry geometry = get_screen_geometry();
        terminal_rows = geometry.rows;
        terminal_columns = geometry.columns;
    }
    rows = static_cast<size_t>(std::max(terminal_rows, 1));
    columns = static_cast<size_t>(std::max(terminal_columns, 1));
}

// How a picture lies on the terminal as it now stands.
Layout lay_out(const Viewer& viewer, const Rows& picture) {
    size_t rows = 0;
    size_t columns = 0;
    measure_terminal(rows, columns);
    Layout layout;
    bool status = viewer.status_shown || !viewer.notice.empty() || !viewer.failure.empty();
    layout.status_rows = status ? 1 : 0;
    layout.rows = std::min(rows - layout.status_rows, picture.rows);
    layout.columns = std::min(columns, picture.columns);
    layout.width = columns;
    return layout;
}

// Keeps the window on the picture: its first row and column no further than
// where it still shows as much of the picture as it can.
void keep_window_on(Viewer& viewer, const Rows& picture, const Layout& layout) {
    viewer.top = std::min(viewer.top, picture.rows - layout.rows);
    viewer.left = std::min(viewer.left, picture.columns - layout.columns);
}

// Moves the window onto one place of the picture (a row or a column) when it
// does not show it.
void bring_into_window(size_t& first, size_t shown, size_t place) {
    if (place < first)
        first = place;
    else if (shown > 0 && place >= first + shown)
        first = place - shown + 1;
}

// In playback the window follows the drawing: the console's cursor, or,
// for a drawing that the console does not draw, the bottom rows once it
// has scrolled.
void follow_drawing(Viewer& viewer, const Rows& picture, const Layout& layout) {
    if (!viewer.follows_cursor) {
        if (picture.upper_rows > 0) viewer.top = picture.rows - layout.rows;
        return;
    }
    bring_into_window(viewer.top, layout.rows,
                      picture.upper_rows + static_cast<size_t>(picture.cursor_row - 1));
    bring_into_window(viewer.left, layout.columns, static_cast<size_t>(picture.cursor_column - 1));
}

// Fits two texts into one row of `width` cells: `left` after a blank, `right`
// at the end before a blank, two blanks at least between them; the left one
// is cut first where both do not fit.
std::string fit_row(std::string left, std::string right, size_t width) {
    right += " ";
    if (right.size() + 3 > width) return (" " + right).substr(0, width);
    size_t room = width - right.size() - 3;
    if (left.size() > room) left.resize(room);
    std::string row = " " + left;
    row.append(width - row.size() - right.size(), ' ');
    return row + right;
}

// A name shortened to `room` cells at most by its start: "..." and its end.
std::string shorten_name(const std::string& name, size_t room) {
    if (name.size() <= room) return name;
    if (room <= 3) return name.substr(name.size() - room);
    return "..." + name.substr(name.size() - (room - 3));
}

// Fits the parts of the status row into `width` cells: the name first (never
// dropped: shortened by its start where the rest leaves too little room, to
// half the row at least), then `right`, then as much of `about` as room
// allows, then `hint` where all of it fits.
std::string fit_status_row(std::string name, const std::string& about, std::string right,
                           const std::string& hint, size_t width) {
    constexpr size_t FRAME = 4; // a blank at each end, two between the parts
    size_t half = std::max<size_t>(width / 2, 1);
    if (FRAME + name.size() + right.size() > width) {
        size_t room = width > FRAME + right.size() ? width - FRAME - right.size() : 0;
        name = shorten_name(name, std::max(room, std::min(name.size(), half)));
        size_t right_room = width > FRAME + name.size() ? width - FRAME - name.size() : 0;
        if (right.size() > right_room) right.resize(right_room);
    }
    size_t room =
        width > FRAME + name.size() + right.size() ? width - FRAME - name.size() - right.size() : 0;
    std::string left = name;
    if (!about.empty() && room >= 2 + about.size() + hint.size()) {
        left += "  " + about;
        right += hint;
    } else if (!about.empty() && room > 2 + 3) {
        left += "  " + about.substr(0, room - 2);
    } else if (about.empty() && room >= hint.size()) {
        right += hint;
    }
    return fit_row(left, right, width);
}

// The status row's text, in CP437, as wide as the terminal: on the left the
// file's name and its SAUCE title, author and group as room allows (or why
// it could not be read); on the right the rows shown, the columns where the
// terminal cuts the picture, the file's place in the list, iCE colours,
// playback and the key of the list. A notice takes the row but for the file's
// place.
std::string status_text(const Viewer& viewer, const Rows& picture, const Layout& layout) {
    auto number = [](size_t n) { return std::to_string(n); };
    std::string place = "file " + number(viewer.current + 1) + " of " + number(viewer.names.size());
    if (!viewer.notice.empty()) return fit_row(viewer.notice, place, layout.width);
    std::string name = status_name(viewer.names[viewer.current].c_str());
    bool failed = !viewer.failure.empty();
    std::string about = failed ? viewer.failure : describe_art(viewer.sauce);
    std::string right;
    if (!failed && layout.rows > 0)
        right = "rows " + number(viewer.top + 1) + "-" + number(viewer.top + layout.rows) + " of " +
                number(picture.rows);
    if (!failed && layout.columns < picture.columns)
        right += ", columns " + number(viewer.left + 1) + "-" +
                 number(viewer.left + layout.columns) + " of " + number(picture.columns);
    if (!right.empty()) right += "  ";
    right += place;
    if (viewer.ice_colours) right += "  iCE";
    if (viewer.playing)
        right += "  " + std::string(1, static_cast<char>(PLAYING_MARK)) + " " +
                 number(viewer.baud) + " bit/s";
    if (failed) name += ":";
    return fit_status_row(name, about, right, "  h: keys", layout.width);
}

// Stores a text into one row of a picture in one attribute, blanks after it.
void store_text_row(const ScreenView& picture, size_t row, const std::string& text,
                    uint8_t attribute) {
    for (size_t column = 0; column < picture.columns; ++column) {
        uint8_t character = column < text.size() ? static_cast<uint8_t>(text[column]) : BLANK;
        store_view_cell(picture, row * picture.columns + column, character, attribute);
    }
}

// Makes the picture that the display shows: the window onto the picture,
// then the status row; gives its view, how many status rows it has and how
// many columns the window has (the status row may be wider).
ScreenView compose_window(Viewer& viewer, const Rows& picture, size_t& status_rows,
                          size_t& window_columns) {
    Layout layout = lay_out(viewer, picture);
    if (viewer.playing) follow_drawing(viewer, picture, layout);
    keep_window_on(viewer, picture, layout);
    size_t rows = layout.rows + layout.status_rows;
    // The status row is the terminal's width; the window, the picture's at most.
    size_t columns =
        layout.status_rows > 0 ? std::max(layout.width, layout.columns) : layout.columns;
    viewer.frame.assign(2 * rows * columns, 0);
    ScreenView frame{viewer.frame.data(), rows, columns, nullptr};
    for (size_t row = 0; row < layout.rows; ++row) {
        const uint8_t* cells = picture.row(viewer.top + row) + 2 * viewer.left;
        for (size_t column = 0; column < layout.columns; ++column)
            store_view_cell(frame, row * columns + column, cells[2 * column],
                            cells[2 * column + 1]);
    }
    if (layout.status_rows > 0)
        store_text_row(frame, layout.rows, status_text(viewer, picture, layout), STATUS_ATTRIBUTE);
    status_rows = layout.status_rows;
    window_columns = layout.columns;
    return frame;
}

// Shows the window onto a picture; beside a window narrower than the status
// row the terminal keeps its own colours.
void paint_window(Viewer& viewer, const Rows& picture) {
    size_t status_rows = 0;
    size_t window_columns = 0;
    ScreenView frame = compose_window(viewer, picture, status_rows, window_columns);
    show_picture(frame, viewer.ice_colours, static_cast<int>(status_rows),
                 frame.columns > window_columns ? window_columns : 0);
}

// Shows the list of keys alone, bright white on blue, until a key (which it
// takes); a hang-up leaves the viewer.
void show_key_list(const Viewer& viewer) {
    std::vector<std::string> lines = {""};
    std::string list = viewer_key_list();
    for (size_t start = 0; start < list.size();) {
        size_t end = list.find('\n', start);
        std::string line(1, ' '); // a blank on either side
        line.append(list, start, end - start).push_back(' ');
        lines.push_back(line);
        start = end + 1;
    }
    lines.emplace_back();
    size_t widest = 0;
    for (const std::string& text : lines)
        widest = std::max(widest, text.size());
    for (;;) {
        int rows = 0;
        int columns = 0;
        display_size(rows, columns);
        size_t shown_rows = std::min(lines.size(), static_cast<size_t>(std::max(rows, 1)));
        size_t shown_columns = std::min(widest, static_cast<size_t>(std::max(columns, 1)));
        std::vector<uint8_t> cells(2 * shown_rows * shown_columns);
        ScreenView picture{cells.data(), shown_rows, shown_columns, nullptr};
        for (size_t row = 0; row < shown_rows; ++row)
            store_text_row(picture, row, lines[row], KEY_LIST_ATTRIBUTE);
        show_picture(picture, false, 0);
        KeyPress key = wait_key_press(-1);
        if (key.name == KeyName::HANG_UP) leave_viewer(viewer);
        if (key.name != KeyName::NONE) return; // NONE: a resize, painted anew
    }
}

// The list's line of file i: its place, its name and its SAUCE title and
// author, in CP437.
std::string list_line(const Viewer& viewer, size_t i) {
    const ViewedName& about = viewer.about[i];
    std::string line = std::to_string(i + 1) + "  " + status_name(viewer.names[i].c_str());
    if (about.sauce_known) {
        std::string art;
        if (!about.sauce.title.empty()) art = "\"" + about.sauce.title + "\"";
        if (!about.sauce.author.empty()) art += (art.empty() ? "by " : " by ") + about.sauce.author;
        if (!art.empty()) line += "  " + art;
    }
    std::string shown;
    for (char c : line)
        shown.push_back(static_cast<uint8_t>(c) < 0x20 || c == 0x7F ? '?' : c);
    return " " + shown;
}

std::string open_file(Viewer& viewer, size_t i);

// Shows the list of the files (a pack's members), each with its SAUCE title
// and author, the one shown marked, until Enter picks one (shown then), or
// q, Esc or l leaves it; the arrows, j, k, the pages, Home and End move the
// mark. A file whose record was not read yet is read for it.
void pick_from_list(Viewer& viewer) {
    for (size_t i = 0; i < viewer.names.size(); ++i) {
        ViewedName& about = viewer.about[i];
        if (about.sauce_known || !about.pack.empty() || !about.reason.empty() ||
            viewer.empty_folder[i] || names_standard_stream(viewer.names[i].c_str()))
            continue;
        SourceRead read;
        if (!open_and_read_source(viewer.names[i].c_str(), viewer.rules, read)) {
            about.sauce = read.sauce;
            about.sauce_known = true;
        }
    }
    size_t marked = viewer.current;
    size_t first = 0;
    for (;;) {
        size_t rows = 0;
        size_t width = 0;
        measure_terminal(rows, width);
        size_t shown_rows = std::min(viewer.names.size(), rows);
        if (marked < first) first = marked;
        if (marked >= first + shown_rows) first = marked - shown_rows + 1;
        std::vector<uint8_t> cells(2 * shown_rows * width);
        ScreenView picture{cells.data(), shown_rows, width, nullptr};
        for (size_t row = 0; row < shown_rows; ++row)
            store_text_row(picture, row, list_line(viewer, first + row),
                           first + row == marked ? STATUS_ATTRIBUTE : KEY_LIST_ATTRIBUTE);
        show_picture(picture, false, 0);
        KeyPress key = wait_key_press(-1);
        size_t last = viewer.names.size() - 1;
        uint8_t letter = fold_letter(key.character);
        bool character = key.name == KeyName::CHARACTER;
        if (key.name == KeyName::HANG_UP) leave_viewer(viewer);
        if (key.name == KeyName::ESCAPE_KEY || (character && (letter == 'Q' || letter == 'L')))
            return;
        if (character && (key.character == '\r' || key.character == '\n')) {
            // One that cannot be read leaves the file shown; the notice says why.
            if (marked != viewer.current) open_file(viewer, marked);
            return;
        }
        if (key.name == KeyName::UP || (character && letter == 'K')) marked -= marked > 0 ? 1 : 0;
        if (key.name == KeyName::DOWN || (character && letter == 'J'))
            marked += marked < last ? 1 : 0;
        if (key.name == KeyName::PAGE_UP) marked -= std::min(marked, shown_rows);
        if (key.name == KeyName::PAGE_DOWN) marked = std::min(last, marked + shown_rows);
        if (key.name == KeyName::HOME || (character && key.character == 'g')) marked = 0;
        if (key.name == KeyName::END || (character && key.character == 'G')) marked = last;
    }
}

// Whether the viewer is to be left while a file keeps it waiting (a FIFO
// whose writer stays and writes nothing): a key that leaves it, or a
// hang-up; any other key is let go.
bool leave_while_waiting(void* context) {
    auto& viewer = *static_cast<Viewer*>(context);
    if (!viewer.leaving) {
        KeyPress key = wait_key_press(0);
        viewer.leaving = key.name == KeyName::HANG_UP || key.name == KeyName::ESCAPE_KEY ||
                         (key.name == KeyName::CHARACTER && fold_letter(key.character) == 'Q');
    }
    return viewer.leaving;
}

// Reads and takes a file for the viewer, which a key may leave while the
// file keeps it waiting; notes why when it cannot be shown.
void take_file_to_view(Viewer& viewer, const char* name, ViewedFile& file) {
    file = ViewedFile{};
    if (names_forbidden_file(name)) {
        file.reason = FORBIDDEN_NAME_REASON;
        return;
    }
    watch_input_waits(leave_while_waiting, &viewer);
    Failure failure = open_and_read_source(name, viewer.rules, file.read);
    watch_input_waits(nullptr, nullptr);
    if (viewer.leaving) leave_viewer(viewer);
    if (!failure) failure = take_source(file.read, viewer.rules, file.picture);
    if (failure) file.reason = failure.reason;
}

// Reads and takes a member of a pack for the viewer, found by its place in
// the pack; notes why when it cannot be shown.
void take_member_to_view(Viewer& viewer, const ViewedName& about, ViewedFile& file) {
    file = ViewedFile{};
    file.reason = "the pack no longer holds it";
    PackTally tally;
    Failure failure = walk_pack(
        about.pack.c_str(), viewer.rules,
        [&](const PackEntry& entry) { return entry.number == about.member; },
        [&](const PackEntry& /*entry*/, SourceRead& read, Failure& read_failure) {
            file.read = std::move(read);
            if (!read_failure) read_failure = take_source(file.read, viewer.rules, file.picture);
            file.reason = read_failure ? read_failure.reason : "";
            return false;
        },
        tally);
    if (failure) file.reason = failure.reason;
}

// Reads file i for the viewer: standard input once, and as it was after that;
// a folder with no art files in it is none.
ViewedFile& read_file_for_viewer(Viewer& viewer, size_t i) {
    const char* name = viewer.names[i].c_str();
    if (viewer.empty_folder[i]) {
        viewer.file = ViewedFile{};
        viewer.file.reason = "a folder with no art files in it";
        return viewer.file;
    }
    const ViewedName& about = viewer.about[i];
    if (!about.reason.empty()) {
        viewer.file = ViewedFile{};
        viewer.file.reason = about.reason;
        return viewer.file;
    }
    if (!about.pack.empty()) {
        take_member_to_view(viewer, about, viewer.file);
        return viewer.file;
    }
    if (!names_standard_stream(name)) {
        take_file_to_view(viewer, name, viewer.file);
        return viewer.file;
    }
    if (!viewer.standard_input_read) {
        take_file_to_view(viewer, name, viewer.standard_input);
        viewer.standard_input_read = true;
    }
    return viewer.standard_input;
}

// Draws a file as it stands once its first `bytes` bytes have arrived (all
// of them: as a conversion draws it), cursor hidden, the rows that scroll off
// the top kept for the whole drawing. An ANSI text drawn up to `drawn_before`
// bytes already takes only the rest, through the console as it stands; with
// none drawn before, and for any other kind, the drawing starts afresh on a
// cleared screen with the console reset.
void draw_viewed_file(const Viewer& viewer, ViewedFile& file, size_t drawn_before, size_t bytes) {
    bytes = std::min(bytes, file.read.length);
    bool goes_on = file.read.format->kind == SourceKind::ANSI_TEXT && drawn_before > 0 &&
                   drawn_before <= bytes;
    if (!goes_on) {
        set_cursor_shape(CURSOR_HIDDEN);
        set_text_attribute(BRIGHT_WHITE_ATTRIBUTE);
        reset_console();
        clear_screen();
        drawn_before = 0;
    }
    draw_source(file.read, drawn_before, bytes, viewer.rules, file.picture);
}

// Whether the file drawn asks for iCE colours, or the command line does.
bool shows_ice_colours(const Viewer& viewer, const ViewedFile& file) {
    TargetOptions options = choose_target_options(*viewer.line, viewer.colour_display);
    return choose_picture_colours(file.picture, options).ice_colours;
}

// Notes file i that could not be read: said in the status row, and once on
// standard error (at the end of the run).
void note_failure(Viewer& viewer, size_t i, const std::string& reason) {
    viewer.any_failed = true;
    if (!viewer.reported[i]) report_typed_failure(viewer.names[i].c_str(), reason.c_str());
    viewer.reported[i] = true;
    viewer.notice = status_name(viewer.names[i].c_str()) + ": " + reason + "; skipped";
}

// Whether a key is one that leaves the viewer: q or Esc.
bool leaves(const KeyPress& key) {
    return key.name == KeyName::ESCAPE_KEY ||
           (key.name == KeyName::CHARACTER && fold_letter(key.character) == 'Q');
}

// Draws a file as its bytes would arrive at the baud rate, each picture
// showing what has come; q, Esc and a hang-up leave the viewer at once, any
// other key shows the rest at once (and is taken). The window is left where
// the drawing ends.
void play_source(Viewer& viewer, ViewedFile& file) {
    size_t length = file.read.length;
    viewer.playing = true;
    viewer.follows_cursor = file.read.format->kind == SourceKind::ANSI_TEXT;
    uint64_t start_ms = clock_now_ms();
    size_t drawn = 0;
    draw_viewed_file(viewer, file, 0, 0);
    while (drawn < length) {
        uint64_t elapsed_ms = clock_now_ms() - start_ms;
        size_t due = static_cast<size_t>(
            std::min<uint64_t>(length, elapsed_ms * viewer.baud / BYTE_MS_BITS));
        if (due > drawn) {
            draw_viewed_file(viewer, file, drawn, due);
            drawn = due;
        }
        viewer.ice_colours = shows_ice_colours(viewer, file);
        paint_window(viewer, drawing_so_far(file));
        if (drawn >= length) break;
        // The time at which the next byte has come, but not sooner than a
        // picture's time from now.
        uint64_t next_ms = ((drawn + 1) * BYTE_MS_BITS + viewer.baud - 1) / viewer.baud;
        uint64_t now_ms = clock_now_ms() - start_ms;
        int wait_ms = static_cast<int>(
            std::clamp<uint64_t>(next_ms > now_ms ? next_ms - now_ms : 0, FRAME_MS, INT32_MAX));
        KeyPress key = wait_key_press(wait_ms);
        if (key.name == KeyName::HANG_UP || leaves(key)) leave_viewer(viewer);
        if (key.name != KeyName::NONE) {
            draw_viewed_file(viewer, file, drawn, length);
            break;
        }
    }
    // The window where the drawing ends, as if it had all come.
    Rows picture = drawing_so_far(file);
    follow_drawing(viewer, picture, lay_out(viewer, picture));
    viewer.playing = false;
}

// Keeps the whole drawing of the file just drawn (with --screen, the last
// screen alone): binary text and XBin at their own size.
void keep_drawing(Viewer& viewer, ViewedFile& file) {
    finish_picture(file.picture);
    ScreenView picture =
        viewer.line->screen_only ? file.picture.screen : view_whole_picture(file.picture);
    viewer.drawing.assign(picture.cells, picture.cells + 2 * view_cells(picture));
    viewer.drawing_rows = picture.rows;
    viewer.drawing_columns = picture.columns;
}

// Shows file i when it can be read, drawn at once or played at the baud
// rate, with the window at its top; gives why it cannot (noted as a
// failure), empty when it can.
std::string open_file(Viewer& viewer, size_t i) {
    ViewedFile& file = read_file_for_viewer(viewer, i);
    if (!file.reason.empty()) {
        note_failure(viewer, i, file.reason);
        return file.reason;
    }
    viewer.current = i;
    viewer.failure.clear();
    viewer.sauce = file.picture.sauce;
    viewer.about[i].sauce = file.read.sauce;
    viewer.about[i].sauce_known = true;
    viewer.top = 0;
    viewer.left = 0;
    if (viewer.baud > 0)
        play_source(viewer, file);
    else
        draw_viewed_file(viewer, file, 0, file.read.length);
    viewer.ice_colours = shows_ice_colours(viewer, file);
    keep_drawing(viewer, file);
    if (file.picture.rows_let_go > 0) {
        file.reason = fail_drawing_too_large(file.read).reason;
        note_failure(viewer, i, file.reason);
        return file.reason;
    }
    return "";
}

// Moves to the next file that can be read in a direction (1 onwards, -1
// back) from the one shown; those that cannot are skipped, their reasons
// said. Stays where it is when none is left that way.
void move_to_file(Viewer& viewer, int direction) {
    size_t i = viewer.current;
    while (direction > 0 ? i + 1 < viewer.names.size() : i > 0) {
        i = direction > 0 ? i + 1 : i - 1;
        if (open_file(viewer, i).empty()) return;
    }
}

// Moves the window by rows and columns (negative: up and left), as far as
// the picture goes.
void move_window(Viewer& viewer, long rows, long columns) {
    auto moved = [](size_t first, long by) {
        if (by < 0) return first > static_cast<size_t>(-by) ? first - static_cast<size_t>(-by) : 0;
        return first + static_cast<size_t>(by);
    };
    viewer.top = moved(viewer.top, rows);
    viewer.left = moved(viewer.left, columns);
    Rows picture = shown_rows(viewer);
    keep_window_on(viewer, picture, lay_out(viewer, picture));
}

// Moves the window to the bottom of the picture.
void move_to_bottom(Viewer& viewer, const Rows& picture) {
    viewer.top = picture.rows;
    move_window(viewer, 0, 0);
}

// Carries out a character key; false for the one that leaves. Letters are
// taken in either case, but g (the top) and G (the bottom), as in less.
bool take_character(Viewer& viewer, uint8_t character, const Rows& picture, const Layout& layout) {
    auto page = static_cast<long>(std::max<size_t>(layout.rows, 1));
    auto half_width = static_cast<long>(std::max<size_t>(layout.columns / 2, 1));
    if (character == 'g') {
        viewer.top = 0;
        return true;
    }
    if (character == 'G') {
        move_to_bottom(viewer, picture);
        return true;
    }
    switch (fold_letter(character)) {
    case 'Q':
        return false;
    case 'J':
        move_window(viewer, 1, 0);
        break;
    case 'K':
        move_window(viewer, -1, 0);
        break;
    case ' ':
        move_window(viewer, page, 0);
        break;
    case 'B':
        move_window(viewer, -page, 0);
        break;
    case '<':
        move_window(viewer, 0, -half_width);
        break;
    case '>':
        move_window(viewer, 0, half_width);
        break;
    case 'N':
        move_to_file(viewer, 1);
        break;
    case 'P':
        move_to_file(viewer, -1);
        break;
    case 'I':
        viewer.ice_colours = !viewer.ice_colours;
        break;
    case 'S':
        viewer.status_shown = !viewer.status_shown;
        break;
    case 'H':
    case '?':
        show_key_list(viewer);
        break;
    case 'L':
        pick_from_list(viewer);
        break;
    default:
        break;
    }
    return true;
}

// Carries out a key; false for the keys that leave.
bool take_key(Viewer& viewer, const KeyPress& key) {
    Rows picture = shown_rows(viewer);
    Layout layout = lay_out(viewer, picture);
    auto page = static_cast<long>(std::max<size_t>(layout.rows, 1));
    auto wheel = static_cast<long>(WHEEL_ROWS);
    switch (key.name) {
    case KeyName::CHARACTER:
        return take_character(viewer, key.character, picture, layout);
    case KeyName::ESCAPE_KEY:
    case KeyName::HANG_UP:
        return false;
    case KeyName::UP:
        move_window(viewer, -1, 0);
        break;
    case KeyName::DOWN:
        move_window(viewer, 1, 0);
        break;
    case KeyName::PAGE_UP:
        move_window(viewer, -page, 0);
        break;
    case KeyName::PAGE_DOWN:
        move_window(viewer, page, 0);
        break;
    case KeyName::HOME:
        viewer.top = 0;
        break;
    case KeyName::END:
        move_to_bottom(viewer, picture);
        break;
    case KeyName::WHEEL_UP:
        move_window(viewer, -wheel, 0);
        break;
    case KeyName::WHEEL_DOWN:
        move_window(viewer, wheel, 0);
        break;
    case KeyName::RIGHT:
        move_to_file(viewer, 1);
        break;
    case KeyName::LEFT:
        move_to_file(viewer, -1);
        break;
    case KeyName::NONE:
    case KeyName::OTHER:
        break;
    }
    return true;
}

// Whether a folder's entry is a file of the art kinds the program reads, by
// its name (as the source table's kinds name their files). Hidden files are
// left out.
bool names_viewed_art(const std::string& entry) {
    if (entry.empty() || entry[0] == '.') return false;
    std::string upper = entry;
    upper_case_in_place(upper.data());
    return names_usual_source(upper.c_str());
}

// Adds the members of a pack that the program reads to the files viewed,
// in the pack's order, each named PACK:MEMBER with its SAUCE record (read
// now, for the list of files); a pack that cannot be read is a name of its
// own, told as such when it comes to be shown. The members passed over are
// counted on standard error.
void add_pack_members(Viewer& viewer, const char* pack) {
    PackTally tally;
    Failure failure = walk_pack(
        pack, viewer.rules, nullptr,
        [&](const PackEntry& entry, SourceRead& read, Failure& read_failure) {
            viewer.names.push_back(name_pack_member(pack, entry.name));
            viewer.empty_folder.push_back(false);
            ViewedName about;
            about.pack = pack;
            about.member = entry.number;
            about.sauce = read.sauce;
            about.sauce_known = !read_failure;
            viewer.about.push_back(about);
            return true;
        },
        tally);
    if (failure || tally.taken == 0) {
        viewer.names.emplace_back(pack);
        viewer.empty_folder.push_back(false);
        viewer.about.emplace_back();
        viewer.about.back().reason = failure ? failure.reason : "a pack with no art files in it";
    }
    std::string skipped = describe_skipped_members(tally);
    if (!skipped.empty()) report_typed_failure(pack, skipped.c_str());
}

// Adds a name the user gave to the files viewed: a folder (not standard
// input) by its art files, sorted by name; one with none as itself, told as
// such when it comes to be shown.
void add_viewed_names(Viewer& viewer, const char* typed) {
    struct stat info {};
    bool is_folder =
        !names_standard_stream(typed) && ::stat(typed, &info) == 0 && S_ISDIR(info.st_mode);
    if (!is_folder && names_pack(typed)) {
        add_pack_members(viewer, typed);
        return;
    }
    if (!is_folder) {
        viewer.names.emplace_back(typed);
        viewer.empty_folder.push_back(false);
        viewer.about.emplace_back();
        return;
    }
    std::vector<std::string> files;
    if (DIR* folder = ::opendir(typed)) {
        std::string prefix = typed;
        if (prefix.back() != '/') prefix += '/';
        while (const dirent* entry = ::readdir(folder)) {
            struct stat file {};
            std::string path = prefix + entry->d_name;
            if (names_viewed_art(entry->d_name) && ::stat(path.c_str(), &file) == 0 &&
                S_ISREG(file.st_mode))
                files.push_back(path);
        }
        ::closedir(folder);
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) files.emplace_back(typed);
    for (const std::string& file : files) {
        viewer.names.push_back(file);
        viewer.empty_folder.push_back(file == typed);
        viewer.about.emplace_back();
    }
}

} // namespace

void view_files(const CommandLine& line, bool colour_display) {
    if (!display_shown()) {
        report_typed_failure("--view", "no terminal to show the files on");
        exit_process(1);
    }
    save_screen();
    // The viewer paints its own pictures; the screen is where files are drawn.
    hold_display(true);
    hold_waits(true);
    report_mouse_wheel();
    set_cursor_shape(CURSOR_HIDDEN);

    Viewer viewer;
    viewer.line = &line;
    viewer.colour_display = colour_display;
    viewer.baud = viewer_baud_rate(line);
    // As a conversion reads its files, but a display file by its header too,
    // and each drawn on a black screen.
    viewer.rules = choose_conversion_rules(line, colour_display);
    viewer.rules.display_headers = true;
    viewer.rules.art_colour_flag = colour_display;
    viewer.rules.on_black = true;
    viewer.rules.large_texts = true; // the program's own form
    for (size_t i = 1; i < line.arguments.size(); ++i)
        add_viewed_names(viewer, line.arguments[i]);
    viewer.reported.assign(viewer.names.size(), false);
    viewer.failure = open_file(viewer, 0);
    if (!viewer.failure.empty()) move_to_file(viewer, 1);

    for (;;) {
        paint_window(viewer, shown_rows(viewer));
        KeyPress key = wait_key_press(-1);
        if (key.name == KeyName::NONE) continue; // a resize or a continue: painted anew
        viewer.notice.clear();
        if (!take_key(viewer, key)) leave_viewer(viewer);
    }
}
