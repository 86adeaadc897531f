// Placeholder until the browser lands.
#include "ui/app.h"

namespace ui {

Status Run(App& app) {
  if (!app.ctx) return Fail("no file area loaded");
  return {};
}

}  // namespace ui
