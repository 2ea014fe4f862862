#include "RunSession.h"

#include <algorithm>

namespace kavri::win32 {

const wchar_t TRunSession::kShutdownReason[] =
    L"Идёт перенос каталога Kavri. Дождитесь конца работы или остановите её клавишей Escape.";

TRunSession::TRunSession(HWND window) : window_(window) {
  // The system, not the display, stays on: the run needs no screen.
  SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
  reasonSet_ = ShutdownBlockReasonCreate(window_, kShutdownReason) != FALSE;
  // The taskbar button's progress is a nicety: without COM or a taskbar
  // (an old shell, a service desktop) the run goes on without it.
  comStarted_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                 reinterpret_cast<void**>(&taskbar_))) &&
      FAILED(taskbar_->HrInit())) {
    taskbar_->Release();
    taskbar_ = nullptr;
  }
  Busy();
}

TRunSession::~TRunSession() {
  if (taskbar_ != nullptr) {
    taskbar_->SetProgressState(window_, TBPF_NOPROGRESS);
    taskbar_->Release();
  }
  if (comStarted_) CoUninitialize();
  if (reasonSet_) ShutdownBlockReasonDestroy(window_);
  SetThreadExecutionState(ES_CONTINUOUS);
}

void TRunSession::Progress(int64_t done, int64_t total) {
  if (taskbar_ == nullptr) return;
  if (total <= 0) {
    Busy();
    return;
  }
  taskbar_->SetProgressState(window_, TBPF_NORMAL);
  taskbar_->SetProgressValue(window_, static_cast<ULONGLONG>(std::clamp<int64_t>(done, 0, total)),
                             static_cast<ULONGLONG>(total));
}

void TRunSession::Busy() {
  if (taskbar_ != nullptr) taskbar_->SetProgressState(window_, TBPF_INDETERMINATE);
}

}  // namespace kavri::win32
