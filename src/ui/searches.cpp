// N, K, W and S: the questions on the bottom row, the reach of the search,
// the scan, and the result shown as a listing. Esc at any question, or an
// empty answer, leaves the browser as it was.
#include <string>

#include "base/text.h"
#include "ui/screens.h"

namespace ui {

namespace {

// "+7" and "007" are 7; anything but an optional sign and digits is not a
// number.
bool parseDays(const std::string& s, int& days) {
  int64_t v = 0;
  if (!base::ParseInt64(s, v) || v < 1 || v > 3650) return false;
  days = static_cast<int>(v);
  return true;
}

class search final : public Screen {
 public:
  search(Visit& v, char command) : v_(v), command_(command) {}
  bool Opaque() const override { return false; }
  void Draw(Grid&) const override {}
  Step Key(const comm::Key&, Door&) override { return Stay(); }

  Step Opened(Door&) override {
    switch (command_) {
      case 'N':
        return Push(NewQuestion("New files, days: "));
      case 'K':
        return Push(NewQuestion("Keyword (name/desc): "));
      case 'W':
        return Push(NewQuestion("Filename (wildcards * ?): "));
      default:
        return Push(NewScopeQuestion());
    }
  }

  Step Resumed(const Outcome& r, Door& d) override {
    if (!r.ok) return Pop();
    if (command_ != 'S' && typed_.empty()) {
      if (r.text.empty()) return Pop();
      if (command_ == 'N' && !parseDays(r.text, days_)) {
        d.Flash("Enter days 1-3650");
        return Pop();
      }
      typed_ = r.text;
      return Push(NewScopeQuestion());
    }
    const auto scope = static_cast<elebbs::ScanScope>(r.value);
    const std::string label(elebbs::Label(scope));
    switch (command_) {
      case 'N': {
        const int days = days_;
        v_.Scan(
            d, "New " + std::to_string(days) + " days / " + label, scope,
            [days](const elebbs::FileEntry& e) { return elebbs::MatchDays(e, days); },
            elebbs::DaysPrefilter(days).get());
        break;
      }
      case 'K':
        v_.Scan(d, "Key " + typed_ + " / " + label, scope, elebbs::KeywordTest(typed_), nullptr,
                typed_);
        break;
      case 'W': {
        const std::string pattern = typed_;
        v_.Scan(
            d, "Wild " + pattern + " / " + label, scope,
            [pattern](const elebbs::FileEntry& e) { return elebbs::MatchWild(e, pattern); },
            elebbs::WildPrefilter(pattern).get());
        break;
      }
      default:
        if (!v_.ListSince(d, scope)) d.Flash(kNoNewFiles);
        break;
    }
    return Pop();
  }

 private:
  Visit& v_;
  const char command_;
  std::string typed_;
  int days_ = 0;
};

}  // namespace

std::unique_ptr<Screen> NewSearch(Visit& v, char command) {
  return std::make_unique<search>(v, command);
}

}  // namespace ui
