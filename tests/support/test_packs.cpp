// Packs made in a test.
#include "support/test_packs.h"

#include <archive.h>
#include <archive_entry.h>
#include <cstring>
#include <stdexcept>

namespace {

// The CRC-16 of LHA (polynomial 0xA001, reflected).
uint16_t lha_crc(const std::string& bytes) {
    // Starting from 0, an empty member gets a CRC of 0.
    uint16_t crc = 0;
    for (unsigned char byte : bytes) {
        // Each byte enters at the low end and is shifted out to the right, the polynomial mixed in
        // whenever a 1 falls out; the single byte 0x01 ends as 0xC0C1.
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001)
                                 : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

// Appends a little-endian number of `bytes` bytes.
void put_le(std::string& out, uint64_t value, int bytes) {
    // The lowest byte goes first and bits above the width are dropped: 0x1234 in 2 bytes appends
    // 0x34, then 0x12.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An LHA pack of stored members (-lh0-, level-0 headers), files only.
std::string make_lha(const std::vector<TestMember>& members) {
    std::string pack;
    for (const TestMember& member : members) {
        std::string header = "-lh0-";
        put_le(header, member.bytes.size(), 4); // packed size
        put_le(header, member.bytes.size(), 4); // original size
        put_le(header, 0x21A00000, 4);          // a DOS time: 1996-05-01 00:00
        header.push_back(0x20);                 // attribute
        header.push_back(0);                    // header level
        header.push_back(static_cast<char>(member.name.size()));
        header += member.name;
        put_le(header, lha_crc(member.bytes), 2);
        // The sum covers the header from the method name through the CRC, so it is taken only once
        // those are in place, and leaves out the two bytes put before them.
        unsigned sum = 0;
        for (unsigned char byte : header)
            sum += byte;
        // The size leaves out itself and the checksum byte: 22 fixed bytes plus the name, so
        // "a.txt" gives 27. It has to fit in one byte, which limits a name to 233 bytes.
        pack.push_back(static_cast<char>(header.size()));
        pack.push_back(static_cast<char>(sum & 0xFF));
        pack += header + member.bytes;
    }
    // A zero where the next header's size would stand ends the pack.
    pack.push_back(0);
    return pack;
}

} // namespace

std::string make_test_pack(const std::string& format, const std::vector<TestMember>& members,
                           int level) {
    // LHA leaves before a libarchive writer exists, and `level` plays no part as its members are
    // stored.
    if (format == "lha") return make_lha(members);
    struct archive* writer = archive_write_new();
    if (format == "zip") {
        archive_write_set_format_zip(writer);
        archive_write_set_options(writer,
                                  ("zip:compression-level=" + std::to_string(level)).c_str());
    } else if (format == "7z") {
        archive_write_set_format_7zip(writer);
    } else if (format == "tar" || format == "tar.gz") {
        archive_write_set_format_pax_restricted(writer);
        if (format == "tar.gz") {
            archive_write_add_filter_gzip(writer);
            archive_write_set_options(writer,
                                      ("gzip:compression-level=" + std::to_string(level)).c_str());
        }
    } else {
        throw std::invalid_argument("no such test pack format: " + format);
    }
    // Keeps the last block from being padded to full block size.
    archive_write_set_bytes_in_last_block(writer, 1);
    // Room for the largest test pack; libarchive writes into it.
    std::string pack(64 * 1024 * 1024, '\0');
    // libarchive keeps the count of bytes written here, so both this and the buffer must stay in
    // place until the writer is closed.
    size_t used = 0;
    if (archive_write_open_memory(writer, pack.data(), pack.size(), &used) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(writer));
    for (const TestMember& member : members) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, member.name.c_str());
        archive_entry_set_mtime(entry, member.time_s, 0);
        if (member.type == TestMember::FOLDER_MEMBER) {
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
        } else if (member.type == TestMember::LINK_MEMBER) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            // A link's `bytes` are its target, not contents.
            archive_entry_set_symlink(entry, member.bytes.c_str());
            archive_entry_set_perm(entry, 0777);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            // The size has to be known before the header is written, as the header goes out ahead
            // of the data.
            archive_entry_set_size(entry, static_cast<la_int64_t>(member.bytes.size()));
        }
        // Anything but ARCHIVE_OK throws, so a mere warning fails the test too.
        if (archive_write_header(writer, entry) != ARCHIVE_OK)
            throw std::runtime_error(archive_error_string(writer));
        if (member.type == TestMember::FILE_MEMBER && !member.bytes.empty())
            archive_write_data(writer, member.bytes.data(), member.bytes.size());
        archive_entry_free(entry);
    }
    // Closing flushes what the format and filter still hold, such as ZIP's central directory, so
    // `used` is final only after it.
    archive_write_close(writer);
    archive_write_free(writer);
    pack.resize(used);
    return pack;
}

std::string make_test_sauce(const std::string& title, const std::string& author,
                            const std::string& group, const std::string& date) {
    // Cuts or pads with spaces to an exact width, since SAUCE fields are found by position: "abc"
    // in 5 bytes becomes "abc" and two spaces.
    auto field = [](const std::string& text, size_t bytes) {
        std::string padded = text.substr(0, bytes);
        padded.resize(bytes, ' ');
        return padded;
    };
    std::string record =
        "\x1aSAUCE00" + field(title, 35) + field(author, 20) + field(group, 20) + field(date, 8);
    record += std::string(4, '\0');           // file size
    record += std::string("\x01\x01", 2);     // character data, ANSI
    // Two little-endian words; the explicit length keeps the zero bytes, at which a plain C string
    // would end.
    record += std::string("\x50\0\x19\0", 4); // 80 columns, 25 lines
    record += std::string(4, '\0');
    record += std::string(2, '\0'); // no comments, no flags
    // The font name is padded with zeros rather than spaces, so the 15 spaces after its 7 letters
    // are replaced. This brings the record to 128 bytes after the end-of-file byte.
    record += field("IBM VGA", 22).replace(7, 15, std::string(15, '\0'));
    return record;
}
