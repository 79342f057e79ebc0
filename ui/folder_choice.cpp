/*
 * Trims the start folder, asks the platform's browser and closes its answer with a separator.
 */
#include "ui/folder_choice.h"

namespace rq {

Text ChooseFolder(Windowing& windowing, const Text& title, const Text& initial_path) {
  Text start = initial_path.substr(0, 259);
  // The length test spares "C:\", while "C:\Apps\" loses its last character.
  if (start.size() > 3 && start.back() == u'\\') start.pop_back();
  Text chosen = windowing.BrowseForFolder(title, start);
  if (chosen.empty()) return chosen;
  if (chosen.back() != u'\\') chosen.push_back(u'\\');
  return chosen;
}

}  // namespace rq
