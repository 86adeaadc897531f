// The browser's state and its one loop: a key in, the state changed, the
// whole screen painted again.
#include <algorithm>
#include <optional>

#include "ui/app.h"

namespace ui {

namespace {
constexpr int kIdleSeconds = 1800;
constexpr std::string_view kClosing = "\x1b[0m\x1b[?25h\x1b[24;1H\x1b[K\r\n";
}  // namespace

const Error& errCancel() {
  static const Error e = NewError("cancel");
  return e;
}

const Error& errNoInput() {
  static const Error e = NewError("no input");
  return e;
}

Result<comm::Key> App::readKey(int seconds) {
  auto [k, err] = kbd->Next(std::chrono::seconds(seconds));
  if (k.Kind == comm::KeyError) return Fail(Wrap(errNoInput().Text(), err.Empty() ? ErrEOF() : err));
  return k;
}

int App::n() const { return ctx ? static_cast<int>(ctx->Entries.size()) : 0; }

const elebbs::FileEntry* App::current() const {
  if (sel < 0 || sel >= n()) return nullptr;
  return &ctx->Entries[static_cast<size_t>(sel)];
}

int App::curPage() const { return n() == 0 ? 0 : sel / kPageSize; }

int App::pageCount() const { return (n() + kPageSize - 1) / kPageSize; }

void App::move(int d) {
  if (n() == 0) return;
  sel += d;
  if (sel < 0) sel = n() - 1;
  if (sel >= n()) sel = 0;
}

void App::page(int d) {
  if (n() == 0) return;
  int pages = pageCount();
  int p = sel / kPageSize + d;
  if (p < 0) p = pages - 1;
  if (p >= pages) p = 0;
  sel = std::min(p * kPageSize, n() - 1);
}

void App::toggle() {
  const elebbs::FileEntry* e = current();
  if (!e) return;
  std::optional<elebbs::TagRecord> changed;
  tags = elebbs::ToggleTag(std::move(tags), *e, ctx->Area, changed);
  // Not reported: the list stays as toggled and is written again next time.
  (void)elebbs::SaveTagList(nodePath, tags);
  if (!changed) return;
  // An entry's flag can only have turned where the one record added or
  // removed matches it; every other entry keeps the answer it had, so a
  // toggle costs one cheap test per entry instead of a test per entry and
  // tag.
  const uint16_t area = ctx->Area.AreaNum;
  for (auto& x : ctx->Entries) {
    if (elebbs::tagMatches(*changed, x, area)) x.Tagged = elebbs::IsTagged(tags, x, area);
  }
}

void App::syncTags() {
  if (!ctx) return;
  for (auto& e : ctx->Entries) e.Tagged = elebbs::IsTagged(tags, e, ctx->Area.AreaNum);
}

void App::tagTotals(int& count, uint64_t& total) const {
  count = static_cast<int>(tags.size());
  total = 0;
  for (const auto& t : tags) total += t.Size;
}

void App::restoreArea() {
  if (areaAside) {
    ctx->Entries = std::move(areaEntries);
    areaEntries = {};
    areaAside = false;
  }
  listing.clear();
  sel = 0;
  syncTags();
}

void App::applyListing(const std::string& title, elebbs::FileList entries) {
  if (!areaAside) {
    areaEntries = std::move(ctx->Entries);
    areaAside = true;
  }
  ctx->Entries = std::move(entries);
  listing = title;
  sel = 0;
  syncTags();
}

void App::shutdown() { (void)out->Write(kClosing); }

bool App::doSearch(Status (App::*command)()) {
  Status s = (this->*command)();
  if (s || Is(s.error(), errCancel())) return true;
  shutdown();
  return false;
}

Status Run(App& app) {
  if (!app.ctx) return Fail("no file area loaded");
  app.syncTags();
  if (Status s = app.draw(); !s) return s;

  for (;;) {
    auto key = app.readKey(kIdleSeconds);
    if (!key) {
      app.shutdown();
      return {};
    }
    const comm::Key& k = *key;
    bool inListing = !app.listing.empty();
    switch (k.Kind) {
      case comm::KeyNone:
        continue;  // an unrecognised sequence changes nothing on screen
      case comm::KeyUp:
        app.move(-1);
        break;
      case comm::KeyDown:
        app.move(+1);
        break;
      case comm::KeyLeft:
      case comm::KeyPgUp:
        app.page(-1);
        break;
      case comm::KeyRight:
      case comm::KeyPgDn:
        app.page(+1);
        break;
      case comm::KeyHome:
        app.sel = 0;
        break;
      case comm::KeyEnd:
        if (app.n() > 0) app.sel = app.n() - 1;
        break;
      case comm::KeyEsc:
        if (!inListing) {
          app.shutdown();
          return {};
        }
        app.restoreArea();
        break;
      case comm::KeySpace:
        app.toggle();
        if (const auto* e = app.current(); e && e->Tagged) app.move(+1);
        break;
      case comm::KeyTab:
        if (!app.peekName()) {
          app.shutdown();
          return {};
        }
        break;
      case comm::KeyChar:
        if (comm::KeyCharEquals(k, 'Q')) {
          if (!inListing) {
            app.shutdown();
            return {};
          }
          app.restoreArea();
        } else if (comm::KeyCharEquals(k, '?') || k.Raw == '?') {
          if (!app.help()) {
            app.shutdown();
            return {};
          }
        } else if (comm::KeyCharEquals(k, 'C') || comm::KeyCharEquals(k, 'A')) {
          if (inListing) app.restoreArea();
        } else if (comm::KeyCharEquals(k, 'V')) {
          if (Status s = app.view(); !s) app.flash(s.error().Text());
        } else if (comm::KeyCharEquals(k, 'N')) {
          if (!app.doSearch(&App::searchDays)) return {};
        } else if (comm::KeyCharEquals(k, 'K')) {
          if (!app.doSearch(&App::searchKeyword)) return {};
        } else if (comm::KeyCharEquals(k, 'W')) {
          if (!app.doSearch(&App::searchWild)) return {};
        }
        break;
      default:  // Enter, Backspace: a redraw only
        break;
    }
    if (Status s = app.draw(); !s) return s;
  }
}

}  // namespace ui
