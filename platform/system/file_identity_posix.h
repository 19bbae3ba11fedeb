// What a file is besides its bytes (owner, group, mode, extended attributes), given to the fresh
// file that a save puts under an old file's name, so that it stands in for the old one wholly.
#pragma once

#include <sys/stat.h>

// Makes the fresh file fd the held file's equal in owner, group and extended attributes; false
// where this user may not (another owner, a group the user is not in, a label it may not set).
bool TakeOwnerAndAttributes(int fd, int held, const struct stat& old);

// The mode last: writing and changing owners may clear the set-id bits. Confirmed afterwards,
// since a set-group-id bit is dropped without a word for a group the user is not in.
bool TakeModeAndConfirm(int fd, const struct stat& old);
