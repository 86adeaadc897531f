// A message the door ends on, over no other screen: a door run in the BBS's
// logon sequence (-new) that has nothing to show says so and steps aside,
// so the caller goes on with the logon without a key to press.
#include "ui/screen.h"
#include "ui/screens.h"

namespace ui {

namespace {

class parting final : public Screen {
 public:
  explicit parting(std::string message) : message_(std::move(message)) {}

  void Draw(Grid& g) const override { StatusRow(g, message_, kFlashColour); }
  // A caller who has read it need not wait.
  Step Key(const comm::Key&, Door&) override { return End(); }
  // The moment is counted from when the message reached the caller, as a
  // message over the browser is, not from when a slow line was handed it.
  void Shown(Door& d) override {
    if (until_ == sys::Time{}) until_ = d.Now() + kMessageTime;
  }
  bool Working() const override { return true; }
  Step Work(Door& d) override {
    return until_ != sys::Time{} && d.Now() >= until_ ? End() : Stay();
  }

 private:
  std::string message_;
  sys::Time until_{};
};

}  // namespace

std::unique_ptr<Screen> NewParting(std::string message) {
  return std::make_unique<parting>(std::move(message));
}

}  // namespace ui
