#include "ui/visit.h"

#include "ui/screen.h"

namespace ui {

Visit::Visit(VisitSetup setup)
    : browser(setup.install, setup.area, std::move(setup.tags), std::move(setup.nodePath)),
      access(setup.access),
      log(setup.log ? setup.log : elebbs::NoLog()),
      viewCmd(std::move(setup.viewCmd)),
      viewTime(setup.viewTime),
      node(setup.node),
      handle(setup.handle),
      baud(setup.baud),
      startNew(setup.startNew),
      news(std::move(setup.news)) {}

void Visit::Toggle(Door& d, bool moveOn) {
  const elebbs::FileEntry* e = browser.Current();
  if (!e) return;
  const bool was = e->Tagged;
  Toggled t = browser.Toggle();
  if (!t.refusal.empty()) return d.Flash(t.refusal);
  if (!t.changed) return;
  log->Tag(e->Tagged, e->Name(), e->AreaNum(), browser.List().AreaName(*e));
  // Only a tag that took moves the bar on: a refused or unsaved one leaves
  // the caller on the file the message is about.
  if (moveOn && e->Tagged && !was) browser.Move(+1);
}

bool Visit::OpenArea(const elebbs::AreaTally& t, Door& d) {
  auto loaded = elebbs::LoadArea(*browser.Install(), t.area.AreaNum);
  if (!loaded) {
    d.Flash("Area " + std::to_string(t.area.AreaNum) + " cannot be read");
    return false;
  }
  if (!elebbs::MayDownload(loaded->Area, access)) {
    for (auto& e : loaded->Entries) e.NoDownload = true;
  }
  // The area left stays alive until the browser has let go of it.
  std::unique_ptr<elebbs::LoadedArea> before = std::move(opened);
  opened = std::make_unique<elebbs::LoadedArea>(std::move(*loaded));
  browser.OpenArea(opened.get(), d.Now());
  sinceTitle.clear();
  log->Area(opened->Area.AreaNum, opened->Area.Name);
  return true;
}

const std::vector<elebbs::AreaTally>& Visit::Tallies(Door& d) {
  if (!tallied) {
    // Shown at once: nothing is read, or painted, until the count is done.
    d.PaintNow("Counting files...");
    tallies = elebbs::TallyAreas(*browser.Install(), access, news, d.Now());
    tallied = true;
  }
  return tallies;
}

void Visit::Scan(Door& d, const std::string& title, elebbs::ScanScope scope,
                 const elebbs::MatchTest& match, elebbs::Prefilter* mayMatch,
                 const std::string& keyword) {
  // Shown at once: nothing is read, or painted, until the scan is done.
  d.PaintNow("Scanning...");
  bool cut = false;
  elebbs::FileList found =
      elebbs::ScanFiles(*browser.Install(), *browser.Area(), scope, access, match, mayMatch, &cut);
  std::string full = title + " (" + std::to_string(found.size()) + ")";
  log->Search(title, found.size());
  browser.ShowListing(full, std::move(found), keyword, d.Now());
  if (cut) {
    // The listing's first frame under the message, not the prompt's row.
    d.PaintNow();
    d.Flash("Showing the first 65,535 matches");
  }
}

}  // namespace ui
