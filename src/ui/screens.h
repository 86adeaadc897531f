// The browser's screens, each in a file of its own, as the key loop's stack
// holds them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "preview/cellfile.h"
#include "ui/app.h"
#include "ui/stack.h"
#include "ui/visit.h"

namespace ui {

// The browser over the visit's list: the bottom of the stack (browse.cpp).
std::unique_ptr<Screen> NewBrowser(Visit& v);
// The door over the visit: "no file area loaded" without one; else what
// App::Run returns.
base::Status Browse(App& app, Visit& v);

// A question on the bottom row and the text typed at it, popped with
// ok and the text trimmed, or not ok on Esc (prompts.cpp).
std::unique_ptr<Screen> NewQuestion(std::string question);
// The reach of a search: popped with value an elebbs::ScanScope.
std::unique_ptr<Screen> NewScopeQuestion();
// A question answered by Y (ok) or any other key.
std::unique_ptr<Screen> NewYesNo(std::string question);

// N, K, W and S: the questions, the scan and the listing (searches.cpp).
std::unique_ptr<Screen> NewSearch(Visit& v, char command);

// The door's last word: message on the bottom row of an otherwise empty
// screen for a moment, or until a key, and then the door ends (parting.cpp).
std::unique_ptr<Screen> NewParting(std::string message);

// A: every area with its new files, or a message when there is none
// (arealist.cpp); T: the tag list (tagged.cpp).
Step AreaList(Visit& v, Door& d);
std::unique_ptr<Screen> NewTagList(Visit& v);

// The help and the long-name peek (help.cpp).
std::unique_ptr<Screen> NewHelp();
std::unique_ptr<Screen> NewPeek(const Browser& b);

// A viewer's output a page at a time; fileName is the title: the file's
// name, never the command line (pager.cpp).
std::unique_ptr<Screen> NewPager(const std::string& fileName, std::string_view output,
                                 const base::Error* err);
// A viewer's output as the pager holds it: the text, its line ends made
// LF, in one buffer, and where each line starts. CR LF, a lone CR and a
// lone LF each end a line. Four bytes a line besides the text: a viewer's
// 4 MB of one-character lines would otherwise cost a string each.
class PagerText {
 public:
  explicit PagerText(std::string text);
  size_t Lines() const { return starts_.size(); }
  // Line i, without its line end; i below Lines().
  std::string_view Line(size_t i) const;
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  std::vector<uint32_t> starts_;
};
// Art or a picture the look drew, under a title row: art at its own width,
// paged by screenfuls and scrolled sideways; a picture centred (art.cpp).
std::unique_ptr<Screen> NewArtView(const std::string& fileName, preview::CellFile drawn);
// V: the viewer on the selected file (view.cpp).
Step View(Visit& v, Door& d);

}  // namespace ui
