// The installations the door benchmarks run on, written with the fixture
// builder as real EleBBS files: one area big enough to show what opening an
// area costs, and a file base of many areas for searches across all of it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

#include "base/error.h"
#include "support/dates.h"
#include "support/doorproc.h"
#include "support/fixture.h"
#include "support/fixture_users.h"
#include "support/random.h"

namespace benchinstall {

// Seeded, so every run measures the same bytes.
using testsupport::Rand;
using testsupport::DaysAgo;

// Words of BBS file descriptions. None of them contains kKeyword.
inline constexpr const char* kWords[] = {
    "archive", "utility", "door",    "game",    "graphics", "modem",  "driver",  "update",
    "shareware", "freeware", "version", "release", "files",   "disk",   "editor",  "viewer",
    "sound",   "music",   "demo",    "source",  "program",  "tool",   "fast",    "small",
    "complete", "fixed",  "new",     "old",     "classic",  "menu",   "setup",   "install",
    "with",    "for",     "and",     "the",     "of",       "a",      "to",      "in",
    "DOS",     "OS/2",    "Windows", "ANSI",    "ZIP",      "ARJ",    "LHA",     "BBS",
};
inline constexpr const char* kKeyword = "telnet";

// A description of two to six lines of up to 44 characters; with keyword,
// the keyword is one of its words.
inline std::string Description(Rand& r, bool keyword) {
  std::string out;
  int lines = r.Int(2, 6);
  int keywordLine = keyword ? r.Int(0, lines - 1) : -1;
  for (int l = 0; l < lines; ++l) {
    std::string line;
    if (l == keywordLine) line = kKeyword;
    while (line.size() < 30 + r.Below(14)) {
      std::string w = kWords[r.Index(std::size(kWords))];
      if (!line.empty()) w = " " + w;
      if (line.size() + w.size() > 44) break;
      line += w;
    }
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

// The caller's node: <sysDir>/node1, with EXITINFO.BBS naming area 1, so
// the door finds the BBS above its working directory as on a real system.
inline base::Status WriteNode(const fixture::Install& in, std::string& nodeDir) {
  nodeDir = in.sysDir + "/node1";
  if (base::Status s = fixture::MakeDirs(nodeDir); !s) return s;
  doorproc::Door32 d;
  testsupport::UserFields u;
  u.name = d.realName;
  u.handle = d.alias;
  u.fileArea = 1;
  return fixture::WriteBytes(nodeDir + "/EXITINFO.BBS", testsupport::ExitInfo(u));
}

// Area 1 of one text file of lines lines, a manual as uploaders write
// them: paragraphs of prose up to 76 columns between blank lines; the
// node's brovex.ini pages it with cat, so V shows it in the pager.
inline base::Status Manual(fixture::Install& in, const std::string& nodeDir, int lines) {
  in.AddArea({.num = 1, .name = "Documents"});
  Rand r(3);
  std::string text;
  for (int n = 0; n < lines; ++n) {
    std::string line;
    if (r.Int(0, 7) != 0) {
      const size_t width = 50 + r.Below(27);
      for (;;) {
        std::string w = kWords[r.Index(std::size(kWords))];
        if (!line.empty()) w = " " + w;
        if (line.size() + w.size() > width) break;
        line += w;
      }
    }
    text += line + "\r\n";
  }
  in.AddFile(1, {.name = "MANUAL.TXT",
                 .size = static_cast<uint32_t>(text.size()),
                 .description = "The manual",
                 .onDisk = false,
                 .diskName = "MANUAL.TXT"});
  if (base::Status s = in.Write(); !s) return s;
  if (base::Status s = fixture::WriteBytes(in.AreaDir(1) + "/MANUAL.TXT", text); !s) return s;
  return fixture::WriteBytes(nodeDir + "/brovex.ini", "viewer = cat @\n");
}

// Area 1 of n files. Even files carry their long name in the text file;
// odd ones have none there, so the door must find it in the area's
// directory, which holds all n files (as sparse files of their sizes).
inline base::Status BigArea(fixture::Install& in, int n) {
  in.AddArea({.num = 1, .name = "Everything uploaded"});
  Rand r(1);
  for (int i = 0; i < n; ++i) {
    char name[32], longName[64];
    std::snprintf(name, sizeof name, "BA%06d.ZIP", i);
    fixture::FileSpec f{.name = name,
                        .size = 1000 + 37 * static_cast<uint32_t>(i),
                        .uploader = "Sysop",
                        .uploadDate = DaysAgo(i % 3000),
                        .fileDate = DaysAgo(i % 3000 + 1),
                        .timesDL = static_cast<uint16_t>(i % 97),
                        .description = Description(r, false)};
    if (i % 2 == 0) {
      std::snprintf(longName, sizeof longName, "Big area upload number %06d.zip", i);
      f.longName = longName;
    } else {
      std::snprintf(longName, sizeof longName, "ba%06d.zip - found on disk.zip", i);
      f.diskName = longName;
    }
    in.AddFile(1, std::move(f));
  }
  return in.Write();
}

// areas areas of perArea files each, in groups of 30 areas. Every file has
// its long name in the text file, so a search reads the file databases and
// nothing else; every tenth description holds kKeyword.
inline base::Status ManyAreas(fixture::Install& in, int areas, int perArea) {
  for (int g = 1; g <= (areas + 29) / 30; ++g) {
    in.AddGroup({.num = static_cast<uint16_t>(g), .name = "Group " + std::to_string(g)});
  }
  for (int a = 1; a <= areas; ++a) {
    in.AddArea({.num = static_cast<uint16_t>(a),
                .name = "File area number " + std::to_string(a),
                .group = static_cast<uint16_t>((a - 1) / 30 + 1)});
  }
  // The records first, then the databases one area at a time, so the
  // builder never holds every file at once.
  if (base::Status s = in.Write(); !s) return s;
  Rand r(2);
  for (int a = 1; a <= areas; ++a) {
    std::deque<fixture::FileSpec> files;
    for (int i = 0; i < perArea; ++i) {
      char name[32], longName[64];
      std::snprintf(name, sizeof name, "A%03dF%03d.ZIP", a % 1000, i % 1000);
      std::snprintf(longName, sizeof longName, "Area %d upload %d, the long name.zip", a, i);
      files.push_back({.name = name,
                       .size = 2000 + 13 * static_cast<uint32_t>(i),
                       .uploader = "A caller of this BBS",
                       .uploadDate = DaysAgo((a * 7 + i) % 3000),
                       .fileDate = DaysAgo((a * 7 + i) % 3000 + 2),
                       .timesDL = static_cast<uint16_t>(i % 31),
                       .description = Description(r, i % 10 == 0),
                       .longName = longName,
                       .onDisk = false});
    }
    fixture::FDBBytes db = fixture::EncodeFDB(files);
    if (base::Status s = fixture::WriteBytes(in.HdrPath(static_cast<uint16_t>(a)), db.hdr); !s) return s;
    if (base::Status s = fixture::WriteBytes(in.TxtPath(static_cast<uint16_t>(a)), db.txt); !s) return s;
  }
  return {};
}

}  // namespace benchinstall
