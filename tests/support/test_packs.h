// Packs made in a test: ZIP, 7z, tar and tar.gz by libarchive's writer, and
// LHA (which libarchive does not write) by hand, its members stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One member of a pack made for a test.
struct TestMember {
    std::string name;
    std::string bytes;
    enum Type { FILE_MEMBER, FOLDER_MEMBER, LINK_MEMBER } type = FILE_MEMBER;
    int64_t time_s = 1700000000; // its time of last change
};

// The bytes of a pack of these members in a format: "zip", "7z", "tar",
// "tar.gz" or "lha". `level` is the compression level where there is one.
std::string make_test_pack(const std::string& format, const std::vector<TestMember>& members,
                           int level = 6);
// A SAUCE record (with its end-of-file byte before it) of a title, author,
// group and date (CCYYMMDD) for character art of 80 columns.
std::string make_test_sauce(const std::string& title, const std::string& author,
                            const std::string& group, const std::string& date);
