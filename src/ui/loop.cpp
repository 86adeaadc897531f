// The browser's one loop: a key in, the state changed, the screen painted
// again. Painting waits while keys are already waiting and
// while the caller's line is still carrying earlier frames, so a caller
// holding a key on a slow line sees the latest state, not a queue of old
// ones.
#include "ui/loop.h"

#include <algorithm>
#include <optional>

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
constexpr auto kFlashTime = std::chrono::milliseconds(1200);
}  // namespace

const Error& errCancel() {
  static const Error e = NewError("cancel");
  return e;
}

const Error& errNoInput() {
  static const Error e = NewError("no input");
  return e;
}

Result<comm::Key> Loop::readKey(sys::Duration wait, bool idleWait) {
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

Status Loop::draw() {
  Grid want;
  want.Play(Frame(browser));
  std::string bytes = painter.Frame(want);
  lastFrameBytes = bytes.size();
  if (bytes.empty()) return {};
  Status s = out->Write(bytes);
  // Part of a frame, or none, may have reached the caller.
  if (!s) painter.Forget();
  return s;
}

void Loop::flash(std::string_view message) {
  painter.ForgetRow(kStatusRow);
  (void)out->Write(FlashBytes(message));
  // A key cuts the message short and is then acted on, so a caller who
  // presses on does not wait out one message per key. Bytes that make no
  // key (telnet chatter) do not.
  sys::Time until = now() + kFlashTime;
  for (sys::Duration left = kFlashTime; left > sys::Duration::zero(); left = until - now()) {
    auto key = readKey(left, false);
    if (!key) return;
    if (key->Kind != comm::KeyNone) {
      pendingKey = *key;
      return;
    }
  }
}

void Loop::toggle() {
  const elebbs::FileEntry* e = browser.Current();
  if (!e) return;
  const bool was = e->Tagged;
  Toggled t = browser.Toggle();
  if (!t.refusal.empty()) return flash(t.refusal);
  if (!t.changed) return;
  log->Tag(e->Tagged, e->Name(), e->AreaNum(), e->AreaName());
  // Only a tag that took moves the bar on: a refused or unsaved one leaves
  // the caller on the file the message is about.
  if (e->Tagged && !was) browser.Move(+1);
}

void Loop::shutdown() { (void)out->Write(kClosing); }

bool Loop::doSearch(Status (Loop::*command)()) {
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

After act(Loop& loop, const comm::Key& k) {
  bool inListing = loop.browser.InListing();
  auto end = [&loop] {
    loop.shutdown();
    return After::End;
  };
  switch (k.Kind) {
    case comm::KeyNone:
      return After::Nothing;  // an unrecognised sequence changes nothing on screen
    case comm::KeyRedraw:
      loop.painter.Forget();
      break;
    case comm::KeyUp:
      loop.browser.Move(-1);
      break;
    case comm::KeyDown:
      loop.browser.Move(+1);
      break;
    case comm::KeyLeft:
    case comm::KeyPgUp:
      loop.browser.Page(-1);
      break;
    case comm::KeyRight:
    case comm::KeyPgDn:
      loop.browser.Page(+1);
      break;
    case comm::KeyHome:
      loop.browser.First();
      break;
    case comm::KeyEnd:
      loop.browser.Last();
      break;
    case comm::KeyEsc:
      if (!inListing) return end();
      loop.browser.RestoreArea();
      break;
    case comm::KeySpace:
      loop.toggle();
      break;
    case comm::KeyTab:
      if (!loop.peekName()) return end();
      break;
    case comm::KeyChar:
      if (comm::KeyCharEquals(k, 'Q')) {
        if (!inListing) return end();
        loop.browser.RestoreArea();
      } else if (comm::KeyCharEquals(k, '?') || k.Raw == '?') {
        if (!loop.help()) return end();
      } else if (comm::KeyCharEquals(k, 'C') || comm::KeyCharEquals(k, 'A')) {
        if (inListing) loop.browser.RestoreArea();
      } else if (comm::KeyCharEquals(k, 'V')) {
        Status s = loop.view();
        // The caller hung up while a viewer ran: the door ends now.
        if (!s && Is(s.error(), errNoInput())) return end();
        // The pager or a child program may have had the screen.
        loop.painter.Forget();
        if (!s) loop.flash(s.error().Text());
      } else if (comm::KeyCharEquals(k, 'N')) {
        if (!loop.doSearch(&Loop::searchDays)) return After::End;
      } else if (comm::KeyCharEquals(k, 'K')) {
        if (!loop.doSearch(&Loop::searchKeyword)) return After::End;
      } else if (comm::KeyCharEquals(k, 'W')) {
        if (!loop.doSearch(&Loop::searchWild)) return After::End;
      }
      break;
    default:  // Enter, Backspace: a redraw only
      break;
  }
  return After::Paint;
}

}  // namespace

Status Run(Loop& loop) {
  if (!loop.browser.ctx) return Fail("no file area loaded");
  loop.browser.SyncTags();
  sys::Time lastKey = loop.now();
  sys::Time warnAt{};
  if (loop.timeLeft > 0) {
    loop.endAt = lastKey + std::chrono::minutes(loop.timeLeft);
    warnAt = loop.endAt - kWarnBefore;
  }
  if (Status s = loop.draw(); !s) return s;

  bool stale = false;  // the state has moved on since the last frame
  sys::Time heldSince{};
  for (;;) {
    sys::Time now = loop.now();
    if (warnAt != sys::Time{} && now >= warnAt) {
      warnAt = {};
      loop.flash("1 minute left");
      stale = true;
      continue;
    }
    if (stale && !loop.pendingKey && !loop.kbd->HasInput()) {
      size_t slack = std::clamp(loop.lastFrameBytes, kMinSlack, kMaxSlack);
      if (loop.out->Unsent() <= slack || now - heldSince >= kMaxHold) {
        if (Status s = loop.draw(); !s) return s;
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
    if (loop.endAt != sys::Time{} && loop.endAt - now <= wait) {
      wait = loop.endAt - now;
      limit = Idle;  // the caller's time ends the door as idleness does
    }
    if (wait <= sys::Duration::zero() && limit == Idle) {
      loop.log->Ending(loop.endAt != sys::Time{} && now >= loop.endAt
                           ? elebbs::EndReason::TimeLimit
                           : elebbs::EndReason::IdleLimit);
      loop.shutdown();
      return {};
    }
    auto key = loop.readKey(wait, limit == Idle);
    if (!key) {
      if (limit != Idle && Is(key.error(), ErrDeadline())) continue;
      loop.shutdown();
      return {};
    }
    lastKey = loop.now();
    switch (act(loop, *key)) {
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
