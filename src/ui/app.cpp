// The door's one loop: a key in, the top screen's answer, the stack painted
// again. Painting waits while keys are already waiting and while the
// caller's line is still carrying earlier frames, so a caller holding a key
// on a slow line sees the latest state, not a queue of old ones.
#include "ui/app.h"

#include <algorithm>
#include <optional>

#include "ui/screen.h"

namespace ui {

namespace {
// While frames are held back: how often the line's queue is looked at, and
// the longest a frame waits for it, so the screen never freezes on a line
// that reports a queue that does not drain.
constexpr sys::Duration kDrainPoll = std::chrono::milliseconds(20);
constexpr sys::Duration kMaxHold = std::chrono::seconds(2);
// How long a screen at work waits for a key between its turns: its own
// turn bounds how soon Esc or a hang-up is seen.
constexpr sys::Duration kKeyLook = std::chrono::milliseconds(1);
// "About one frame" of earlier output may still be on its way when the next
// is sent: the last frame's size, within these bounds.
constexpr size_t kMinSlack = 128;
constexpr size_t kMaxSlack = 1024;
constexpr sys::Duration kWarnBefore = std::chrono::minutes(1);
constexpr sys::Duration kFlashTime = kMessageTime;
// The most read from the link at once: a burst of keys (a paste, a held
// arrow) is decoded from one read.
constexpr size_t kReadChunk = 64;
}  // namespace

const std::string_view kNeedsAnsi =
    "This file browser needs an ANSI terminal. Returning to the BBS.";

namespace {

// The caller's link as the key loop writes to it: every failure that means
// the caller is gone is kept in the App, so that whatever wrote last, the
// next wait for a key ends the door.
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
        (base::Is(s.error(), base::ErrDeadline()) || base::Is(s.error(), base::ErrEOF()) ||
         base::Is(s.error(), base::ErrStopped()))) {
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

App::App(AppSetup setup)
    : out(setup.out),
      kbd(setup.kbd),
      log(setup.log ? setup.log : elebbs::NoLog()),
      timeLeft(setup.timeLeft),
      emulation(setup.emulation),
      clock(setup.clock),
      rows(setup.rows),
      cols(setup.cols),
      sizeFrom(setup.sizeFrom),
      mouseAllowed(setup.mouseAllowed) {}

void App::noteLost() {
  if (base::Is(lost, base::ErrDeadline())) {
    // Stuck until the caller's time ran out, or for as long as the idle
    // limit: either way nobody is reading.
    log->Ending(timeUp() ? elebbs::EndReason::TimeLimit : elebbs::EndReason::HangUp);
  } else {
    log->NoInput(lost);
  }
}

void App::boundWrites() {
  sys::Time limit = sys::Now() + kIdleLimit;
  if (endAt != sys::Time{}) limit = std::min(limit, sys::Now() + (endAt - Now()));
  (void)out->SetWriteDeadline(limit);
}

base::Result<comm::Key> App::readKey(sys::Duration wait, bool idleWait) {
  if (!lost.Empty()) return base::Fail(lost);
  if (pendingKey) {
    comm::Key k = *pendingKey;
    pendingKey.reset();
    return k;
  }
  if (endAt != sys::Time{}) {
    sys::Duration left = endAt - Now();
    if (left <= sys::Duration::zero()) {
      log->Ending(elebbs::EndReason::TimeLimit);
      return base::Fail(base::ErrDeadline());
    }
    if (wait <= sys::Duration::zero() || left < wait) wait = left;
  }
  auto k = nextKey(wait);
  if (!k) {
    const base::Error& why = k.error().Empty() ? base::ErrEOF() : k.error();
    if (base::Is(why, base::ErrDeadline()) && timeUp()) {
      log->Ending(elebbs::EndReason::TimeLimit);
    } else if (idleWait || !base::Is(why, base::ErrDeadline())) {
      log->NoInput(why);
    }
    return base::Fail(why);
  }
  boundWrites();
  return k;
}

base::Result<comm::Key> App::nextKey(sys::Duration wait) {
  const sys::Time until = wait > sys::Duration::zero() ? Now() + wait : sys::Time{};
  // Until when the link is known to have had nothing more. Only a read
  // that ran out says so: a door that was not given the processor for a
  // while must not take the rest of a sequence, already come, for silence.
  sys::Time quiet{};
  for (;;) {
    if (auto k = kbd->Take(quiet)) return *k;
    // The nearer of the caller's wait and the decoder's, which is for the
    // rest of a key: when that one runs out, what came is the key.
    const sys::Time ask = kbd->AskAgainAt();
    const bool forKey = ask != sys::Time{} && (until == sys::Time{} || ask < until);
    const sys::Time by = forKey ? ask : until;
    if (by != sys::Time{}) {
      const sys::Duration left = by - Now();
      if (left <= sys::Duration::zero() && !forKey) {
        return base::Fail(base::Wrap("read", base::ErrDeadline()));
      }
      // A time already past still looks once at what has come.
      (void)out->SetReadDeadline(sys::Now() + std::max(left, sys::Duration::zero()));
    }
    char chunk[kReadChunk];
    auto n = out->Read(chunk, sizeof chunk);
    // A limit left in place would cut short the next wait.
    (void)out->SetReadDeadline(sys::Time{});
    if (n && *n > 0) {
      kbd->Feed(std::string_view(chunk, *n), Now());
      continue;
    }
    const base::Error why = n ? base::ErrEOF() : n.error();
    if (forKey && base::Is(why, base::ErrDeadline())) {
      quiet = ask;
      continue;
    }
    // What came of a key is that key once the link has failed; the next
    // read tells the failure again.
    if (ask != sys::Time{} && !base::Is(why, base::ErrDeadline())) {
      if (auto k = kbd->Take(ask)) return *k;
    }
    return base::Fail(why);
  }
}

base::Status App::paint(std::string_view text) {
  Grid want(rows, cols);
  // The screens from the last that covers the whole screen up.
  size_t from = stack.size();
  while (from > 0 && !stack[from - 1]->Opaque()) --from;
  if (from > 0) --from;
  for (size_t i = from; i < stack.size(); ++i) stack[i]->Draw(want);
  if (flashText) {
    StatusRow(want, *flashText, kFlashColour);
  } else if (!text.empty()) {
    StatusRow(want, text, kStatusColour);
  }
  std::string bytes = painter.Frame(want);
  // Most screens hold no such glyph, and most terminals cannot draw them:
  // only a frame that needed a look-alike asks, with no wait for the answer.
  if (!deviceAsked && sizeFrom == SizeFrom::Terminal && painter.StandInsSent()) {
    deviceAsked = true;
    bytes += Painter::AskDevice();
  }
  lastFrameBytes = bytes.size();
  stale = false;
  if (bytes.empty()) return {};
  base::Status s = out->Write(bytes);
  // Part of a frame, or none, may have reached the caller.
  if (!s) {
    painter.Forget();
    return s;
  }
  for (size_t i = from; i < stack.size(); ++i) stack[i]->Shown(*this);
  return s;
}

base::Status App::drawn() {
  base::Status s = paint();
  if (flashText && flashUntil == sys::Time{}) flashUntil = Now() + kFlashTime;
  // The caller gone under a frame ends the visit as a hang-up does.
  if (s || lost.Empty()) return s;
  noteLost();
  return {};
}

void App::changed() {
  if (!stale) heldSince = Now();
  stale = true;
}

bool App::due() {
  if (!stale || pendingKey || kbd->Pending() || out->Unread() > 0) return false;
  size_t slack = std::clamp(lastFrameBytes, kMinSlack, kMaxSlack);
  return out->Unsent() <= slack || Now() - heldSince >= kMaxHold;
}

void App::Flash(std::string_view message) {
  flashText = std::string(message);
  flashUntil = {};
  painter.Resend(rows);
  changed();
}

void App::PaintNow(std::string_view text) { (void)paint(text); }

void App::HandedOver(bool over) {
  if (over) {
    mouseWas = mouseOn;
    if (mouseWas) mouse(false);
    return;
  }
  painter.Forget();
  if (mouseWas) mouse(true);
  changed();
}

void App::shutdown() {
  if (mouseOn) mouse(false);
  (void)out->Write(painter.Leave(rows));
}

bool App::apply(Step step) {
  switch (step.kind) {
    case Step::Stay:
      break;
    case Step::Push:
      stack.push_back(std::move(step.next));
      changed();
      return apply(stack.back()->Opened(*this));
    case Step::Pop:
      stack.pop_back();
      changed();
      if (stack.empty()) {
        shutdown();
        return false;
      }
      return apply(stack.back()->Resumed(step.result, *this));
    case Step::End:
      shutdown();
      return false;
  }
  changed();
  return true;
}

bool App::answer(const comm::Key& k) {
  switch (k.Kind) {
    case comm::KeyNone:
      return true;  // an unrecognised sequence changes nothing on screen
    case comm::KeySize:
      sized(k);
      return true;
    case comm::KeyDevice:
      identified();
      return true;
    default:
      break;
  }
  // A key cuts a message short and is then answered, so a caller who
  // presses on does not wait out one message per key.
  if (flashText) {
    flashText.reset();
    changed();
  }
  if (k.Kind == comm::KeyRedraw) {
    // A caller who resized the window gets a screen that fits.
    painter.Forget();
    askSize();
    changed();
    return true;
  }
  Screen& top = *stack.back();
  return apply(k.Kind == comm::KeyMouse ? top.Mouse(k, *this) : top.Key(k, *this));
}

base::Status App::Run(std::unique_ptr<Screen> first) {
  comm::Stream* link = out;
  watchedLink watched(link, &lost);
  out = &watched;
  stack.push_back(std::move(first));
  base::Status s = turns();
  stack.clear();
  out = link;
  return s;
}

base::Status App::turns() {
  lastKey = Now();
  endAt = endOfTime(lastKey, timeLeft);
  if (endAt != sys::Time{}) warnAt = endAt - kWarnBefore;
  boundWrites();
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
  for (auto& s : stack) s->Resized(rows, cols);
  if (!apply(stack.back()->Opened(*this))) return {};
  if (base::Status s = drawn(); !s || !lost.Empty()) return s;
  for (;;) {
    const sys::Time at = Now();
    if (warnAt != sys::Time{} && at >= warnAt) {
      warnAt = {};
      Flash("1 minute left");
      continue;
    }
    if (flashText && flashUntil != sys::Time{} && at >= flashUntil) {
      // The screen's own bottom row comes back.
      flashText.reset();
      changed();
      continue;
    }
    if (due()) {
      if (base::Status s = drawn(); !s || !lost.Empty()) return s;
      continue;
    }
    Screen& top = *stack.back();
    const bool working = top.Working();
    if (working && !apply(top.Work(*this))) return {};

    // Whichever limit comes first bounds the wait; when it runs out, the
    // limit says what follows.
    enum { Idle, Other } limit = Idle;
    sys::Duration wait = stack.back()->IdleLimit() - (at - lastKey);
    auto sooner = [&](sys::Duration d) {
      if (d < wait) {
        wait = d;
        limit = Other;
      }
    };
    if (warnAt != sys::Time{}) sooner(warnAt - at);
    if (flashText && flashUntil != sys::Time{}) sooner(flashUntil - at);
    if (stale) sooner(kDrainPoll);
    if (working || stack.back()->Working()) sooner(kKeyLook);
    if (endAt != sys::Time{} && endAt - at <= wait) {
      wait = endAt - at;
      limit = Idle;  // the caller's time ends the door as idleness does
    }
    if (wait <= sys::Duration::zero() && limit == Idle) {
      log->Ending(timeUp() ? elebbs::EndReason::TimeLimit : elebbs::EndReason::IdleLimit);
      shutdown();
      return {};
    }
    auto key = readKey(wait, limit == Idle);
    if (!key) {
      if (!lost.Empty()) {
        noteLost();
        return {};
      }
      if (limit != Idle && base::Is(key.error(), base::ErrDeadline()) && !timeUp()) continue;
      shutdown();
      return {};
    }
    lastKey = Now();
    if (!answer(*key)) return {};
  }
}

}  // namespace ui
