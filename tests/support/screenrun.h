// One screen run through the real key loop on its own: a blank screen at the
// bottom of the stack opens it, and the door ends as soon as it closes, with
// what it closed with kept for the test.
#pragma once

#include <memory>
#include <optional>

#include "ui/app.h"
#include "ui/stack.h"

namespace testsupport {

class Opener final : public ui::Screen {
 public:
  Opener(std::unique_ptr<ui::Screen> first, std::optional<ui::Outcome>* got)
      : first_(std::move(first)), got_(got) {}
  void Draw(ui::Grid&) const override {}
  ui::Step Key(const comm::Key&, ui::Door&) override { return ui::Stay(); }
  ui::Step Opened(ui::Door&) override { return ui::Push(std::move(first_)); }
  ui::Step Resumed(const ui::Outcome& r, ui::Door&) override {
    *got_ = r;
    return ui::End();
  }

 private:
  std::unique_ptr<ui::Screen> first_;
  std::optional<ui::Outcome>* got_;
};

// What s closed with; none when the door ended first (no keys left, a limit).
inline std::optional<ui::Outcome> RunScreen(ui::App& app, std::unique_ptr<ui::Screen> s) {
  std::optional<ui::Outcome> got;
  (void)app.Run(std::make_unique<Opener>(std::move(s), &got));
  return got;
}

}  // namespace testsupport
