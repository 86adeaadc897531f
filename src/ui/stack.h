// What a screen is to the key loop. The loop keeps a stack of screens and
// owns everything around them: reading keys, waiting, the clock, the limits,
// redraws, resize answers and mouse reports. A screen only draws its scene
// and answers what it is given, so a service written once in the loop
// reaches every screen, and a new screen is a file of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "comm/keyboard.h"
#include "sys/clock.h"
#include "ui/painter.h"

namespace ui {

// What a screen closed with, for the screen below it. ok is false when the
// caller backed out.
struct Outcome {
  bool ok = false;
  std::string text{};
  int value = 0;
};

class Screen;

// What an answer leaves the stack to do.
struct Step {
  enum Kind : uint8_t { Stay, Push, Pop, End };
  Kind kind = Stay;
  std::unique_ptr<Screen> next{};  // Push
  Outcome result{};                // Pop
};

// Defined below Screen: a Step owns a screen, so making one needs the
// whole class (clang insists; GCC lets it pass).
inline Step Stay();
inline Step Push(std::unique_ptr<Screen> s);
inline Step Pop(Outcome r = {});
inline Step End();

// What the loop lends a screen while it answers.
class Door {
 public:
  virtual sys::Time Now() = 0;
  // The clock Now reads, for work that bounds its own time; null: the wall
  // clock.
  virtual sys::TimeSource* Clock() = 0;
  // The size the door draws at.
  virtual int Rows() const = 0;
  virtual int Cols() const = 0;
  // When the caller's time is up; zero for no limit.
  virtual sys::Time EndAt() const = 0;
  // A message on the bottom row over whatever screen is on top, for 1.2 s
  // from when it reached the line or until the next key, which is then
  // answered as usual.
  virtual void Flash(std::string_view message) = 0;
  // Sends the screens now, with text on the bottom row when it is not
  // empty: what the caller sees while work that paints nothing runs.
  virtual void PaintNow(std::string_view text = {}) = 0;
  // Another program talks to the caller itself for a while: the mouse is off
  // meanwhile, and what it left on the screen is unknown after.
  virtual void HandedOver(bool over) = 0;

 protected:
  ~Door() = default;
};

// The idle limits: the browser and its lists, and a question waiting for
// typing.
inline constexpr sys::Duration kIdleLimit = std::chrono::minutes(30);
inline constexpr sys::Duration kTypingLimit = std::chrono::minutes(5);

class Screen {
 public:
  virtual ~Screen() = default;
  // Fills g with the scene. A screen that is not opaque draws over the
  // scene of the screen below it (a question on the bottom row, the peek).
  virtual void Draw(Grid& g) const = 0;
  virtual bool Opaque() const { return true; }
  // The answer to a key; Ctrl-L, size answers and unknown sequences never
  // reach a screen.
  virtual Step Key(const comm::Key& k, Door& d) = 0;
  // The answer to a mouse report: by default the wheel is Up and Down, and
  // nothing else does anything.
  virtual Step Mouse(const comm::Key& k, Door& d);
  // Called once when pushed: a screen that is a sequence of questions asks
  // the first one here.
  virtual Step Opened(Door&) { return Stay(); }
  // The screen above closed with r.
  virtual Step Resumed(const Outcome&, Door&) { return Stay(); }
  // The longest the caller may leave this screen without a key.
  virtual sys::Duration IdleLimit() const { return kIdleLimit; }
  // The screen has work of its own while it waits for keys (a viewer
  // running): the loop gives it a turn between short looks for a key.
  virtual bool Working() const { return false; }
  virtual Step Work(Door&) { return Stay(); }
  // A frame with this screen in it has reached the caller.
  virtual void Shown(Door&) {}
  // The door draws at another size now.
  virtual void Resized(int /*rows*/, int /*cols*/) {}
};

inline Step Stay() { return {}; }
inline Step Push(std::unique_ptr<Screen> s) { return {.kind = Step::Push, .next = std::move(s)}; }
inline Step Pop(Outcome r) { return {.kind = Step::Pop, .result = std::move(r)}; }
inline Step End() { return {.kind = Step::End}; }

// The word of line under column col (from 1): a run of characters other
// than spaces; empty on a space or past the end.
std::string_view WordAt(std::string_view line, int col);

}  // namespace ui
