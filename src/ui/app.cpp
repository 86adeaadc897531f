// The browser's one loop: a key in, the state changed, the screen painted
// again. Painting, there and on every other screen, waits while keys are
// already waiting and while the caller's line is still carrying earlier
// frames, so a caller holding a key on a slow line sees the latest state,
// not a queue of old ones.
#include <algorithm>
#include <optional>

#include "ui/app.h"

namespace ui {

namespace {
constexpr sys::Duration kIdle = std::chrono::minutes(30);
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
constexpr auto kFlashTime = std::chrono::milliseconds(1200);
}  // namespace

const std::string_view kNeedsAnsi =
    "This file browser needs an ANSI terminal. Returning to the BBS.";

const Error& errCancel() {
  static const Error e = NewError("cancel");
  return e;
}

const Error& errNoInput() {
  static const Error e = NewError("no input");
  return e;
}

namespace {

// Why output that failed means the caller is gone, as the log says it.
void noteLost(App& app) {
  const Error& why = app.lost;
  if (Is(why, ErrDeadline())) {
    // Stuck until the caller's time ran out, or for as long as the idle
    // limit: either way nobody is reading.
    bool timeUp = app.endAt != sys::Time{} && app.now() >= app.endAt;
    app.log->Ending(timeUp ? elebbs::EndReason::TimeLimit : elebbs::EndReason::HangUp);
  } else {
    app.log->NoInput(why);
  }
}

// The caller's link as the key loop writes to it: every failure that means
// the caller is gone is kept in the App, so that whichever screen wrote
// last, the next wait for a key ends the door.
class watchedLink final : public comm::Stream {
 public:
  watchedLink(comm::Stream* inner, Error* lost) : inner_(inner), lost_(lost) {}
  Status Close() override { return inner_->Close(); }
  Result<size_t> Read(char* buf, size_t len) override { return inner_->Read(buf, len); }
  Status SetReadDeadline(sys::Time d) override { return inner_->SetReadDeadline(d); }
  Status SetWriteDeadline(sys::Time d) override { return inner_->SetWriteDeadline(d); }
  Status Write(std::string_view data, size_t* written = nullptr) override {
    Status s = inner_->Write(data, written);
    if (!s && lost_->Empty() &&
        (Is(s.error(), ErrDeadline()) || Is(s.error(), ErrEOF()) || Is(s.error(), ErrStopped()))) {
      *lost_ = s.error();
    }
    return s;
  }
  size_t Unsent() override { return inner_->Unsent(); }
  size_t Unread() override { return inner_->Unread(); }

 private:
  comm::Stream* inner_;
  Error* lost_;
};

}  // namespace

void App::boundWrites() {
  sys::Time limit = sys::Now() + kIdle;
  if (endAt != sys::Time{}) limit = std::min(limit, sys::Now() + (endAt - now()));
  (void)out->SetWriteDeadline(limit);
}

Result<comm::Key> App::readKey(sys::Duration wait, bool idleWait) {
  if (!lost.Empty()) {
    noteLost(*this);
    return Fail(Wrap(errNoInput().Text(), lost));
  }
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
  boundWrites();
  return k;
}

void App::browserScene(Grid& g) const {
  // Without an area (only in tests of the other screens) there is no
  // browser under them.
  if (browser.area) Frame(browser, g);
}

Status App::paint(const Scene& scene) {
  Grid want(rows, cols);
  scene(want);
  std::string bytes = painter.Frame(want);
  lastFrameBytes = bytes.size();
  stale = false;
  if (bytes.empty()) return {};
  Status s = out->Write(bytes);
  // Part of a frame, or none, may have reached the caller.
  if (!s) painter.Forget();
  if (s) noteSeen();
  return s;
}

Status App::draw() {
  return paint([this](Grid& g) { browserScene(g); });
}

void App::changed() {
  if (!stale) heldSince = now();
  stale = true;
}

bool App::due() {
  if (!stale || pendingKey || kbd->HasInput()) return false;
  size_t slack = std::clamp(lastFrameBytes, kMinSlack, kMaxSlack);
  return out->Unsent() <= slack || now() - heldSince >= kMaxHold;
}

Result<comm::Key> App::key(const Scene& scene, sys::Duration wait, bool idleWait) {
  const sys::Time until = now() + wait;
  for (;;) {
    if (due()) {
      // A lost caller is the next read's to report.
      if (Status s = paint(scene); !s && lost.Empty()) return Fail(s.error());
    }
    sys::Duration left = std::max(until - now(), sys::Duration(std::chrono::milliseconds(1)));
    // While a frame is held back, the line is looked at again soon.
    const bool poll = stale && left > kDrainPoll;
    auto k = readKey(poll ? kDrainPoll : left, poll ? false : idleWait);
    if (!k) {
      if (poll && lost.Empty() && Is(k.error(), ErrDeadline()) && !timeUp()) continue;
      return k;
    }
    if (k->Kind == comm::KeySize) {
      sized(*k);
      continue;
    }
    return k;
  }
}

void App::flash(std::string_view message) {
  const std::string text(message);
  Scene scene = [this, &text](Grid& g) {
    browserScene(g);
    StatusRow(g, text, kFlashColour);
  };
  painter.Resend(rows);
  changed();
  // A key cuts the message short and is then acted on, so a caller who
  // presses on does not wait out one message per key. Bytes that make no
  // key (telnet chatter) do not. The time counts from when the message
  // reached the line.
  sys::Time until{};
  for (;;) {
    if (due()) (void)paint(scene);
    if (!stale && until == sys::Time{}) until = now() + kFlashTime;
    sys::Duration left = stale ? kDrainPoll : until - now();
    if (left <= sys::Duration::zero()) break;
    auto key = readKey(left, false);
    if (!key) {
      if (stale && lost.Empty() && Is(key.error(), ErrDeadline()) && !timeUp()) continue;
      break;
    }
    if (key->Kind == comm::KeySize) {
      sized(*key);
      continue;
    }
    if (key->Kind != comm::KeyNone) {
      pendingKey = *key;
      break;
    }
  }
  // The browser's own bottom row comes back.
  changed();
}

void App::toggle(bool moveOn) {
  const elebbs::FileEntry* e = browser.Current();
  if (!e) return;
  const bool was = e->Tagged;
  Toggled t = browser.Toggle();
  if (!t.refusal.empty()) return flash(t.refusal);
  if (!t.changed) return;
  log->Tag(e->Tagged, e->Name(), e->AreaNum(), browser.List().AreaName(*e));
  // Only a tag that took moves the bar on: a refused or unsaved one leaves
  // the caller on the file the message is about.
  if (moveOn && e->Tagged && !was) browser.Move(+1);
}

void App::shutdown() {
  if (mouseOn) mouse(false);
  (void)out->Write(painter.Leave(rows));
}

bool App::doSearch(Status (App::*command)()) {
  Status s = (this->*command)();
  if (s || Is(s.error(), errCancel())) return true;
  shutdown();
  return false;
}

namespace {

// What a key left to do.
enum class After { Nothing, Paint, End };

After act(App& app, const comm::Key& k) {
  bool inListing = app.browser.InListing();
  auto end = [&app] {
    app.shutdown();
    return After::End;
  };
  switch (k.Kind) {
    case comm::KeyNone:
      return After::Nothing;  // an unrecognised sequence changes nothing on screen
    case comm::KeyRedraw:
      // A caller who resized the window gets a screen that fits.
      app.painter.Forget();
      app.askSize();
      break;
    case comm::KeySize:
      app.sized(k);
      break;
    case comm::KeyMouse:
      if (auto as = app.click(k)) return act(app, *as);
      break;
    case comm::KeyUp:
      app.browser.Move(-1);
      break;
    case comm::KeyDown:
      app.browser.Move(+1);
      break;
    case comm::KeyLeft:
    case comm::KeyPgUp:
      app.browser.Page(-1);
      break;
    case comm::KeyRight:
    case comm::KeyPgDn:
      app.browser.Page(+1);
      break;
    case comm::KeyHome:
      app.browser.First();
      break;
    case comm::KeyEnd:
      app.browser.Last();
      break;
    case comm::KeyEsc:
      if (!inListing) return end();
      app.browser.RestoreArea(app.now());
      break;
    case comm::KeySpace:
      app.toggle();
      break;
    case comm::KeyTab:
      if (!app.peekName()) return end();
      break;
    case comm::KeyFn:
      // F1 is the help, as on most BBS doors; the other function keys do nothing.
      if (k.Ch != 1) return After::Nothing;
      if (!app.help()) return end();
      break;
    case comm::KeyInsert:
    case comm::KeyDelete:
      return After::Nothing;
    case comm::KeyChar:
      if (comm::KeyCharEquals(k, 'Q')) {
        if (!inListing) return end();
        app.browser.RestoreArea(app.now());
      } else if (comm::KeyCharEquals(k, '?') || k.Raw == '?') {
        if (!app.help()) return end();
      } else if (comm::KeyCharEquals(k, 'C')) {
        if (inListing) app.browser.RestoreArea(app.now());
      } else if (comm::KeyCharEquals(k, 'T')) {
        if (!app.doSearch(&App::taggedFiles)) return After::End;
      } else if (comm::KeyCharEquals(k, 'O')) {
        app.browser.NextOrder(app.now());
      } else if (comm::KeyCharEquals(k, 'A')) {
        if (!app.doSearch(&App::areaList)) return After::End;
      } else if (comm::KeyCharEquals(k, 'V')) {
        Status s = app.view();
        // The caller hung up while a viewer ran: the door ends now.
        if (!s && Is(s.error(), errNoInput())) return end();
        if (!s) app.flash(s.error().Text());
      } else if (comm::KeyCharEquals(k, 'N')) {
        if (!app.doSearch(&App::searchDays)) return After::End;
      } else if (comm::KeyCharEquals(k, 'K')) {
        if (!app.doSearch(&App::searchKeyword)) return After::End;
      } else if (comm::KeyCharEquals(k, 'W')) {
        if (!app.doSearch(&App::searchWild)) return After::End;
      } else if (comm::KeyCharEquals(k, 'S')) {
        if (!app.doSearch(&App::searchSince)) return After::End;
      }
      break;
    default:  // Enter, Backspace: a redraw only
      break;
  }
  return After::Paint;
}

}  // namespace

namespace {

// The key loop over a link that reports the caller gone into app.lost.
Status loop(App& app);

// Minutes left as far as the clock can count them: a figure it cannot add
// to the time now (a drop file's "unlimited" of a hundred million minutes
// and more) is no limit at all.
sys::Time endOfTime(sys::Time now, int32_t minutes) {
  if (minutes <= 0) return {};
  const auto room = std::chrono::duration_cast<std::chrono::minutes>(sys::Time::max() - now);
  if (room.count() <= minutes) return {};
  return now + std::chrono::minutes(minutes);
}

}  // namespace

Status Run(App& app) {
  if (!app.browser.area) return Fail("no file area loaded");
  comm::Stream* link = app.out;
  watchedLink watched(link, &app.lost);
  app.out = &watched;
  Status s = loop(app);
  app.out = link;
  return s;
}

namespace {

Status loop(App& app) {
  app.browser.SyncTags();
  sys::Time lastKey = app.now();
  sys::Time warnAt{};
  app.endAt = endOfTime(lastKey, app.timeLeft);
  if (app.endAt != sys::Time{}) warnAt = app.endAt - kWarnBefore;
  app.boundWrites();
  // The caller gone under a frame ends the visit as a hang-up does.
  auto drawn = [&app]() -> Status {
    Status s = app.draw();
    if (s || app.lost.Empty()) return s;
    noteLost(app);
    return {};
  };
  // The first frame does not wait for the terminal's answer: it is drawn
  // at the size known so far, and again when the answer comes. Only a
  // caller whose profile names no ANSI is waited for: a terminal that
  // answers speaks it whatever the profile says; one that does not is told
  // in plain text rather than sent a screen of escape codes.
  if (app.emulation == 0 && app.sizeFrom == SizeFrom::Terminal) {
    if (!app.answersAnsi()) {
      (void)app.out->Write(std::string("\r\n") + std::string(kNeedsAnsi) + "\r\n");
      return {};
    }
  } else {
    app.askSize();
  }
  // -new: the door opens on the new files, or on the caller's area with
  // word that there are none.
  bool noneNew = false;
  if (app.startNew) {
    auto shown = app.listSince(elebbs::ScopeAll);
    noneNew = shown && !*shown;
  }
  if (Status s = drawn(); !s || !app.lost.Empty()) return s;
  if (noneNew) {
    app.flash(kNoNewFiles);
    app.stale = true;
  }
  for (;;) {
    sys::Time now = app.now();
    if (warnAt != sys::Time{} && now >= warnAt) {
      warnAt = {};
      app.flash("1 minute left");
      continue;
    }
    if (app.due()) {
      if (Status s = drawn(); !s || !app.lost.Empty()) return s;
      continue;
    }

    // Whichever limit comes first bounds the wait; when it runs out, the
    // limit says what follows.
    enum { Idle, Warn, Drain } limit = Idle;
    sys::Duration wait = kIdle - (now - lastKey);
    if (warnAt != sys::Time{} && warnAt - now < wait) {
      wait = warnAt - now;
      limit = Warn;
    }
    if (app.stale && kDrainPoll < wait) {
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
      if (!app.lost.Empty()) {
        noteLost(app);
        return {};
      }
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
        app.changed();
        break;
    }
  }
}

}  // namespace

}  // namespace ui
