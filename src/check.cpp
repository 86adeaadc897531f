/*
 * Writes the self-check report from a Startup that has already been resolved. Check runs the
 * section functions in a fixed order, and each appends to one shared string through Report. Two of
 * them, dropSection and callerSection, also return a verdict; Check needs both to be true for exit
 * code 0, while the other sections only inform. A failed verdict does not cut the report short, so
 * the sysop sees the later sections too. The look program, the caller's marks and the area entries
 * are examined while the report is written, not taken from Startup.
 */
#include "check.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/clean.h"
#include "base/display.h"
#include "comm/link.h"
#include "elebbs/access.h"
#include "elebbs/areas.h"
#include "elebbs/filedb.h"
#include "elebbs/install.h"
#include "elebbs/marks.h"
#include "elebbs/newfiles.h"
#include "elebbs/search.h"
#include "elebbs/session.h"
#include "elebbs/sysfiles.h"
#include "preview/look.h"
#include "startup.h"
#include "sys/env.h"
#include "sys/fs.h"
#include "sys/winpath.h"
#include "ui/view.h"
#include "version.h"

namespace door {

namespace {

// The longest label below, "new-files scan", has 14 characters, which leaves one space before the
// value. pad does not cut, so a label of 15 or more would run into its value.
constexpr int kLabelWidth = 15;
// Shared by the heading and the rows of the area table, which keeps their columns in line; a
// longer name pushes its own row to the right.
constexpr int kAreaNameWidth = 30;

// Paths inside the door use backslashes; the sysop reads them as the
// system spells them. Error texts carry such paths too.
std::string native(std::string_view p) { return sys::Native(p); }

// Text from the drop file and the BBS's records can hold control bytes; they
// must not reach the sysop's terminal as such.
std::string shown(std::string_view s) { return base::cleanText(s, false); }

// Measures with base::Width rather than in bytes, because a name may hold characters of several
// bytes that take fewer columns on screen.
std::string pad(std::string s, int w) {
  for (int n = static_cast<int>(base::Width(s)); n < w; ++n) s += ' ';
  return s;
}

std::string quoted(std::string_view s) { return "\"" + shown(s) + "\""; }

// Appends to a string it does not own, which must outlive it. None of its methods cleans what it
// is given: text from the drop file or the BBS's records has to go through shown first, and paths
// through native.
class Report {
 public:
  explicit Report(std::string& out) : out_(out) {}
  void Section(std::string_view title) {
    // The blank line separates a section from whatever came before it; an empty report does not
    // start with one.
    if (!out_.empty()) out_ += "\n";
    out_ += std::string(title) + "\n";
  }
  void Line(std::string_view label, std::string_view value) {
    out_ += "  " + pad(std::string(label), kLabelWidth) + std::string(value) + "\n";
  }
  void Warn(std::string_view text) { out_ += "  warning: " + std::string(text) + "\n"; }
  void Fail(std::string_view text) { out_ += "  error: " + std::string(text) + "\n"; }
  void Raw(std::string_view text) { out_ += std::string(text); }

 private:
  std::string& out_;
};

std::string sourceLabel(const elebbs::SysPathCandidate& c, const CheckInput& in) {
  const std::string& s = c.source;
  // "explicit" covers both ways of naming the directory, and only the flag in CheckInput tells
  // them apart.
  if (s == "explicit") return in.sysFromFlag ? "-sys" : "syspath in brovex.ini";
  if (s == "RA" || s == "RABBS" || s == "ELE" || s == "ELEBBS") return "environment variable " + s;
  if (s == "node") return "the node directory";
  if (s == "node parent") return "the node directory's parent";
  if (s == "node grandparent") return "the node directory's grandparent";
  if (s == "executable") return "the executable's directory";
  // A source without a wording of its own still gets a readable label, so a new kind of candidate
  // does not break the report.
  return "the " + s;
}

// Where a setting's value came from, for the sysop to find it again.
std::string fromLine(const elebbs::Settings& s, std::string_view key) {
  auto it = s.lines.find(std::string(key));
  // A key without a recorded line gives empty text, so callers can append the result without
  // asking first.
  if (it == s.lines.end()) return "";
  return "  (line " + std::to_string(it->second) + ")";
}

// The built-in viewer is a program of its own beside the door: an
// installation that copied the door alone has a V that cannot look inside
// anything, which the sysop would otherwise learn from a caller.
void lookLine(Report& r, const std::string& exeDir) {
  const std::string look = preview::LookProgramPath(exeDir);
  auto probe = preview::ProbeLookProgram(look);
  if (probe) {
    r.Line("look program", native(look) + " (" + *probe + ")");
    return;
  }
  r.Line("look program", native(look));
  // A warning only: the door can still open the caller's area without the viewer, so this does not
  // touch the exit code.
  r.Warn("the built-in viewer cannot run: " + shown(native(probe.error().Text())) + "; copy " +
         sys::ProgramFile(preview::kLookProgram) + " of this release beside " +
         sys::ProgramFile("brovex") + ": until then V cannot look inside files");
}

void settingsSection(Report& r, const CheckInput& in) {
  const elebbs::Settings& s = in.settings;
  r.Section("Settings");
  if (in.settingsPath.empty()) {
    r.Line("brovex.ini", "none (looked for beside the executable in " + native(in.exeDir) +
                             ", then in the working directory)");
  } else {
    r.Line("brovex.ini", native(in.settingsPath));
  }
  if (s.viewCmd.empty()) {
    r.Line("viewer", "none: V shows the built-in viewer (archive contents, text, picture sizes)" +
                         fromLine(s, "viewer"));
  } else {
    r.Line("viewer", shown(s.viewCmd) + fromLine(s, "viewer"));
  }
  lookLine(r, in.exeDir);
  // Null means the key is absent, which differs from a key that is present with an empty value.
  // The pointer leads into the settings' own map and stays good as long as they do.
  auto value = [&](std::string_view key) -> const std::string* {
    auto it = s.values.find(std::string(key));
    return it == s.values.end() ? nullptr : &it->second;
  };
  if (const std::string* v = value("syspath")) {
    // The setting is shown even when -sys overrides it, so that a sysop who edits the line learns
    // why nothing changes.
    r.Line("syspath",
           native(*v) + fromLine(s, "syspath") + (in.sysFromFlag ? " (not used: -sys wins)" : ""));
  } else {
    r.Line("syspath", "not set (default: looked for, below)");
  }
  // The number comes from elebbs::ViewTime, not from the raw text of the setting, so the report
  // gives the limit in force; the key's presence only decides between a line number and
  // "(default)".
  const int viewTime = elebbs::ViewTime(s);
  std::string vt = viewTime == 0 ? std::string("0 (no limit)") : std::to_string(viewTime) + " s";
  r.Line("viewtime", value("viewtime") ? vt + fromLine(s, "viewtime") : vt + " (default)");
  if (const std::string* v = value("log"); v && !v->empty()) {
    r.Line("log", native(*v) + fromLine(s, "log"));
  } else {
    r.Line("log", "none" + (v ? fromLine(s, "log") : std::string(" (default)")));
  }
  if (const std::string* v = value("mouse")) {
    r.Line("mouse", shown(*v) + fromLine(s, "mouse"));
  } else {
    r.Line("mouse", "not set (default)");
  }
  for (const elebbs::ININote& n : s.notes) {
    r.Warn("brovex.ini line " + std::to_string(n.line) + ": " + shown(n.text));
  }
}

// False when start-up would stop on the drop file or the caller link.
bool dropSection(Report& r, const Startup& st) {
  const DropChoice& dc = st.drop;
  const door32::Drop& d = dc.drop;
  r.Section("Drop file");
  // Either text being filled means there are no drop file values to report, so the function ends
  // inside this block and neither comm type nor handle is looked at.
  if (!dc.notFound.empty() || !dc.unreadable.empty()) {
    if (!dc.notFound.empty()) {
      r.Line("door32.sys", "not found in " + native(d.NodePath));
    } else {
      r.Line("door32.sys", "cannot be read: " + native(dc.unreadable));
    }
    // stop separates the two outcomes of a missing drop file: without -local the door would end
    // here, with it the local console takes over and the section counts as good.
    if (dc.stop) {
      r.Fail("the door stops here: \"door32.sys: " +
             native(dc.notFound.empty() ? dc.unreadable : dc.notFound) +
             "\" (exit 1); with -local it runs on the local console. The rest of this check "
             "goes on as with -local.");
    } else {
      r.Line("", "-local: the door runs on the local console as caller \"Local\"");
    }
    return !dc.stop;
  }
  r.Line("door32.sys", native(d.Path));
  auto num = [](auto v) { return std::to_string(v); };
  r.Line("comm type", num(d.CommType) + (d.CommType == 0 ? " (local)" : " (remote)"));
  r.Line("handle", shown(d.HandleText));
  r.Line("baud", num(d.Baud));
  r.Line("BBS", shown(d.BBSID));
  r.Line("user record", num(d.UserRec));
  r.Line("real name", shown(d.RealName));
  r.Line("alias", shown(d.HandleName));
  r.Line("security", num(d.Security));
  r.Line("time left", num(d.TimeLeft));
  r.Line("emulation", num(d.Emulation));
  r.Line("node", num(d.Node));
  const std::string handle = num(static_cast<uint64_t>(d.Handle));
  // With -local the link named by the drop file does not matter, so its handle is neither compared
  // nor probed.
  if (st.linkFromLocal) {
    r.Line("caller link", "the local console (-local)");
    return true;
  }
  switch (st.link) {
    case door32::Link::Console:
      r.Line("caller link", "the local console (comm type 0)");
      // Comm type 0 together with a handle is a contradiction in the drop file. The door would
      // still start, so this warns and returns true.
      if (d.Handle != 0) {
        r.Warn("comm type 0 says the caller is local, but the handle is " + handle +
               ": the door uses the local console and a caller on that socket sees nothing");
      }
      return true;
    case door32::Link::Stdio:
      // The one link case that fails the check; the remaining oddities of a link are warnings.
      if (!st.linkFailure.empty()) {
        r.Fail(st.linkFailure + " (exit 1)");
        return false;
      }
      r.Line("caller link", "the caller on standard input and output (comm type " +
                                num(d.CommType) + " with handle " + shown(d.HandleText) +
                                ", no socket: the BBS runs under a telnet daemon and the door "
                                "inherits the caller's connection)");
      return true;
    case door32::Link::Socket:
      r.Line("caller link", "the inherited socket " + handle);
      // Not a failure, because a check run at a shell has not inherited the caller's socket. The
      // result can therefore be "ok" although this warning is printed.
      if (!comm::IsOpenSocket(d.Handle)) {
        r.Warn("handle " + handle +
               " is not an open socket of this process: started by the BBS, the door would stop "
               "with \"socket: invalid socket handle\". At a shell that is expected; from the "
               "BBS, the menu entry must keep the caller's connection open for the door (on "
               "Windows: flag *Y, *W or *Z)");
      }
      return true;
  }
  // Each case above returns; this covers a link value outside the three.
  return true;
}

void systemSection(Report& r, const CheckInput& in, const elebbs::SysPathChoice& sp) {
  r.Section("System directory");
  r.Line("path", native(sp.path));
  if (sp.found) {
    // sp.from is the candidate that led to the directory, sp.path the directory itself. With
    // viaParent they differ: a node directory whose parent matched reads "the parent of the node
    // directory", followed by the candidate's own path.
    std::string how = sourceLabel(sp.from, in) + " (" + native(sp.from.path) + ")";
    r.Line("found as", sp.viaParent ? "the parent of " + how : how);
    return;
  }
  r.Warn("no candidate holds CONFIG.RA or FILES.RA (nor does its parent); the first is used");
  // With no match, each candidate is listed in the order it was tried, so the sysop can see which
  // place was expected to hold the files.
  for (const auto& c : sp.tried) r.Line("tried", native(c.path) + "  (" + sourceLabel(c, in) + ")");
  if (sp.tried.empty()) r.Line("tried", "nothing: \".\" is used");
}

// What gave the file base.
std::string fileBaseSource(const elebbs::Installation& in) {
  // "default" is the word for a file base that no configuration named; other values are the source
  // itself and are printed as they are.
  if (in.FileBaseFrom == "default") return "none configured: found beside the system directory";
  return "from " + in.FileBaseFrom;
}

void dataSection(Report& r, const Startup& st) {
  r.Section("Data");
  const elebbs::Installation& in = st.install;
  r.Line("file base", native(in.FileBase) + "  (" + fileBaseSource(in) + ")");
  // The warning alone does not fail the check; whether the caller's area loads is decided in
  // callerSection.
  if (!in.FileBaseHasHdr) r.Warn("its hdr directory holds no fdb*.hdr (lower case)");
  r.Line("message base", native(st.session.MsgBasePath));
  r.Line("FILES.RA", in.FilesRA.empty() ? "not found" : native(in.FilesRA));
  r.Line("FGROUPS.RA", in.FGroupsRA.empty() ? "not found" : native(in.FGroupsRA));
}

// "A1 A3 D8", or "none".
std::string flagText(const elebbs::FlagSets& f) {
  std::string out;
  for (size_t set = 0; set < f.size(); ++set) {
    for (int bit = 0; bit < 8; ++bit) {
      // The shift binds tighter than the mask, so this tests one bit, lowest first. A first set of
      // 0x05 gives "A1 A3", and 0x80 in the fourth set gives "D8".
      if ((f[set] >> bit & 1) == 0) continue;
      if (!out.empty()) out += ' ';
      out += static_cast<char>('A' + set);
      out += static_cast<char>('1' + bit);
    }
  }
  return out.empty() ? "none" : out;
}

// Looks at exactly four sets, A to D, whereas flagText goes by the size of the array; a change to
// FlagSets has to be carried over here.
bool anyFlag(const elebbs::FlagSets& f) { return (f[0] | f[1] | f[2] | f[3]) != 0; }

// Why a caller fails one of an area's two gates ("list" or "download"):
// its security level and its flags, each reason on its own.
std::vector<std::string> gateReasons(std::string_view gate, int security,
                                     const elebbs::FlagSets& flags,
                                     const elebbs::FlagSets& notFlags, const elebbs::Access& c) {
  std::vector<std::string> why;
  // A level equal to the area's is enough; only a lower one is a reason.
  if (c.Security < security) {
    why.push_back(std::string(gate) + " security " + std::to_string(security) +
                  ", above this caller's " + std::to_string(c.Security));
  }
  // FlagsAllow decides, and the text then names the whole required and forbidden sets, not just
  // the bits at fault: "download flags A1, not B2; the caller has A1 B2".
  if (!elebbs::FlagsAllow(c.Flags, flags, notFlags)) {
    std::string f = std::string(gate) + " flags";
    if (anyFlag(flags)) f += " " + flagText(flags);
    if (anyFlag(notFlags)) f += ", not " + flagText(notFlags);
    why.push_back(f + "; the caller has " + flagText(c.Flags));
  }
  return why;
}

// No reasons give empty text, and the separator goes only between two of them.
std::string joinReasons(const std::vector<std::string>& why) {
  std::string out;
  for (const auto& w : why) out += (out.empty() ? "" : "; ") + w;
  return out;
}

// Explains a refusal that was decided elsewhere, by MayList or by start-up. A new condition there
// needs its reason added here, or the brackets in the report come out empty.
std::string whyNotListed(const elebbs::FilesArea& a, const elebbs::Access& c) {
  std::vector<std::string> why =
      gateReasons("list", a.ListSecurity, a.ListFlags, a.ListNotFlags, c);
  // An area age of 0 means no minimum. An unknown age is negative, so it falls below any minimum
  // and closes the area.
  if (a.Age != 0 && c.Age < a.Age) {
    why.push_back("minimum age " + std::to_string(a.Age) + "; the caller's age is " +
                  (c.Age < 0 ? std::string("unknown") : std::to_string(c.Age)));
  }
  return joinReasons(why);
}

std::string whyNoDownload(const elebbs::FilesArea& a, const elebbs::Access& c) {
  return joinReasons(gateReasons("download", a.Security, a.Flags, a.NotFlags, c));
}

void accessLines(Report& r, const elebbs::Session& s, const elebbs::Access& a) {
  // Nothing is compared for an unrestricted caller, so levels, flags and age would only mislead
  // here.
  if (a.Unrestricted) {
    r.Line("access", "unrestricted: the sysop at the console without door32.sys");
    return;
  }
  r.Line("security", std::to_string(a.Security) + ", from door32.sys");
  r.Line("flags", flagText(a.Flags) + ", from " + s.AreaSrc);
  if (a.Age >= 0) {
    r.Line("age", std::to_string(a.Age) + " (born " + shown(s.BirthDate) + "), from " + s.AreaSrc);
  } else {
    r.Line("age", "unknown (birth date " + quoted(s.BirthDate) +
                      "): areas with a minimum age are closed to the caller");
  }
}

std::string groupText(const elebbs::Group& g) {
  // Both must be missing: a group numbered 0 that has a name is still shown with it.
  if (g.AreaNum == 0 && g.Name.empty()) return "none";
  return std::to_string(g.AreaNum) + " " + quoted(g.Name);
}

// What S counts from: the caller's last call and where it was read, and
// the caller's marks.
void newFilesLines(Report& r, const Startup& st) {
  const elebbs::Session& s = st.session;
  const std::string week =
      "S lists the last " + std::to_string(elebbs::kUnknownLastCallDays) + " days";
  // Three states: no source for the date, a source whose date cannot be parsed, and a usable date.
  // The first two fall back on the same fixed number of days.
  if (s.LastDateSrc.empty()) {
    r.Line("last call", "none: no user record; " + week);
  } else if (!elebbs::ParseLastCall(s.LastDate)) {
    r.Line("last call",
           "none readable (" + quoted(s.LastDate) + " in " + s.LastDateSrc + "): " + week);
  } else {
    r.Line("last call", shown(s.LastDate) + ", from " + s.LastDateSrc);
  }
  size_t listed = 0, scanned = 0;
  for (const elebbs::FilesArea& a : elebbs::ListFileAreas(st.install)) {
    // The scan count is taken only among areas the caller may list, so it cannot exceed the listed
    // count: 3 of 10 means seven listed areas that the scan skips.
    if (!elebbs::MayList(a, st.access)) continue;
    ++listed;
    if (elebbs::InNewFilesScan(a)) ++scanned;
  }
  r.Line("new-files scan", std::to_string(scanned) + " of the caller's " + std::to_string(listed) +
                               " areas (FILES.RA attribute bit 0; S with G or L searches these)");
  // Marks are looked up by user record number, and numbers below 1 stand for no record, so there
  // is nothing to summarise.
  if (st.userRec < 1) {
    r.Line("marks", "none kept: no user record number");
    return;
  }
  elebbs::MarksSummary m = elebbs::SummariseMarks(st.install.SysPath(), st.userRec);
  std::string what = m.files == 0 ? std::string("none yet")
                                  : std::to_string(m.areas) + " areas marked, " +
                                        std::to_string(m.files) + " node files";
  r.Line("marks", native(m.dir) + "  (" + what + ")");
}

// The caller's area as start-up loads it; true when it loads.
bool callerSection(Report& r, const CheckInput& in, const Startup& st) {
  const door32::Drop& d = st.drop.drop;
  const elebbs::Session& s = st.session;
  const elebbs::Access& access = st.access;
  r.Section("Caller");
  if (st.userRec >= 1) {
    r.Line("user record", std::to_string(st.userRec) + ", from " + st.userRecFrom);
  } else {
    r.Line("user record", "none: the caller is looked for by name");
  }
  // Without an area there is nothing to say about the group, the access or the files, so the
  // section ends here.
  if (st.outcome == AreaOutcome::NoArea) {
    r.Fail(st.AreaFailure());
    return false;
  }
  r.Line("area", std::to_string(s.Area) + ", from " + s.AreaSrc);
  r.Line("group",
         s.Group == 0 ? std::string("none") : std::to_string(s.Group) + ", from " + s.GroupSrc);
  // Printed before the load result is looked at, so the last call, the marks and the access lines
  // appear even when the area fails to load.
  newFilesLines(r, st);
  accessLines(r, s, access);
  if (st.outcome == AreaOutcome::LoadFailed) {
    r.Fail(native(st.AreaFailure()));
    return false;
  }
  // st.area is dereferenced here, after the NoArea and LoadFailed outcomes have returned; moving
  // this above those tests would read an area that may not be there.
  const elebbs::LoadedArea& c = *st.area;
  // The area opened can differ from the one asked for. That is a warning, because the caller still
  // gets an area.
  if (c.Area.AreaNum != s.Area) {
    r.Warn("FILES.RA has no area " + std::to_string(s.Area) + "; the door opens area " +
           std::to_string(c.Area.AreaNum) + " in its place");
  }
  r.Line("opens", "area " + std::to_string(c.Area.AreaNum) + " " + quoted(c.Area.Name) + ", " +
                      std::to_string(c.Entries.size()) + " files");
  // Comes after the "opens" line so that the report names the area before it says why the caller
  // is kept out of it.
  if (st.outcome == AreaOutcome::NotListed) {
    r.Fail(st.AreaFailure() + " (" + whyNotListed(c.Area, access) + ")");
    return false;
  }
  // Browsing works without download rights, so unlike the listing gate this does not fail the
  // check.
  if (!st.mayDownload) {
    r.Warn("the caller may not tag files here (" + whyNoDownload(c.Area, access) +
           "): Space shows \"No download access to this area\"");
  }
  r.Line("database", native(st.database));
  r.Line("files in", native(elebbs::forceBack(c.Area.FilePath)));
  if (st.callerGroupMissing) {
    r.Warn("group " + std::to_string(s.Group) +
           " is not in FGROUPS.RA; the area's own group is shown");
  }
  r.Line("group shown", groupText(st.group));

  if (in.settings.viewCmd.empty()) {
    r.Line("V shows",
           "the built-in viewer: an archive's members (ZIP, 7-Zip, RAR, LHA, CAB, tar, "
           "ISO) with its FILE_ID.DIZ, a text file's text, a picture's size and "
           "colours; nothing is extracted or run");
  } else if (!c.Entries.empty()) {
    // The first entry serves as the example for the viewer command, with the node and handle from
    // the drop file filled in. The command is printed, not started; an area without files gets no
    // such line.
    const elebbs::FileEntry& e = c.Entries.front();
    std::string path = native(sys::winpath::Clean(c.Entries.FullPath(e)));
    r.Line("V runs", shown(ui::expandView(in.settings.viewCmd, path, d.Node, d.Handle)) +
                         "  (for " + shown(e.DisplayName()) + ")");
  }
  return true;
}

void areasSection(Report& r, const Startup& st) {
  const elebbs::Installation& in = st.install;
  const elebbs::Access& access = st.access;
  std::vector<elebbs::FilesArea> areas = elebbs::ListFileAreas(in);
  r.Section("Areas a search can visit (" + std::to_string(areas.size()) +
            "; hidden areas are left out)");
  if (!areas.empty()) {
    r.Raw("   area  " + pad("name", kAreaNameWidth) + "  group  files  database\n");
  }
  for (const elebbs::FilesArea& a : areas) {
    std::string hdr = native(elebbs::FindDatabase(in, a.AreaNum).hdr);
    // Read anew for each area, so a database that cannot be read shows up in its own row, with "-"
    // for the count and the error text where the path would stand, and the table goes on.
    auto entries = elebbs::ReadEntries(in, a);
    char head[32];
    std::snprintf(head, sizeof head, "  %5u  ", static_cast<unsigned>(a.AreaNum));
    char nums[32];
    // The count is passed as text so that "-" can take its place. The temporary string lives until
    // the call ends, which keeps the pointer valid. The widths here and in head match the heading
    // above.
    std::snprintf(nums, sizeof nums, "  %5u  %5s  ", static_cast<unsigned>(a.Group),
                  entries ? std::to_string(entries->size()).c_str() : "-");
    std::string line = head + pad(shown(a.Name), kAreaNameWidth) + nums;
    line += entries ? hdr : native(entries.error().Text());
    // The listing gate comes first: an area the caller cannot list gets that reason alone, even if
    // downloads are refused as well.
    if (!elebbs::MayList(a, access)) {
      line += "  (not listed to this caller: " + whyNotListed(a, access) + ")";
    } else if (!elebbs::MayDownload(a, access)) {
      line += "  (listed, no downloads for this caller: " + whyNoDownload(a, access) + ")";
    }
    r.Raw(line + "\n");
  }
  // The host gives attribute bit 5 another meaning ("downloads allowed of
  // files not in the database"), so a sysop may set it without knowing
  // that it hides the area here.
  for (const elebbs::FilesArea& a : elebbs::AllFileAreas(in)) {
    // AllFileAreas includes the hidden areas that the list above leaves out; these get a row with
    // a number and a name only, and their entries are not read.
    if ((a.Attrib & elebbs::kAreaHidden) == 0) continue;
    char head[32];
    std::snprintf(head, sizeof head, "  %5u  ", static_cast<unsigned>(a.AreaNum));
    r.Raw(head + pad(shown(a.Name), kAreaNameWidth) +
          "  (left out of searches: attribute bit 5)\n");
  }
}

}  // namespace

int Check(const CheckInput& in, const Startup& st, std::string& out) {
  Report r(out);
  r.Raw("brovex " + std::string(brovex::Version()) +
        " -check: what the door would do here, and why. Nothing is opened for a caller and "
        "nothing is written.\n");
  settingsSection(r, in);

  const DropChoice& dc = st.drop;
  // Kept for the end instead of returning at once, so that a missing drop file does not hide
  // problems in the sections below.
  bool linkOk = dropSection(r, st);
  systemSection(r, in, st.install.Sys);
  dataSection(r, st);
  bool loads = callerSection(r, in, st);
  areasSection(r, st);

  r.Section("Result");
  // Both are needed: an area that loads is of no use to a caller the door cannot reach.
  if (loads && linkOk) {
    r.Raw("  ok: the door opens the caller's area (exit 0)\n");
    return 0;
  }
  // Tested before linkOk, because a stop on the drop file makes linkOk false too and would
  // otherwise be reported as a link failure. If the link and the area both fail, the link is the
  // reason given.
  if (dc.stop) {
    r.Raw(dc.notFound.empty()
              ? "  failed: the door stops before the caller's area: door32.sys cannot be read "
                "(exit 1)\n"
              : "  failed: the door stops before the caller's area: no door32.sys (exit 1)\n");
  } else if (!linkOk) {
    r.Raw("  failed: the door cannot reach the caller (exit 1)\n");
  } else {
    r.Raw("  failed: the caller's area does not load (exit 1)\n");
  }
  return 1;
}

}  // namespace door
