/*
 * Runs the command line parser over a table of argument lists, then checks the wording of its
 * errors and its usage text. Each row gets a new Set with the same three flags, so no value
 * carries over from the row before. Flags are defined first, then Parse runs, and values are read
 * only when its outcome is Ok.
 */
#include "base/flags.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  std::vector<std::string> args;
  base::Outcome outcome;
  bool local;
  bool ws;
  std::string sys;
  // How many arguments are left unparsed. A lone "-" is such an argument and counts, while "--" is
  // consumed, so "--" and "-ws" leave 1.
  size_t rest;
};

// The brackets show where each argument begins and ends: "-sys" and "x" print as [-sys][x], and an
// empty argument as [].
std::string show(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& a : v) s += "[" + a + "]";
  return s;
}

TEST(Flags, Table) {
  using base::Outcome;
  const Case cases[] = {
      {{}, Outcome::Ok, false, false, "", 0},
      {{"-local"}, Outcome::Ok, true, false, "", 0},
      {{"--local"}, Outcome::Ok, true, false, "", 0},
      {{"-local=false"}, Outcome::Ok, false, false, "", 0},
      {{"-local=true", "-ws"}, Outcome::Ok, true, true, "", 0},
      {{"-local=1"}, Outcome::Ok, true, false, "", 0},
      {{"-local=maybe"}, Outcome::Error, false, false, "", 0},
      {{"-sys=C:\\ELE"}, Outcome::Ok, false, false, "C:\\ELE", 0},
      {{"-sys", "/srv/ele"}, Outcome::Ok, false, false, "/srv/ele", 0},
      {{"--sys", "x", "-local"}, Outcome::Ok, true, false, "x", 0},
      {{"-sys="}, Outcome::Ok, false, false, "", 0},
      {{"-sys"}, Outcome::Error, false, false, "", 0},
      {{"-local", "node", "-ws"}, Outcome::Ok, true, false, "", 2},  // stops at first non-flag
      {{"--", "-ws"}, Outcome::Ok, false, false, "", 1},
      {{"-"}, Outcome::Ok, false, false, "", 1},
      {{"-h"}, Outcome::Help, false, false, "", 0},
      {{"-help"}, Outcome::Help, false, false, "", 0},
      {{"--help"}, Outcome::Help, false, false, "", 0},
      {{"-bogus"}, Outcome::Error, false, false, "", 0},
      {{"---local"}, Outcome::Error, false, false, "", 0},
      {{"-=x"}, Outcome::Error, false, false, "", 0},
  };
  for (const auto& c : cases) {
    base::Set fs("brovex");
    fs.Bool("local", false, "l");
    fs.Bool("ws", false, "w");
    fs.String("sys", "", "s");
    auto r = fs.Parse(c.args);
    EXPECT_EQ(r.outcome, c.outcome) << show(c.args) << " " << r.error;
    // The remaining columns of a Help or Error row are placeholders and are not compared.
    if (c.outcome != base::Outcome::Ok) continue;
    EXPECT_EQ(fs.GetBool("local"), c.local) << show(c.args);
    EXPECT_EQ(fs.GetBool("ws"), c.ws) << show(c.args);
    EXPECT_EQ(fs.GetString("sys"), c.sys) << show(c.args);
    EXPECT_EQ(r.rest.size(), c.rest) << show(c.args);
  }
}

TEST(Flags, MessagesAndUsage) {
  base::Set fs("brovex");
  fs.Bool("local", false, "use local console instead of inherited socket");
  fs.String("sys", "", "EleBBS system path (default: %RA%)");
  EXPECT_EQ(fs.Parse({"-nope"}).error, "flag provided but not defined: -nope");
  EXPECT_EQ(fs.Parse({"-sys"}).error, "flag needs an argument: -sys");
  std::string u = fs.Usage();
  // The line break right after the name checks that a switch is listed without a value type,
  // unlike "-sys string" below.
  EXPECT_NE(u.find("-local\n"), std::string::npos) << u;
  EXPECT_NE(u.find("use local console instead of inherited socket"), std::string::npos);
  EXPECT_NE(u.find("-sys string"), std::string::npos) << u;
}

}  // namespace
