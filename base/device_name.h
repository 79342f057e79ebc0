// Names that Windows keeps for devices: opening a file of such a name in any
// folder opens the device instead (a serial port can hold the reader up for good).
#pragma once

#include "base/text.h"

namespace rq {

// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, whatever the letter case,
// with any extension and with spaces before the extension. Windows also reads
// the superscript digits 1, 2 and 3 (U+00B9, U+00B2, U+00B3) as the port's
// number: COM\u00b9 is COM1.
inline bool IsDeviceName(const Text& name) {
  Text base = FoldAsciiCase(name.substr(0, name.find(u'.')));
  while (!base.empty() && base.back() == u' ') base.pop_back();
  if (base == u"con" || base == u"prn" || base == u"aux" || base == u"nul") return true;
  return base.size() == 4 && (base.compare(0, 3, u"com") == 0 || base.compare(0, 3, u"lpt") == 0) &&
         ((base[3] >= u'1' && base[3] <= u'9') || base[3] == u'\u00b9' || base[3] == u'\u00b2' ||
          base[3] == u'\u00b3');
}

}  // namespace rq
