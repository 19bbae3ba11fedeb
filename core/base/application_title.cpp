/*
 * Keeps one encoded title and decodes it afresh for Qt callers.
 */
#include "core/base/application_title.h"

#include "core/base/win1251.h"

const std::string& ApplicationTitle() {
  // Built on the first call, so the returned reference outlives the call.
  static const std::string title = Win1251("Счетовик");
  return title;
}

QString ApplicationTitleText() { return FromWin1251(ApplicationTitle()); }
