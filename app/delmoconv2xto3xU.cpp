/*
 * Builds the main window in Qt at fixed pixel positions and passes every click, tick, key and
 * close to the window model, which answers through the view methods here to change controls, the
 * log, the progress bar and dialogs. The constructor creates the controls, then sets the tab
 * order, then connects the handlers, so each step finds its widgets in place. An application-wide
 * event filter hands Enter and Escape from any widget of this window to the model before the
 * focused control sees them. Widget maps each TControl to its widget, and the setters and
 * FocusedControl reach controls through it.
 */
#include "delmoconv2xto3xU.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QUrl>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

#include "AppTexts.h"
#include "KavriApplication.h"
#include "MessageBoxes.h"
#include "PasswordDialog.h"
#include "ProgressText.h"

namespace kavri {
namespace {

// Navy is the caption colour of labels and the group box; black is used for the check boxes and
// the group's two buttons.
const QColor kNavy(0, 0, 128);
const QColor kBlack(0, 0, 0);
// Tooltip of the three browse buttons.
constexpr char kHint[] = "Укажите каталог";

// A bold copy of the owner's font, so the control keeps the owner's family and 11 pixel size and
// only gains weight.
QFont BoldFont(const QWidget* owner) {
  QFont font = owner->font();
  font.setBold(true);
  return font;
}

// The text colour of an enabled control; a disabled one keeps the style's
// greyed text, so that it looks disabled.
void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  // All three roles are set because labels draw with WindowText, edits with Text and buttons with
  // ButtonText.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, colour);
    palette.setColor(group, QPalette::Text, colour);
    palette.setColor(group, QPalette::ButtonText, colour);
  }
  widget->setPalette(palette);
}

// Height in pixels of the progress bar laid along the log's bottom edge.
constexpr int kProgressHeight = 20;
// Largest maximum the bar is given; ShowProgress scales larger totals down to it.
constexpr int64_t kProgressRange = 1000000;

QLabel* CreateLabel(QWidget* parent, const char* text, QRect place) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setGeometry(place);
  label->setFont(BoldFont(parent));
  SetTextColour(label, kNavy);
  return label;
}

TPathEdit* CreatePathEdit(QWidget* parent, QRect place) {
  auto* edit = new TPathEdit(parent);
  edit->setGeometry(place);
  return edit;
}

QPushButton* CreateButton(QWidget* parent, const char* text, QRect place, const char* hint) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setGeometry(place);
  button->setFont(BoldFont(parent));
  // No button becomes the window's default button, so Enter is not taken by a button and reaches
  // the model through the event filter.
  button->setAutoDefault(false);
  button->setDefault(false);
  if (hint != nullptr) button->setToolTip(QString::fromUtf8(hint));
  return button;
}

QCheckBox* CreateCheckBox(QWidget* parent, const char* text, QRect place) {
  auto* box = new QCheckBox(QString::fromUtf8(text), parent);
  box->setGeometry(place);
  box->setFont(BoldFont(parent));
  SetTextColour(box, kBlack);
  // Every list box starts unticked.
  box->setChecked(false);
  return box;
}

// A read-only text box that Tab leaves, its text selectable, with the given
// vertical scroll bar and none across.
template <typename TTextBox>
TTextBox* CreateTextBox(QWidget* parent, QRect place, Qt::ScrollBarPolicy vertical) {
  auto* box = new TTextBox(parent);
  box->setGeometry(place);
  box->setReadOnly(true);
  box->setTabChangesFocus(true);
  // The read-only boxes still take focus by Tab and click, so their text can be selected with the
  // keyboard.
  box->setFocusPolicy(Qt::StrongFocus);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box->setVerticalScrollBarPolicy(vertical);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Nothing is typed here: no caret blinks, the text is still selected by
  // mouse and keyboard.
  box->setCursorWidth(0);
  return box;
}

// The byte count is passed, so the whole string is read even if it holds a null byte.
QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

TfmMain::TfmMain(std::unique_ptr<TConversionTable> tableFrom, std::unique_ptr<TConversionTable> tableTo,
                 QWidget* parent)
    // A dialog's window type: window managers that go by the type rather
    // than by the window's hints then offer no minimise button either.
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      TableFrom(std::move(tableFrom)),
      TableTo(std::move(tableTo)),
      Model(*this, *TableFrom, *TableTo) {
  setObjectName("fmMain");
  setWindowTitle(QString::fromUtf8(texts::kWindowCaption));
  // Fixed 609 by 449 pixels; every control is placed at absolute pixel coordinates inside it, with
  // no layout to resize them.
  setFixedSize(609, 449);

  // The layout is in pixels of an 8 point "MS Sans Serif" at 96 dpi and is
  // not scaled with the screen's font. Where that font is missing, one of
  // about its width takes its place so that the captions fit their controls.
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
                              QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans Condensed")});
  // 11 pixels is 8 points at 96 dpi: 8 × 96 / 72 ≈ 10.7, rounded up.
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  font.setBold(false);
  setFont(font);
  QPalette palette = this->palette();
  // The window background takes the button colour. setAutoFillBackground is what makes a plain
  // QWidget paint it.
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);
  setAutoFillBackground(true);

  // A starting title. BrowseFolder sets the title again on each call.
  BrowseFolderDialog.Title = QString::fromStdString(Model.BrowseTitle());
  // The controls must exist before SetTabOrder and ConnectHandlers refer to them.
  CreateControls();
  SetTabOrder();
  ConnectHandlers();

  // Centred on the primary screen's available area; without a primary screen the window stays
  // where Qt places it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
  // Key preview: the window sees every key before the focused control.
  qApp->installEventFilter(this);
}

// Removes the application-wide filter so key events stop reaching a window that is being
// destroyed.
TfmMain::~TfmMain() { qApp->removeEventFilter(this); }

void TfmMain::CreateControls() {
  lbFrom = CreateLabel(this, "Каталог программы Kavri v2.x", {8, 136, 264, 13});
  lbTo = CreateLabel(this, "Каталог программы Kavri v3.x", {8, 248, 264, 13});
  Bevel1 = new QFrame(this);
  Bevel1->setFrameShape(QFrame::VLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  // A sunken vertical line over the full height at x 352 separates the form on the left from the
  // log on the right.
  Bevel1->setGeometry(352, 0, 2, 449);
  lbImg1 = CreateLabel(this, "Каталог для сохранения изображений", {8, 184, 230, 13});
  lbImg2 = CreateLabel(this, "из программы Kavri v2.x", {8, 200, 230, 13});
  pathFrom = CreatePathEdit(this, {24, 154, 233, 21});
  bFrom = CreateButton(this, "Выбрать", {264, 152, 83, 25}, kHint);
  pathTo = CreatePathEdit(this, {24, 266, 233, 21});
  bTo = CreateButton(this, "Выбрать", {262, 264, 83, 25}, kHint);

  gbLists = new QGroupBox(QStringLiteral(" Копировать списки "), this);
  gbLists->setGeometry(8, 296, 337, 105);
  gbLists->setFont(BoldFont(this));
  SetTextColour(gbLists, kNavy);
  chbFrom = CreateCheckBox(gbLists, "Источник поступления", {16, 24, 158, 17});
  chbForma = CreateCheckBox(gbLists, "Форма поступления", {16, 40, 144, 17});
  chbKol = CreateCheckBox(gbLists, "Коллекция", {200, 24, 87, 17});
  bCheck = CreateButton(gbLists, "Выбрать все", {14, 64, 99, 25}, nullptr);
  bUncheck = CreateButton(gbLists, "Сбросить все", {126, 64, 99, 25}, nullptr);
  // Without these two calls the buttons would take the navy palette from their parent group box.
  SetTextColour(bCheck, kBlack);
  SetTextColour(bUncheck, kBlack);

  bOK = CreateButton(this, "OK", {126, 416, 83, 25}, nullptr);
  bCancel = CreateButton(this, "Отмена / Выход", {224, 416, 121, 25}, nullptr);
  bCheckRun = CreateButton(this, "Проверить", {24, 416, 95, 25}, nullptr);
  bCheckRun->setToolTip(QString::fromUtf8("Выполнить все проверки конвертации, ничего не записывая"));
  bLogFolder = CreateButton(this, texts::kOpenLogFolder, {360, 416, 241, 25}, nullptr);
  // Hidden until ShowLogFile is given a non-empty path.
  bLogFolder->hide();

  // No scroll bar in either direction: the intro text is sized to fit the box rather than scroll.
  Memo = CreateTextBox<QTextEdit>(this, {8, 8, 337, 113}, Qt::ScrollBarAlwaysOff);
  Memo->setLineWrapMode(QTextEdit::NoWrap);
  QPalette memoPalette = Memo->palette();
  // palette() here is the window's own palette, whose Window colour was set to the button colour,
  // so the box matches the window's background.
  memoPalette.setColor(QPalette::Base, palette().color(QPalette::Button));
  Memo->setPalette(memoPalette);
  // Eight lines of 13 pixels take 104 pixels; with a 2 pixel document margin above and below that
  // makes 108 of the box's 113 pixels, leaving the rest for its frame.
  Memo->document()->setDocumentMargin(2);
  // Each append adds one paragraph.
  for (const char* line : texts::kIntroLines) Memo->append(QString::fromUtf8(line));
  // Centred lines of the 13 pixels an 8 point line takes, so that all eight
  // fit the box whatever font stands in.
  QTextBlockFormat lines;
  lines.setAlignment(Qt::AlignHCenter);
  lines.setLineHeight(13, QTextBlockFormat::FixedHeight);
  QTextCursor cursor(Memo->document());
  cursor.select(QTextCursor::Document);
  // Selecting the whole document and merging applies the centring and line height to every block
  // already appended; a line appended after this would not get them.
  cursor.mergeBlockFormat(lines);
  // The caret moves back to the start so the box shows its first line, not the last one appended.
  Memo->moveCursor(QTextCursor::Start);

  // The log leaves room below it for the button that opens its file's folder.
  mmDone = CreateTextBox<QPlainTextEdit>(this, {360, 8, 241, 401}, Qt::ScrollBarAlwaysOn);
  // Inside the log's frame, along its bottom edge left of the scroll bar: no
  // control moves when it shows.
  pbProgress = new QProgressBar(mmDone);
  const int frame = mmDone->frameWidth();
  // For example, with a frame of 1 and a 17 pixel scroll bar the bar is 241 − 2 − 17 = 222 pixels
  // wide, at y 401 − 1 − 20 = 380 inside the log.
  const int width = mmDone->width() - 2 * frame - mmDone->verticalScrollBar()->sizeHint().width();
  pbProgress->setGeometry(frame, mmDone->height() - frame - kProgressHeight, width, kProgressHeight);
  pbProgress->setAlignment(Qt::AlignCenter);
  pbProgress->setTextVisible(true);
  // Stays hidden until the first ShowProgress.
  pbProgress->hide();

  // Created last, but placed between pathFrom and pathTo in the tab order below.
  pathImg = CreatePathEdit(this, {24, 218, 233, 21});
  bImg = CreateButton(this, "Выбрать", {262, 216, 83, 25}, kHint);
}

void TfmMain::SetTabOrder() {
  QWidget* const order[] = {Memo,   pathFrom, bFrom,    pathImg, bImg,    pathTo,    bTo,    chbFrom, chbForma,
                            chbKol, bCheck,   bUncheck, bCheckRun, bOK, bCancel, mmDone, bLogFolder};
  // Each step links one control to the next, so Tab walks the array from Memo through to
  // bLogFolder.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TfmMain::ConnectHandlers() {
  // Each button's click runs its model call through RunHandler; the handler is copied into the
  // connected lambda.
  auto handle = [this](QPushButton* button, auto handler) {
    connect(button, &QPushButton::clicked, this, [handler] { RunHandler(handler); });
  };
  handle(bFrom, [this] { Model.BrowseClicked(TControl::ctFrom); });
  handle(bImg, [this] { Model.BrowseClicked(TControl::ctImg); });
  handle(bTo, [this] { Model.BrowseClicked(TControl::ctTo); });
  handle(bCheck, [this] { Model.CheckAllClicked(); });
  handle(bUncheck, [this] { Model.UncheckAllClicked(); });
  handle(bCancel, [this] { Model.CancelClicked(); });
  handle(bOK, [this] { Model.OkClicked(); });
  handle(bCheckRun, [this] { Model.CheckRunClicked(); });
  handle(bLogFolder, [this] { Model.OpenLogFolderClicked(); });
  // The three boxes share one slot and tell the model which list changed by comparing the box
  // pointer. These calls do not go through RunHandler. toggled is also emitted by setChecked when
  // the state changes, so the model's own SetChecked calls reach ListToggled too.
  for (QCheckBox* box : {chbFrom, chbForma, chbKol}) {
    connect(box, &QCheckBox::toggled, this, [this, box](bool ticked) {
      Model.ListToggled(box == chbFrom ? TControl::ctListFrom : box == chbForma ? TControl::ctListForma
                                                                                : TControl::ctListKol,
                        ticked);
    });
  }
}

// A value not listed in the switch gives nullptr.
QWidget* TfmMain::Widget(TControl control) const {
  switch (control) {
    case TControl::ctPathFrom: return pathFrom;
    case TControl::ctFrom: return bFrom;
    case TControl::ctPathImg: return pathImg;
    case TControl::ctImg: return bImg;
    case TControl::ctPathTo: return pathTo;
    case TControl::ctTo: return bTo;
    case TControl::ctListFrom: return chbFrom;
    case TControl::ctListForma: return chbForma;
    case TControl::ctListKol: return chbKol;
    case TControl::ctCheck: return bCheck;
    case TControl::ctUncheck: return bUncheck;
    case TControl::ctOK: return bOK;
    case TControl::ctCancel: return bCancel;
    case TControl::ctCheckRun: return bCheckRun;
    case TControl::ctLogFolder: return bLogFolder;
    case TControl::ctMemo: return Memo;
    case TControl::ctLog: return mmDone;
  }
  return nullptr;
}

void TfmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Runs after the base handler on every show, not only the first.
  RunHandler([this] { Model.FormShow(); });
  // The focused control shows its outline from the start, as it does once
  // the user has pressed Tab.
  setAttribute(Qt::WA_KeyboardFocusChange);
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses are considered, and only those sent to widgets.
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  // Keys in other top-level windows, such as the message boxes and the password dialog, pass
  // through untouched, because window() returns that dialog and not this window.
  if (static_cast<QWidget*>(watched)->window() != this) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  std::optional<TWindowKey> windowKey;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) windowKey = TWindowKey::wkEnter;
  if (key == Qt::Key_Escape) windowKey = TWindowKey::wkEscape;
  // Every other key goes on to the focused control.
  if (!windowKey) return false;
  bool taken = false;
  // true stops the key here; false lets the focused control handle it as usual.
  RunHandler([&] { taken = Model.KeyDown(*windowKey); });
  // Enter and Escape belong to the window: the focused control gets neither.
  return taken;
}

void TfmMain::closeEvent(QCloseEvent* event) {
  // may starts true, so closing goes ahead unless the model's answer sets it to false.
  bool may = true;
  RunHandler([&] { may = Model.CloseRequested(); });
  if (may) {
    QWidget::closeEvent(event);
  } else {
    event->ignore();
  }
}

void TfmMain::SetEnabled(TControl control, bool enabled) { Widget(control)->setEnabled(enabled); }

void TfmMain::SetFocus(TControl control) { Widget(control)->setFocus(); }

std::optional<TControl> TfmMain::FocusedControl() const {
  const QWidget* focused = QApplication::focusWidget();
  // Counts the values from 0 through ctLog and compares each control's widget with Qt's focus
  // widget; focus elsewhere, or none, gives nullopt.
  for (int i = 0; i <= static_cast<int>(TControl::ctLog); ++i) {
    const auto control = static_cast<TControl>(i);
    if (Widget(control) == focused) return control;
  }
  return std::nullopt;
}

void TfmMain::SetPathText(TControl field, const std::string& path) {
  // field must name one of the path edits, because the widget is cast to QLineEdit without a
  // check.
  static_cast<QLineEdit*>(Widget(field))->setText(FromUtf8(path));
}

// box must name one of the three check boxes; a change of state emits toggled, which reaches
// Model.ListToggled.
void TfmMain::SetChecked(TControl box, bool checked) { static_cast<QCheckBox*>(Widget(box))->setChecked(checked); }

void TfmMain::ClearLog() { mmDone->clear(); }

// Each call adds one paragraph at the end of the log.
void TfmMain::AppendLog(const std::string& line) { mmDone->appendPlainText(FromUtf8(line)); }

void TfmMain::ShowMessage(const std::string& caption, const std::string& text, TBoxIcon icon) {
  MessageBoxes().Show(this, FromUtf8(caption), FromUtf8(text), icon);
}

bool TfmMain::Ask(const std::string& caption, const std::string& question) {
  return MessageBoxes().Ask(this, FromUtf8(caption), FromUtf8(question));
}

bool TfmMain::AskPassword(const std::string& caption, const std::string& prompt, std::string& password) {
  QString text = FromUtf8(password);
  if (!PasswordDialog(FromUtf8(caption), FromUtf8(prompt), text)) return false;
  // Written back only on OK. toStdString gives UTF-8, the same encoding FromUtf8 took in.
  password = text.toStdString();
  return true;
}

bool TfmMain::BrowseFolder(const std::string& title, const std::string& startFolder, std::string& chosen) {
  BrowseFolderDialog.Title = FromUtf8(title);
  // An empty start folder opens the user's home folder.
  BrowseFolderDialog.InitialFolder = startFolder.empty() ? QDir::homePath() : FromUtf8(startFolder);
  if (!BrowseFolderDialog.Execute(this)) return false;
  // Folder is read only after Execute returned true.
  chosen = BrowseFolderDialog.Folder.toStdString();
  return true;
}

void TfmMain::ShowProgress(const std::string& text, int64_t done, int64_t total) {
  // Bytes of a large file do not fit the bar's range: it counts in parts of
  // the whole then.
  const int64_t range = std::clamp<int64_t>(total, 0, kProgressRange);
  pbProgress->setRange(0, static_cast<int>(range));
  // done is clamped into 0..total first, so the value stays inside the range.
  pbProgress->setValue(static_cast<int>(total > 0 ? std::clamp<int64_t>(done, 0, total) * range / total : 0));
  // The given text is shown on the bar.
  pbProgress->setFormat(FromUtf8(text));
  pbProgress->show();
}

void TfmMain::HideProgress() { pbProgress->hide(); }

void TfmMain::SetBusy(bool busy) {
  // Qt stacks override cursors, so the flag makes repeated calls with the same value push or pop
  // only once, keeping each set matched by one restore.
  if (busy == busyCursor_) return;
  busyCursor_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::BusyCursor);
  else
    QApplication::restoreOverrideCursor();
}

// Processes pending events so the window repaints and reacts while a long run holds this thread.
void TfmMain::PumpEvents() { QCoreApplication::processEvents(); }

void TfmMain::ShowLogFile(const std::string& path) {
  // The path becomes the tooltip; an empty path hides and disables the button.
  bLogFolder->setToolTip(FromUtf8(path));
  bLogFolder->setVisible(!path.empty());
  bLogFolder->setEnabled(!path.empty());
}

void TfmMain::OpenFolder(const std::string& folder) {
  // Opens the folder with the desktop's default handler for local folders.
  QDesktopServices::openUrl(QUrl::fromLocalFile(FromUtf8(folder)));
}

bool TfmMain::AskDefaultNo(const std::string& caption, const std::string& question) {
  return MessageBoxes().Ask(this, FromUtf8(caption), FromUtf8(question), false);
}

// Queued, so close runs only once control returns to the event loop, not inside the current
// handler as Close does.
void TfmMain::CloseSoon() { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); }

}  // namespace kavri
