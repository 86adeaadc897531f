// The keyboard decoder: turns the bytes a caller's terminal sends (typed
// characters, control codes, the escape sequences BBS, VT220/xterm, SCO and
// Linux-console terminals send for the cursor, paging, editing and function
// keys, Alt with a key, the terminal's answers (its size, mouse reports),
// and on a telnet link telnet commands) into one key event at a time. It is
// fed bytes and the time they came and hands back keys; it never reads or
// waits, so the key loop alone does. Bytes that may be the start of a longer
// key (an ESC, part of a sequence, a CR that many terminals follow with LF)
// are kept, and the decoder says until when more bytes would still belong
// to that key: by then a lone ESC is the Esc key.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "sys/clock.h"

namespace comm {

enum KeyKind : uint8_t {
  KeyNone = 0,
  KeyUp = 1,
  KeyDown = 2,
  KeyLeft = 3,
  KeyRight = 4,
  KeyHome = 5,
  KeyEnd = 6,
  KeyPgUp = 7,
  KeyPgDn = 8,
  KeyEsc = 9,
  KeyEnter = 10,
  KeySpace = 11,
  KeyBackspace = 12,
  KeyTab = 13,
  KeyChar = 14,
  // Ctrl-L: the caller asks for the whole screen again, as terminal
  // programs redraw on it.
  KeyRedraw = 15,
  KeyDelete = 16,  // the editing key (ESC[3~); byte 127 is Backspace
  KeyInsert = 17,
  // A function key; Key::Ch holds its number (1 for F1).
  KeyFn = 18,
  // The terminal's answer to the door's size request (a cursor position
  // report after a move to the far corner): Key::Row and Key::Col hold
  // the position it reports, which is its size when it makes sense.
  KeySize = 19,
  // A mouse button pressed or the wheel turned: Key::Button, at the cell
  // Key::Row, Key::Col (from 1). Releases and moves make no key.
  KeyMouse = 20,
  // The terminal's answer to a device attributes request (ESC [ c), which
  // says what kind of terminal it is: Keyboard::DeviceAnswer holds it.
  KeyDevice = 21,
};

enum class MouseButton : uint8_t { None, Left, Middle, Right, WheelUp, WheelDown };

struct Key {
  KeyKind Kind = KeyNone;
  // The byte value for KeyChar (no character-set conversion), the number
  // for KeyFn, else 0.
  char32_t Ch = 0;
  // The byte that produced the key, where one did.
  uint8_t Raw = 0;
  // Pressed with Alt: the terminal sent ESC and then the key's byte. The
  // door acts on it as on the key alone.
  bool Alt = false;
  // KeySize and KeyMouse: the row and column the terminal reported.
  uint16_t Row = 0, Col = 0;
  MouseButton Button = MouseButton::None;  // KeyMouse
  friend bool operator==(const Key&, const Key&) = default;
};

// Whether the link carries telnet commands (IAC ...). Only the socket does:
// the caller on standard input and output comes through a telnet daemon
// that has taken them out already, so there a byte 255 is a typed byte.
enum class Telnet : uint8_t { No, Yes };

// How long the bytes of one key may lie apart.
// A printable byte within kEscWait of an ESC makes an Alt key with it (a
// terminal sends the two together; a caller does not type Esc and a letter
// that fast); nothing within it makes the ESC the Esc key.
inline constexpr std::chrono::milliseconds kEscWait{150};  // the byte after ESC
inline constexpr std::chrono::milliseconds kSeqWait{80};   // each further sequence byte
inline constexpr std::chrono::milliseconds kCRLFWait{20};  // an LF after CR
inline constexpr size_t kMaxSeqBytes = 8;                  // after the introducer
// An SGR mouse report, ESC [ < 65;160;66 M, runs longer than any key.
inline constexpr size_t kMaxReportBytes = 16;
// A device attributes answer lists a terminal's features, xterm's a dozen:
// ESC [ ? 64;1;2;6;9;15;16;17;18;21;22;28 c.
inline constexpr size_t kMaxAnswerBytes = 64;

class Keyboard {
 public:
  explicit Keyboard(Telnet telnet = Telnet::Yes) : telnet_(telnet == Telnet::Yes) {}

  // Bytes from the caller's terminal, come at at.
  void Feed(std::string_view bytes, sys::Time at);
  // The next key the bytes fed so far make at now, if they make one yet.
  // A key whose next byte may still come is held until AskAgainAt: the
  // reader asks at that time once it knows no byte came by then.
  std::optional<Key> Take(sys::Time now);
  // When Take gives a key from the bytes held even if no byte comes (a
  // lone ESC, a sequence cut short); zero while it needs a byte first.
  sys::Time AskAgainAt() const { return askAt_; }
  // Bytes fed and not yet taken as keys.
  bool Pending() const { return !buf_.empty(); }

  // The door has asked the terminal for its size: until the answer is
  // decoded, ESC [ 1 ; c R is that answer rather than F3 with a modifier
  // (xterm's Shift-F3 is ESC [ 1 ; 2 R). A report of any other row can
  // only be an answer and is read as one at any time.
  void SizeAsked() { sizeAsked_ = true; }
  // Mouse reports are on (or off again): ESC [ M followed at once by three
  // bytes is then an X10 mouse report; without them it stays SCO's F1.
  void MouseReports(bool on) { mouse_ = on; }
  // The last device attributes answer taken as a KeyDevice, as it came
  // after the ESC: "[?6c", "[=67;84;101;114;109;1;316c".
  const std::string& DeviceAnswer() const { return device_; }

 private:
  // What the bytes at the front make: a key and the bytes it takes, or
  // none yet and how long the byte it lacks may take (zero: no limit).
  struct Decoded {
    std::optional<Key> key;
    size_t used = 0;
    sys::Duration wait{};
  };
  // late: the lacking byte's time is up, so what came is the key.
  Decoded decode(bool late) const;
  Decoded escape(bool late) const;
  Decoded x10Mouse(size_t at, bool late) const;
  Decoded telnetCommand() const;

  bool telnet_;
  bool sizeAsked_ = false;
  bool mouse_ = false;
  std::string device_;
  std::string buf_;     // fed and not yet taken, oldest first
  sys::Time lastAt_{};  // when the last bytes came
  sys::Time askAt_{};
};

// The key for a collected escape sequence (introducer and what followed):
// "[A", "OP", "[15~", "[[A".
Key decodeCSI(std::string_view sequence);
// The terminal's answer a collected sequence is, if it is one: a cursor
// position report "[24;80R" (KeySize; one of row 1 only when sizeAsked),
// an SGR mouse report "[<0;12;5M" (KeyMouse, or KeyNone for a release or
// a move), a device attributes answer "[?1;2c" or "[=67;84c" (KeyDevice;
// any other sequence whose parameters start with '?', '=' or '>' is
// KeyNone, as no key's do). None for a key's sequence.
std::optional<Key> decodeReport(std::string_view sequence, bool sizeAsked);
// A KeyChar whose character is letter, ignoring ASCII case.
bool KeyCharEquals(const Key& key, char32_t letter);

}  // namespace comm
