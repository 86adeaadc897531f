/*
 * Holds declared flags with their current values and fills them from a command line. Flags are
 * declared with Bool or String first; Parse then overwrites the defaults in the same list, and the
 * getters read what is there, so before Parse they give the defaults. A failed Parse keeps the
 * values it stored before the error.
 */
#include "base/flags.h"

#include <algorithm>

namespace base {

namespace {
bool parseBool(const std::string& s, bool& out) {
  static const char* kTrue[] = {"1", "t", "T", "true", "TRUE", "True"};
  static const char* kFalse[] = {"0", "f", "F", "false", "FALSE", "False"};
  for (const char* t : kTrue) {
    // The result says whether s was recognised, not which value it held; out is left alone when it
    // was not.
    if (s == t) return out = true, true;
  }
  for (const char* f : kFalse) {
    if (s == f) return out = false, true;
  }
  return false;
}
}  // namespace

void Set::Bool(const std::string& name, bool def, const std::string& usage) {
  flags_.push_back({name, true, usage, def ? "true" : "false"});
}

void Set::String(const std::string& name, const std::string& def, const std::string& usage) {
  flags_.push_back({name, false, usage, def});
}

// The first flag of a name wins, so Parse and the getters never reach a second one declared under
// it.
Flag* Set::find(const std::string& name) {
  for (auto& f : flags_) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

const Flag* Set::find(const std::string& name) const {
  return const_cast<Set*>(this)->find(name);
}

// Comparing with "true" is enough, because Bool and Parse store a boolean only as "true" or
// "false", even when the argument said "T" or "1".
bool Set::GetBool(const std::string& name) const {
  const Flag* f = find(name);
  return f && f->value == "true";
}

std::string Set::GetString(const std::string& name) const {
  const Flag* f = find(name);
  return f ? f->value : std::string();
}

ParseResult Set::Parse(const std::vector<std::string>& args) {
  ParseResult r;
  size_t i = 0;
  auto fail = [&](std::string msg) {
    r.outcome = Outcome::Error;
    r.error = std::move(msg);
    return r;
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" counts as an ordinary argument and ends the flags.
    if (a.size() < 2 || a[0] != '-') break;
    size_t dashes = 1;
    if (a[1] == '-') {
      dashes = 2;
      if (a.size() == 2) {  // "--" ends the flags and is consumed
        ++i;
        break;
      }
    }
    std::string body = a.substr(dashes);
    if (body.empty() || body[0] == '-' || body[0] == '=') return fail("bad flag syntax: " + a);
    std::string name = body, value;
    bool hasValue = false;
    if (size_t eq = body.find('='); eq != std::string::npos) {
      name = body.substr(0, eq);
      value = body.substr(eq + 1);
      hasValue = true;
    }
    Flag* f = find(name);
    if (!f) {
      if (name == "h" || name == "help") {
        r.outcome = Outcome::Help;
        return r;
      }
      return fail("flag provided but not defined: -" + name);
    }
    // A boolean never takes the next argument: with "-x false" the flag x becomes true and "false"
    // ends the flags.
    if (f->isBool) {
      bool b = true;
      if (hasValue && !parseBool(value, b)) {
        return fail("invalid boolean value \"" + value + "\" for -" + name + ": parse error");
      }
      f->value = b ? "true" : "false";
      continue;
    }
    if (!hasValue) {
      if (i + 1 >= args.size()) return fail("flag needs an argument: -" + name);
      // The next argument is taken as it stands, even when it starts with "-".
      value = args[++i];
    }
    f->value = value;
  }
  r.rest.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return r;
}

std::string Set::Usage() const {
  std::vector<const Flag*> sorted;
  // Sorting pointers leaves flags_ itself in the order of declaration.
  for (const auto& f : flags_) sorted.push_back(&f);
  std::sort(sorted.begin(), sorted.end(),
            [](const Flag* a, const Flag* b) { return a->name < b->name; });
  std::string out = "Usage of " + program_ + ":\n";
  for (const Flag* f : sorted) {
    out += "  -" + f->name;
    if (!f->isBool) out += " string";
    out += "\n    \t" + f->usage + "\n";
  }
  return out;
}

}  // namespace base
