// The script's text format: writing it from a test and reading it back in the stand-in.
#include "fake_shell.h"

#include <windows.h>

#include <cstdlib>

namespace fake_shell {
namespace {

// Maps each Member bit to the name used both in a window's fail= list and in read log lines.
struct MemberName {
  Member bit;
  const char* name;
};
constexpr MemberName kMemberNames[] = {
    {kLocationName, "LocationName"},
    {kLocationURL, "LocationURL"},
    {kDocument, "Document"},
    {kMenuBar, "MenuBar"},
    {kParentWindow, "parentWindow"},
    {kOpener, "opener"},
    {kQuit, "Quit"},
};

// Pairs an enum value with its script word; lookups in both directions scan the table in order.
template <class E>
struct Word {
  E value;
  const char* word;
};
constexpr Word<DocumentKind> kDocumentWords[] = {{DocumentKind::kHtml, "html"},
                                                 {DocumentKind::kFolder, "folder"},
                                                 {DocumentKind::kNone, "none"}};
constexpr Word<OpenerKind> kOpenerWords[] = {{OpenerKind::kObject, "object"},
                                             {OpenerKind::kNull, "null"},
                                             {OpenerKind::kEmpty, "empty"},
                                             {OpenerKind::kString, "string"}};
constexpr Word<QuitEffect> kQuitWords[] = {
    {QuitEffect::kRemove, "remove"}, {QuitEffect::kKeep, "keep"}, {QuitEffect::kFail, "fail"}};

// Ties each collection-wide fault word to the ShellFlags field it sets, through a pointer to
// member.
struct CollectionFault {
  bool ShellFlags::*flag;
  const char* word;
};
constexpr CollectionFault kCollectionFaults[] = {{&ShellFlags::failClassObject, "classobject"},
                                                 {&ShellFlags::failCreate, "create"},
                                                 {&ShellFlags::failCreateSlowly, "slowcreate"},
                                                 {&ShellFlags::failNewEnum, "newenum"},
                                                 {&ShellFlags::failNext, "next"}};

// The comparison ignores case, so Document and document name the same member.
bool SameWord(const std::string& a, const char* b) {
  return lstrcmpiA(a.c_str(), b) == 0;
}

template <class E, size_t N>
const char* WordOf(const Word<E> (&words)[N], E value) {
  for (const auto& w : words) {
    if (w.value == value) return w.word;
  }
  // A value that is not in the table is written as an empty word, which ParseWord then does not
  // accept.
  return "";
}

template <class E, size_t N>
bool ParseWord(const Word<E> (&words)[N], const std::string& text, E& out) {
  for (const auto& w : words) {
    if (SameWord(text, w.word)) {
      out = w.value;
      return true;
    }
  }
  return false;
}

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  // The first call, made with no buffer, returns the byte count needed; the second fills a string
  // of exactly that size.
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr,
                      nullptr);
  return out;
}

std::wstring FromUtf8(const std::string& text) {
  if (text.empty()) return {};
  // Uses the same two-pass sizing as ToUtf8, here counting wide characters.
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

// Text values may hold any character: these four are written as a backslash and a letter.
struct Escape {
  char raw, code;
};
constexpr Escape kEscapes[] = {{'\t', 't'}, {'\n', 'n'}, {'\r', 'r'}, {'\\', '\\'}};

// Tab, newline, carriage return and backslash become two-character codes, so a value can never
// break a line or a tab-separated field. For example, a tab between a and b is written as a,
// backslash, t, b.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    for (const Escape& e : kEscapes) {
      if (c == e.raw) {
        out += '\\';
        c = e.code;
        break;
      }
    }
    out += c;
  }
  return out;
}

std::string Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A backslash at the very end is kept as it is. A backslash before a letter that is not a code
    // yields just that letter, so backslash-x reads back as x.
    if (c == '\\' && i + 1 < text.size()) {
      c = text[++i];
      for (const Escape& e : kEscapes) {
        if (c == e.code) {
          c = e.raw;
          break;
        }
      }
    }
    out += c;
  }
  return out;
}

// Empty pieces are kept, and the result always has at least one part: a,,b gives three parts, and
// the empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string MemberList(unsigned bits) {
  std::string out;
  for (const auto& m : kMemberNames) {
    if (!(bits & m.bit)) continue;
    if (!out.empty()) out += ',';
    out += m.name;
  }
  return out;
}

// The empty list is accepted as no bits, which is how FormatShellScript writes a window with no
// failing members. Any unknown name rejects the whole list.
bool ParseMemberList(const std::string& text, unsigned& bits) {
  bits = 0;
  if (text.empty()) return true;
  for (const std::string& token : Split(text, ',')) {
    unsigned bit = 0;
    for (const auto& m : kMemberNames) {
      if (SameWord(token, m.name)) bit = m.bit;
    }
    if (!bit) return false;
    bits |= bit;
  }
  return true;
}

// Unlike ParseMemberList, this rejects an empty list, because Split yields one empty token that
// matches no word. FormatShellScript writes the fail line only when at least one fault is set.
// Flags that are already set stay set.
bool ParseCollectionFaults(const std::string& text, ShellFlags& flags) {
  for (const std::string& token : Split(text, ',')) {
    bool known = false;
    for (const auto& fault : kCollectionFaults) {
      if (!SameWord(token, fault.word)) continue;
      flags.*fault.flag = true;
      known = true;
    }
    if (!known) return false;
  }
  return true;
}

bool ParseWindowField(const std::string& key, const std::string& value, FakeWindow& w) {
  if (key == "document") return ParseWord(kDocumentWords, value, w.document);
  if (key == "opener") return ParseWord(kOpenerWords, value, w.opener);
  if (key == "fail") return ParseMemberList(value, w.failing);
  if (key == "quit") return ParseWord(kQuitWords, value, w.quit);
  if (key == "menubar") {
    // Only 0 and 1 are accepted; any other text leaves menuBar false and reports the field as bad.
    w.menuBar = value == "1";
    return value == "0" || value == "1";
  }
  if (key == "id") {
    w.id = value;
  } else if (key == "title") {
    w.title = FromUtf8(value);
  } else if (key == "url") {
    w.url = FromUtf8(value);
  } else {
    // An unknown key makes the whole window line invalid.
    return false;
  }
  return true;
}

}  // namespace

// Writes the collection-wide lines first, then one tab-separated line per window holding every
// field, so ParseShellScript reads back the same windows and flags.
std::string FormatShellScript(const std::vector<FakeWindow>& windows, const ShellFlags& flags) {
  std::string text = "# shell windows for the stand-in collection\n";
  text += "generation\t" + std::to_string(flags.generation) + "\n";
  std::string faults;
  for (const auto& fault : kCollectionFaults) {
    if (flags.*fault.flag) faults += (faults.empty() ? "" : ",") + std::string(fault.word);
  }
  if (!faults.empty()) text += "fail\t" + faults + "\n";
  if (flags.logReads) text += "log\treads\n";
  for (const FakeWindow& w : windows) {
    text += "window\tid=" + Escaped(w.id);
    text += "\ttitle=" + Escaped(ToUtf8(w.title));
    text += "\turl=" + Escaped(ToUtf8(w.url));
    text += std::string("\tmenubar=") + (w.menuBar ? "1" : "0");
    text += std::string("\tdocument=") + WordOf(kDocumentWords, w.document);
    text += std::string("\topener=") + WordOf(kOpenerWords, w.opener);
    text += "\tfail=" + MemberList(w.failing);
    text += std::string("\tquit=") + WordOf(kQuitWords, w.quit) + "\n";
  }
  return text;
}

ShellScript ParseShellScript(const std::string& text) {
  ShellScript script;
  std::vector<std::string> lines = Split(text, '\n');
  // A UTF-8 byte order mark before the first line is dropped.
  if (!lines.empty() && lines[0].compare(0, 3, "\xEF\xBB\xBF") == 0) lines[0].erase(0, 3);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    // Accepts CRLF line ends as well as LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields = Split(line, '\t');
    // Split always returns at least one field, so this index is never out of range.
    const std::string& kind = fields[0];
    bool ok = true;
    if (kind == "generation" && fields.size() == 2) {
      char* end = nullptr;
      script.flags.generation = std::strtoul(fields[1].c_str(), &end, 10);
      // The number must be present and have nothing after its digits, so 12x or an empty field
      // counts as an error.
      ok = !fields[1].empty() && *end == '\0';
    } else if (kind == "fail" && fields.size() == 2) {
      ok = ParseCollectionFaults(fields[1], script.flags);
    } else if (kind == "log" && fields.size() == 2 && fields[1] == "reads") {
      script.flags.logReads = true;
    } else if (kind == "window") {
      FakeWindow w;
      // The default id comes from the 1-based line number; an id= field, when given, replaces it.
      w.id = "w" + std::to_string(i + 1);
      // Parsing stops at the first bad field, and a window with any bad field is dropped whole
      // rather than kept in part.
      for (size_t f = 1; f < fields.size() && ok; ++f) {
        size_t eq = fields[f].find('=');
        ok = eq != std::string::npos &&
             ParseWindowField(fields[f].substr(0, eq), Unescaped(fields[f].substr(eq + 1)), w);
      }
      if (ok) script.windows.push_back(std::move(w));
    } else {
      ok = false;
    }
    // Each error carries the 1-based line number and the line's text; ShellState::Refresh writes
    // each one to the log as script-error.
    if (!ok) script.errors.push_back(std::to_string(i + 1) + " " + line);
  }
  return script;
}

}  // namespace fake_shell
