#pragma once

// The backup that `outpost save export` writes and `save import` reads: one JSON object,
// key -> stored entry, text entries as JSON strings holding the stored text unchanged, integer
// entries as JSON numbers.

#include <optional>
#include <string>
#include <vector>

#include "platform/KeyValueStore.h"

namespace outpost {

// The entries of a backup, each checked as the game would read it: the records must parse
// into their record types with every member present, of the right shape and in range. Nothing
// (and `error` holds one printable line on the first problem) when the backup must not be
// imported; an empty backup only with `allowEmpty`, since importing replaces the whole store.
std::optional<std::vector<KeyValueStore::Entry>> ParseBackup(const std::string& text,
                                                             bool allowEmpty, std::string& error);

}  // namespace outpost
