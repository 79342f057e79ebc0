/*
 * Translates the core's flags bit by bit and asks the system for a handle's path, in a form that
 * callers can compare as text.
 */
#include "platform/win32/file_handles.h"

#include "platform/file_system.h"

namespace rq {

DWORD AccessFlags(unsigned access) {
  DWORD flags = 0;
  if (access & kAccessRead) flags |= GENERIC_READ;
  if (access & kAccessWrite) flags |= GENERIC_WRITE;
  return flags;
}

DWORD ShareFlags(unsigned share) {
  DWORD flags = 0;
  if (share & kShareRead) flags |= FILE_SHARE_READ;
  if (share & kShareWrite) flags |= FILE_SHARE_WRITE;
  if (share & kShareDelete) flags |= FILE_SHARE_DELETE;
  return flags;
}

Text FinalPathOf(HANDLE handle) {
  const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  const DWORD size = GetFinalPathNameByHandleW(handle, nullptr, 0, flags);
  if (size == 0) return Text();
  Text path(size, u'\0');
  const DWORD length = GetFinalPathNameByHandleW(handle, reinterpret_cast<wchar_t*>(&path[0]), size, flags);
  // Success gives the length without the terminator; a value of `size` or more means the path
  // outgrew the buffer between the calls.
  if (length == 0 || length >= size) return Text();
  path.resize(length);
  if (path.compare(0, 4, u"\\\\?\\") == 0) {
    // Index 7 is the backslash after "UNC": "\\?\UNC\host\share" becomes "\\host\share".
    path = path.compare(4, 4, u"UNC\\") == 0 ? u"\\" + path.substr(7) : path.substr(4);
  }
  while (!path.empty() && path.back() == u'\\') path.pop_back();
  return path;
}

}  // namespace rq
