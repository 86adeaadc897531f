// The browser: one App per door run, built by start-up and handed to Run,
// which owns the caller's screen until the caller leaves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "comm/keyboard.h"
#include "comm/stream.h"
#include "elebbs/filedb.h"
#include "elebbs/taglist.h"

namespace ui {

struct App {
  comm::Stream* out = nullptr;
  comm::Keyboard* kbd = nullptr;
  elebbs::AreaContext* ctx = nullptr;
  std::vector<elebbs::TagRecord> tags;
  std::string viewCmd;
  std::string nodePath;
  int32_t node = 0;
  uintptr_t handle = 0;
  int32_t security = 0;
  std::vector<elebbs::FileEntry> areaEntries;
  std::string listing;
  int32_t sel = 0;
};

Status Run(App& app);

}  // namespace ui
