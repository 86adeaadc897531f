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

const base::Error& errCancel() {
  static const base::Error e = base::NewError("cancel");
  return e;
}

const base::Error& errNoInput() {
  static const base::Error e = base::NewError("no input");
  return e;
}

namespace {

// The caller's link as the key loop writes to it: every failure that means
// the caller is gone is kept in the App, so that whichever screen wrote
// last, the next wait for a key ends the door.
class watchedLink final : public comm::Stream {
 public:
  watchedLink(comm::Stream* inner, base::Error* lost) : inner_(inner), lost_(lost) {}
  base::Status Close() override { return inner_->Close(); }
  base::Result<size_t> Read(char* buf, size_t len) override { return inner_->Read(buf, len); }
  base::Status SetReadDeadline(sys::Time d) override { return inner_->SetReadDeadline(d); }
  base::Status SetWriteDeadline(sys::Time d) override { return inner_->SetWriteDeadline(d); }
  base::Status Write(std::string_view data, size_t* written = nullptr) override {
    base::Status s = inner_->Write(data, written);
    if (!s && lost_->Empty() &&
        (base::Is(s.error(), base::ErrDeadline()) || base::Is(s.error(), base::ErrEOF()) || base::Is(s.error(), base::ErrStopped()))) {
      *lost_ = s.error();
    }
    return s;
  }
  size_t Unsent() override { return inner_->Unsent(); }
  size_t Unread() override { return inner_->Unread(); }

 private:
  comm::Stream* inner_;
  base::Error* lost_;
};

}  // namespace

void App::noteLost() {
  if (base::Is(lost, base::ErrDeadline())) {
    // Stuck until the caller's time ran out, or for as long as the idle
    // limit: either way nobody is reading.
    log->Ending(timeUp() ? elebbs::EndReason::TimeLimit : elebbs::EndReason::HangUp);
  } else {
    log->NoInput(lost);
  }
}

App::App(AppSetup setup)
    : access(setup.access),
      log(setup.log ? setup.log : elebbs::NoLog()),
      out(setup.out),
      kbd(setup.kbd),
      viewCmd(std::move(setup.viewCmd)),
      viewTime(setup.viewTime),
      node(setup.node),
      handle(setup.handle),
      timeLeft(setup.timeLeft),
      baud(setup.baud),
      emulation(setup.emulation),
      clock(setup.clock),
      news(std::move(setup.news)),
      startNew(setup.startNew),
      rows(setup.rows),
      cols(setup.cols),
      sizeFrom(setup.sizeFrom),
      mouseAllowed(setup.mouseAllowed) {
  browser.install = setup.install;
  browser.area = setup.area;
  browser.tags = std::move(setup.tags);
  browser.nodePath = std::move(setup.nodePath);
  browser.pageSize = Layout{rows, cols}.PageSize();
}

void App::boundWrites() {
  sys::Time limit = sys::Now() + kIdle;
  if (endAt != sys::Time{}) limit = std::min(limit, sys::Now() + (endAt - now()));
  (void)out->SetWriteDeadline(limit);
}

base::Result<comm::Key> App::readKey(sys::Duration wait, bool idleWait) {
  if (!lost.Empty()) {
    noteLost();
    return base::Fail(base::Wrap(errNoInput().Text(), lost));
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
      return base::Fail(base::Wrap(errNoInput().Text(), base::ErrDeadline()));
    }
    if (wait <= sys::Duration::zero() || left < wait) wait = left;
  }
  auto k = kbd->Next(wait);
  if (!k) {
    const base::Error& why = k.error().Empty() ? base::ErrEOF() : k.error();
    if (base::Is(why, base::ErrDeadline()) && endAt != sys::Time{} && now() >= endAt) {
      log->Ending(elebbs::EndReason::TimeLimit);
    } else if (idleWait || !base::Is(why, base::ErrDeadline())) {
      log->NoInput(why);
    }
    return base::Fail(base::Wrap(errNoInput().Text(), why));
  }
  boundWrites();
  return k;
}

void App::browserScene(Grid& g) const {
  // Without an area (only in tests of the other screens) there is no
  // browser under them.
  if (browser.area) Frame(browser, g);
  browserFramed = browser.area != nullptr;
}

base::Status App::paint(const Scene& scene) {
  Grid want(rows, cols);
  browserFramed = false;
  scene(want);
  std::string bytes = painter.Frame(want);
  lastFrameBytes = bytes.size();
  stale = false;
  if (bytes.empty()) return {};
  base::Status s = out->Write(bytes);
  // Part of a frame, or none, may have reached the caller.
  if (!s) painter.Forget();
  if (s && browserFramed) noteSeen();
  return s;
}

base::Status App::draw() {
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

base::Result<comm::Key> App::key(const Scene& scene, sys::Duration wait, bool idleWait) {
  const sys::Time until = now() + wait;
  for (;;) {
    if (due()) {
      // A lost caller is the next read's to report.
      if (base::Status s = paint(scene); !s && lost.Empty()) return base::Fail(s.error());
    }
    sys::Duration left = std::max(until - now(), sys::Duration(std::chrono::milliseconds(1)));
    // While a frame is held back, the line is looked at again soon.
    const bool poll = stale && left > kDrainPoll;
    auto k = readKey(poll ? kDrainPoll : left, poll ? false : idleWait);
    if (!k) {
      if (poll && lost.Empty() && base::Is(k.error(), base::ErrDeadline()) && !timeUp()) continue;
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
      if (stale && lost.Empty() && base::Is(key.error(), base::ErrDeadline()) && !timeUp()) continue;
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

bool App::doSearch(base::Status (App::*command)()) {
  base::Status s = (this->*command)();
  if (s || base::Is(s.error(), errCancel())) return true;
  shutdown();
  return false;
}

App::After App::act(const comm::Key& k) {
  bool inListing = browser.InListing();
  auto end = [this] {
    shutdown();
    return After::End;
  };
  switch (k.Kind) {
    case comm::KeyNone:
      return After::Nothing;  // an unrecognised sequence changes nothing on screen
    case comm::KeyRedraw:
      // A caller who resized the window gets a screen that fits.
      painter.Forget();
      askSize();
      break;
    case comm::KeySize:
      sized(k);
      break;
    case comm::KeyMouse:
      if (auto as = click(k)) return act(*as);
      break;
    case comm::KeyUp:
      browser.Move(-1);
      break;
    case comm::KeyDown:
      browser.Move(+1);
      break;
    case comm::KeyLeft:
    case comm::KeyPgUp:
      browser.Page(-1);
      break;
    case comm::KeyRight:
    case comm::KeyPgDn:
      browser.Page(+1);
      break;
    case comm::KeyHome:
      browser.First();
      break;
    case comm::KeyEnd:
      browser.Last();
      break;
    case comm::KeyEsc:
      if (!inListing) return end();
      browser.RestoreArea(now());
      break;
    case comm::KeySpace:
      toggle();
      break;
    case comm::KeyTab:
      if (!peekName()) return end();
      break;
    case comm::KeyFn:
      // F1 is the help, as on most BBS doors; the other function keys do nothing.
      if (k.Ch != 1) return After::Nothing;
      if (!help()) return end();
      break;
    case comm::KeyInsert:
    case comm::KeyDelete:
      return After::Nothing;
    case comm::KeyChar:
      if (comm::KeyCharEquals(k, 'Q')) {
        if (!inListing) return end();
        browser.RestoreArea(now());
      } else if (comm::KeyCharEquals(k, '?') || k.Raw == '?') {
        if (!help()) return end();
      } else if (comm::KeyCharEquals(k, 'C')) {
        if (inListing) browser.RestoreArea(now());
      } else if (comm::KeyCharEquals(k, 'T')) {
        if (!doSearch(&App::taggedFiles)) return After::End;
      } else if (comm::KeyCharEquals(k, 'O')) {
        browser.NextOrder(now());
      } else if (comm::KeyCharEquals(k, 'A')) {
        if (!doSearch(&App::areaList)) return After::End;
      } else if (comm::KeyCharEquals(k, 'V')) {
        base::Status s = view();
        // The caller hung up while a viewer ran: the door ends now.
        if (!s && base::Is(s.error(), errNoInput())) return end();
        if (!s) flash(s.error().Text());
      } else if (comm::KeyCharEquals(k, 'N')) {
        if (!doSearch(&App::searchDays)) return After::End;
      } else if (comm::KeyCharEquals(k, 'K')) {
        if (!doSearch(&App::searchKeyword)) return After::End;
      } else if (comm::KeyCharEquals(k, 'W')) {
        if (!doSearch(&App::searchWild)) return After::End;
      } else if (comm::KeyCharEquals(k, 'S')) {
        if (!doSearch(&App::searchSince)) return After::End;
      }
      break;
    default:  // Enter, Backspace: a redraw only
      break;
  }
  return After::Paint;
}

namespace {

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

base::Status Run(App& app) {
  if (!app.browser.area) return base::Fail("no file area loaded");
  comm::Stream* link = app.out;
  watchedLink watched(link, &app.lost);
  app.out = &watched;
  base::Status s = app.loop();
  app.out = link;
  return s;
}

base::Status App::loop() {
  browser.SyncTags();
  sys::Time lastKey = now();
  sys::Time warnAt{};
  endAt = endOfTime(lastKey, timeLeft);
  if (endAt != sys::Time{}) warnAt = endAt - kWarnBefore;
  boundWrites();
  // The caller gone under a frame ends the visit as a hang-up does.
  auto drawn = [this]() -> base::Status {
    base::Status s = draw();
    if (s || lost.Empty()) return s;
    noteLost();
    return {};
  };
  // The first frame does not wait for the terminal's answer: it is drawn
  // at the size known so far, and again when the answer comes. Only a
  // caller whose profile names no ANSI is waited for: a terminal that
  // answers speaks it whatever the profile says; one that does not is told
  // in plain text rather than sent a screen of escape codes.
  if (emulation == 0 && sizeFrom == SizeFrom::Terminal) {
    if (!answersAnsi()) {
      (void)out->Write(std::string("\r\n") + std::string(kNeedsAnsi) + "\r\n");
      return {};
    }
  } else {
    askSize();
  }
  // -new: the door opens on the new files, or on the caller's area with
  // word that there are none.
  bool noneNew = false;
  if (startNew) {
    auto shown = listSince(elebbs::ScopeAll);
    noneNew = shown && !*shown;
  }
  if (base::Status s = drawn(); !s || !lost.Empty()) return s;
  if (noneNew) {
    flash(kNoNewFiles);
    stale = true;
  }
  for (;;) {
    const sys::Time at = now();
    if (warnAt != sys::Time{} && at >= warnAt) {
      warnAt = {};
      flash("1 minute left");
      continue;
    }
    if (due()) {
      if (base::Status s = drawn(); !s || !lost.Empty()) return s;
      continue;
    }

    // Whichever limit comes first bounds the wait; when it runs out, the
    // limit says what follows.
    enum { Idle, Warn, Drain } limit = Idle;
    sys::Duration wait = kIdle - (at - lastKey);
    if (warnAt != sys::Time{} && warnAt - at < wait) {
      wait = warnAt - at;
      limit = Warn;
    }
    if (stale && kDrainPoll < wait) {
      wait = kDrainPoll;
      limit = Drain;
    }
    if (endAt != sys::Time{} && endAt - at <= wait) {
      wait = endAt - at;
      limit = Idle;  // the caller's time ends the door as idleness does
    }
    if (wait <= sys::Duration::zero() && limit == Idle) {
      log->Ending(endAt != sys::Time{} && at >= endAt ? elebbs::EndReason::TimeLimit
                                                      : elebbs::EndReason::IdleLimit);
      shutdown();
      return {};
    }
    auto key = readKey(wait, limit == Idle);
    if (!key) {
      if (!lost.Empty()) {
        noteLost();
        return {};
      }
      if (limit != Idle && base::Is(key.error(), base::ErrDeadline())) continue;
      shutdown();
      return {};
    }
    lastKey = now();
    switch (act(*key)) {
      case After::End:
        return {};
      case After::Nothing:
        break;
      case After::Paint:
        changed();
        break;
    }
  }
}

}  // namespace ui
