// V with no viewer command in brovex.ini: the door looks inside the file
// itself and pages what it found, under the file's name, for a caller who
// may not even download from the area.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/archives.h"
#include "support/doorscreen.h"
#include "support/tempdir.h"

namespace {

using namespace std::string_literals;
using testsupport::DoorScreen;

// A file to put in the test area: its bytes go to disk, and attrib goes into its record in the
// file database, where 0x20 marks it as missing.
struct File {
  std::string name;
  std::string bytes;
  uint8_t attrib = 0;
};

// Has to run before Start, so that the door finds the area, the files and brovex.ini in place.
// Without a viewer line in ini the built-in viewer is used.
void setup(DoorScreen& d, const std::vector<File>& files, const std::string& ini) {
  // Download security above any caller's: looking is not downloading.
  d.bbs.AddArea({.num = 1, .name = "Uploads", .security = 60000});
  // The record is added with onDisk false and the loop writes the contents itself, so the door
  // reads real bytes whose length agrees with the recorded size.
  for (const File& f : files) {
    d.bbs.AddFile(1, {.name = f.name,
                      .size = static_cast<uint32_t>(f.bytes.size()),
                      .attrib = f.attrib,
                      .description = "a file",
                      .onDisk = false});
    (void)fixture::WriteBytes(d.bbs.AreaDir(1) + "/" + f.name, f.bytes);
  }
  d.CallerIn(1);
  (void)fixture::WriteBytes(d.node + "/brovex.ini", ini);
}

TEST(BuiltInViewer, LooksInsideEachKind) {
  DoorScreen d;
  std::string zip = testsupport::MakeArchive(
      testsupport::ArchiveKind::Zip, {{.name = "FILE_ID.DIZ", .data = "\xC9\xCD\xBB Best tool\r\n"},
                                      {.name = "TOOL.EXE", .data = std::string(1234, 'x')}});
  // The test walks down this list one entry at a time, so the order here is the order of the
  // checks below. The s suffix keeps the zero bytes in the GIF and EXE data; a plain literal would
  // end at the first one.
  setup(d,
        {{"TOOL.ZIP", zip},
         {"README.NFO", "\xC9\xCD\xCD\xBB\r\n\xBA hi \xBA\r\n"},
         {"LOGO.GIF", "GIF89a\x80\x02\xE0\x01\xF7\0\0"s},
         {"GAME.EXE", "MZ\x90\0\x03\0\0\0"s},
         {"GONE.ZIP", zip, 0x20}},
        "log = brovex.log\n");
  ASSERT_TRUE(d.Start());

  d.Send("v");
  ASSERT_TRUE(d.WaitText(" Pg 1/1 ")) << d.screen.Dump();
  EXPECT_EQ(d.screen.Row(1).substr(0, 17), " VIEW: TOOL.ZIP  ");
  EXPECT_TRUE(d.screen.Contains("TOOL.ZIP: ZIP archive, 2 files")) << d.screen.Dump();
  // The text comes from FILE_ID.DIZ inside the archive, turned from CP437 into the matching
  // line-drawing characters.
  EXPECT_TRUE(d.screen.Contains("\u2554\u2550\u2557 Best tool")) << d.screen.Dump();
  // This is the unpacked size of TOOL.EXE, 1234 bytes.
  EXPECT_TRUE(d.screen.Contains("        1,234  ")) << d.screen.Dump();
  EXPECT_TRUE(d.screen.Contains("total of 2 files")) << d.screen.Dump();
  // Here q closes the viewer, not the door. The pane's title shows that the browser is back before
  // the next keys go out.
  d.Send("q");
  ASSERT_TRUE(d.WaitText("Description"));

  d.Send("\x1b[Bv");
  ASSERT_TRUE(d.WaitText(" VIEW: README.NFO")) << d.screen.Dump();
  EXPECT_EQ(d.screen.Text(2, 1, 4), "\u2554\u2550\u2550\u2557");
  EXPECT_EQ(d.screen.Text(3, 1, 6), "\u2551 hi \u2551");
  d.Send("q");
  ASSERT_TRUE(d.WaitText("Description"));

  d.Send("\x1b[Bv");
  // A GIF header stores its sizes low byte first: 80 02 is 0x0280 = 640 and E0 01 is 0x01E0 = 480.
  // The low three bits of F7 are 7, which means 2 to the power 8 = 256 colours.
  ASSERT_TRUE(d.WaitText("LOGO.GIF: GIF picture, 640 x 480 pixels, 256 colours"))
      << d.screen.Dump();
  d.Send("q");
  ASSERT_TRUE(d.WaitText("Description"));

  d.Send("\x1b[Bv");
  ASSERT_TRUE(d.WaitText("GAME.EXE: No preview for this kind of file")) << d.screen.Dump();
  EXPECT_TRUE(d.screen.Contains("File size: 8 bytes")) << d.screen.Dump();
  d.Send("q");
  ASSERT_TRUE(d.WaitText("Description"));

  // GONE.ZIP has its bytes on disk like the others, so it is the 0x20 in its record that makes the
  // door refuse.
  d.Send("\x1b[Bv");
  ASSERT_TRUE(d.WaitText("File is offline")) << d.screen.Dump();
}

// A sysop's command, when there is one, still wins.
TEST(BuiltInViewer, TheSysopsCommandWins) {
  DoorScreen d;
  // The built-in viewer would describe this file as a GIF picture, so the absence of those words
  // shows that it did not run.
  setup(d, {{"LOGO.GIF", "GIF89a\x80\x02\xE0\x01\xF7\0\0"s}}, "viewer = echo sysop command #@\n");
  ASSERT_TRUE(d.Start());
  d.Send("v");
  ASSERT_TRUE(d.WaitText("sysop command")) << d.screen.Dump();
  EXPECT_EQ(d.screen.Row(1).substr(0, 17), " VIEW: LOGO.GIF  ");
  EXPECT_FALSE(d.screen.Contains("GIF picture"));
}

}  // namespace

// A door installed without its look program: V tells the caller in a
// line and the browser goes on; the sysop's log says what to install.
TEST(BuiltInViewer, WithoutTheLookProgramSaysSo) {
  DoorScreen d;
  // The door looks for brovex-look in its own directory. Copying the door alone into a new one
  // leaves nothing beside it to find.
  const std::string bin = d.tmp.Join("bin");
  ASSERT_TRUE(fixture::MakeDirs(bin));
  std::filesystem::copy_file(BROVEX_EXE, bin + "/brovex");
  d.opt.exe = bin + "/brovex";
  // These 22 bytes are a complete ZIP without entries: the end record's signature and 18 zero
  // bytes.
  setup(d, {{"TOOL.ZIP", "PK\x05\x06" + std::string(18, '\0')}}, "log = brovex.log\n");
  ASSERT_TRUE(d.Start());

  d.Send("v");
  ASSERT_TRUE(d.WaitText("cannot look inside TOOL.ZIP: the built-in viewer is not installed"))
      << d.screen.Dump();
  EXPECT_TRUE(d.screen.Contains("TOOL.ZIP")) << d.screen.Dump();
  d.Send("q");
  // No viewer page was opened, so this q reaches the browser and ends the door. The log is read
  // after the exit.
  EXPECT_EQ(d.door->Wait(std::chrono::seconds(10)), 0);
  EXPECT_NE(testsupport::ReadAll(d.node + "/brovex.log")
                .find(bin + "/brovex-look is missing: install brovex-look beside the door"),
            std::string::npos)
      << testsupport::ReadAll(d.node + "/brovex.log");
}
