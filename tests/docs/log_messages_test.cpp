// The LOG MESSAGES section of man/cellbrg.1 and the texts the conversions can
// write to a log cannot drift apart: every text of the code's text tables
// (each `namespace text` block under convert/) is in the section, and every
// line the section lists is made of those texts and its placeholders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
const fs::path kSource = CELLBRG_SOURCE_DIR;

std::string trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The string literals of a piece of C++, escapes read, each split at its line
// ends and trimmed.
std::vector<std::string> literals(const std::string& code) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '/' && i + 1 < code.size() && code[i + 1] == '/') {  // a comment to the line end
            i = code.find('\n', i);
            if (i == std::string::npos) break;
            continue;
        }
        if (code[i] != '"') continue;
        std::string text;
        for (++i; i < code.size() && code[i] != '"'; ++i) {
            if (code[i] == '\\' && i + 1 < code.size()) {
                const char e = code[++i];
                text += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
            } else {
                text += code[i];
            }
        }
        std::size_t from = 0;
        for (;;) {
            const std::size_t end = text.find_first_of("\r\n", from);
            const std::string part = trimmed(text.substr(from, end - from));
            if (!part.empty()) out.push_back(part);
            if (end == std::string::npos) break;
            from = end + 1;
        }
    }
    return out;
}

// Every text of every text table under convert/, with the file it is in.
std::map<std::string, std::string> code_texts() {
    std::map<std::string, std::string> texts;
    for (const auto& entry : fs::recursive_directory_iterator(kSource / "convert")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        const std::string code = testsupport::read_text(entry.path());
        std::size_t at = 0;
        while ((at = code.find("namespace text {", at)) != std::string::npos) {
            const std::size_t end = code.find("}  // namespace text", at);
            EXPECT_NE(end, std::string::npos) << entry.path() << ": a text table without its end comment";
            if (end == std::string::npos) break;
            for (const std::string& t : literals(code.substr(at, end - at)))
                texts[t] = fs::relative(entry.path(), kSource).string();
            at = end;
        }
    }
    return texts;
}

// The section's source and its plain text (font requests and escapes gone).
struct Section {
    std::vector<std::string> lines;
    std::string plain;
};

std::string unescaped(std::string s) {
    const std::pair<const char*, const char*> escapes[] = {{"\\-", "-"}, {"\\e", "\\"}, {"\\&", ""},
                                                           {"\\fI", ""}, {"\\fB", ""},  {"\\fR", ""},
                                                           {"\\fP", ""}, {"\\(bu", ""}, {"\\(em", "-"}};
    for (const auto& [from, to] : escapes) {
        for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos;) {
            s.replace(at, std::string(from).size(), to);
            at += std::string(to).size();
        }
    }
    return s;
}

// The arguments of a request line, quoted or not.
std::vector<std::string> arguments(const std::string& line) {
    std::vector<std::string> args;
    std::size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        if (line[i] == '"') {
            const std::size_t end = line.find('"', i + 1);
            args.push_back(line.substr(i + 1, end - i - 1));
            i = end == std::string::npos ? end : end + 1;
        } else {
            const std::size_t end = line.find(' ', i);
            args.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return args;
}

Section log_messages_section() {
    std::ifstream in(kSource / "man" / "cellbrg.1");
    Section s;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".SH ", 0) == 0) {
            if (inside) break;
            inside = line == ".SH \"LOG MESSAGES\"";
            continue;
        }
        if (!inside) continue;
        s.lines.push_back(line);
        if (line.rfind(".", 0) == 0) {
            for (const std::string& a : arguments(line)) s.plain += unescaped(a) + " ";
        } else {
            s.plain += unescaped(line) + " ";
        }
    }
    return s;
}

// A listed line: literal pieces, and the placeholders (NAME, CELL) between them.
struct Listed {
    std::string source;
    std::vector<std::string> literal_pieces;
};

// The lines the section lists: the first line after each .TP or .TQ.
std::vector<Listed> listed_lines(const Section& s) {
    std::vector<Listed> out;
    for (std::size_t i = 0; i + 1 < s.lines.size(); ++i) {
        if (s.lines[i] != ".TP" && s.lines[i] != ".TQ") continue;
        const std::string& head = s.lines[i + 1];
        Listed l{head, {}};
        const std::vector<std::string> args = arguments(head);
        const bool alternating = head.rfind(".BI ", 0) == 0;
        EXPECT_TRUE(alternating || head.rfind(".B ", 0) == 0)
            << "a listed line is bold, its placeholders italic: " << head;
        for (std::size_t k = 0; k < args.size(); ++k)
            if (!alternating || k % 2 == 0) l.literal_pieces.push_back(trimmed(unescaped(args[k])));
        out.push_back(l);
    }
    return out;
}

// True when `text` is a sequence of the code's texts, blanks between them.
bool made_of(const std::string& text, const std::map<std::string, std::string>& texts) {
    std::vector<bool> reach(text.size() + 1, false);
    reach[0] = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!reach[i]) continue;
        if (text[i] == ' ') reach[i + 1] = true;
        for (const auto& [t, file] : texts)
            if (text.compare(i, t.size(), t) == 0) reach[i + t.size()] = true;
    }
    return reach[text.size()];
}

TEST(LogMessages, TheManualPageListsEveryTextTheConversionsWrite) {
    const std::map<std::string, std::string> texts = code_texts();
    ASSERT_GT(texts.size(), 20u) << "the text tables were not found under " << kSource / "convert";
    const Section section = log_messages_section();
    ASSERT_FALSE(section.lines.empty()) << "man/cellbrg.1 has no LOG MESSAGES section";
    for (const auto& [text, file] : texts)
        EXPECT_NE(section.plain.find(text), std::string::npos)
            << "\"" << text << "\" (" << file << ") is not in the LOG MESSAGES section of man/cellbrg.1";
    const std::vector<Listed> listed = listed_lines(section);
    EXPECT_GT(listed.size(), 20u);
    for (const Listed& l : listed)
        for (const std::string& piece : l.literal_pieces)
            EXPECT_TRUE(made_of(piece, texts)) << "man/cellbrg.1 lists \"" << piece << "\" (" << l.source
                                               << "), which no text table under convert/ holds";
}

// A text a conversion writes as a literal of its own, outside the tables,
// would escape the comparison above.
TEST(LogMessages, ConversionsWriteTheirLogTextsFromTheTables) {
    // A call of a log writer whose first argument is a string literal.
    const auto writes_literal = [](const std::string& line) {
        for (const char* call : {".write(", "cell_message(", "cell_lines("}) {
            for (std::size_t at = line.find(call); at != std::string::npos; at = line.find(call, at + 1)) {
                const std::size_t arg = line.find_first_not_of(" \t", at + std::string(call).size());
                if (arg != std::string::npos && line[arg] == '"') return true;
            }
        }
        return false;
    };
    for (const auto& entry : fs::recursive_directory_iterator(kSource / "convert")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        std::ifstream in(entry.path());
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            ++n;
            EXPECT_FALSE(writes_literal(line))
                << entry.path().string() << ":" << n << ": a log text outside a text table: " << line;
        }
    }
}

}  // namespace
