/*
 * Takes Windows paths apart and puts them together as plain text, without asking the file system.
 * Clean, Parent and Base use VolumeName to keep a drive or share apart from the elements after it.
 * Join and Parent pass their text through Clean. VolumeName returns a view into its argument,
 * which must outlive the result.
 */
#include "sys/winpath.h"

#include <vector>

namespace sys::winpath {

bool IsSep(char c) { return c == '\\' || c == '/'; }

namespace {
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string toBack(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}
}  // namespace

std::string_view VolumeName(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && isLetter(path[0])) return path.substr(0, 2);
  // \\host\share: two separators, a host, a separator, a share.
  if (path.size() >= 5 && IsSep(path[0]) && IsSep(path[1]) && !IsSep(path[2])) {
    size_t i = 3;
    while (i < path.size() && !IsSep(path[i])) ++i;
    if (i + 1 < path.size() && !IsSep(path[i + 1])) {
      size_t j = i + 1;
      while (j < path.size() && !IsSep(path[j])) ++j;
      return path.substr(0, j);
    }
  }
  return {};
}

std::string Clean(std::string_view path) {
  std::string_view vol = VolumeName(path);
  std::string_view rest = path.substr(vol.size());
  if (rest.empty()) {
    // A share alone is already complete, but C: means the current directory on that drive and
    // becomes C:. with a dot.
    if (vol.size() > 2) return toBack(vol);
    return toBack(vol) + ".";
  }
  bool rooted = IsSep(rest[0]);
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsSep(rest[i])) ++i;
    size_t j = i;
    while (j < rest.size() && !IsSep(rest[j])) ++j;
    std::string_view el = rest.substr(i, j - i);
    i = j;
    if (el.empty() || el == ".") continue;
    if (el == "..") {
      // In a\..\..\b the first .. removes a, and the second has nothing left to remove and stays,
      // giving ..\b. Below a root it is dropped: \..\b becomes \b.
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(el);
      }
      continue;
    }
    parts.push_back(el);
  }
  std::string out = toBack(vol);
  if (rooted) out += '\\';
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) out += '\\';
    out += parts[k];
  }
  if (out.size() == vol.size()) out += '.';
  return out;
}

std::string Join(std::initializer_list<std::string_view> elems) {
  std::string joined;
  bool any = false;
  for (std::string_view e : elems) {
    // Skipping empty elements keeps "" joined with x relative; a separator in front would root it.
    if (e.empty()) continue;
    if (any) joined += '\\';
    joined += e;
    any = true;
  }
  if (!any) return "";
  return Clean(joined);
}

std::string Parent(std::string_view path) {
  std::string_view vol = VolumeName(path);
  size_t i = path.size();
  while (i > vol.size() && !IsSep(path[i - 1])) --i;
  std::string dir = Clean(path.substr(vol.size(), i - vol.size()));
  // Clean gives a dot for an empty remainder; that suits a drive (C:x gives C:.) but not a share.
  if (dir == "." && vol.size() > 2) return toBack(vol);
  return toBack(vol) + dir;
}

std::string Base(std::string_view path) {
  if (path.empty()) return ".";
  while (!path.empty() && IsSep(path.back())) path.remove_suffix(1);
  path = path.substr(VolumeName(path).size());
  size_t i = path.size();
  while (i > 0 && !IsSep(path[i - 1])) --i;
  path = path.substr(i);
  if (path.empty()) return "\\";
  return std::string(path);
}

}  // namespace sys::winpath
