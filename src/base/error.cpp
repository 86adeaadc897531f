#include "base/error.h"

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
