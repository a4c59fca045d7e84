// The manual page's DIAGNOSTICS against the program's own messages: every
// message that the page lists is one that the code holds, and every message
// in the code is listed, word for word, so that neither drifts.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces every occurrence of one text by another.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The messages listed under DIAGNOSTICS, as the C strings the page shows
// (without their quotes): the tags written \fB\(dq...\(dq\fP.
std::set<std::string> manual_messages(const std::string& page_text) {
    std::set<std::string> messages;
    std::string page = "\n" + page_text;
    size_t start = page.find("\n.SH DIAGNOSTICS");
    size_t end = page.find("\n.SH ", start + 1);
    std::istringstream lines(page.substr(start, end - start));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("\\fB\\(dq", 0) != 0) continue;
        std::string text = line.substr(7, line.rfind("\\(dq\\fP") - 7);
        text = replace_all(text, "\\(dq", "\"");
        text = replace_all(text, "\\-", "-");
        text = replace_all(text, "\\&", "");
        text = replace_all(text, "\\e", "\\");
        messages.insert(text);
    }
    return messages;
}

// The string literals of one source file, as written between their quotes
// (adjacent literals joined), with comments and character literals skipped.
std::vector<std::string> string_literals(const std::string& source) {
    std::vector<std::string> literals;
    bool joining = false; // the last token was a literal: the next one continues it
    for (size_t i = 0; i < source.size(); ++i) {
        char c = source[i];
        if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
            if (i == std::string::npos) break;
            continue;
        }
        if (source.compare(i, 2, "/*") == 0) {
            i = source.find("*/", i + 2) + 1;
            continue;
        }
        if (c == '\'') {
            for (++i; i < source.size() && source[i] != '\''; ++i)
                if (source[i] == '\\') ++i;
            joining = false;
            continue;
        }
        if (c == '"') {
            std::string literal;
            for (++i; i < source.size() && source[i] != '"'; ++i) {
                if (source[i] == '\\') literal.push_back(source[i++]);
                literal.push_back(source[i]);
            }
            if (joining)
                literals.back() += literal;
            else
                literals.push_back(literal);
            joining = true;
            continue;
        }
        if (c != ' ' && c != '\n' && c != '\t') joining = false;
    }
    return literals;
}

// What the program says: every literal in src/ that holds a blank between two
// letters, as between two words (formats such as "%*c %*d" hold none). Include paths, name patterns
// and formats such as "%s" hold none; the build tools in src/*/tools are not the program. The
// formats' folders print nothing: their literals are the text of the files they make.
std::set<std::string> source_messages() {
    std::set<std::string> messages;
    std::filesystem::path src = std::filesystem::path(VORTANEX_SOURCE_DIR) / "src";
    const std::set<std::string> formats = {"display", "colortext", "picture", "art"};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        std::string folder = entry.path().parent_path().filename().string();
        if (folder == "tools" || formats.count(folder) != 0) continue;
        for (const std::string& literal : string_literals(read_text(entry.path()))) {
            if (literal.rfind("Usage: ", 0) == 0) continue; // the --help text, not a message
            // The catalogue's statements to SQLite, not messages.
            bool statement = false;
            for (const char* keyword : {"CREATE ", "INSERT ", "BEGIN "})
                statement = statement || literal.rfind(keyword, 0) == 0;
            if (statement) continue;
            for (size_t blank = 1; blank + 1 < literal.size(); ++blank) {
                if (literal[blank] == ' ' &&
                    std::isalpha(static_cast<unsigned char>(literal[blank - 1])) &&
                    std::isalpha(static_cast<unsigned char>(literal[blank + 1]))) {
                    messages.insert(literal);
                    break;
                }
            }
        }
    }
    return messages;
}

std::string listed(const std::set<std::string>& messages) {
    std::string text;
    for (const std::string& message : messages)
        text += "    \"" + message + "\"\n";
    return text;
}

TEST(ManualPage, DiagnosticsAreTheProgramsMessages) {
    std::string page = read_text(std::string(VORTANEX_SOURCE_DIR) + "/man/vortanex.1");
    std::set<std::string> in_manual = manual_messages(page);
    std::set<std::string> in_source = source_messages();
    ASSERT_FALSE(in_manual.empty()) << "no messages found under DIAGNOSTICS";
    ASSERT_FALSE(in_source.empty()) << "no messages found in src/";

    std::set<std::string> only_in_manual;
    std::set<std::string> only_in_source;
    for (const std::string& message : in_manual)
        if (in_source.count(message) == 0) only_in_manual.insert(message);
    for (const std::string& message : in_source)
        if (in_manual.count(message) == 0) only_in_source.insert(message);
    EXPECT_TRUE(only_in_manual.empty())
        << "DIAGNOSTICS lists messages that the program does not print:\n"
        << listed(only_in_manual);
    EXPECT_TRUE(only_in_source.empty())
        << "the program prints messages that DIAGNOSTICS does not list:\n"
        << listed(only_in_source);
}

TEST(ManualPage, ReadsCStringsAsTheCodeWritesThem) {
    // A check of the readers above on a tag and a line of code of each kind.
    std::string page = ".SH DIAGNOSTICS\n.TP\n"
                       "\\fB\\(dq\\enA \\e\\(dq%s\\e\\(dq \\-x!\\en\\(dq\\fP\n.SH NOTES\n";
    EXPECT_EQ(manual_messages(page), std::set<std::string>{"\\nA \\\"%s\\\" -x!\\n"});
    std::string code = "f('\"'); // \"not this\"\n"
                       "print(\"\\nA \\\"%s\\\" \"\n      \"-x!\\n\"); /* \"nor this\" */\n";
    EXPECT_EQ(string_literals(code), std::vector<std::string>{"\\nA \\\"%s\\\" -x!\\n"});
}

} // namespace
