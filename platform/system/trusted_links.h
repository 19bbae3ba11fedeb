// Which links under a file's name a save follows: only those that nobody but this user or the
// folder's owner could have planted, so that another user's link never has this user's save
// write a file the planter cannot write.
#pragma once

#include <optional>
#include <string>

#ifndef _WIN32
// Where the links under a file's name lead a save; nothing when one of them must not be
// followed, whether it stands under the name itself or in a folder along the path. A relative
// link is read from the folder that holds it, never from the current one. The path given back
// holds no link at all.
std::optional<std::string> FollowTrustedLinks(const std::string& path);
#endif

// Whether every save of path fails on the links under its name, whatever the file they lead to
// allows: a link that a save does not follow (another user's, in a folder others may write,
// under the name or in a folder along the path), or a link that leads nowhere (a save never
// makes the file a link points to). Such a name is no place to keep a file. False on Windows,
// whose saves open the name as the system resolves it.
bool SaveRefusesLinksOf(const std::string& path);
