#include "base/error.h"

namespace base {

const std::string& Error::Text() const {
  static const std::string empty;
  return node_ ? node_->text : empty;
}

Error Error::Cause() const { return node_ ? Error(node_->cause) : Error(); }

int Error::Code() const { return node_ ? node_->code : 0; }

Error NewError(std::string text) {
  return Error(std::make_shared<const Error::Node>(Error::Node{std::move(text), nullptr, 0}));
}

Error SysError(std::string text, int code) {
  // The system's sentences start with a capital ("Is a directory"); inside
  // the door's "context: cause" chains, beside its own lower-case causes
  // ("no such file or directory"), they read the same way. "I/O error"
  // keeps its capital.
  if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z') {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return Error(std::make_shared<const Error::Node>(Error::Node{std::move(text), nullptr, code}));
}

Error Wrap(std::string_view context, const Error& cause) {
  std::string text(context);
  text += ": ";
  text += cause.Text();
  return Error(std::make_shared<const Error::Node>(Error::Node{std::move(text), cause.node_, 0}));
}

bool Is(const Error& err, const Error& target) {
  if (!target.node_) return false;
  for (const Error::Node* n = err.node_.get(); n; n = n->cause.get()) {
    if (n == target.node_.get()) return true;
  }
  return false;
}

int SysCode(const Error& err) {
  for (const Error::Node* n = err.node_.get(); n; n = n->cause.get()) {
    if (n->code != 0) return n->code;
  }
  return 0;
}

const Error& ErrEOF() {
  static const Error e = NewError("EOF");
  return e;
}

const Error& ErrDeadline() {
  static const Error e = NewError("i/o timeout");
  return e;
}

const Error& ErrStopped() {
  static const Error e = NewError("stopped");
  return e;
}

}  // namespace base
