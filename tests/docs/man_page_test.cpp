// The man page against the program: every line the program can write to
// standard error is described under DIAGNOSTICS, and nothing else is; each
// section stands once, and SEE ALSO names pages that exist.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "program/diagnostics.hpp"

namespace {

// The page's source lines.
std::vector<std::string> page_lines() {
  std::ifstream page(VANTARIS_MAN_PAGE);
  EXPECT_TRUE(page) << "cannot read " << VANTARIS_MAN_PAGE;
  std::vector<std::string> lines;
  for (std::string line; std::getline(page, line);) {
    lines.push_back(line);
  }
  return lines;
}

// A source line as text: the font escapes \fB \fI \fR \fP, the non-breaking
// marks \% and \& removed, and \- read as '-'.
std::string plain_text(std::string_view line) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char next = i + 1 < line.size() && line[i] == '\\' ? line[i + 1] : '\0';
    if (next == 'f' && i + 2 < line.size()) {
      i += 2;
    } else if (next == '%' || next == '&') {
      i += 1;
    } else if (next == '-') {
      text += '-';
      i += 1;
    } else {
      text += line[i];
    }
  }
  return text;
}

// The lines of the DIAGNOSTICS section, as text, that give a message: those
// that begin with "vantaris: ".
std::vector<std::string> diagnostic_lines() {
  std::vector<std::string> messages;
  bool inside = false;
  for (const std::string& line : page_lines()) {
    if (line.rfind(".SH", 0) == 0) {
      inside = line == ".SH DIAGNOSTICS";
    } else if (inside) {
      std::string text = plain_text(line);
      if (text.rfind("vantaris: ", 0) == 0) {
        messages.push_back(text);
      }
    }
  }
  return messages;
}

// A whole message line of a format: "vantaris: " and the format's literal
// pieces in order, each %s standing for some text.
std::regex message_pattern(std::string_view format) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  std::string pattern = "vantaris: ";
  for (std::size_t at = 0;;) {
    const std::size_t placeholder = format.find("%s", at);
    const std::string piece(format.substr(at, placeholder - at));
    pattern += std::regex_replace(piece, special, R"(\$&)");
    if (placeholder == std::string_view::npos) {
      break;
    }
    pattern += ".+";
    at = placeholder + 2;
  }
  return std::regex(pattern);
}

bool any_matches(const std::vector<std::string>& lines, const std::regex& pattern) {
  return std::ranges::any_of(
      lines, [&](const std::string& line) { return std::regex_match(line, pattern); });
}

TEST(ManPage, DiagnosticsDescribeEveryMessage) {
  const std::vector<std::string> messages = diagnostic_lines();
  ASSERT_FALSE(messages.empty()) << "no message under .SH DIAGNOSTICS in " << VANTARIS_MAN_PAGE;
  for (const char* format : vantaris::diagnostic_formats) {
    EXPECT_TRUE(any_matches(messages, message_pattern(format)))
        << "DIAGNOSTICS of " << VANTARIS_MAN_PAGE << " has no line for \"vantaris: " << format
        << "\"";
  }
}

TEST(ManPage, DiagnosticsDescribeOnlyMessagesOfTheProgram) {
  for (const std::string& message : diagnostic_lines()) {
    bool known = false;
    for (const char* format : vantaris::diagnostic_formats) {
      known = known || std::regex_match(message, message_pattern(format));
    }
    EXPECT_TRUE(known) << "DIAGNOSTICS describes \"" << message
                       << "\", which matches no format of program/diagnostics.hpp";
  }
}

// The patterns themselves: a message matches its own format and no other.
TEST(ManPage, MessagePatternsTellTheFormatsApart) {
  struct example {
    const char* format;
    const char* line;
  };
  const example examples[] = {
      {"standard input ended before the %s was given",
       "vantaris: standard input ended before the last year was given"},
      {"error reading standard input: %s",
       "vantaris: error reading standard input: Is a directory"},
      {"cannot create %s: %s", "vantaris: cannot create eclsolar.txt: Permission denied"},
      {"%s and %s are the same file", "vantaris: eclsolar.txt and ecllunar.txt are the same file"},
      {"error writing %s: %s", "vantaris: error writing standard output: Broken pipe"},
      {"cannot replace %s: %s", "vantaris: cannot replace ecllunar.txt: Is a directory"},
  };
  for (const example& e : examples) {
    SCOPED_TRACE(e.line);
    for (const char* format : vantaris::diagnostic_formats) {
      EXPECT_EQ(std::regex_match(e.line, message_pattern(format)),
                std::string_view(format) == e.format)
          << format;
    }
  }
  EXPECT_FALSE(
      std::regex_match("vantaris: cannot create : x", message_pattern("cannot create %s: %s")));
  EXPECT_EQ(plain_text(R"(\fBvantaris: error writing \fIfile\fB: \fIreason\fR)"),
            "vantaris: error writing file: reason");
  EXPECT_EQ(plain_text(R"(\%.eclsolar.txt \-2000\&.)"), ".eclsolar.txt -2000.");
}

// The section headings in order, as text: .SH NAME and .SH "EXIT STATUS"
// give NAME and EXIT STATUS.
std::vector<std::string> section_names(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const std::string& line : lines) {
    if (line.rfind(".SH ", 0) == 0) {
      std::string name = line.substr(4);
      std::erase(name, '"');
      names.push_back(name);
    }
  }
  return names;
}

TEST(ManPage, EachSectionStandsOnce) {
  const std::vector<std::string> names = section_names(page_lines());
  for (const char* expected :
       {"NAME", "SYNOPSIS", "DESCRIPTION", "FILES", "EXIT STATUS", "DIAGNOSTICS", "SEE ALSO"}) {
    EXPECT_EQ(std::ranges::count(names, expected), 1) << ".SH " << expected;
  }
  for (const std::string& name : names) {
    EXPECT_EQ(std::ranges::count(names, name), 1) << "the section " << name << " is repeated";
  }
  // The reading itself: a repeated heading, quoted or not, is found.
  const std::vector<std::string> repeated =
      section_names({".SH NAME", ".SH \"EXIT STATUS\"", ".PP", ".SH EXIT STATUS"});
  EXPECT_EQ(repeated, (std::vector<std::string>{"NAME", "EXIT STATUS", "EXIT STATUS"}));
}

// Every page that SEE ALSO names (a word ending in .md) is a page of the
// source, and so of what is installed with the README.
TEST(ManPage, SeeAlsoNamesPagesThatExist) {
  const std::filesystem::path source =
      std::filesystem::path(VANTARIS_MAN_PAGE).parent_path().parent_path();
  static const std::regex page_name(R"([A-Za-z_./]+\.md)");
  std::vector<std::string> named;
  bool inside = false;
  for (const std::string& line : page_lines()) {
    if (line.rfind(".SH", 0) == 0) {
      inside = line == ".SH \"SEE ALSO\"";
      continue;
    }
    if (!inside) {
      continue;
    }
    for (auto m = std::sregex_iterator(line.begin(), line.end(), page_name);
         m != std::sregex_iterator(); ++m) {
      named.push_back(m->str());
    }
  }
  ASSERT_FALSE(named.empty()) << "SEE ALSO of " << VANTARIS_MAN_PAGE << " names no page";
  constexpr std::string_view installed_at = "share/doc/vantaris/";
  for (const std::string& page : named) {
    const std::string relative =
        page.starts_with(installed_at) ? page.substr(installed_at.size()) : page;
    EXPECT_TRUE(std::filesystem::is_regular_file(source / relative)) << page;
  }
}

TEST(ManPage, TitleNamesTheVersion) {
  bool found = false;
  for (const std::string& line : page_lines()) {
    if (line.rfind(".TH ", 0) == 0) {
      found = true;
      EXPECT_NE(line.find("\"vantaris " VANTARIS_VERSION "\""), std::string::npos) << line;
    }
  }
  EXPECT_TRUE(found) << "no .TH line in " << VANTARIS_MAN_PAGE;
}

}  // namespace
