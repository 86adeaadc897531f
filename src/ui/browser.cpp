// The browser's state and its one loop: a key in, the state changed, the
// screen painted again. Painting waits while keys are already waiting and
// while the caller's line is still carrying earlier frames, so a caller
// holding a key on a slow line sees the latest state, not a queue of old
// ones.
#include <algorithm>
#include <optional>

#include "ui/app.h"

namespace ui {

namespace {
constexpr sys::Duration kIdle = std::chrono::minutes(30);
constexpr std::string_view kClosing = "\x1b[0m\x1b[?25h\x1b[24;1H\x1b[K\r\n";
// While frames are held back: how often the line's queue is looked at, and
// the longest a frame waits for it, so the screen never freezes on a line
// that reports a queue that does not drain.
constexpr sys::Duration kDrainPoll = std::chrono::milliseconds(20);
constexpr sys::Duration kMaxHold = std::chrono::seconds(2);
// "About one frame" of earlier output may still be on its way when the next
// is sent: the last frame's size, within these bounds.
constexpr size_t kMinSlack = 128;
constexpr size_t kMaxSlack = 1024;
constexpr sys::Duration kWarnBefore = std::chrono::minutes(1);
}  // namespace

const Error& errCancel() {
  static const Error e = NewError("cancel");
  return e;
}

const Error& errNoInput() {
  static const Error e = NewError("no input");
  return e;
}

Result<comm::Key> App::readKey(sys::Duration wait, bool idleWait) {
  if (pendingKey) {
    comm::Key k = *pendingKey;
    pendingKey.reset();
    return k;
  }
  if (endAt != sys::Time{}) {
    sys::Duration left = endAt - now();
    if (left <= sys::Duration::zero()) {
      log->Ending(elebbs::EndReason::TimeLimit);
      return Fail(Wrap(errNoInput().Text(), ErrDeadline()));
    }
    if (wait <= sys::Duration::zero() || left < wait) wait = left;
  }
  auto k = kbd->Next(wait);
  if (!k) {
    const Error& why = k.error().Empty() ? ErrEOF() : k.error();
    if (Is(why, ErrDeadline()) && endAt != sys::Time{} && now() >= endAt) {
      log->Ending(elebbs::EndReason::TimeLimit);
    } else if (idleWait || !Is(why, ErrDeadline())) {
      log->NoInput(why);
    }
    return Fail(Wrap(errNoInput().Text(), why));
  }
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
  // The host lets no one tag a missing file, and checks download access
  // only here: the door is the gate. Untagging is always allowed.
  if (!e->Tagged && e->Hdr.Missing()) return flash("File is offline");
  if (!e->Tagged && e->NoDownload) return flash("No download access to this area");
  std::optional<elebbs::TagRecord> changed;
  std::vector<elebbs::TagRecord> next = elebbs::ToggleTag(tags, *e, ctx->Area, changed);
  if (!changed) {
    if (tags.size() >= elebbs::kMaxTags && !e->Hdr.NotAvail()) {
      flash("Tag list is full (" + std::to_string(elebbs::kMaxTags) + " files)");
    }
    return;
  }
  // The BBS sends what the file holds, so the screen shows the file: a
  // toggle the disk refused is no toggle.
  if (Status s = elebbs::SaveTagList(nodePath, next); !s) {
    // The caller needs the reason, not the node directory's path.
    Error why = s.error();
    while (!why.Cause().Empty()) why = why.Cause();
    flash("Tag list not saved: " + why.Text());
    return;
  }
  tags = std::move(next);
  // An entry's flag can only have turned where the one record added or
  // removed matches it; every other entry keeps the answer it had, so a
  // toggle costs one cheap test per entry instead of a test per entry and
  // tag.
  const uint16_t area = ctx->Area.AreaNum;
  for (auto& x : ctx->Entries) {
    if (elebbs::tagMatches(*changed, x, area)) x.Tagged = elebbs::IsTagged(tags, x, area);
  }
  log->Tag(e->Tagged, e->Name(), e->AreaNum(), e->AreaName());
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
  // The prompts and "Scanning..." wrote over the bottom row.
  painter.ForgetRow(kStatusRow);
  if (s || Is(s.error(), errCancel())) return true;
  shutdown();
  return false;
}

namespace {

// What a key left to do.
enum class After { Nothing, Paint, End };

After act(App& app, const comm::Key& k) {
  bool inListing = !app.listing.empty();
  auto end = [&app] {
    app.shutdown();
    return After::End;
  };
  switch (k.Kind) {
    case comm::KeyNone:
      return After::Nothing;  // an unrecognised sequence changes nothing on screen
    case comm::KeyRedraw:
      app.painter.Forget();
      break;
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
      if (!inListing) return end();
      app.restoreArea();
      break;
    case comm::KeySpace: {
      // Only a tag that took moves the bar on: a refused or unsaved one
      // leaves the caller on the file the message is about.
      const auto* e = app.current();
      bool was = e && e->Tagged;
      app.toggle();
      if (e && e->Tagged && !was) app.move(+1);
      break;
    }
    case comm::KeyTab:
      if (!app.peekName()) return end();
      break;
    case comm::KeyChar:
      if (comm::KeyCharEquals(k, 'Q')) {
        if (!inListing) return end();
        app.restoreArea();
      } else if (comm::KeyCharEquals(k, '?') || k.Raw == '?') {
        if (!app.help()) return end();
      } else if (comm::KeyCharEquals(k, 'C') || comm::KeyCharEquals(k, 'A')) {
        if (inListing) app.restoreArea();
      } else if (comm::KeyCharEquals(k, 'V')) {
        Status s = app.view();
        // The caller hung up while a viewer ran: the door ends now.
        if (!s && Is(s.error(), errNoInput())) return end();
        // The pager or a child program may have had the screen.
        app.painter.Forget();
        if (!s) app.flash(s.error().Text());
      } else if (comm::KeyCharEquals(k, 'N')) {
        if (!app.doSearch(&App::searchDays)) return After::End;
      } else if (comm::KeyCharEquals(k, 'K')) {
        if (!app.doSearch(&App::searchKeyword)) return After::End;
      } else if (comm::KeyCharEquals(k, 'W')) {
        if (!app.doSearch(&App::searchWild)) return After::End;
      }
      break;
    default:  // Enter, Backspace: a redraw only
      break;
  }
  return After::Paint;
}

}  // namespace

Status Run(App& app) {
  if (!app.ctx) return Fail("no file area loaded");
  app.syncTags();
  sys::Time lastKey = app.now();
  sys::Time warnAt{};
  if (app.timeLeft > 0) {
    app.endAt = lastKey + std::chrono::minutes(app.timeLeft);
    warnAt = app.endAt - kWarnBefore;
  }
  if (Status s = app.draw(); !s) return s;

  bool stale = false;  // the state has moved on since the last frame
  sys::Time heldSince{};
  for (;;) {
    sys::Time now = app.now();
    if (warnAt != sys::Time{} && now >= warnAt) {
      warnAt = {};
      app.flash("1 minute left");
      stale = true;
      continue;
    }
    if (stale && !app.pendingKey && !app.kbd->HasInput()) {
      size_t slack = std::clamp(app.lastFrameBytes, kMinSlack, kMaxSlack);
      if (app.out->Unsent() <= slack || now - heldSince >= kMaxHold) {
        if (Status s = app.draw(); !s) return s;
        stale = false;
        continue;
      }
    }

    // Whichever limit comes first bounds the wait; when it runs out, the
    // limit says what follows.
    enum { Idle, Warn, Drain } limit = Idle;
    sys::Duration wait = kIdle - (now - lastKey);
    if (warnAt != sys::Time{} && warnAt - now < wait) {
      wait = warnAt - now;
      limit = Warn;
    }
    if (stale && kDrainPoll < wait) {
      wait = kDrainPoll;
      limit = Drain;
    }
    if (app.endAt != sys::Time{} && app.endAt - now <= wait) {
      wait = app.endAt - now;
      limit = Idle;  // the caller's time ends the door as idleness does
    }
    if (wait <= sys::Duration::zero() && limit == Idle) {
      app.log->Ending(app.endAt != sys::Time{} && now >= app.endAt ? elebbs::EndReason::TimeLimit
                                                                  : elebbs::EndReason::IdleLimit);
      app.shutdown();
      return {};
    }
    auto key = app.readKey(wait, limit == Idle);
    if (!key) {
      if (limit != Idle && Is(key.error(), ErrDeadline())) continue;
      app.shutdown();
      return {};
    }
    lastKey = app.now();
    switch (act(app, *key)) {
      case After::End:
        return {};
      case After::Nothing:
        break;
      case After::Paint:
        if (!stale) heldSince = lastKey;
        stale = true;
        break;
    }
  }
}

}  // namespace ui
