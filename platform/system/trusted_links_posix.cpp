#include "platform/system/trusted_links.h"

#include "platform/system/side_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

// Whether a save may follow a link it opened (named, without following it) in folder: in a
// folder that users other than its owner may write (for its group or for all, sticky or not),
// only a link of this user's or of the folder's owner, the rule the system itself applies in
// sticky folders (protected_symlinks). Anybody else could have planted it there, to have this
// user's save overwrite a file of this user's that the planter cannot write.
bool LinkIsTrusted(const struct stat& link, const std::string& folder) {
  struct stat holder;
  if (::stat(folder.c_str(), &holder) != 0) return false;
  const bool othersWrite = (holder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  return !othersWrite || link.st_uid == ::geteuid() || link.st_uid == holder.st_uid;
}

// Where the link opened as named points, as the link says it; nothing when it cannot be read.
std::optional<std::string> LinkText(int named, const struct stat& link) {
  // The length fstat gives may be 0 (some file systems) or stale: grow until the answer fits.
  std::string pointed(static_cast<std::size_t>(std::max<off_t>(link.st_size, 255)) + 1, '\0');
  for (;;) {
    const ssize_t length = ::readlinkat(named, "", pointed.data(), pointed.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < pointed.size()) {
      pointed.resize(static_cast<std::size_t>(length));
      return pointed;
    }
    pointed.resize(pointed.size() * 2);
  }
}

// How many links one path may lead through, as the system counts them before ELOOP.
constexpr int kMostLinks = 40;

// The names of a path between its slashes, empty ones and "." left out.
std::vector<std::string> NamesAlong(const std::string& path) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    if (!name.empty() && name != ".") names.push_back(name);
    start = end + 1;
  }
  return names;
}

std::string Joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? folder + name : folder + "/" + name;
}

// The folder as an absolute path without links, each link along it judged as a link under a
// file's name is (LinkIsTrusted) before it is read: realpath would read them all unjudged, and
// the system's own rule never sees a link that is only read. Nothing when a link must not be
// followed, or they loop. A name that cannot be opened ends the walk: the rest is kept as it
// stands, and the file's own open then fails as it would have.
std::optional<std::string> TrustedFolderPath(const std::string& folder) {
  std::string resolved = "/";
  if (folder.empty() || folder.front() != '/') {
    char* const here = ::getcwd(nullptr, 0);
    if (here == nullptr) return std::nullopt;
    resolved = here;
    std::free(here);
  }
  std::vector<std::string> names = NamesAlong(folder);
  std::reverse(names.begin(), names.end());  // the next name to walk is the last one
  int links = 0;
  while (!names.empty()) {
    const std::string name = names.back();
    names.pop_back();
    if (name == "..") {
      resolved = FolderOf(resolved);  // what came before holds no link: the parent is its own
      continue;
    }
    const std::string candidate = Joined(resolved, name);
    const int named = ::open(candidate.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat status;
    if (named < 0 || ::fstatat(named, "", &status, AT_EMPTY_PATH) != 0) {
      if (named >= 0) ::close(named);
      resolved = candidate;
      while (!names.empty()) {
        resolved = Joined(resolved, names.back());
        names.pop_back();
      }
      return resolved;
    }
    if (!S_ISLNK(status.st_mode)) {
      ::close(named);
      resolved = candidate;
      continue;
    }
    const bool trusted = ++links <= kMostLinks && LinkIsTrusted(status, resolved);
    const auto pointed = trusted ? LinkText(named, status) : std::nullopt;
    ::close(named);
    if (!pointed) return std::nullopt;
    if (!pointed->empty() && pointed->front() == '/') resolved = "/";
    std::vector<std::string> inLink = NamesAlong(*pointed);
    names.insert(names.end(), inLink.rbegin(), inLink.rend());
  }
  return resolved;
}

}  // namespace

// Each name is opened once without being
// followed, and what is judged (the link's owner) and what is read (where it points) both come
// from that one open: another user who swaps the name meanwhile cannot have a trusted link
// judged and an untrusted one read.
std::optional<std::string> FollowTrustedLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    const auto folder = TrustedFolderPath(FolderOf(current));
    if (!folder) return std::nullopt;
    current = Joined(*folder, BaseNameOf(current));
    const int named = ::open(current.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (named < 0) return current;
    struct stat link;
    if (::fstatat(named, "", &link, AT_EMPTY_PATH) != 0 || !S_ISLNK(link.st_mode)) {
      ::close(named);
      return current;
    }
    const auto pointed = LinkIsTrusted(link, *folder) ? LinkText(named, link) : std::nullopt;
    ::close(named);
    if (!pointed) return std::nullopt;
    current = !pointed->empty() && pointed->front() == '/' ? *pointed : Joined(*folder, *pointed);
  }
  return std::nullopt;  // a loop, as the system would say with ELOOP
}

bool SaveRefusesLinksOf(const std::string& path) {
  const auto followed = FollowTrustedLinks(path);
  if (!followed) return true;
  // Only a name that carries nothing at all is free for a save; a link that leads nowhere is not.
  struct stat status;
  return ::lstat(followed->c_str(), &status) != 0 && errno == ENOENT &&
         ::lstat(path.c_str(), &status) == 0;
}
