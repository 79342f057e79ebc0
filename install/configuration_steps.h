// The first three steps of a run: the settings file and the language files come
// out of the payload into the work directory, and are read.
#pragma once

#include "install/session.h"

namespace rq {

// Block 1: its first entry becomes settings.txt in the work directory.
bool ExtractSettingsBlock(Session& session);
// The "[settings]" section of that file into the settings store.
bool LoadSettingsFile(Session& session);
// Block 2: one language file per identifier of "Languages"; builds the language list.
bool LoadLanguageBlock(Session& session);
// Makes the language at `position` of the list current.
void LoadLanguage(Session& session, std::size_t position);

}  // namespace rq
