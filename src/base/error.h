// Errors are values. An Error carries a message and, when it was made by
// wrapping, the error it wraps; its text is the whole chain joined by ": ".
// Sentinel errors (end of stream, a passed deadline, a cancelled prompt) are
// recognised with Is() through any number of wraps, by identity, not by text.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace base {

class Error {
 public:
  // An empty Error is never handed out by our code; it exists so that
  // containers and std::expected can default-construct.
  Error() = default;

  // Text() is the whole message including the wrapped causes.
  const std::string& Text() const;
  // The wrapped error; an empty Error when there is none.
  Error Cause() const;
  // True for a default-constructed Error (no message at all).
  bool Empty() const { return node_ == nullptr; }
  // An operating-system error number (errno on POSIX, the Winsock or
  // GetLastError code on Win32) when this error was made from one, else 0.
  int Code() const;

  friend Error NewError(std::string text);
  friend Error SysError(std::string text, int code);
  friend Error Wrap(std::string_view context, const Error& cause);
  friend bool Is(const Error& err, const Error& target);
  friend int SysCode(const Error& err);

 private:
  struct Node {
    std::string text;
    std::shared_ptr<const Node> cause;
    int code = 0;
  };
  explicit Error(std::shared_ptr<const Node> n) : node_(std::move(n)) {}
  std::shared_ptr<const Node> node_;
};

// A new error with the given text and no cause.
Error NewError(std::string text);
// An error made from an operating-system error number.
Error SysError(std::string text, int code);
// "context: <cause text>", keeping cause so Is() still finds it.
Error Wrap(std::string_view context, const Error& cause);
// True when err, or any error it wraps, is target itself.
bool Is(const Error& err, const Error& target);
// The operating-system error number of err or of the first error it wraps
// that has one; 0 when none does.
int SysCode(const Error& err);

template <typename T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> Fail(Error e) { return std::unexpected<Error>(std::move(e)); }
inline std::unexpected<Error> Fail(std::string text) {
  return std::unexpected<Error>(NewError(std::move(text)));
}

// Sentinels shared by every layer.
const Error& ErrEOF();       // "EOF": the caller's side of the stream is gone
const Error& ErrDeadline();  // "i/o timeout": a read or write deadline passed
const Error& ErrStopped();   // "stopped": the door was told to stop (a signal)

}  // namespace base
