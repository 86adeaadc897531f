// The browser's own screen: the list and the description, the bar moved by
// the keys, and every other screen opened from here.
#include "ui/listnav.h"
#include "ui/screen.h"
#include "ui/screens.h"

namespace ui {

namespace {

class browserScreen final : public Screen {
 public:
  explicit browserScreen(Visit& v) : v_(v) {}

  void Draw(Grid& g) const override {
    if (!hidden_) Frame(v_.browser, g);
  }
  void Resized(int rows, int cols) override {
    v_.browser.SetPageSize(Layout{rows, cols}.PageSize());
  }
  void Shown(Door&) override { v_.Seen(); }

  Step Opened(Door& d) override {
    v_.browser.SyncTags();
    if (v_.startNew) return logonScan(d);
    return Stay();
  }

  Step Resumed(const Outcome&, Door&) override {
    onLogonList();
    return Stay();
  }

  Step Key(const comm::Key& k, Door& d) override {
    Browser& b = v_.browser;
    const bool inListing = b.InListing();
    onLogonList();
    switch (k.Kind) {
      case comm::KeyUp:
        b.Move(-1);
        break;
      case comm::KeyDown:
        b.Move(+1);
        break;
      case comm::KeyLeft:
      case comm::KeyPgUp:
        b.Page(-1);
        break;
      case comm::KeyRight:
      case comm::KeyPgDn:
        b.Page(+1);
        break;
      case comm::KeyHome:
        b.First();
        break;
      case comm::KeyEnd:
        b.Last();
        break;
      case comm::KeyEsc:
        if (!inListing || onLogonList()) return End();
        b.RestoreArea(d.Now());
        break;
      case comm::KeySpace:
        v_.Toggle(d);
        break;
      case comm::KeyTab:
        if (b.Current()) return Push(NewPeek(b));
        break;
      case comm::KeyFn:
        // F1 is the help, as on most BBS doors; the other function keys do nothing.
        if (k.Ch == 1) return Push(NewHelp());
        break;
      case comm::KeyChar:
        return letter(k, d);
      default:  // Enter, Backspace, Insert, Delete: nothing
        break;
    }
    return Stay();
  }

  Step Mouse(const comm::Key& k, Door& d) override {
    Browser& b = v_.browser;
    switch (k.Button) {
      case comm::MouseButton::WheelUp:
        b.Move(-1);
        return Stay();
      case comm::MouseButton::WheelDown:
        b.Move(+1);
        return Stay();
      case comm::MouseButton::Left:
        break;
      default:
        return Stay();
    }
    const Layout l = BrowserLayout(b, d.Rows(), d.Cols());
    if (k.Row == l.StatusRow()) {
      comm::Key legend = LegendKeyAt(b, l, k.Col);
      if (legend.Kind == comm::KeyNone) return Stay();
      return Key(legend, d);
    }
    const int line = k.Row - 2;
    if (line < 0 || line >= l.PageSize() || k.Col < 2 || k.Col >= l.Separator()) return Stay();
    ListNav nav{b.Sel()};
    const auto click = nav.ClickAt(b.CurPage() * b.PageSize() + line, b.Count());
    b.Select(nav.sel);
    // A click on the selected name tags or untags it where it is: the bar
    // moving on, as after Space, would put the next click on another file.
    if (click == ListNav::Click::Again) v_.Toggle(d, false);
    return Stay();
  }

 private:
  // -new runs in the BBS's logon sequence: it opens on the new files of
  // every group, and with none the caller is told so and goes on with the
  // logon at once, never meeting the browser. The area's frame stays off
  // the screen while the scan runs, so only a listing ever shows.
  Step logonScan(Door& d) {
    hidden_ = true;
    const bool found = v_.ListSince(d, elebbs::ScopeAll);
    hidden_ = false;
    if (!found) return Push(NewParting(std::string(kNoNewFiles)));
    logonTitle_ = v_.browser.Title();
    return Stay();
  }

  // Whether the list on screen is still the one -new opened on; leaving
  // it for good is noticed at the next key or screen closed.
  bool onLogonList() {
    if (v_.browser.Title() != logonTitle_) logonTitle_.clear();
    return !logonTitle_.empty();
  }

  Step letter(const comm::Key& k, Door& d) {
    Browser& b = v_.browser;
    const bool inListing = b.InListing();
    auto is = [&k](char c) { return comm::KeyCharEquals(k, static_cast<char32_t>(c)); };
    if (is('Q')) {
      if (!inListing || onLogonList()) return End();
      b.RestoreArea(d.Now());
    } else if (is('?') || k.Raw == '?') {
      return Push(NewHelp());
    } else if (is('C') || is('A')) {
      // In a listing A leaves it, as C does; in the area it is the area list.
      if (inListing) {
        b.RestoreArea(d.Now());
      } else if (is('A')) {
        return AreaList(v_, d);
      }
    } else if (is('T')) {
      return Push(NewTagList(v_));
    } else if (is('O')) {
      b.NextOrder(d.Now());
    } else if (is('V')) {
      return View(v_, d);
    } else {
      for (char c : {'N', 'K', 'W', 'S'}) {
        if (is(c)) return Push(NewSearch(v_, c));
      }
    }
    return Stay();
  }

  Visit& v_;
  bool hidden_ = false;
  // The title of the listing -new opened on, while it is on screen: from
  // it Esc and Q go back to the logon, not into the area.
  std::string logonTitle_;
};

}  // namespace

std::unique_ptr<Screen> NewBrowser(Visit& v) { return std::make_unique<browserScreen>(v); }

base::Status Browse(App& app, Visit& v) {
  if (!v.browser.Area()) return base::Fail("no file area loaded");
  return app.Run(NewBrowser(v));
}

}  // namespace ui
