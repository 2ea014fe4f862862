/*
 * The main window's behaviour on top of an abstract view, and the host that a conversion run calls
 * back. Handlers keep the path fields, the list ticks and the folder chosen last. RunWith gathers
 * them into TConversionInputs and runs one TConversionRun at a time, guarded by running_. During
 * the run, Progress records the stage and pumps events now and then, so Escape and the close box
 * reach AskStop and CloseRequested; these set stopAsked_ and closeAfterRun_. Progress then answers
 * false, and RunWith closes the window once the run is over. Every box shown to the user goes
 * through TNormalCursor.
 */
#include "MainWindowModel.h"

#include <algorithm>
#include <exception>

#include "AppTexts.h"
#include "ApplicationError.h"
#include "ConversionRun.h"
#include "ProgressText.h"
#include "platform/Files.h"

namespace kavri {
namespace {

// Only these controls are disabled during a run, so only they can get the focus back afterwards.
bool IsInput(TControl control) {
  return std::find(std::begin(TMainWindowModel::kInputs), std::end(TMainWindowModel::kInputs), control) !=
         std::end(TMainWindowModel::kInputs);
}

// The folder choice of each "Выбрать": the dialog's title, the field it
// fills, and where the focus goes after a choice.
struct TBrowse {
  TControl button;
  const char* title;
  TControl field;
  TControl focusOnChoice;
};

// A choice in the old or image folder moves the focus on to the new folder's button; a choice of
// the new folder moves it to the first list box.
constexpr TBrowse kBrowses[] = {
    {TControl::ctFrom, texts::kBrowseFromTitle, TControl::ctPathFrom, TControl::ctTo},
    {TControl::ctImg, texts::kBrowseImgTitle, TControl::ctPathImg, TControl::ctTo},
    {TControl::ctTo, texts::kBrowseToTitle, TControl::ctPathTo, TControl::ctListFrom},
};

}  // namespace

// Turns the busy cursor off only when it was on, and the destructor turns it back on only then, so
// a box shown while idle leaves the cursor as it was.
TMainWindowModel::TNormalCursor::TNormalCursor(TMainWindowModel& model) : model_(model), wasBusy_(model.busy_) {
  if (wasBusy_) model_.SetBusy(false);
}

TMainWindowModel::TNormalCursor::~TNormalCursor() {
  if (wasBusy_) model_.SetBusy(true);
}

TMainWindowModel::TMainWindowModel(TMainWindowView& view, TConversionTable& tableFrom, TConversionTable& tableTo)
    : view_(view), from_(tableFrom), to_(tableTo), browseTitle_(texts::kBrowseDefaultTitle) {}

// Only the two main paths are cleared; the image path keeps what it had.
void TMainWindowModel::FormShow() {
  SetPath(TControl::ctPathFrom, "");
  SetPath(TControl::ctPathTo, "");
  view_.ClearLog();
  view_.SetFocus(TControl::ctFrom);
}

void TMainWindowModel::BrowseClicked(TControl button) {
  const auto browse = std::find_if(std::begin(kBrowses), std::end(kBrowses),
                                   [button](const TBrowse& b) { return b.button == button; });
  // A control with no entry in kBrowses does nothing.
  if (browse == std::end(kBrowses)) return;
  // The log of an earlier run goes as soon as a folder is to be chosen.
  view_.ClearLog();
  browseTitle_ = browse->title;
  // The dialog opens at the field's folder, else at the folder chosen last.
  const std::string& current = Path(browse->field);
  std::string chosen;
  // An empty field with lastChosen_ "/data" opens the dialog at "/data". On cancel the field and
  // lastChosen_ stay as they were, and the focus goes back to the button.
  if (view_.BrowseFolder(browseTitle_, current.empty() ? lastChosen_ : current, chosen)) {
    SetPath(browse->field, chosen);
    lastChosen_ = chosen;
    view_.SetFocus(browse->focusOnChoice);
  } else {
    view_.SetFocus(button);
  }
}

void TMainWindowModel::ListToggled(TControl box, bool ticked) {
  switch (box) {
    case TControl::ctListFrom: listFrom_ = ticked; break;
    case TControl::ctListForma: listForma_ = ticked; break;
    case TControl::ctListKol: listKol_ = ticked; break;
    default: break;
  }
}

void TMainWindowModel::chb_tf(bool checked) {
  // Both the model's flag and the box on screen are set for each of the three lists.
  for (TControl box : {TControl::ctListFrom, TControl::ctListForma, TControl::ctListKol}) {
    ListToggled(box, checked);
    view_.SetChecked(box, checked);
  }
}

void TMainWindowModel::OkClicked() { RunWith(TRunMode::rmConvert); }

void TMainWindowModel::CheckRunClicked() { RunWith(TRunMode::rmCheck); }

void TMainWindowModel::OpenLogFolderClicked() {
  // Before any run has kept a log file there is no folder to open.
  if (logFile_.empty()) return;
  view_.OpenFolder(kerba::ExtractFilePath(logFile_));
}

void TMainWindowModel::RunWith(TRunMode mode) {
  // The window takes events during a run: Enter then starts nothing.
  if (running_) return;
  running_ = true;
  stopAsked_ = false;
  closeAfterRun_ = false;
  view_.RunStateChanged(true);
  logFile_.clear();
  view_.ShowLogFile("");
  // The run lives only inside this block, so it is gone before the progress is ended and the
  // inputs are enabled again.
  try {
    TConversionRun run(*this, from_, to_);
    TRunOptions options;
    options.Mode = mode;
    run.Execute(Inputs(), options);
  } catch (...) {
    // Ending the progress first hides it and drops the busy cursor before the error box appears;
    // the second call below then finds the stage and the busy flag already cleared.
    EndProgress();
    ShowApplicationError(std::current_exception());
  }
  EndProgress();
  running_ = false;
  view_.RunStateChanged(false);
  // A close asked for during the run happens only now, when the tables are no longer in use.
  if (closeAfterRun_) view_.CloseSoon();
}

bool TMainWindowModel::KeyDown(TWindowKey key) {
  switch (key) {
    case TWindowKey::wkEnter:
      // Enter presses the focused button, as everywhere on the system; from
      // any other control it starts the run.
      if (!PressFocusedButton()) OkClicked();
      return true;
    case TWindowKey::wkEscape:
      // During a run Escape asks whether to stop it; the window stays.
      if (running_) {
        AskStop();
      } else {
        view_.Close();
      }
      return true;
  }
  return false;
}

bool TMainWindowModel::PressFocusedButton() {
  const std::optional<TControl> focused = view_.FocusedControl();
  if (!focused || running_) return false;
  switch (*focused) {
    case TControl::ctFrom:
    case TControl::ctImg:
    case TControl::ctTo: BrowseClicked(*focused); return true;
    case TControl::ctCheck: CheckAllClicked(); return true;
    case TControl::ctUncheck: UncheckAllClicked(); return true;
    case TControl::ctCancel: CancelClicked(); return true;
    case TControl::ctCheckRun: CheckRunClicked(); return true;
    case TControl::ctLogFolder: OpenLogFolderClicked(); return true;
    default: return false;
  }
}

bool TMainWindowModel::CloseRequested() {
  if (!running_) return true;
  // Closing in the middle of a run would pull the tables from under it: the
  // window closes when the run has stopped or ended.
  if (AskStop() || !stage_ || *stage_ == TProgressStage::psWrite) closeAfterRun_ = true;
  return false;
}

bool TMainWindowModel::AskStop() {
  // Once the new table is being written, or the lists copied, the run ends
  // by itself in a moment.
  if (stopAsked_ || !stage_ || *stage_ == TProgressStage::psWrite) return stopAsked_;
  const TNormalCursor cursor(*this);
  if (view_.Ask(texts::kStopCaption, texts::kStopQuestion)) stopAsked_ = true;
  return stopAsked_;
}

void TMainWindowModel::SetPath(TControl field, const std::string& path) {
  PathOf(field) = path;
  view_.SetPathText(field, path);
}

const std::string& TMainWindowModel::Path(TControl field) const {
  // Reuses PathOf's mapping; the returned reference is const, so nothing is changed through it.
  return const_cast<TMainWindowModel*>(this)->PathOf(field);
}

std::string& TMainWindowModel::PathOf(TControl field) {
  // Any field other than the old and new paths maps to the image path.
  if (field == TControl::ctPathFrom) return pathFrom_;
  if (field == TControl::ctPathTo) return pathTo_;
  return pathImg_;
}

bool TMainWindowModel::Ticked(TControl box) const {
  if (box == TControl::ctListFrom) return listFrom_;
  if (box == TControl::ctListForma) return listForma_;
  // Any other control reads as unticked.
  return box == TControl::ctListKol && listKol_;
}

void TMainWindowModel::Block(bool enabled) {
  if (!enabled) {
    // The focus is remembered only when it sits on one of the inputs, because only those are
    // enabled again below.
    focusBeforeRun_ = view_.FocusedControl();
    if (focusBeforeRun_ && !IsInput(*focusBeforeRun_)) focusBeforeRun_.reset();
  }
  for (TControl input : kInputs) view_.SetEnabled(input, enabled);
  if (enabled && focusBeforeRun_) view_.SetFocus(*focusBeforeRun_);
}

TConversionInputs TMainWindowModel::Inputs() const {
  TConversionInputs inputs;
  inputs.PathFrom = pathFrom_;
  inputs.PathImg = pathImg_;
  inputs.PathTo = pathTo_;
  inputs.ListFrom = listFrom_;
  inputs.ListForma = listForma_;
  inputs.ListKol = listKol_;
  return inputs;
}

void TMainWindowModel::ShowMessage(TMessageKind kind, const std::string& text) {
  const TNormalCursor cursor(*this);
  switch (kind) {
    case TMessageKind::mkError:
      view_.ShowMessage(texts::kCaptionError, text, TBoxIcon::biError);
      break;
    case TMessageKind::mkInformation:
      view_.ShowMessage(texts::kCaptionMessage, text, TBoxIcon::biInformation);
      break;
    case TMessageKind::mkPlain:
    case TMessageKind::mkPasswordInvalid:
      // A wrong password is shown as a plain box, without an icon.
      view_.ShowMessage(texts::kApplicationTitle, text, TBoxIcon::biNone);
      break;
  }
}

// The application's general error box: the error's text under the
// application's title; the silent abort shows nothing.
void TMainWindowModel::ShowApplicationError(std::exception_ptr error) {
  const std::optional<std::string> text = ApplicationErrorText(error);
  if (!text) return;
  const TNormalCursor cursor(*this);
  view_.ShowMessage(texts::kApplicationTitle, *text, TBoxIcon::biError);
}

void TMainWindowModel::MoveFocus(TFocusTarget target) {
  switch (target) {
    case TFocusTarget::ftFrom: view_.SetFocus(TControl::ctFrom); break;
    case TFocusTarget::ftImg: view_.SetFocus(TControl::ctImg); break;
    case TFocusTarget::ftTo: view_.SetFocus(TControl::ctTo); break;
    case TFocusTarget::ftCancel: view_.SetFocus(TControl::ctCancel); break;
  }
}

void TMainWindowModel::ResetInputs() {
  chb_tf(false);
  SetPath(TControl::ctPathFrom, "");
  SetPath(TControl::ctPathTo, "");
}

bool TMainWindowModel::AskReplaceFile(const std::string& path) {
  const TNormalCursor cursor(*this);
  return view_.Ask(texts::kReplaceCaption, texts::Fill(texts::kReplaceQuestion, {path}));
}

std::optional<std::string> TMainWindowModel::ChooseTableCopy(const std::string& table, const std::string& installed,
                                                              const std::string& copy) {
  const TNormalCursor cursor(*this);
  // Yes picks the copy and No the installed table, so the result always holds a value here.
  return view_.Ask(texts::kTableCopyCaption, texts::Fill(texts::kTableCopyQuestion, {table, installed, copy}))
             ? copy
             : installed;
}

bool TMainWindowModel::AskPassword(const std::string& prompt, std::string& password) {
  const TNormalCursor cursor(*this);
  return view_.AskPassword(texts::kPasswordCaption, prompt, password);
}

bool TMainWindowModel::Progress(TProgressStage stage, int64_t done, int64_t total) {
  // Turns the busy cursor back on at each report; SetBusy does nothing when it is on already.
  SetBusy(true);
  const bool newStage = stage_ != stage;
  stage_ = stage;
  view_.ShowProgress(ProgressText(stage, done, total), done, total);
  // A turn of the event loop now and then: the window repaints, and Escape
  // can ask to stop. The inputs are disabled, and Enter starts nothing.
  const auto now = std::chrono::steady_clock::now();
  // Events are pumped on a new stage, on the last step, on the first report, and otherwise at most
  // every EventsInterval. With 40 ms and reports 10 ms apart, every fourth report pumps.
  if (newStage || done == total || !lastPump_ || now - *lastPump_ >= EventsInterval) {
    view_.PumpEvents();
    // The time is taken after pumping, so time spent in the event loop does not count toward the
    // next interval.
    lastPump_ = std::chrono::steady_clock::now();
  }
  // False tells the run to stop, once the user has agreed to it.
  return !stopAsked_;
}

bool TMainWindowModel::AskPartialConversion(const std::string& question) {
  const TNormalCursor cursor(*this);
  // The question defaults to No, so Enter alone does not accept a partial conversion.
  return view_.AskDefaultNo(texts::kPartialCaption, question);
}

void TMainWindowModel::LogFileWritten(const std::string& path) {
  logFile_ = path;
  view_.ShowLogFile(path);
}

void TMainWindowModel::EndProgress() {
  // With stage_ cleared, AskStop and CloseRequested treat the window as having nothing to stop.
  stage_.reset();
  lastPump_.reset();
  view_.HideProgress();
  SetBusy(false);
}

void TMainWindowModel::SetBusy(bool busy) {
  // The view is told only when the state actually changes.
  if (busy == busy_) return;
  busy_ = busy;
  view_.SetBusy(busy);
}

}  // namespace kavri
