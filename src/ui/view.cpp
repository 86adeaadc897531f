// V: the sysop's viewer command run on the selected file. NetFoss commands
// talk to the caller themselves over the inherited socket; anything else
// runs hidden with its output captured and paged. Without a command the
// door looks inside the file itself (preview/) and pages what it found.
#include "ui/view.h"

#include <cstdio>

#include "base/text.h"
#include "comm/handoff.h"
#include "elebbs/dates.h"
#include "preview/preview.h"
#include "sys/clock.h"
#include "sys/fs.h"
#include "sys/run.h"
#include "sys/winpath.h"
#include "ui/app.h"

namespace ui {

namespace {
// How long one turn waits for the viewer's output, and how long it looks
// for a key: together they bound how soon Esc or a hang-up is seen.
constexpr auto kOutputWait = std::chrono::milliseconds(50);
constexpr auto kKeyLook = std::chrono::milliseconds(1);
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

base::Status App::view() {
  const elebbs::FileEntry* e = browser.Current();
  if (!e) return base::Fail("no file selected");
  std::string tmpl(base::TrimSpace(viewCmd));

  // The shown name comes from the file database's text file, which
  // uploaders fill: a name with a separator or a "..", joined to the area's
  // directory, would let a caller view a file outside the file areas.
  const std::string name = e->Name();
  if (name == "." || name == ".." || name.find_first_of("\\/") != std::string::npos) {
    return base::Fail("cannot view " + name + ": not a file name");
  }

  std::string path = browser.List().FullPath(*e);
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
  if (tmpl.empty()) return lookInside(*e, path);
  path = sys::Native(path);

  // Where the shell takes the file as an argument, no name needs refusing;
  // NetFoss commands go through the hand-over's own line and keep the test.
  const bool asArgument = sys::FileAsArgument() && !isNetFoss(tmpl);
  std::string_view special = sys::InterpreterSpecialChars();
  for (char c : asArgument ? std::string_view() : std::string_view(path)) {
    if (static_cast<unsigned char>(c) < 32 || special.find(c) != std::string_view::npos) {
      return base::Fail("cannot view " + sys::winpath::Base(path) +
                        ": its name holds a character the viewer command cannot take");
    }
  }

  std::string cmd =
      asArgument ? expandViewArgument(tmpl, node, handle) : expandView(tmpl, path, node, handle);
  if (isNetFoss(tmpl) && handle != 0 && !hasHandleToken(tmpl)) {
    std::string nodeArg = "/N" + std::to_string(node);
    cmd = insertAfterFirst(cmd, nodeArg + " /H" + std::to_string(static_cast<uint64_t>(handle)));
    cmd = stripTrailingArg(cmd, nodeArg);
    cmd = stripTrailingArg(cmd, "/n" + std::to_string(node));
  }
  if (isNetFoss(tmpl)) {
    // NetFoss talks to the caller itself: the mouse is off while it does,
    // and whatever it left on the screen is unknown.
    const bool mouseWas = mouseOn;
    if (mouseWas) mouse(false);
    base::Status s = comm::RunInheritedConsole(cmd, browser.nodePath, handle);
    painter.Forget();
    if (mouseWas) mouse(true);
    log->View(cmd, s ? nullptr : &s.error());
    return s;
  }

  return runCaptured(cmd, e->Name(), asArgument ? path : "");
}

base::Status App::lookInside(const elebbs::FileEntry& e, const std::string& path) {
  // Looking is not downloading: the area's download gate does not apply,
  // but a file the BBS has marked offline, or that is not there, has
  // nothing to show.
  auto info = sys::Stat(path);
  if (e.Hdr.Missing() || !info || info->isDir) return base::Fail("File is offline");
  // Shown at once: nothing is read, or painted, until the look is done.
  (void)paint([this](Grid& g) {
    browserScene(g);
    StatusRow(g, "Viewing...", kStatusColour);
  });
  preview::FileSource src(path, info->size);
  preview::Limits limits;
  limits.clock = clock;
  std::string text = preview::Describe(
      {.name = e.Name(), .date = elebbs::FormatDate(e.Hdr.FileDate)}, src, limits);
  log->View("built-in viewer on " + e.Name(), nullptr);
  pager(e.Name(), text, nullptr);
  return {};
}

base::Status App::runCaptured(const std::string& cmd, const std::string& fileName,
                              const std::string& file) {
  // The sysop's log names the file where the line refers to it as "$1".
  std::string logged = cmd;
  for (size_t at = 0; !file.empty() && (at = logged.find("$1", at)) != std::string::npos;
       at += file.size()) {
    logged.replace(at, 2, file);
  }
  // Shown at once: the wait for the viewer paints nothing else.
  (void)paint([this](Grid& g) {
    browserScene(g);
    StatusRow(g, "Viewing... Esc cancels", kStatusColour);
  });
  auto run = file.empty() ? sys::StartCaptured(cmd, browser.nodePath)
                          : sys::StartCapturedOn(cmd, file, browser.nodePath);
  const sys::Time until = sys::Now() + std::chrono::seconds(viewTime);
  bool timedOut = false;
  // The door's one thread takes turns: the viewer's output, then a look at
  // the caller's link, so that neither a stuck viewer nor a caller who has
  // gone holds the door.
  while (!run->Pump(kOutputWait)) {
    auto k = kbd->Next(kKeyLook);
    // The terminal's size may come now; the pager is drawn at it.
    if (k && k->Kind == comm::KeySize) sized(*k);
    if (!k && !base::Is(k.error(), base::ErrDeadline())) {
      run->Stop();
      log->NoInput(k.error());
      return base::Fail(base::Wrap("view: " + k.error().Text(), errNoInput()));
    }
    // The caller's time holds while a viewer runs, whatever viewtime says.
    if (endAt != sys::Time{} && now() >= endAt) {
      run->Stop();
      log->Ending(elebbs::EndReason::TimeLimit);
      return base::Fail(base::Wrap("view: time limit", errNoInput()));
    }
    if (k && k->Kind == comm::KeyEsc) {
      run->Stop();
      base::Error cancelled = base::NewError("View cancelled");
      log->View(logged, &cancelled);
      return base::Fail(cancelled);
    }
    if (viewTime > 0 && sys::Now() >= until) {
      run->Stop();
      timedOut = true;
      break;
    }
  }
  sys::Captured c = run->Finish();
  log->View(logged, c.failed ? &c.err : nullptr);
  if (timedOut) {
    if (!c.output.empty() && c.output.back() != '\n' && c.output.back() != '\r') {
      c.output += "\r\n";
    }
    c.output += "(stopped after " + std::to_string(viewTime) + " s)";
  }
  if (c.failed || !base::TrimSpace(c.output).empty()) {
    pager(fileName, c.output, c.failed ? &c.err : nullptr);
  }
  return {};
}

}  // namespace ui
