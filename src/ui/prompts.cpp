// The N, K and W searches: a question on the bottom row, with the
// terminal's cursor at the insertion point, the reach of the search, the
// scan, and the result shown as a listing.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "base/text.h"
#include "ui/app.h"

namespace ui {

namespace {

constexpr int kPromptSeconds = 300;
constexpr size_t kMaxInput = 48;

// The browser with text on its bottom row, and the terminal's cursor
// shown there at column (from 1): the one cursor a prompt has.
void promptRow(const App& app, Grid& g, std::string_view text, size_t column) {
  app.browserScene(g);
  StatusRow(g, text, kStatusColour);
  g.ShowCursor(g.Rows(), static_cast<int>(column));
}

size_t charCount(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// The text typed at a prompt, one character (its UTF-8) an element, and
// the insertion point: the index of the character the cursor is on.
struct Line {
  std::vector<std::string> chars;
  size_t at = 0;

  std::string Text() const {
    std::string t;
    for (const auto& c : chars) t += c;
    return t;
  }
  void Insert(std::string c) {
    if (chars.size() >= kMaxInput) return;
    chars.insert(chars.begin() + static_cast<std::ptrdiff_t>(at), std::move(c));
    ++at;
  }
  void Backspace() {
    if (at == 0) return;
    chars.erase(chars.begin() + static_cast<std::ptrdiff_t>(--at));
  }
  void Delete() {
    if (at < chars.size()) chars.erase(chars.begin() + static_cast<std::ptrdiff_t>(at));
  }
};

// "+7" and "007" are 7; anything but an optional sign and digits is not a
// number.
bool parseDays(const std::string& s, int& days) {
  int64_t v = 0;
  if (!base::ParseInt64(s, v) || v < 1 || v > 3650) return false;
  days = static_cast<int>(v);
  return true;
}

}  // namespace

base::Result<std::string> App::prompt(std::string_view question) {
  Line line;
  const size_t start = charCount(question) + 1;
  const Scene scene = [&](Grid& g) {
    promptRow(*this, g, std::string(question) + line.Text(), start + line.at);
  };
  for (;;) {
    changed();
    auto key = this->key(scene, std::chrono::seconds(kPromptSeconds));
    if (!key) return base::Fail(key.error());
    switch (key->Kind) {
      case comm::KeyEsc:
        return base::Fail(errCancel());
      case comm::KeyEnter:
        return std::string(base::TrimSpace(line.Text()));
      case comm::KeySpace:
        line.Insert(" ");
        break;
      case comm::KeyBackspace:
        line.Backspace();
        break;
      case comm::KeyDelete:
        line.Delete();
        break;
      case comm::KeyLeft:
        if (line.at > 0) --line.at;
        break;
      case comm::KeyRight:
        if (line.at < line.chars.size()) ++line.at;
        break;
      case comm::KeyHome:
        line.at = 0;
        break;
      case comm::KeyEnd:
        line.at = line.chars.size();
        break;
      case comm::KeyChar:
        // Callers type CP437 (a local console's UTF-8 reaches the door as
        // CP437 too); inside, text is UTF-8, as the names searched are.
        // 255 (a no-break space) is refused as the controls are: on a
        // telnet line it is the command byte, and off one it is no letter
        // a name holds.
        if (key->Raw >= 32 && key->Raw != 127 && key->Raw != 255) {
          line.Insert(base::cp437ToString(std::string(1, static_cast<char>(key->Raw))));
        }
        break;
      default:
        break;
    }
  }
}

base::Result<elebbs::ScanScope> App::promptScope() {
  static constexpr std::string_view kScope = "Scope: A=Area  G=Group  L=All groups  ESC=Cancel";
  const Scene scene = [this](Grid& g) { promptRow(*this, g, kScope, kScope.size() + 2); };
  changed();
  for (;;) {
    auto key = this->key(scene, std::chrono::seconds(kPromptSeconds));
    if (!key) return base::Fail(key.error());
    if (key->Kind == comm::KeyEsc) return base::Fail(errCancel());
    if (key->Kind != comm::KeyChar) continue;
    if (comm::KeyCharEquals(*key, 'A') || comm::KeyCharEquals(*key, '1')) return elebbs::ScopeArea;
    if (comm::KeyCharEquals(*key, 'G') || comm::KeyCharEquals(*key, '2')) return elebbs::ScopeGroup;
    if (comm::KeyCharEquals(*key, 'L') || comm::KeyCharEquals(*key, '3')) return elebbs::ScopeAll;
  }
}

base::Status App::searchDays() {
  auto typed = prompt("New files, days: ");
  if (!typed) return base::Fail(typed.error());
  if (typed->empty()) return base::Fail(errCancel());
  int days = 0;
  if (!parseDays(*typed, days)) {
    flash("Enter days 1-3650");
    return base::Fail(errCancel());
  }
  auto scope = promptScope();
  if (!scope) return base::Fail(scope.error());
  std::string title =
      "New " + std::to_string(days) + " days / " + std::string(elebbs::Label(*scope));
  return runScan(
      title, *scope, [days](const elebbs::FileEntry& e) { return elebbs::MatchDays(e, days); },
      elebbs::DaysPrefilter(days).get());
}

base::Status App::searchKeyword() {
  auto typed = prompt("Keyword (name/desc): ");
  if (!typed) return base::Fail(typed.error());
  if (typed->empty()) return base::Fail(errCancel());
  auto scope = promptScope();
  if (!scope) return base::Fail(scope.error());
  std::string word = *typed;
  base::Status s = runScan(
      "Key " + word + " / " + std::string(elebbs::Label(*scope)), *scope,
      elebbs::KeywordTest(word));
  if (s) browser.keyword = word;
  return s;
}

base::Status App::searchWild() {
  auto typed = prompt("Filename (wildcards * ?): ");
  if (!typed) return base::Fail(typed.error());
  if (typed->empty()) return base::Fail(errCancel());
  auto scope = promptScope();
  if (!scope) return base::Fail(scope.error());
  std::string pattern = *typed;
  return runScan(
      "Wild " + pattern + " / " + std::string(elebbs::Label(*scope)), *scope,
      [pattern](const elebbs::FileEntry& e) { return elebbs::MatchWild(e, pattern); },
      elebbs::WildPrefilter(pattern).get());
}

base::Status App::runScan(const std::string& title, elebbs::ScanScope scope,
                    const elebbs::MatchTest& match, elebbs::Prefilter* mayMatch) {
  // Shown at once: nothing is read, or painted, until the scan is done.
  (void)paint([this](Grid& g) {
    browserScene(g);
    StatusRow(g, "Scanning...", kStatusColour);
  });
  bool cut = false;
  if (browser.install == nullptr || browser.area == nullptr) return {};
  elebbs::FileList found =
      elebbs::ScanFiles(*browser.install, *browser.area, scope, access, match, mayMatch, &cut);
  std::string full = title + " (" + std::to_string(found.size()) + ")";
  log->Search(title, found.size());
  browser.ShowListing(full, std::move(found), now());
  if (cut) {
    // The listing's first frame under the message, not the prompt's row.
    (void)draw();
    flash("Showing the first 65,535 matches");
  }
  return {};
}

}  // namespace ui
