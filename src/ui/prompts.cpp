// The questions on the bottom row, over the screen they were asked from,
// with the terminal's cursor at the insertion point: the text of a search,
// its reach, and yes or no.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "base/display.h"
#include "base/text.h"
#include "ui/screen.h"
#include "ui/screens.h"

namespace ui {

namespace {

constexpr size_t kMaxInput = 48;

// Text on the bottom row, and the terminal's cursor shown there at column
// (from 1): the one cursor a prompt has.
void promptRow(Grid& g, std::string_view text, size_t column) {
  StatusRow(g, text, kStatusColour);
  g.ShowCursor(g.Rows(), static_cast<int>(column));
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

class question final : public Screen {
 public:
  explicit question(std::string q) : q_(std::move(q)), start_(base::Width(q_) + 1) {}
  bool Opaque() const override { return false; }
  sys::Duration IdleLimit() const override { return kTypingLimit; }
  void Draw(Grid& g) const override { promptRow(g, q_ + line_.Text(), start_ + line_.at); }
  Step Mouse(const comm::Key&, Door&) override { return Stay(); }

  Step Key(const comm::Key& k, Door&) override {
    switch (k.Kind) {
      case comm::KeyEsc:
        return Pop();
      case comm::KeyEnter:
        return Pop({.ok = true, .text = std::string(base::TrimSpace(line_.Text()))});
      case comm::KeySpace:
        line_.Insert(" ");
        break;
      case comm::KeyBackspace:
        line_.Backspace();
        break;
      case comm::KeyDelete:
        line_.Delete();
        break;
      case comm::KeyLeft:
        if (line_.at > 0) --line_.at;
        break;
      case comm::KeyRight:
        if (line_.at < line_.chars.size()) ++line_.at;
        break;
      case comm::KeyHome:
        line_.at = 0;
        break;
      case comm::KeyEnd:
        line_.at = line_.chars.size();
        break;
      case comm::KeyChar:
        // Callers type CP437 (a local console's UTF-8 reaches the door as
        // CP437 too); inside, text is UTF-8, as the names searched are.
        // 255 (a no-break space) is refused as the controls are: on a
        // telnet line it is the command byte, and off one it is no letter
        // a name holds.
        if (k.Raw >= 32 && k.Raw != 127 && k.Raw != 255) {
          line_.Insert(base::cp437ToString(std::string(1, static_cast<char>(k.Raw))));
        }
        break;
      default:
        break;
    }
    return Stay();
  }

 private:
  const std::string q_;
  const size_t start_;
  Line line_;
};

constexpr std::string_view kScope = "Scope: A=Area  G=Group  L=All groups  ESC=Cancel";

class scopeQuestion final : public Screen {
 public:
  bool Opaque() const override { return false; }
  sys::Duration IdleLimit() const override { return kTypingLimit; }
  void Draw(Grid& g) const override { promptRow(g, kScope, kScope.size() + 2); }

  Step Key(const comm::Key& k, Door&) override {
    if (k.Kind == comm::KeyEsc) return Pop();
    if (k.Kind != comm::KeyChar) return Stay();
    auto is = [&k](char c) { return comm::KeyCharEquals(k, static_cast<char32_t>(c)); };
    if (is('A') || is('1')) return Pop({.ok = true, .value = elebbs::ScopeArea});
    if (is('G') || is('2')) return Pop({.ok = true, .value = elebbs::ScopeGroup});
    if (is('L') || is('3')) return Pop({.ok = true, .value = elebbs::ScopeAll});
    return Stay();
  }

  // A click on "A=Area" is A, on "ESC=Cancel" Esc.
  Step Mouse(const comm::Key& k, Door& d) override {
    if (k.Button != comm::MouseButton::Left || k.Row != d.Rows()) return Stay();
    const std::string_view word = WordAt(kScope, k.Col);
    const size_t eq = word.find('=');
    if (eq == std::string_view::npos) return Stay();
    if (word.substr(0, eq) == "ESC") return Key(comm::Key{comm::KeyEsc}, d);
    return Key(
        comm::Key{comm::KeyChar, static_cast<char32_t>(word[0]), static_cast<uint8_t>(word[0])}, d);
  }
};

class yesNo final : public Screen {
 public:
  explicit yesNo(std::string q) : q_(std::move(q)) {}
  bool Opaque() const override { return false; }
  sys::Duration IdleLimit() const override { return kTypingLimit; }
  void Draw(Grid& g) const override { promptRow(g, q_, q_.size() + 1); }
  Step Key(const comm::Key& k, Door&) override {
    return Pop({.ok = k.Kind == comm::KeyChar && comm::KeyCharEquals(k, 'Y')});
  }
  Step Mouse(const comm::Key&, Door&) override { return Pop(); }

 private:
  const std::string q_;
};

}  // namespace

std::unique_ptr<Screen> NewQuestion(std::string q) {
  return std::make_unique<question>(std::move(q));
}
std::unique_ptr<Screen> NewScopeQuestion() { return std::make_unique<scopeQuestion>(); }
std::unique_ptr<Screen> NewYesNo(std::string q) { return std::make_unique<yesNo>(std::move(q)); }

}  // namespace ui
