// Command-line flags in the common single-dash long-flag convention: "-name"
// or "--name"; a value after "=", or for a non-boolean flag also as the next
// argument; booleans take an optional "=true"/"=false". Parsing stops at the
// first argument that is not a flag, and at "--". "-h" and "-help" ask for
// the usage listing unless a flag of that name is declared.
#pragma once

#include <string>
#include <vector>

namespace base {

struct Flag {
  std::string name;
  bool isBool = false;
  std::string usage;
  std::string value;  // the default on input, the parsed value on output
};

enum class Outcome { Ok, Help, Error };

struct ParseResult {
  Outcome outcome = Outcome::Ok;
  std::string error;               // set for Outcome::Error
  std::vector<std::string> rest;   // arguments after the flags
};

class Set {
 public:
  explicit Set(std::string program) : program_(std::move(program)) {}
  void Bool(const std::string& name, bool def, const std::string& usage);
  void String(const std::string& name, const std::string& def, const std::string& usage);
  ParseResult Parse(const std::vector<std::string>& args);

  bool GetBool(const std::string& name) const;
  std::string GetString(const std::string& name) const;
  // "Usage of <program>:" and one entry per flag, in name order.
  std::string Usage() const;

 private:
  Flag* find(const std::string& name);
  const Flag* find(const std::string& name) const;
  std::string program_;
  std::vector<Flag> flags_;
};

}  // namespace base
