// What a conversion run asks of the Windows session while it is under way:
// the system stays awake (no sleep in the middle of a run on a laptop), a
// shutdown or sign-out is held back with a reason the user reads in
// Russian, and the taskbar button shows the run's progress. All of it is
// given back when the run ends (the object is destroyed).
#pragma once

#include <windows.h>
#include <shobjidl.h>

#include <cstdint>

namespace kavri::win32 {

class TRunSession {
 public:
  // REQUIRES: window is the top-level window whose button shows the
  // progress; it outlives the session.
  explicit TRunSession(HWND window);
  ~TRunSession();
  TRunSession(const TRunSession&) = delete;
  TRunSession& operator=(const TRunSession&) = delete;

  // done of total on the taskbar button; a total of 0 or less shows the run
  // as busy without a measure.
  void Progress(int64_t done, int64_t total);
  // Between the run's steps: the button shows the run as busy.
  void Busy();

  // The reason Windows shows for the held-back shutdown.
  static const wchar_t kShutdownReason[];

 private:
  HWND window_;
  bool comStarted_ = false;
  bool reasonSet_ = false;
  ITaskbarList3* taskbar_ = nullptr;
};

}  // namespace kavri::win32
