// Blocks from VirtualAlloc: in large pages when the process holds the "Lock
// pages in memory" privilege (granted by an administrator), plain pages otherwise.
#include <windows.h>

#include "platform/SystemMemory.h"

namespace kerba::sys {
namespace {

size_t RoundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

// The large page size when this process may use large pages, else 0. The
// privilege must be held already; enabling it here is asked once.
size_t LargePageSize() {
  static const size_t size = [] {
    const size_t minimum = GetLargePageMinimum();
    if (minimum == 0) return size_t{0};
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return size_t{0};
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // AdjustTokenPrivileges succeeds also when the privilege is not held;
    // only ERROR_SUCCESS after it says it was enabled.
    const bool enabled = LookupPrivilegeValueW(nullptr, L"SeLockMemoryPrivilege", &privileges.Privileges[0].Luid) &&
                         AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                         GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return enabled ? minimum : size_t{0};
  }();
  return size;
}

}  // namespace

uint8_t* MapBlock(size_t size, size_t& mapped) {
  const size_t large = LargePageSize();
  if (large != 0 && size >= large) {
    const size_t rounded = RoundUp(size, large);
    if (void* p = VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE)) {
      mapped = rounded;
      return static_cast<uint8_t*>(p);
    }
  }
  mapped = RoundUp(size, 4096);
  return static_cast<uint8_t*>(VirtualAlloc(nullptr, mapped, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void UnmapBlock(uint8_t* data, size_t) { VirtualFree(data, 0, MEM_RELEASE); }

}  // namespace kerba::sys
