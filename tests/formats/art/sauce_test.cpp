// SAUCE records: found at the end of a file with or without the 0x1A before
// them, the comment block left out of the art, and no field trusted.
#include "formats/art/sauce.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A SAUCE record of these fields, 128 bytes.
std::string sauce_record(const std::string& title, uint8_t comments, uint8_t flags,
                         uint32_t file_size, const std::string& date = "20170720") {
    // The parts add up to the fixed size: 7 for the name and version, 35 + 20 + 20 + 8 for the
    // texts, 4 for the file size, 2 for the types, 4 + 4 for the numbers, 2 for comments and
    // flags, and 22 for the font make 128. A change to one width moves every field behind it.
    std::string record = "SAUCE00";
    // Cuts a text that is too long and fills a short one with blanks: "fuel" in 20 bytes gets 16
    // of them. Taking the smaller of the two lengths keeps the unsigned subtraction from going
    // below zero.
    auto field = [&record](const std::string& text, size_t bytes) {
        record += text.substr(0, bytes) + std::string(bytes - std::min(bytes, text.size()), ' ');
    };
    field(title, 35);
    field("burps", 20);
    field("fuel", 20);
    field(date, 8);
    // Lowest byte first: a size of 13 is stored as 0D 00 00 00.
    for (int i = 0; i < 4; ++i)
        record.push_back(static_cast<char>((file_size >> (8 * i)) & 0xFF));
    record.push_back(1);                          // character data
    record.push_back(1);                          // ANSI
    // The length is given because a zero byte would otherwise end the literal after its first
    // character.
    record += std::string("\x50\x00\x17\x00", 4); // 80 columns, 23 lines
    record += std::string(4, '\0');
    record.push_back(static_cast<char>(comments));
    record.push_back(static_cast<char>(flags));
    std::string font = "IBM VGA";
    // The font name is filled up with zero bytes, unlike the texts above, which are filled with
    // blanks.
    record += font + std::string(22 - font.size(), '\0');
    return record;
}

// A comment block of these lines.
std::string comment_block(const std::vector<std::string>& lines) {
    // The block takes 5 + 64 bytes for each line, so two lines take 133. A line must have no more
    // than 64 characters, or the count of blanks wraps round to a huge number.
    std::string block = "COMNT";
    for (const std::string& line : lines)
        block += line + std::string(64 - line.size(), ' ');
    return block;
}

// Passes the length that was read and the true size of the file apart, so that a case can hold
// back bytes at the end while the reader still knows where the file ends.
SauceRecord read_all(const std::string& file, size_t missing_at_end = 0) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    return read_sauce(bytes, file.size() - missing_at_end, file.size());
}

TEST(Sauce, WhereTheArtEnds) {
    // 12 bytes long. That is why the sound records below give a file size of 12 without an
    // end-of-file byte and 13 with one.
    const std::string art = "\x1b[1;31mart\r\n";
    const struct {
        const char* what;
        std::string file;
        size_t missing_at_end; // bytes of the file not read
        bool present;
        // The byte before the record or its comment block counts as art, be it 1A or ESC, hence
        // `art.size() + 1` in those cases. A comment block that is found does not count.
        size_t art_bytes;
        size_t comments;
        // A bad field adds a fault but does not make the record absent. 200 comments would need 5
        // + 12800 bytes where one byte precedes the record: no comment is read, one fault is
        // noted, and the art still ends after that byte.
        size_t faults;
    } cases[] = {
        {"no record", art, 0, false, art.size(), 0, 0},
        {"a file shorter than a record", "SAUCE00", 0, false, 7, 0, 0},
        {"with the end-of-file byte before it", art + "\x1a" + sauce_record("x", 0, 0, 13), 0, true,
         art.size() + 1, 0, 0},
        {"without the end-of-file byte", art + sauce_record("x", 0, 0, 12), 0, true, art.size(), 0,
         0},
        {"the record's last byte not read", art + sauce_record("x", 0, 0, 12), 1, true, art.size(),
         0, 0},
        {"a comment block of two lines",
         art + "\x1a" + comment_block({"first", "second"}) + sauce_record("x", 2, 0, 13), 0, true,
         art.size() + 1, 2, 0},
        {"an ESC where the end-of-file byte should be",
         art + "\x1b" + comment_block({"one"}) + sauce_record("x", 1, 0, 13), 0, true,
         art.size() + 1, 1, 0},
        {"comments counted but no block before the record", art + sauce_record("x", 3, 0, 12), 0,
         true, art.size(), 0, 1},
        {"comments counted beyond the start of the file", "A" + sauce_record("x", 200, 0, 1), 0,
         true, 1, 0, 1},
        {"a file size larger than the file", art + sauce_record("x", 0, 0, 99999), 0, true,
         art.size(), 0, 1},
        {"a date that is not one", art + sauce_record("x", 0, 0, 12, "July 17!"), 0, true,
         art.size(), 0, 1},
        {"another record's name", art + "SAUCE01" + sauce_record("x", 0, 0, 12).substr(7), 0, false,
         art.size() + 128, 0, 0},
    };
    for (const auto& c : cases) {
        SauceRecord record = read_all(c.file, c.missing_at_end);
        EXPECT_EQ(record.present, c.present) << c.what;
        // Without a record the art is whatever was read, so bytes held back come off the expected
        // count. With a record the art ends in front of it, and bytes missing at the end of the
        // file change nothing.
        EXPECT_EQ(record.art_bytes, c.art_bytes - (c.present ? 0 : c.missing_at_end)) << c.what;
        EXPECT_EQ(record.comments.size(), c.comments) << c.what;
        EXPECT_EQ(record.faults.size(), c.faults) << c.what;
    }
}

TEST(Sauce, TheFieldsAndWhatTheySay) {
    // The size of 4 covers "art" and the 1A. Bits beside the iCE flag are set as well, to show
    // that they neither hide it nor get lost: the flags are told as 0x13.
    std::string file = "art\x1a" + comment_block({"made with love"}) +
                       sauce_record("ansilove", 1, SAUCE_ICE_COLOURS_FLAG | 0x12, 4);
    SauceRecord record = read_all(file);
    // The checks below rely on a record having been read, so a failure here ends the test.
    ASSERT_TRUE(record.present);
    // The blanks that filled the field to 35 bytes are gone.
    EXPECT_EQ(record.title, "ansilove");
    EXPECT_TRUE(sauce_asks_for_ice_colours(record));
    EXPECT_EQ(describe_sauce(record), "title: ansilove\n"
                                      "author: burps\n"
                                      "group: fuel\n"
                                      "date: 2017-07-20\n"
                                      "data type: 1 (character)\n"
                                      "file type: 1 (ANSI)\n"
                                      "width: 80\n"
                                      "lines: 23\n"
                                      "flags: 0x13 (iCE colours)\n"
                                      "font: IBM VGA\n"
                                      "file size: 4\n"
                                      "comments: 1\n"
                                      "comment: made with love\n");
    // A file without a record has a text of its own, and its flags ask for nothing.
    EXPECT_EQ(describe_sauce(read_all("no record here")), "no SAUCE record\n");
    EXPECT_FALSE(sauce_asks_for_ice_colours(read_all("no record here")));

    // Control bytes of a field never reach a terminal; CP437 letters are UTF-8.
    SauceRecord odd = read_all("art" + sauce_record("\x1b]2;x\x07\x82t\xe9", 0, 0, 99, "1234"));
    std::string told = describe_sauce(odd);
    // ESC and 07 each turn into a question mark, while 82 and E9 come out as the letters that
    // CP437 gives them, é and Θ.
    EXPECT_NE(told.find("title: ?]2;x?\u00e9t\u0398\n"), std::string::npos) << told;
    // The date field holds "1234" and four blanks, and the message quotes it without the blanks.
    EXPECT_NE(told.find("ignored: date: \"1234\" is not CCYYMMDD\n"), std::string::npos) << told;
    // Only "art" stands before this record, so the claim of 99 is set against 3 bytes.
    EXPECT_NE(told.find("ignored: file size: 99, more than the 3 bytes before the record\n"),
              std::string::npos)
        << told;
}

} // namespace
