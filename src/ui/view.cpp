// V: the sysop's viewer command run on the selected file. NetFoss commands
// talk to the caller themselves over the inherited socket; anything else
// runs hidden with its output captured and paged. Without a command the
// door looks inside the file with its look program, brovex-look
// (preview/look.h): one wait and one pager for both, so Esc, a hang-up,
// the caller's time and the bounds reach a look as they reach any viewer.
#include "ui/view.h"

#include <cstdio>

#include "base/cp437.h"
#include "base/text.h"
#include "comm/handoff.h"
#include "elebbs/dates.h"
#include "preview/cellfile.h"
#include "preview/look.h"
#include "sys/clock.h"
#include "sys/env.h"
#include "sys/fs.h"
#include "sys/run.h"
#include "sys/winpath.h"
#include "ui/screen.h"
#include "ui/screens.h"

namespace ui {

namespace {
// How long one turn waits for the viewer's output: with the loop's look
// for a key between turns, it bounds how soon Esc or a hang-up is seen.
constexpr auto kOutputWait = std::chrono::milliseconds(50);
constexpr std::string_view kWaiting = "Viewing... Esc cancels";
// A viewer may run as long as viewtime lets it, whatever the idle limit.
constexpr sys::Duration kNoIdleLimit = std::chrono::hours(24 * 366);

constexpr std::string_view kRefusedName = "The viewer command cannot take this name";

// Text broken at spaces into lines of at most width characters, for the
// pager, which cuts what is longer.
std::string wrapped(std::string_view text, size_t width) {
  std::string out, line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    at = end + 1;
    const size_t lineLen = base::cp437Len(line), wordLen = base::cp437Len(word);
    if (!line.empty() && lineLen + 1 + wordLen > width) {
      out += line + "\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    // A word longer than a line is cut into lines of its own.
    while (base::cp437Len(line) > width) {
      std::string cp = base::stringToCP437(line);
      out += base::cp437ToString(std::string_view(cp).substr(0, width)) + "\n";
      line = base::cp437ToString(std::string_view(cp).substr(width));
    }
  }
  return out + line;
}

// What the browser is told of a viewer that did not run: the reason, on
// its bottom row, or where it does not fit there, in the pager: an error
// is never cut.
Step refused(Door& d, const base::Error& why, std::string_view fileName = {}) {
  const size_t width = static_cast<size_t>(d.Cols() - 1);
  if (base::cp437Len(why.Text()) <= width) {
    d.Flash(why.Text());
    return Stay();
  }
  return Push(NewPager(std::string(fileName), wrapped(why.Text(), width), nullptr));
}

// The wait for a captured viewer: the door's one thread takes turns, the
// viewer's output, then a look at the caller's link, so that neither a
// stuck viewer nor a caller who has gone holds the door. Its output is
// paged when it is done.
class viewWait final : public Screen {
 public:
  // look: the run is the door's own look inside the file, whose failure
  // the caller hears of by the file's name only.
  // note: why the built-in viewer looks in place of the sysop's command,
  // for the pager's first line.
  viewWait(Visit& v, std::unique_ptr<sys::CapturedRun> run, std::string cmd, std::string fileName,
           sys::Time until, bool look, std::string note = {})
      : v_(v),
        cmd_(std::move(cmd)),
        fileName_(std::move(fileName)),
        until_(until),
        look_(look),
        note_(std::move(note)),
        run_(std::move(run)) {}
  ~viewWait() override {
    if (!done_) run_->Stop();
  }

  bool Opaque() const override { return false; }
  void Draw(Grid& g) const override { StatusRow(g, kWaiting, kStatusColour); }
  sys::Duration IdleLimit() const override { return kNoIdleLimit; }
  bool Working() const override { return !done_; }
  Step Mouse(const comm::Key&, Door&) override { return Stay(); }

  Step Key(const comm::Key& k, Door& d) override {
    if (done_ || k.Kind != comm::KeyEsc) return Stay();
    run_->Stop();
    done_ = true;
    base::Error cancelled = base::NewError("View cancelled");
    v_.log->View(cmd_, &cancelled);
    d.Flash(cancelled.Text());
    return Pop();
  }

  Step Work(Door& d) override {
    bool timedOut = false;
    if (!run_->Pump(kOutputWait)) {
      if (v_.viewTime <= 0 || d.Now() < until_) return Stay();
      run_->Stop();
      timedOut = true;
    }
    done_ = true;
    sys::Captured c = run_->Finish();
    v_.log->View(cmd_, c.failed ? &c.err : nullptr);
    if (look_ && c.failed) {
      // Ended by its bounds, or it could not start: the log has why, in
      // words (and paths) for the sysop; the caller hears of the file.
      c.err = base::NewError("the look inside " + fileName_ + " was stopped");
    }
    if (timedOut) {
      if (!c.output.empty() && c.output.back() != '\n' && c.output.back() != '\r') {
        c.output += "\r\n";
      }
      c.output += "(stopped after " + std::to_string(v_.viewTime) + " s)";
    }
    if (look_ && !c.failed && preview::IsCellFile(c.output)) {
      auto cells = preview::DecodeCells(c.output);
      if (cells) {
        if (!note_.empty()) d.Flash(kRefusedName);
        return Push(NewArtView(fileName_, std::move(*cells)));
      }
      v_.log->View(cmd_, &cells.error());
      base::Error bad =
          base::NewError("the look inside " + fileName_ + " drew nothing the door can show");
      return Push(NewPager(fileName_, "", &bad));
    }
    if (!note_.empty() && !c.failed) c.output = note_ + "\r\n" + c.output;
    if (c.failed || !base::TrimSpace(c.output).empty()) {
      return Push(NewPager(fileName_, c.output, c.failed ? &c.err : nullptr));
    }
    return Pop({.ok = true});
  }

  // The pager over it has closed.
  Step Resumed(const Outcome&, Door&) override { return Pop({.ok = true}); }

 private:
  Visit& v_;
  const std::string cmd_;
  const std::string fileName_;
  const sys::Time until_;
  const bool look_;
  const std::string note_;
  std::unique_ptr<sys::CapturedRun> run_;
  bool done_ = false;
};

Step lookInside(Visit& v, Door& d, const elebbs::FileEntry& e, const std::string& path,
                std::string note = {}) {
  // Looking is not downloading: the area's download gate does not apply,
  // but a file the BBS has marked offline, or that is not there, has
  // nothing to show.
  auto info = sys::Stat(path);
  if (e.Hdr.Missing() || !info || info->isDir) {
    return refused(d, base::NewError("File is offline"));
  }
  const std::string what = "built-in viewer on " + e.Name();
  auto exe = sys::ExecutablePath();
  if (!exe) {
    v.log->View(what, &exe.error());
    return refused(d,
                   base::NewError("cannot look inside " + e.Name() + ": the viewer cannot start"),
                   e.Name());
  }
  // A look program that is not there would otherwise show the caller a
  // failed start; the sysop reads in the log what to install where.
  const std::string look = preview::LookProgramPath(sys::winpath::Parent(*exe));
  if (auto there = sys::Stat(look); !there || there->isDir) {
    base::Error missing =
        base::NewError(sys::Native(look) + " is missing: install " +
                       sys::ProgramFile(preview::kLookProgram) + " beside the door");
    v.log->View(what, &missing);
    return refused(
        d,
        base::NewError("cannot look inside " + e.Name() + ": the built-in viewer is not installed"),
        e.Name());
  }
  // Shown at once: the wait for the look paints nothing else.
  d.PaintNow(kWaiting);
  return Push(std::make_unique<viewWait>(
      v,
      sys::StartProgram(
          look,
          preview::LookArgs(path, e.Name(), elebbs::FormatDate(e.Hdr.FileDate), d.Rows(), d.Cols()),
          v.browser.NodePath(), preview::kLookBounds),
      what, e.Name(), d.Now() + std::chrono::seconds(v.viewTime), true, std::move(note)));
}

}  // namespace

namespace {

// path, or the shell's reference to its argument where pathIsArgument.
std::string expand(std::string_view tmpl, std::string_view path, bool pathIsArgument, int32_t node,
                   uintptr_t handle) {
  std::string out;
  out.reserve(tmpl.size() + path.size());
  for (size_t i = 0; i < tmpl.size(); ++i) {
    if (tmpl[i] == '@') {
      out += pathIsArgument ? sys::FileArgument(out) : std::string(path);
    } else if (tmpl[i] == '*' && i + 1 < tmpl.size() &&
               (tmpl[i + 1] == 'N' || tmpl[i + 1] == 'n')) {
      out += std::to_string(node);
      ++i;
    } else if (tmpl[i] == '*' && i + 1 < tmpl.size() &&
               (tmpl[i + 1] == 'H' || tmpl[i + 1] == 'h')) {
      out += std::to_string(static_cast<uint64_t>(handle));
      ++i;
    } else {
      out += tmpl[i];
    }
  }
  return out;
}

}  // namespace

std::string expandView(std::string_view tmpl, std::string_view path, int32_t node,
                       uintptr_t handle) {
  return expand(tmpl, path, false, node, handle);
}

std::string expandViewArgument(std::string_view tmpl, int32_t node, uintptr_t handle) {
  return expand(tmpl, "", true, node, handle);
}

bool isNetFoss(std::string_view tmpl) {
  std::string l = base::ToLower(tmpl);
  return l.find("nf.bat") != std::string::npos || l.find("nf.exe") != std::string::npos ||
         l.find("netfoss") != std::string::npos;
}

bool hasHandleToken(std::string_view tmpl) {
  std::string l = base::ToLower(tmpl);
  return l.find("*h") != std::string::npos || l.find("/h") != std::string::npos;
}

std::string insertAfterFirst(std::string_view commandLine, std::string_view insertion) {
  std::string_view cl = base::TrimSpace(commandLine);
  if (cl.empty()) return std::string(insertion);
  size_t end;  // one past the first word
  if (cl[0] == '"' && cl.find('"', 1) != std::string_view::npos) {
    end = cl.find('"', 1) + 1;
  } else {
    size_t sp = cl.find(' ');
    if (sp == std::string_view::npos) return std::string(cl) + " " + std::string(insertion);
    end = sp;
  }
  std::string first(base::TrimSpace(cl.substr(0, end)));
  std::string_view rest = base::TrimSpace(cl.substr(end));
  if (!rest.empty()) return first + " " + std::string(insertion) + " " + std::string(rest);
  return std::string(base::TrimSpace(first + " " + std::string(insertion)));
}

std::string stripTrailingArg(std::string_view commandLine, std::string_view argument) {
  std::string_view cl = base::TrimSpace(commandLine);
  if (argument.empty()) return std::string(cl);
  if (cl.size() > argument.size()) {
    std::string_view tail = cl.substr(cl.size() - argument.size());
    if (base::EqualFold(tail, argument) && cl[cl.size() - argument.size() - 1] == ' ') {
      return std::string(base::TrimSpace(cl.substr(0, cl.size() - argument.size())));
    }
  }
  return std::string(cl);
}

Step View(Visit& v, Door& d) {
  const elebbs::FileEntry* e = v.browser.Current();
  if (!e) return refused(d, base::NewError("no file selected"));
  const std::string tmpl(base::TrimSpace(v.viewCmd));

  // The shown name comes from the file database's text file, which
  // uploaders fill: a name with a separator or a "..", joined to the area's
  // directory, would let a caller view a file outside the file areas.
  const std::string name = e->Name();
  if (name == "." || name == ".." || name.find_first_of("\\/") != std::string::npos) {
    return refused(d, base::NewError("cannot view " + name + ": not a file name"), name);
  }

  std::string path = v.browser.List().FullPath(*e);
  if (path.empty()) path = name;
  const std::string shortName = e->ShortName();
  if (!sys::Stat(path)) {
    std::string alt = sys::winpath::Join(sys::winpath::Parent(path), shortName);
    if (!shortName.empty() && shortName.find_first_of("\\/") == std::string::npos &&
        sys::Stat(alt)) {
      path = alt;
    }
  }
  path = sys::winpath::Clean(path);
  if (tmpl.empty()) return lookInside(v, d, *e, path);
  const std::string lookPath = path;
  path = sys::Native(path);

  // Where the shell takes the file as an argument, no name needs refusing;
  // NetFoss commands go through the hand-over's own line and keep the test.
  const bool asArgument = sys::FileAsArgument() && !isNetFoss(tmpl);
  std::string_view special = sys::InterpreterSpecialChars();
  for (char c : asArgument ? std::string_view() : std::string_view(path)) {
    if (static_cast<unsigned char>(c) < 32 || special.find(c) != std::string_view::npos) {
      // Nothing is run on it; the caller sees what the door can show.
      v.log->View("viewer command refused for " + e->Name(), nullptr);
      return lookInside(v, d, *e, lookPath,
                        std::string(kRefusedName) + ": shown by the built-in viewer");
    }
  }

  std::string cmd = asArgument ? expandViewArgument(tmpl, v.node, v.handle)
                               : expandView(tmpl, path, v.node, v.handle);
  if (isNetFoss(tmpl) && v.handle != 0 && !hasHandleToken(tmpl)) {
    std::string nodeArg = "/N" + std::to_string(v.node);
    cmd = insertAfterFirst(cmd, nodeArg + " /H" + std::to_string(static_cast<uint64_t>(v.handle)));
    cmd = stripTrailingArg(cmd, nodeArg);
    cmd = stripTrailingArg(cmd, "/n" + std::to_string(v.node));
  }
  if (isNetFoss(tmpl)) {
    // NetFoss talks to the caller itself.
    d.HandedOver(true);
    base::Status s = comm::RunInheritedConsole(cmd, v.browser.NodePath(), v.handle);
    d.HandedOver(false);
    v.log->View(cmd, s ? nullptr : &s.error());
    if (!s) return refused(d, s.error(), e->Name());
    return Stay();
  }

  // The sysop's log names the file where the line refers to it as "$1".
  std::string logged = cmd;
  for (size_t at = 0; asArgument && (at = logged.find("$1", at)) != std::string::npos;
       at += path.size()) {
    logged.replace(at, 2, path);
  }
  // Shown at once: the wait for the viewer paints nothing else.
  d.PaintNow(kWaiting);
  auto run = asArgument ? sys::StartCapturedOn(cmd, path, v.browser.NodePath())
                        : sys::StartCaptured(cmd, v.browser.NodePath());
  return Push(std::make_unique<viewWait>(v, std::move(run), logged, e->Name(),
                                         d.Now() + std::chrono::seconds(v.viewTime), false));
}

}  // namespace ui
