// Builds the demo EleBBS installation that `make run` opens:
//
//   mkdemo <dir>   makes <dir>/bbs, the system directory (CONFIG.RA,
//                  FILES.RA, FGROUPS.RA, USERS.BBS, the file database under
//                  filebase\ and the areas' files under files\), and
//                  <dir>/node1, a node directory with the door32.sys and
//                  EXITINFO.BBS that the BBS would leave for a local caller.
//
// The system directory is rebuilt on every run; the node directory keeps
// what the door wrote there (its tag list). Dates are relative to today, so
// the new-files search always has something to find. Files are holes of
// their stated size: the demo costs almost no disk.
#include <time.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "demo_files.h"
#include "support/dates.h"
#include "support/drawings.h"
#include "support/fixture.h"
#include "support/fixture_users.h"
#include "support/random.h"
#include "sys/localtime.h"

namespace {

namespace fs = std::filesystem;

// FILES.RA holds 40 bytes of path, CONFIG.RA 60.
constexpr size_t kAreaPathMax = 40;
constexpr size_t kConfigPathMax = 60;
constexpr int64_t kDay = 86400;

const char* const kUploaders[] = {"Sysop",       "Jane Caller", "Mark Fidonet", "The Doctor",
                                  "Bit Blaster", "Ansi Annie",  "Modem Mike",   "Zmodem Zed"};

sys::CivilTime local(int64_t t) { return sys::Local(sys::Time{std::chrono::seconds(t)}); }

// As many upload processors stored the file's own date.
uint32_t dosStamp(int64_t t) { return testsupport::DosDateTime(local(t)); }

class Dates {
 public:
  explicit Dates(int64_t now) : now_(now) {}
  // Upload ages: a few this week, more this season, the rest over the years.
  int64_t uploadAge() {
    int pick = percent();
    if (pick < 15) return rng_.Between(0, 6 * kDay);
    if (pick < 40) return rng_.Between(7 * kDay, 90 * kDay);
    return rng_.Between(91 * kDay, 4000 * kDay);
  }
  int64_t between(int64_t lo, int64_t hi) { return rng_.Between(lo, hi); }
  int percent() { return rng_.Int(0, 99); }
  int64_t now() const { return now_; }

 private:
  int64_t now_;
  testsupport::Rand rng_{1996};
};

fixture::FileSpec fileSpec(const demo::File& f, Dates& d, size_t index) {
  fixture::FileSpec s;
  s.name = f.name;
  s.size = f.size;
  s.crc32 = static_cast<uint32_t>(d.between(1, 0xFFFFFFF0));
  s.uploader = kUploaders[index % std::size(kUploaders)];
  int64_t uploaded = d.now() - d.uploadAge();
  int64_t made = uploaded - d.between(0, 400 * kDay);
  s.uploadDate = static_cast<uint32_t>(uploaded);
  s.fileDate = d.percent() < 50 ? dosStamp(made) : static_cast<uint32_t>(made);
  s.timesDL = d.percent() < 25 ? 0 : static_cast<uint16_t>(d.between(1, 480));
  if (s.timesDL != 0) s.lastDL = static_cast<uint32_t>(d.between(uploaded, d.now()));
  s.description = f.desc;
  if (*f.longName) {
    s.diskName = f.longName;
    if (f.lfn) s.longName = f.longName;
  }
  // Some files went missing from the disk, some sit on an offline CD.
  if (index % 29 == 7) {
    s.attrib |= 0x20;
    s.onDisk = false;
  } else if (index % 31 == 11) {
    s.attrib |= 0x08;
  }
  return s;
}

// Weekly nodelists, monthly BBS lists and art packs: the long tail every
// file base had.
void addSeries(fixture::Install& in, Dates& d) {
  for (int week = 0; week < 52; ++week) {
    int day = 361 - 7 * week;
    char name[32];
    std::snprintf(name, sizeof name, "NODEL%03d.ZIP", day);
    int64_t when = d.now() - (3 + 7 * week) * kDay;
    in.AddFile(10, {.name = name,
                    .size = static_cast<uint32_t>(d.between(290000, 320000)),
                    .uploader = "Sysop",
                    .uploadDate = static_cast<uint32_t>(when),
                    .fileDate = dosStamp(when - kDay),
                    .timesDL = static_cast<uint16_t>(d.between(0, 30)),
                    .description = "FidoNet nodelist for day " + std::to_string(day) +
                                   "\nWeekly distribution, ARC/ZIP via file echo NODELIST"});
  }
  for (int month = 0; month < 36; ++month) {
    int64_t when = d.now() - (10 + 30 * month) * kDay;
    sys::CivilTime c = local(when);
    char name[32];
    std::snprintf(name, sizeof name, "BBSL%02d%02d.ZIP", c.month, c.year % 100);
    in.AddFile(12,
               {.name = name,
                .size = static_cast<uint32_t>(d.between(40000, 90000)),
                .uploader = "Mark Fidonet",
                .uploadDate = static_cast<uint32_t>(when),
                .fileDate = static_cast<uint32_t>(when),
                .timesDL = static_cast<uint16_t>(d.between(0, 60)),
                .description = "Bay Area BBS list, " + std::to_string(c.month) + "/" +
                               std::to_string(c.year) + "\nNumbers, speeds, software and hours"});
  }
  for (int month = 0; month < 24; ++month) {
    int64_t when = d.now() - (20 + 30 * month) * kDay;
    sys::CivilTime c = local(when);
    const char* group = month % 2 == 0 ? "ACiD" : "iCE";
    char name[32];
    std::snprintf(name, sizeof name, "%s%02d%02d.ZIP", month % 2 == 0 ? "ACID" : "ICE", c.month,
                  c.year % 100);
    char longName[64];
    std::snprintf(longName, sizeof longName, "%s artpack %04d-%02d.zip", group, c.year, c.month);
    in.AddFile(11,
               {.name = name,
                .size = static_cast<uint32_t>(d.between(600000, 2400000)),
                .uploader = "Ansi Annie",
                .uploadDate = static_cast<uint32_t>(when),
                .fileDate = dosStamp(when - 2 * kDay),
                .timesDL = static_cast<uint16_t>(d.between(5, 200)),
                .description = std::string(group) + " monthly artpack\nANSI, ASCII, RIP and hi-res",
                .longName = longName});
  }
}

}  // namespace

// A welcome screen of ANSI art with its SAUCE, drawn here so the demo's
// built-in viewer has art to show: a double frame, shaded blocks in every
// colour, and a row of iCE colours' bright backgrounds.
std::string welcomeArt() {
  std::string a = "\x1b[0m\x1b[2J";
  auto at = [&a](int row, int col) {
    a += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  };
  at(1, 1);
  a += "\x1b[1;36;44m\xC9" + std::string(78, '\xCD') + "\xBB";
  for (int r = 2; r <= 14; ++r) {
    at(r, 1);
    a += "\x1b[1;36;44m\xBA\x1b[0;44m" + std::string(78, ' ') + "\x1b[1;36;44m\xBA";
  }
  at(15, 1);
  a += "\x1b[1;36;44m\xC8" + std::string(78, '\xCD') + "\xBC";
  at(3, 28);
  a += "\x1b[1;33;44mW E L C O M E   T O";
  // "BROVEX BBS" in a font of 3 x 5 pixels, two pixels a cell.
  static const std::pair<char, std::array<const char*, 5>> kFont[] = {
      {'B', {"##.", "#.#", "##.", "#.#", "##."}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
      {'O', {"###", "#.#", "#.#", "#.#", "###"}}, {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
      {'E', {"###", "#..", "##.", "#..", "###"}}, {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
      {'S', {"###", "#..", "###", "..#", "###"}}, {' ', {"...", "...", "...", "...", "..."}},
  };
  const std::string word = "BROVEX BBS";
  for (int row = 0; row < 3; ++row) {
    at(5 + row, 17);
    a += row == 0 ? "\x1b[1;37;44m" : "\x1b[0;37;44m";
    for (char ch : word) {
      for (const auto& [letter, rows] : kFont) {
        if (letter != ch) continue;
        for (int x = 0; x < 3; ++x) {
          const bool top = rows[static_cast<size_t>(2 * row)][x] == '#';
          const bool bottom = 2 * row + 1 < 5 && rows[static_cast<size_t>(2 * row + 1)][x] == '#';
          a += top && bottom ? '\xDB' : top ? '\xDF' : bottom ? '\xDC' : ' ';
        }
        a += "  ";
      }
    }
  }
  for (int c = 0; c < 16; ++c) {
    at(9, 9 + c * 4);
    a += "\x1b[0;" + std::string(c >= 8 ? "1;" : "") + std::to_string(30 + c % 8) + ";44m";
    a += "\xB0\xB1\xB2\xDB";
  }
  at(11, 9);
  for (int c = 0; c < 8; ++c) a += "\x1b[0;5;" + std::to_string(40 + c) + "m        ";
  at(13, 17);
  a += "\x1b[0;1;32;44mFiles \x1b[0;36;44m\xFA \x1b[1;32mArt \x1b[0;36;44m\xFA \x1b[1;32mDoors"
       " \x1b[0;36;44m\xFA \x1b[1;32mMessages \x1b[0;36;44m\xFA \x1b[1;32mFidoNet 2:280/1996";
  at(14, 27);
  a += "\x1b[0;1;30;44m\x03 \x04 \x05 \x06  sysop: Jane  \x06 \x05 \x04 \x03";
  a += "\x1b[0m\r\n";
  return a + testsupport::Sauce("Welcome", "Jane", "Demo BBS", 80, 1);
}

// A sunset over the sea, 320 x 200 pixels: a sky from purple to orange,
// the sun, and the sea with its reflection.
std::string sunsetPicture() {
  const int w = 320, h = 200;
  std::vector<testsupport::Rgb> px;
  px.reserve(static_cast<size_t>(w * h));
  auto mix = [](int a, int b, double t) { return static_cast<uint8_t>(a + (b - a) * t); };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double dx = x - 160, dy = y - 120;
      testsupport::Rgb c;
      if (y < 130) {
        const double t = y / 130.0;
        c = {mix(60, 255, t), mix(20, 140, t), mix(120, 40, t)};
        if (dx * dx + dy * dy < 38 * 38) c = {255, 230, 80};
      } else {
        const double t = (y - 130) / 70.0;
        c = {mix(20, 0, t), mix(60, 20, t), mix(140, 80, t)};
        if (std::abs(dx) < 40 - (y - 130) * 0.4 && (y / 4) % 2 == 0) c = {250, 200, 70};
      }
      px.push_back(c);
    }
  }
  return testsupport::Bmp24(w, h, px);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkdemo <dir>\n");
    return 2;
  }
  std::error_code ec;
  const fs::path root = fs::absolute(argv[1]).lexically_normal();
  const std::string bbs = (root / "bbs").string();
  const std::string node = (root / "node1").string();
  fs::remove_all(bbs, ec);
  if (auto s = fixture::MakeDirs(node); !s) {
    std::fprintf(stderr, "mkdemo: %s\n", s.error().Text().c_str());
    return 1;
  }
  // Area paths that do not fit FILES.RA are written relative to the node
  // directory, where the BBS starts the door; so is the tree built.
  fs::current_path(node, ec);
  if (ec) {
    std::fprintf(stderr, "mkdemo: chdir %s: %s\n", node.c_str(), ec.message().c_str());
    return 1;
  }

  fixture::Install in(bbs);
  for (const std::string& p :
       {bbs + "/filebase", bbs + "/menus", bbs + "/text", bbs + "/msgbase"}) {
    if (p.size() <= kConfigPathMax) in.configPaths.push_back(p);
  }
  for (const demo::GroupDef& g : demo::kGroups) in.AddGroup({.num = g.num, .name = g.name});

  Dates dates(static_cast<int64_t>(::time(nullptr)));
  size_t index = 0;
  for (const demo::Area& a : demo::kAreas) {
    std::string dir = bbs + "/files/" + a.dir + "/";
    if (dir.size() > kAreaPathMax) dir = std::string("../bbs/files/") + a.dir + "/";
    in.AddArea({.num = a.num,
                .name = a.name,
                // Every area in the BBS's new-files scan, so S finds them.
                .attrib = static_cast<uint8_t>(a.attrib | 0x01),
                .filePath = dir,
                .group = a.group,
                .security = 10,
                .listSecurity = a.listSecurity});
    for (const demo::File& f : a.files) in.AddFile(a.num, fileSpec(f, dates, index++));
  }
  // Records a file base collects over the years that no caller sees.
  in.AddFile(1, {.name = "OLDVER.ZIP", .size = 1000, .attrib = 0x01, .onDisk = false});
  in.AddFile(2, {.name = "", .description = "--- Archivers for other platforms ---"});
  in.AddFile(5, {.name = "HIDDEN.ZIP", .size = 1000, .attrib = 0x02});
  addSeries(in, dates);
  // Art and a picture with real contents, for the built-in viewer.
  const std::string art = welcomeArt(), sunset = sunsetPicture();
  in.AddFile(11, {.name = "WELCOME.ANS",
                  .size = static_cast<uint32_t>(art.size()),
                  .uploader = "Jane Caller",
                  .uploadDate = static_cast<uint32_t>(dates.now() - 2 * kDay),
                  .fileDate = static_cast<uint32_t>(dates.now() - 3 * kDay),
                  .description = "The demo BBS's welcome screen\nANSI art with iCE colours",
                  .onDisk = false});
  in.AddFile(11, {.name = "SUNSET.BMP",
                  .size = static_cast<uint32_t>(sunset.size()),
                  .uploader = "Jane Caller",
                  .uploadDate = static_cast<uint32_t>(dates.now() - 2 * kDay),
                  .fileDate = static_cast<uint32_t>(dates.now() - 3 * kDay),
                  .description = "Sunset over the sea, 320x200",
                  .onDisk = false});

  if (auto s = in.Write(); !s) {
    std::fprintf(stderr, "mkdemo: %s\n", s.error().Text().c_str());
    return 1;
  }

  using testsupport::UserFields;
  UserFields caller{.name = "Jane Caller", .handle = "Jane", .fileArea = 1, .fileGroup = 1};
  // Her last call ten days ago: S has files to show.
  {
    sys::CivilTime last = sys::Local(sys::Now() - std::chrono::hours(24 * 10));
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d-%02d", last.month, last.day, last.year % 100);
    caller.lastDate = date;
  }
  const std::string artDir = bbs + "/files/art/";
  std::vector<std::pair<std::string, std::string>> writes = {
      {artDir + "WELCOME.ANS", art},
      {artDir + "SUNSET.BMP", sunset},
      {bbs + "/USERS.BBS",
       testsupport::UsersBBS(
           {{.name = "Sysop", .handle = "Sysop", .fileArea = 10, .fileGroup = 1},
            caller,
            {.name = "Zed Zmodem", .handle = "Zed", .fileArea = 5, .fileGroup = 2}})},
      {node + "/EXITINFO.BBS", testsupport::ExitInfo(caller)},
      // Comm type 0: the caller is at the local console.
      {node + "/door32.sys",
       "0\r\n0\r\n38400\r\nEleBBS Demo\r\n2\r\nJane Caller\r\nJane\r\n50\r\n60\r\n1\r\n1\r\n"},
  };
  for (const auto& [path, bytes] : writes) {
    if (auto s = fixture::WriteBytes(path, bytes); !s) {
      std::fprintf(stderr, "mkdemo: %s\n", s.error().Text().c_str());
      return 1;
    }
  }
  std::printf("%s\n", root.string().c_str());
  return 0;
}
